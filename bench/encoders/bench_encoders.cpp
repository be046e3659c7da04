// Encoding one 100 x 50 mm label at 203 dpi (799 x 400 dots) into each
// printer language's raster form. Throughput is given over the 24-bit input
// bitmap (bytes_per_second).

#include "pelmZebraUtils.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

const QImage& label()
{
    static const QImage img = [] {
        QImage image(799, 400, QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 6));
        p.drawRoundedRect(8, 8, 783, 384, 20, 20);
        p.fillRect(24, 24, 120, 120, Qt::black);  // logo block
        p.setBrush(Qt::white);
        p.drawEllipse(44, 44, 80, 80);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28, QFont::Bold));
        p.drawText(170, 70, QStringLiteral("PRODUTO 12345"));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 16));
        p.drawText(170, 120, QStringLiteral("Lote 2024-03-05  Validade 2025-03-05"));
        // Code 128-like bars: narrow and wide, 2..8 dots.
        int x = 60;
        for (int i = 0; x < 740; ++i) {
            const int w = 2 + (i * 7 % 4) * 2;
            if (i % 2 == 0)
                p.fillRect(x, 180, w, 160, Qt::black);
            x += w;
        }
        p.end();
        return image;
    }();
    return img;
}

void setBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * label().sizeInBytes());
}

void BM_Bitmap24To1(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Bitmap24To1(label()));
    setBytes(state);
}

void BM_ZplHex(benchmark::State& state)
{
    const bool compress = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZplCompressedHex(Bitmap24To1(label()), compress, !compress));
    setBytes(state);
    state.counters["out_bytes"] = ZplCompressedHex(Bitmap24To1(label()), compress, !compress).data.size();
}

void BM_Epl2MonoRows(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BitmapToMonoRows(label()));
    setBytes(state);
}

void BM_PplaImage(benchmark::State& state)
{
    const bool compress = state.range(0) != 0;
    QByteArray data;
    for (auto _ : state) {
        PplaImageData(label(), compress, data);
        benchmark::DoNotOptimize(data);
    }
    setBytes(state);
    state.counters["out_bytes"] = data.size();
}

} // namespace

BENCHMARK(BM_Bitmap24To1);
BENCHMARK(BM_ZplHex)->Arg(0)->Arg(1)->ArgName("compress");
BENCHMARK(BM_Epl2MonoRows);
BENCHMARK(BM_PplaImage)->Arg(0)->Arg(1)->ArgName("compress");

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);  // text drawing needs the font system
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
