#!/usr/bin/env bash
# The compiler's benchmarks, and one label of 10 objects (six texts, two
# boxes, two Code 128 barcodes on 100 x 50 mm) printed to PDF beside
# glabels-3-batch printing the same label, five runs each. Reports the
# medians and the ratio (ours / glabels).
#
# Ours is the open-and-print run without the process start; the process
# start is what BM_ColdStart_GetConstants measures, and the report adds
# the two for the whole-process figure compared with the peer's process.
#
#   bench/compiler/run-bench.sh [build-folder]     (default build/default)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/default}"
bench="$build/bin/bench_tessik"
[ -x "$bench" ] || { echo "run-bench: $bench not built" >&2; exit 1; }
command -v glabels-3-batch >/dev/null || { echo "run-bench: glabels-3-batch not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

id="a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\""
{
  cat <<XML
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Bench" part="100x50" size="Other" width="100mm" height="50mm" description="one label">
    <Meta category="label"/>
    <Label-rectangle id="0" width="100mm" height="50mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Layout nx="1" ny="1" x0="0mm" y0="0mm" dx="100mm" dy="50mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
XML
  for i in 0 1 2 3 4 5; do
    y=$((2 + 5 * i))
    cat <<XML
    <Object-text x="2mm" y="${y}mm" w="46mm" h="4mm" justify="Left" valign="Top" auto_shrink="False" $id>
      <Span font_family="DejaVu Sans" font_size="9" font_weight="Regular" font_italic="False" color="0x000000ff" line_spacing="1">Linha de texto $((i + 1))</Span>
    </Object-text>
XML
  done
  for i in 0 1; do
    cat <<XML
    <Object-box x="$((1 + 50 * i))mm" y="1mm" w="48mm" h="48mm" line_width="0.26mm" line_color="0x000000ff" fill_color="0xffffffff" $id/>
XML
  done
  for i in 0 1; do
    cat <<XML
    <Object-barcode x="52mm" y="$((4 + 22 * i))mm" w="44mm" h="18mm" backend="gnu-barcode" style="Code128" text="True" checksum="True" color="0x000000ff" data="ETQ$i-123456" $id/>
XML
  done
  cat <<XML
  </Objects>
</Glabels-document>
XML
} > "$work/label.glabels"

echo "run-bench: ours (5 runs) ..." >&2
RAVUNA_BENCH_PDF="$work/ours.pdf" "$bench" --benchmark_repetitions=5 --benchmark_format=json \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null

python3 - "$work" <<'PY'
import json, os, statistics, subprocess, sys, time
work = sys.argv[1]
with open(os.path.join(work, "ours.json")) as f:
    data = json.load(f)["benchmarks"]
def median(name, key="real_time"):
    return statistics.median(b[key] for b in data if b.get("run_type") == "iteration" and b["name"].startswith(name))
gc = median("BM_ColdStart_GetConstants")
li = median("BM_ColdStart_List50Labels")
pdf = median("BM_PrintOneLabelToPdf")
peak_gc = max(b["peak_kB"] for b in data if b["name"].startswith("BM_ColdStart_GetConstants") and "peak_kB" in b)
peak_li = max(b["peak_kB"] for b in data if b["name"].startswith("BM_ColdStart_List50Labels") and "peak_kB" in b)
times = []
for _ in range(5):
    t0 = time.perf_counter()
    subprocess.run(["glabels-3-batch", "-o", os.path.join(work, "glabels.pdf"), os.path.join(work, "label.glabels")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append((time.perf_counter() - t0) * 1000)
peer = statistics.median(times)
whole = gc + pdf
print(f"tessik FILE -gc (process):      {gc:8.1f} ms  peak {peak_gc / 1024:.1f} MiB")
print(f"tessik DIR -li, 50 labels:      {li:8.1f} ms  peak {peak_li / 1024:.1f} MiB")
print(f"one label to PDF, open+print:   {pdf:8.1f} ms")
print(f"one label to PDF, with start:   {whole:8.1f} ms")
print(f"glabels-3-batch, same label:    {peer:8.1f} ms")
print(f"ratio ours / glabels:           {whole / peer:8.2f}")
PY
