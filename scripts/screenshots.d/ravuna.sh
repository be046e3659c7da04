#!/usr/bin/env bash
# The designer's windows: start page, editor with a label, print preview,
# connection and driver windows, general and update settings.
set -euo pipefail
shots="$BIN/shots_ravuna"
if [ ! -x "$shots" ]; then
  echo "ravuna.sh: $shots is not built (cmake --build --preset default --target shots_ravuna)"
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$shots" "$OUT"
