#!/usr/bin/env bash
# The database manager's windows, built with sample data by shots_dobrun.
set -euo pipefail
xvfb-run -a -s "-screen 0 1400x900x24" "$BIN/shots_dobrun" "$OUT"
