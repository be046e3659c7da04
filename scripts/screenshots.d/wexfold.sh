#!/usr/bin/env bash
# The updater's backdrop, its window and its two message boxes.
set -euo pipefail
xvfb-run -a -s "-screen 0 1280x800x24" "$BIN/shots_wexfold" "$OUT"
