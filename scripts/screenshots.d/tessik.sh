#!/usr/bin/env bash
# The compiler's windows: the preview of a sample label, the page-range
# window of a long preview and the progress window of a print.
set -euo pipefail
xvfb-run -a "$BIN/shots_tessik" "$OUT"
