#!/usr/bin/env bash
# The compiler's preview window with a sample label.
set -euo pipefail
xvfb-run -a "$BIN/shots_tessik" "$OUT"
