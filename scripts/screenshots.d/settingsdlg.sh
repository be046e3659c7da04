#!/usr/bin/env bash
# The designer's page settings, label settings and small dialogs.
set -euo pipefail
shots="$BIN/shots_settingsdlg"
if [ ! -x "$shots" ]; then
  echo "settingsdlg.sh: $shots is not built (cmake --build --preset default --target shots_settingsdlg)"
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$shots" "$OUT"
