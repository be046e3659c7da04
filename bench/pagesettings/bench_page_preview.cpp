// The page settings dialog redraws its sheet after every field change.
// Measured: one redraw (geometry and painting of the 230 x 254 preview) of
// a sheet of 9999 x 9999 labels, of the densest sheet still drawn cell by
// cell (about a pixel and a half per label), and of an ordinary 3 x 10;
// "peak_rss_growth_mb" is how far the process's peak resident size rose.
// Targets: 9999 x 9999 redraw <= 50 ms; peak memory growth <= 10 MB.

#include "../BenchSupport.h"

#include "UPageSettingsModel.h"

#include <QImage>

namespace {

void redraw(benchmark::State& state, int across, int down)
{
    TPageDefaults v;
    v.Width = 210;
    v.Height = 297;
    v.LabelsAcross = across;
    v.LabelsDown = down;
    v.SpacingHorz = 0.2;
    v.SpacingVert = 0.2;
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    const long before = bench::PeakRssKb();
    for (auto _ : state) {
        // Each field change: new values, a new drawing.
        v.Margins.Left = state.iterations() % 2 ? 1.0 : 0.0;
        const TPagePreviewGeometry g = PagePreviewGeometry(v, image.size());
        DrawPagePreview(image, g, QColor(240, 240, 240));
        benchmark::DoNotOptimize(image.constBits());
        benchmark::DoNotOptimize(PageSizeCaption(g));
    }
    state.counters["peak_rss_growth_mb"] = double(bench::PeakRssKb() - before) / 1024.0;
}

void BM_Redraw9999x9999(benchmark::State& state) { redraw(state, 9999, 9999); }
void BM_RedrawDensest(benchmark::State& state) { redraw(state, 120, 160); }
void BM_Redraw3x10(benchmark::State& state) { redraw(state, 3, 10); }

BENCHMARK(BM_Redraw9999x9999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawDensest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw3x10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::RunWithApplication(argc, argv); }
