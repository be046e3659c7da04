#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and integration tests (ctest),
# then short deterministic runs of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j "$jobs"

# Fuzz targets: fixed seed, bounded run over the checked-in corpus.
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
./scripts/run-fuzz build/fuzz

ctest --preset default -j "$jobs"
