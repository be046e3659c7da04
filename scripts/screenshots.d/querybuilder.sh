#!/usr/bin/env bash
# The designer's query builder: the wizard with related tables and
# condition rows, and the result page.
set -euo pipefail
shots="$BIN/shots_querybuilder"
if [ ! -x "$shots" ]; then
  echo "querybuilder.sh: $shots is not built (cmake --build --preset default --target shots_querybuilder)"
  exit 0
fi
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$shots" "$OUT"
