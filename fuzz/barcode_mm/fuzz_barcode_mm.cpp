// Random kinds, flags, settings and texts through the millimetre engine:
// validation, encoding, text preparation, layout and painting must never
// crash, hang or hit undefined behaviour. Invalid input may only end in
// the engine's own exceptions.

#include "Barcode.Main.h"
#include "Barcode.Types.h"
#include "FixedFormat.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    // A value in [lo, hi] from one byte.
    float range(float lo, float hi) { return lo + (hi - lo) * (byte() / 255.0f); }
    std::string rest() { return std::string(reinterpret_cast<const char*>(p_), static_cast<size_t>(end_ - p_)); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

} // namespace

// Font and platform libraries keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libglib-2.0\nleak:libQt6Gui\nleak:libQt6Core\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static std::unique_ptr<QGuiApplication> app(new QGuiApplication(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const auto kind = static_cast<TBarcodeKind>(in.byte() % BarcodeKindCount);
    const uint8_t flags = in.byte();
    TBarcode bc;
    bc.SetKind(kind);
    bc.SetCheckSum(flags & 1);
    bc.SetShowText(flags & 2);
    bc.SetFontBold(flags & 4);
    bc.SetWidthStretch(flags & 8);
    // Angles anywhere, including the awkward ones; the others in ranges a
    // label can have (Qt itself is not under test with absurd font sizes).
    static const float angles[] = {0, 45, 90, 135, 180, 225, 270, 315, 360, -90, 1e9f};
    bc.SetAngle((flags & 16) ? angles[in.byte() % 11] : in.range(-720, 720));
    bc.SetBounds(in.range(-20, 100), in.range(-20, 100), in.range(-5, 200), in.range(-5, 100));
    bc.SetModule(in.range(0, 2));
    bc.SetRatio(in.range(-1, 5));
    bc.SetZoom(in.range(0, 4));
    bc.SetResolution(static_cast<int32_t>(in.byte()) * 5);
    bc.SetFontHeight(in.range(-1, 10));
    bc.SetLeftQuietZone(in.range(-5, 20));
    bc.SetRightQuietZone(in.range(-5, 20));
    bc.SetCharSpacing(in.range(-1, 3));
    bc.SetTextSpacing(in.range(-1, 3));
    // Long texts are legal input; keep them bounded for the run time.
    std::string text = in.rest();
    if (text.size() > 300)
        text.resize(300);
    bc.SetText(text);

    (void)bc.IsNumericOnly();
    (void)bc.MaxInputLength();
    (void)bc.GetKindName();
    (void)bc.CalcBarHeight();

    const TBarcodeType& type = bc.Symbology();
    if (type.IsValid(bc.Options())) {
        const std::string pattern = type.Encode(bc.Options());
        for (char c : pattern)
            if (FindBarElement(c).Character != c)
                std::abort();  // every pattern character is in the alphabet
    } else {
        try {
            (void)type.Encode(bc.Options());
        } catch (const plat::ConversionError&) {
        }
    }

    try {
        TRecordingCanvas rec;
        bc.DrawOn(rec);
        if (rec.ClipDepth != 0)
            std::abort();
        if (flags & 32) {
            QImage img(160, 120, (flags & 64) ? QImage::Format_Mono : QImage::Format_RGB32);
            img.fill(0);
            QPainter p(&img);
            bc.SetCanvas(&p);
            bc.Draw();
            bc.SetCanvas(nullptr);
        }
    } catch (const EInvalidInputException&) {
    }
    return 0;
}
