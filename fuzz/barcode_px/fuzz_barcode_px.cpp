// Random kinds, settings and texts through the pixel barcode component:
// pattern, sizes, text layout and painting must never crash, hang or hit
// undefined behaviour; the only allowed failure is EPixelBarcodeError.

#include "Barcode.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte()
    {
        if (n == 0)
            return 0;
        --n;
        return *p++;
    }
    int16_t i16() { return static_cast<int16_t>(byte() | (byte() << 8)); }
    double f64()
    {
        double d = 0;
        uint8_t b[8];
        for (auto& x : b)
            x = byte();
        std::memcpy(&d, b, sizeof d);
        return d;
    }
};

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "fuzz_barcode_px";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> a = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    return *a;
}

} // namespace

// Font and platform libraries keep some allocations for the life of the
// process; they are not the component's leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libglib-2.0\nleak:libQt6Gui\nleak:libQt6Core\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    app();
    // Load the font once up front, outside the measured runs.
    QImage img(32, 32, QImage::Format_Grayscale8);
    QPainter p(&img);
    p.setFont(TFont().ToQFont());
    p.drawText(0, 20, QStringLiteral("0A"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    app();
    Reader r{data, size};
    TPixelBarcode bc;
    // Out-of-range kinds are part of the input space on purpose.
    bc.SetTyp(static_cast<TPixelBarcodeType>(static_cast<int8_t>(r.byte()) % 30));
    const uint8_t flags = r.byte();
    bc.SetChecksum(flags & 1);
    bc.SetCheckSumMethod((flags & 2) ? csmNone : csmModulo10);
    bc.SetIncreaseLineWidth(flags & 4);
    bc.SetShowText(static_cast<TBarcodeOption>((flags >> 3) & 3));
    bc.SetShowTextPosition(static_cast<TShowTextPosition>(((flags >> 5) & 7) % 6));
    bc.SetModul(static_cast<int8_t>(r.byte()));
    const uint8_t sel = r.byte();
    bc.SetRatio(sel & 1 ? r.f64() : (sel >> 1) / 16.0);
    bc.SetAngle(sel & 2 ? r.f64() : r.i16());
    bc.SetHeight(r.i16() % 200);
    bc.SetLeft(r.i16());
    bc.SetTop(r.i16());
    // Short texts keep each run quick; the bytes are CP1252 like label data.
    std::string text(reinterpret_cast<const char*>(r.p), std::min<size_t>(r.n, 96));
    bc.SetText(text);

    try {
        const std::string pattern = bc.GetPattern();
        (void)bc.GetRotatedWidth();
        (void)bc.GetRotatedHeight();
        const QFontMetrics fm(bc.ShowTextFont().ToQFont());
        (void)bc.LayoutText(fm, bc.GetWidth());
        QImage img(160, 120, QImage::Format_Grayscale8);
        img.fill(Qt::white);
        QPainter p(&img);
        bc.DrawBarcode(p);
        p.end();
        bc.SetWidth(r.i16());
    } catch (const EPixelBarcodeError&) {
    }
    return 0;
}
