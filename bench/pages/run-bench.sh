#!/usr/bin/env bash
# Page printing beside glabels-3-batch: the same 10,000 rows (a text field
# and a Code 128 field) on the same A4 layout of 3 x 7 labels, both printed
# to PDF, three runs each. Reports the median times, their ratio
# (ours / glabels), the PDF sizes and their ratio.
#
#   bench/pages/run-bench.sh [build-folder]     (default build/default)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/default}"
bench="$build/bin/bench_pages"
[ -x "$bench" ] || { echo "run-bench: $bench not built" >&2; exit 1; }
command -v glabels-3-batch >/dev/null || { echo "run-bench: glabels-3-batch not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work/rows.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("CODE,NAME\n")
    for i in range(1, 10001):
        f.write(f"C{i:06d},Item {i}\n")
PY

# The same sheet: labels 60 x 36.43 mm, 10 mm left and 12 mm top margin,
# 5 mm across and 3 mm down between labels; text at (10, 1) mm, barcode at
# (2, 10) mm, 56 x 20 mm, no human-readable line.
id="a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\""
cat > "$work/sheet.glabels" <<XML
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Bench" part="A4-3x7" size="A4" description="3 x 7 labels on A4">
    <Meta category="label"/>
    <Label-rectangle id="0" width="60mm" height="36.428571mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Layout nx="3" ny="7" x0="10mm" y0="12mm" dx="65mm" dy="39.428571mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text x="10mm" y="1mm" w="45mm" h="7mm" justify="Left" valign="Top" auto_shrink="False" $id>
      <Span font_family="DejaVu Sans" font_size="10" font_weight="Regular" font_italic="False" color="0x000000ff" line_spacing="1"><Field name="NAME"/></Span>
    </Object-text>
    <Object-barcode x="2mm" y="10mm" w="56mm" h="20mm" backend="gnu-barcode" style="Code128" text="False" checksum="True" color="0x000000ff" field="CODE" $id/>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="$work/rows.csv"/>
</Glabels-document>
XML

echo "run-bench: ours (3 runs) ..." >&2
RAVUNA_BENCH_PDF="$work/ours.pdf" "$bench" --benchmark_repetitions=3 --benchmark_format=json \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null

python3 - "$work" <<'PY'
import json, os, statistics, subprocess, sys, time
work = sys.argv[1]
with open(os.path.join(work, "ours.json")) as f:
    runs = [b["real_time"] / 1000.0 for b in json.load(f)["benchmarks"] if b.get("run_type") == "iteration"]
ours = statistics.median(runs)

peer = []
for i in range(3):
    print(f"run-bench: glabels-3-batch run {i + 1} of 3 ...", file=sys.stderr)
    t = time.monotonic()
    r = subprocess.run(["glabels-3-batch", "-o", os.path.join(work, "peer.pdf"), os.path.join(work, "sheet.glabels")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peer.append(time.monotonic() - t)
    if r.returncode != 0:
        sys.exit("run-bench: glabels-3-batch failed")
peer_t = statistics.median(peer)

def pages(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    return next((l.split()[1] for l in out.splitlines() if l.startswith("Pages:")), "?")

ours_pdf, peer_pdf = os.path.join(work, "ours.pdf"), os.path.join(work, "peer.pdf")
print(f"ours    : median {ours:8.2f} s  runs {', '.join(f'{x:.2f}' for x in runs)}  "
      f"PDF {os.path.getsize(ours_pdf):>9} bytes, {pages(ours_pdf)} pages")
print(f"glabels : median {peer_t:8.2f} s  runs {', '.join(f'{x:.2f}' for x in peer)}  "
      f"PDF {os.path.getsize(peer_pdf):>9} bytes, {pages(peer_pdf)} pages")
print(f"ratio ours/glabels: {ours / peer_t:.3f} (target <= 0.5)")
print(f"PDF size ratio ours/glabels: {os.path.getsize(ours_pdf) / os.path.getsize(peer_pdf):.3f} (target <= 1.0)")
PY
