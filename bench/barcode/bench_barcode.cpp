// Encoding and layout speed of the millimetre engine against the reference
// encoder in the same binary, and rasterising at printer resolution.
//
// Both sides do the same work for each value: ours validates, encodes and
// lays out bars, spaces and text in dots; zint encodes and builds its
// vector layout (rectangles and text). Each iteration handles a whole batch
// (100,000 values, or 10,000 rasters). The ratio benchmarks run both over
// the same values in alternating chunks and report ours/zint; the end of
// the run prints each ratio with its target (at most 0.5).

#include "Barcode.Main.h"
#include "Barcode.Types.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kValues = 100000;
constexpr int kRasters = 10000;

// n values, the i-th made by value(i).
template <class F>
std::vector<std::string> makeValues(int n, F value)
{
    std::vector<std::string> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i)
        v.push_back(value(i));
    return v;
}

// Digits: `prefix` and then `digits` digits of a spread-out number.
std::vector<std::string> digitValues(int n, const char* prefix, int digits)
{
    return makeValues(n, [&](int i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%0*d", prefix, digits, i * 7919 % 1000000000);
        return std::string(buf);
    });
}

std::vector<std::string> ean13Values(int n) { return digitValues(n, "789", 9); }

std::vector<std::string> code128Values(int n)
{
    return makeValues(n, [](int i) { return "Lot-" + std::to_string(i) + "/ab"; });
}

std::vector<std::string> code39Values(int n)
{
    return makeValues(n, [](int i) { return "LOT-" + std::to_string(i) + " AB"; });
}

// Even lengths: an odd one would make zint add a leading zero.
std::vector<std::string> itfValues(int n) { return digitValues(n, "40", 10); }

// zint's share of a value: encode, then its vector layout. Returns the
// number of rectangles laid out, so that the work cannot be optimised away.
int zintEncodeAndLayout(benchmark::State& state, zint_symbol* s, int symbology, const std::string& v)
{
    ZBarcode_Clear(s);
    s->symbology = symbology;
    s->input_mode = DATA_MODE;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(v.data()), static_cast<int>(v.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(s, 0) >= ZINT_ERROR || s->vector == nullptr) {
        state.SkipWithError("reference encoder failed");
        return 0;
    }
    int rects = 0;
    for (const zint_vector_rect* r = s->vector->rectangles; r != nullptr; r = r->next)
        ++rects;
    return rects;
}

