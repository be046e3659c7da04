#!/usr/bin/env bash
# Sets up, builds and starts the designer.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps
cmake --preset default
cmake --build --preset default -j "$(nproc)"

bin=build/default/bin
if [ -x "$bin/ravuna" ]; then
  exec "$bin/ravuna" "$@"
fi
echo "The designer (ravuna) is not built yet. Programs built so far:"
found=0
for p in ravuna tessik dobrun wexfold bokzan lirsel ravuna-logview; do
  if [ -x "$bin/$p" ]; then echo "  $bin/$p"; found=1; fi
done
[ "$found" = 1 ] || echo "  (none yet: the libraries and their tests are built; run ./test.sh)"
