#pragma once

// Reference encoder and decoders the barcode tests judge our symbols by:
// module rows from the reference encoder, and decoded text from two
// independent decoders reading a rendered image.

// zbar's C++ wrappers use a name that ZXing defines as a macro: zbar first.
#include <zbar.h>
#include <zint.h>
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "Barcode.Main.h"
#include "Barcode.Types.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <string>
#include <string_view>

namespace oracle {

using namespace zbar;

// Modules of an element pattern, "1" bar and "0" space, at a ratio that
// makes every width a whole number of modules.
inline std::string Modules(std::string_view pattern, float ratio)
{
    std::string out;
    for (char c : pattern) {
        const TBarElement& e = FindBarElement(c);
        const int n = static_cast<int>(e.WidthFactor * (e.TimesRatio ? ratio : 1.0f) + 0.5f);
        out.append(static_cast<size_t>(n), e.IsBar ? '1' : '0');
    }
    return out;
}

// Bar heights of a pattern: "F" for a full bar, "H" for a short one.
inline std::string BarHeights(std::string_view pattern)
{
    std::string out;
    for (char c : pattern) {
        const TBarElement& e = FindBarElement(c);
        if (e.IsBar)
            out.push_back(e.HeightFactor < 1.0f ? 'H' : 'F');
    }
    return out;
}

struct ZintSymbol {
    int error = 0;
    int rows = 0;
    int width = 0;
    std::string row(int r) const { return r < static_cast<int>(rowsBits.size()) ? rowsBits[r] : std::string(); }
    std::vector<std::string> rowsBits;
    std::string text;
};

// Encodes with the reference encoder; option2 is its per-symbology option
// (check digit modes).
inline ZintSymbol Zint(int symbology, std::string_view data, int option2 = 0)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbology;
    s->input_mode = DATA_MODE;
    if (option2)
        s->option_2 = option2;
    ZintSymbol r;
    r.error = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    r.rows = s->rows;
    r.width = s->width;
    for (int row = 0; row < s->rows; ++row) {
        std::string bits;
        for (int col = 0; col < s->width; ++col)
            bits.push_back(((s->encoded_data[row][col >> 3] >> (col & 7)) & 1) ? '1' : '0');
        r.rowsBits.push_back(bits);
    }
    r.text = reinterpret_cast<const char*>(s->text);
    return r;
}

// The last row: the bars of a linear symbol.
inline std::string ZintModules(int symbology, std::string_view data, int option2 = 0)
{
    const ZintSymbol z = Zint(symbology, data, option2);
    if (z.error >= ZINT_ERROR || z.rows == 0)
        return "error " + std::to_string(z.error);
    return z.row(z.rows - 1);
}

// Module width in mm that is exactly `dots` dots at the resolution.
inline float ModuleForDots(int dots, int dpi)
{
    return static_cast<float>(dots * MillimetresPerInch / dpi);
}

// Renders a symbol on white with a quiet margin, at its resolution. The box
// is made wide enough for the whole pattern plus quiet zones (ten modules unless told).
inline QImage Render(TBarcode& bc, int quietModules = 10, QImage::Format format = QImage::Format_RGB32)
{
    const TBarcodeOptions& o = bc.Options();
    const std::string pattern = bc.Symbology().Encode(o);
    double widthMm = 0;
    const float ratio = bc.Symbology().EffectiveRatio(o);
    for (char c : pattern)
        widthMm += ElementWidth(FindBarElement(c), o.Module, ratio);
    bc.SetLeftQuietZone(quietModules * bc.Module());
    bc.SetRightQuietZone(quietModules * bc.Module());
    const bool vertical = bc.Angle() == 90.0f || bc.Angle() == 270.0f;
    const float along = static_cast<float>(widthMm) + bc.LeftQuietZone() + bc.RightQuietZone() + 5;
    if (vertical)
        bc.SetBounds(0, 0, bc.Height() > 0 && bc.Height() < along ? bc.Height() : 15, along);
    else
        bc.SetBounds(0, 0, along, bc.Height());
    const int margin = 20;
    QImage img(bc.ToDots(bc.Width()) + 2 * margin, bc.ToDots(bc.Height()) + 2 * margin, format);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.translate(margin, margin);
        bc.SetCanvas(&p);
        bc.Draw();
        bc.SetCanvas(nullptr);
    }
    return img;
}

inline QImage Gray(const QImage& img)
{
    return img.convertToFormat(QImage::Format_Grayscale8);
}

struct Decoded {
    std::string text;
    std::string format;
};

inline Decoded ReadZXing(const QImage& image, ZXing::BarcodeFormats formats = {},
                         bool codabarFrame = false)
{
    const QImage g = Gray(image);
    ZXing::ImageView view(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(g.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setReturnCodabarStartEnd(codabarFrame);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid())
        return {};
    return {r.text(), ZXing::ToString(r.format())};
}

inline Decoded ReadZbar(const QImage& image, bool addOns = false)
{
    const QImage g = Gray(image);
    std::string buf;
    buf.reserve(static_cast<size_t>(g.width() * g.height()));
    for (int y = 0; y < g.height(); ++y)
        buf.append(reinterpret_cast<const char*>(g.constScanLine(y)), static_cast<size_t>(g.width()));
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_I25, ZBAR_CFG_MIN_LEN, 2);
    zbar_image_scanner_set_config(scanner, ZBAR_CODABAR, ZBAR_CFG_MIN_LEN, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_CODE39, ZBAR_CFG_MIN_LEN, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_CODE93, ZBAR_CFG_MIN_LEN, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_CODE128, ZBAR_CFG_MIN_LEN, 1);
    if (addOns) {
        zbar_image_scanner_set_config(scanner, ZBAR_EAN2, ZBAR_CFG_ENABLE, 1);
        zbar_image_scanner_set_config(scanner, ZBAR_EAN5, ZBAR_CFG_ENABLE, 1);
    }
    zbar_image_t* zimg = zbar_image_create();
    zbar_image_set_format(zimg, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimg, static_cast<unsigned>(g.width()), static_cast<unsigned>(g.height()));
    zbar_image_set_data(zimg, buf.data(), buf.size(), nullptr);
    Decoded d;
    if (zbar_scan_image(scanner, zimg) > 0) {
        const zbar_symbol_t* sym = zbar_image_first_symbol(zimg);
        d.text.assign(zbar_symbol_get_data(sym), zbar_symbol_get_data_length(sym));
        d.format = zbar_get_symbol_name(zbar_symbol_get_type(sym));
    }
    zbar_image_destroy(zimg);
    zbar_image_scanner_destroy(scanner);
    return d;
}

} // namespace oracle
