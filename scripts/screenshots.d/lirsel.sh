#!/usr/bin/env bash
# The lirsel windows and boxes, drawn with sample data.
set -euo pipefail
xvfb-run -a "$BIN/shots_tools" lirsel "$OUT"