// Our engine: validate, encode and lay out bars and text in dots, with a
// recording canvas reused across values.
void runOurs(benchmark::State& state, TBarcodeKind kind, const std::vector<std::string>& values, bool check)
{
    TBarcode bc;
    bc.SetKind(kind);
    bc.SetCheckSum(check);
    bc.SetResolution(203);
    bc.SetBounds(0, 0, 60, 15);
    TRecordingCanvas canvas(true);
    size_t polygons = 0;
    for (auto _ : state) {
        for (const std::string& v : values) {
            bc.SetText(v);
            canvas.Clear();
            bc.DrawOn(canvas);
            polygons += canvas.Polygons.size();
        }
    }
    benchmark::DoNotOptimize(polygons);
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * values.size(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runZint(benchmark::State& state, int symbology, const std::vector<std::string>& values)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    int rects = 0;
    for (auto _ : state)
        for (const std::string& v : values)
            rects += zintEncodeAndLayout(state, s.get(), symbology, v);
    benchmark::DoNotOptimize(rects);
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * values.size(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Thread CPU time, ns: time the thread spent off the core (a loaded
// machine) counts for neither engine.
double threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Both engines over the same values in alternating chunks, so that both
// see the same machine conditions; reports each one's best time per value
// over the chunks and their ratio.
void runRatio(benchmark::State& state, TBarcodeKind kind, bool check, int symbology,
              const std::vector<std::string>& values)
{
    constexpr size_t kChunk = 10000;
    TBarcode bc;
    bc.SetKind(kind);
    bc.SetCheckSum(check);
    bc.SetResolution(203);
    bc.SetBounds(0, 0, 60, 15);
    // Text laid out and kept, as zint keeps its strings.
    TRecordingCanvas canvas(true);
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    double bestOurs = 1e300, bestZint = 1e300;
    size_t polygons = 0;
    int width = 0;
    for (auto _ : state) {
        for (size_t first = 0; first < values.size(); first += kChunk) {
            const size_t last = std::min(values.size(), first + kChunk);
            const double t0 = threadNs();
            for (size_t i = first; i < last; ++i) {
                bc.SetText(values[i]);
                canvas.Clear();
                bc.DrawOn(canvas);
                polygons += canvas.Polygons.size();
            }
            const double t1 = threadNs();
            for (size_t i = first; i < last; ++i)
                width += zintEncodeAndLayout(state, s.get(), symbology, values[i]);
            const double t2 = threadNs();
            const auto n = static_cast<double>(last - first);
            bestOurs = std::min(bestOurs, (t1 - t0) / n);
            bestZint = std::min(bestZint, (t2 - t1) / n);
        }
    }
    benchmark::DoNotOptimize(polygons);
    benchmark::DoNotOptimize(width);
    state.counters["ours_ns"] = bestOurs;
    state.counters["zint_ns"] = bestZint;
    state.counters["ratio"] = bestOurs / bestZint;
}

// Prints each ratio benchmark's figures again at the end of the run.
class RatioSummary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const auto ratio = r.counters.find("ratio");
            if (!r.error_occurred && ratio != r.counters.end())
                lines.push_back({r.benchmark_name(), r.counters.at("ours_ns"), r.counters.at("zint_ns"), ratio->second});
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Print() const
    {
        for (const Line& l : lines)
            std::printf("ratio %s ours/zint (encode + vector layout): %.0f ns / %.0f ns = %.3f (target <= 0.5)\n",
                        l.name.c_str(), l.ours, l.zint, l.ratio);
    }

private:
    struct Line {
        std::string name;
        double ours, zint, ratio;
    };
    std::vector<Line> lines;
};

void BM_Ratio_EAN13(benchmark::State& state)
{
    static const auto values = ean13Values(kValues);
    runRatio(state, bkEAN13, true, BARCODE_EANX, values);
}

void BM_Ratio_Code128B(benchmark::State& state)
{
    static const auto values = code128Values(kValues);
    runRatio(state, bkCode128B, false, BARCODE_CODE128B, values);
}

void BM_Ratio_Code39(benchmark::State& state)
{
    static const auto values = code39Values(kValues);
    runRatio(state, bkCode39, false, BARCODE_CODE39, values);
}

void BM_Ratio_ITF(benchmark::State& state)
{
    static const auto values = itfValues(kValues);
    runRatio(state, bkInterleaved_25, false, BARCODE_C25INTER, values);
}

void BM_Ours_EAN13(benchmark::State& state)
{
    static const auto values = ean13Values(kValues);
    runOurs(state, bkEAN13, values, true);
}

void BM_Zint_EAN13(benchmark::State& state)
{
    static const auto values = ean13Values(kValues);
    runZint(state, BARCODE_EANX, values);
}

void BM_Ours_Code128B(benchmark::State& state)
{
    static const auto values = code128Values(kValues);
    runOurs(state, bkCode128B, values, false);
}

void BM_Zint_Code128B(benchmark::State& state)
{
    static const auto values = code128Values(kValues);
    runZint(state, BARCODE_CODE128B, values);
}

// 10,000 EAN-13 symbols with text, painted at 203 dpi into one reused
// 8-bit image; with toMono each is also thresholded to the 1-bit raster a
// printer takes. (Painting straight onto a 1-bit QImage is two orders of
// magnitude slower in Qt, so rasters are drawn in 8 bits and converted.)
void rasterise(benchmark::State& state, bool toMono)
{
    static const auto values = ean13Values(kRasters);
    TBarcode bc;
    bc.SetResolution(203);
    bc.SetCheckSum(true);
    bc.SetBounds(0, 0, 40, 15);
    bc.SetLeftQuietZone(3);
    QImage img(bc.ToDots(40), bc.ToDots(15), QImage::Format_Grayscale8);
    QImage mono;
    for (auto _ : state) {
        for (const std::string& v : values) {
            img.fill(0xFF);
            {
                QPainter p(&img);
                bc.SetCanvas(&p);
                bc.SetText(v);
                bc.Draw();
                bc.SetCanvas(nullptr);
            }
            if (toMono)
                mono = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        }
    }
    benchmark::DoNotOptimize(img.constBits());
    benchmark::DoNotOptimize(mono.constBits());
    state.counters["us_per_symbol"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * values.size() / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Raster_EAN13_203dpi_Gray8(benchmark::State& state)
{
    rasterise(state, false);
}

void BM_Raster_EAN13_203dpi_Gray8_ToMono(benchmark::State& state)
{
    rasterise(state, true);
}

} // namespace

BENCHMARK(BM_Ours_EAN13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zint_EAN13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Code128B)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zint_Code128B)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_EAN13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_Code128B)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_Code39)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio_ITF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_EAN13_203dpi_Gray8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raster_EAN13_203dpi_Gray8_ToMono)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Print();
    benchmark::Shutdown();
    return 0;
}
