#!/usr/bin/env bash
# The bokzan windows and boxes, drawn with sample data.
set -euo pipefail
xvfb-run -a "$BIN/shots_tools" bokzan "$OUT"
