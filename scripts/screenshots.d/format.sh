#!/usr/bin/env bash
# The designer's format dialog with each object class's tab set.
set -euo pipefail
shots="$BIN/shots_format"
if [ ! -x "$shots" ]; then
  echo "format.sh: $shots is not built (cmake --build --preset default --target shots_format)"
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$shots" "$OUT"
