#include "Barcode.h"
#include "Barcode.Main.h"

// zbar first: ZXing's headers define macros that clash with zbar's C++ classes.
#include <zbar.h>
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>
#include <zint.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Renders the symbol alone (no text) on white, with a quiet zone around it.
QImage render(TPixelBarcode& bc, int quiet = 0)
{
    const int margin = quiet > 0 ? quiet : 12 * bc.Modul() + 8;
    bc.SetLeft(margin);
    bc.SetTop(10);
    const int w = bc.GetRotatedWidth();
    const int h = bc.GetRotatedHeight();
    QImage img(w + 2 * margin, h + 20, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    bc.DrawBarcode(p);
    p.end();
    return img;
}

std::string zxingRead(const QImage& img, bool code39FullAscii = false)
{
    ZXing::DecodeHints hints;
    hints.setTryCode39ExtendedMode(code39FullAscii);
    hints.setReturnCodabarStartEnd(true);
    hints.setTryRotate(false);
    const ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(img.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<none>");
}

std::string zbarRead(const QImage& img)
{
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_UPCA, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_I25, zbar::ZBAR_CFG_MIN_LEN, 2);
    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, static_cast<unsigned>(img.width()), static_cast<unsigned>(img.height()));
    // zbar wants tightly packed rows.
    QByteArray packed;
    for (int y = 0; y < img.height(); ++y)
        packed.append(reinterpret_cast<const char*>(img.constScanLine(y)), img.width());
    zbar::zbar_image_set_data(image, packed.constData(), static_cast<unsigned long>(packed.size()), nullptr);
    std::string out = "<none>";
    if (zbar::zbar_scan_image(scanner, image) > 0) {
        const zbar::zbar_symbol_t* sym = zbar::zbar_image_first_symbol(image);
        out = zbar::zbar_symbol_get_data(sym);
    }
    zbar::zbar_image_destroy(image);
    zbar::zbar_image_scanner_destroy(scanner);
    return out;
}

// The first module row of zint's symbol, as "1" for dark and "0" for light.
std::string zintModules(int symbology, const std::string& data, int option2 = 0)
{
    zint_symbol* sym = ZBarcode_Create();
    sym->symbology = symbology;
    sym->option_2 = option2;
    std::string out;
    if (ZBarcode_Encode(sym, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) < 5) {
        for (int x = 0; x < sym->width; ++x)
            out += ((sym->encoded_data[0][x >> 3] >> (x & 7)) & 1) ? '1' : '0';
    } else {
        out = std::string("zint: ") + sym->errtxt;
    }
    ZBarcode_Delete(sym);
    // zint ends some symbols with a light module that belongs to the quiet zone.
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    return out;
}

// Our symbol at one pixel per module, in the same form.
std::string ourModules(TPixelBarcode& bc)
{
    std::string out;
    for (char c : bc.GetPattern()) {
        const TPixelElement e = bc.GetElementWidth(c);
        out.append(static_cast<size_t>(e.Width), e.ElementKind == TPixelElement::Space ? '0' : '1');
    }
    return out;
}

std::string messageOf(TPixelBarcode& bc)
{
    try {
        bc.GetPattern();
    } catch (const EPixelBarcodeError& e) {
        return e.what();
    }
    return "<no error>";
}

TPixelBarcode& setup(TPixelBarcode& bc, TPixelBarcodeType t, const std::string& text, bool check = false)
{
    bc.SetTyp(t);
    bc.SetText(text);
    bc.SetChecksum(check);
    return bc;
}

// Run lengths of dark and light pixels along one image row, from the
// first dark pixel to the last.
std::vector<int> runsOfRow(const QImage& img, int y)
{
    std::vector<int> runs;
    int x = 0;
    while (x < img.width() && img.pixelColor(x, y).lightness() > 127)
        ++x;
    int last = img.width() - 1;
    while (last > x && img.pixelColor(last, y).lightness() > 127)
        --last;
    while (x <= last) {
        const bool dark = img.pixelColor(x, y).lightness() <= 127;
        int n = 0;
        while (x <= last && (img.pixelColor(x, y).lightness() <= 127) == dark) {
            ++n;
            ++x;
        }
        runs.push_back(n);
    }
    return runs;
}

} // namespace

TEST(PixelBarcode, DefaultsAndTypeTable)
{
    TPixelBarcode bc;
    EXPECT_EQ(bc.Height(), 0);
    EXPECT_EQ(bc.Modul(), 1);
    EXPECT_EQ(bc.Ratio(), 2.0);
    EXPECT_EQ(bc.Typ(), bcCodeEAN13);
    EXPECT_FALSE(bc.Checksum());
    EXPECT_EQ(bc.ShowText(), bcoNone);
    EXPECT_EQ(bc.CheckSumMethod(), csmModulo10);
    EXPECT_EQ(bc.ShowTextPosition(), stpTopLeft);
    EXPECT_EQ(bc.Color(), QColor(Qt::white));
    EXPECT_EQ(bc.ColorBar(), QColor(Qt::black));

    EXPECT_STREQ(GetBarcodeTypeData(bcCode_2_5_interleaved).Name, "Interleaved 2 of 5");
    EXPECT_STREQ(GetBarcodeTypeData(bcCodeDUN14).Name, "DUN-14 [EAN-14]");
    EXPECT_STREQ(GetBarcodeTypeData(bcCodeITF14).Name, "DUN-14 [ITF-14]");
    EXPECT_TRUE(GetBarcodeTypeData(bcCode93).Num);
    EXPECT_FALSE(GetBarcodeTypeData(bcCode93Extended).Num);
    EXPECT_THROW(GetBarcodeTypeData(static_cast<TPixelBarcodeType>(25)), EPixelBarcodeError);
}

TEST(PixelBarcode, KindsConvertByOrdinal)
{
    // The two engines name the same kinds; every pair must line up.
    const std::pair<TPixelBarcodeType, TBarcodeKind> pairs[] = {
        {bcCode_2_5_interleaved, bkInterleaved_25}, {bcCode39Extended, bkCode39Extended},
        {bcCode128C, bkCode128C}, {bcCodeCodabar, bkCodabar}, {bcCodeUPC_E1, bkUPC_E1},
        {bcCodeUPC_Supp2, bkUPC_Supp2}, {bcCodeUPC_Supp5, bkUPC_Supp5}, {bcCodeEAN128C, bkEAN128C},
        {bcCodeDUN14, bkDUN14}, {bcCodeITF14, bkITF14},
    };
    for (const auto& [px, mm] : pairs) {
        EXPECT_EQ(ToBarcodeKind(px), mm);
        EXPECT_EQ(ToPixelBarcodeType(mm), px);
    }
    for (int i = 0; i < PixelBarcodeTypeCount; ++i)
        EXPECT_EQ(ToPixelBarcodeType(ToBarcodeKind(static_cast<TPixelBarcodeType>(i))), i);
    EXPECT_THROW(ToBarcodeKind(static_cast<TPixelBarcodeType>(25)), EPixelBarcodeError);
    EXPECT_THROW(ToPixelBarcodeType(static_cast<TBarcodeKind>(-1)), EPixelBarcodeError);
}

TEST(PixelBarcode, SettersFireOnlyOnRealChanges)
{
    TPixelBarcode bc;
    int events = 0;
    bc.SetOnChange([&](TPixelBarcode&) { ++events; });

    bc.SetModul(50); // outside 1..49: ignored
    bc.SetModul(0);
    EXPECT_EQ(bc.Modul(), 1);
    EXPECT_EQ(events, 0);
    bc.SetModul(49);
    EXPECT_EQ(bc.Modul(), 49);
    EXPECT_EQ(events, 1);

    bc.SetText("123");
    bc.SetText("123");
    bc.SetHeight(40);
    bc.SetAngle(90);
    EXPECT_EQ(events, 4);

    bc.SetShowTextFont(bc.ShowTextFont()); // always copied and announced
    EXPECT_EQ(events, 5);

    bc.SetColor(Qt::red); // plain fields
    bc.SetCheckSumMethod(csmNone);
    bc.SetIncreaseLineWidth(true);
    EXPECT_EQ(events, 5);
}

TEST(PixelBarcode, AssignCopiesSettingsButNotFontOrWidening)
{
    TPixelBarcode a;
    int fired = 0;
    a.SetOnChange([&](TPixelBarcode&) { ++fired; });
    a.SetTyp(bcCode39);
    a.SetText("ABC");
    a.SetHeight(30);
    a.SetModul(3);
    a.SetRatio(2.5);
    a.SetChecksum(true);
    a.SetShowText(bcoBoth);
    a.SetShowTextPosition(stpBottomCenter);
    a.SetAngle(270);
    a.SetColorBar(Qt::blue);
    a.SetIncreaseLineWidth(true);
    TFont f;
    f.Name = "Courier New";
    a.SetShowTextFont(f);

    TPixelBarcode b;
    b.Assign(a);
    EXPECT_EQ(b.Typ(), bcCode39);
    EXPECT_EQ(b.Text(), "ABC");
    EXPECT_EQ(b.Height(), 30);
    EXPECT_EQ(b.Modul(), 3);
    EXPECT_EQ(b.Ratio(), 2.5);
    EXPECT_TRUE(b.Checksum());
    EXPECT_EQ(b.ShowText(), bcoBoth);
    EXPECT_EQ(b.ShowTextPosition(), stpBottomCenter);
    EXPECT_EQ(b.Angle(), 270);
    EXPECT_EQ(b.ColorBar(), QColor(Qt::blue));
    EXPECT_FALSE(b.IncreaseLineWidth());
    EXPECT_EQ(b.ShowTextFont(), TFont());
    const int before = fired;
    b.SetText("X");
    EXPECT_EQ(fired, before + 1); // the event handler came along
}

TEST(PixelBarcode, RatioClampAndElementWidths)
{
    struct Case {
        TPixelBarcodeType type;
        const char* text;
        int modul;
        double ratio;
        double storedAfter;
        int widths[4];
    };
    const Case cases[] = {
        // Wide-narrow kinds with a range: the clamped ratio is stored.
        {bcCode39, "A", 2, 5.0, 3.0, {2, 6, 9, 12}},
        {bcCode39, "A", 2, 1.0, 2.0, {2, 4, 6, 8}},
        {bcCode_2_5_matrix, "1", 4, 2.0, 2.25, {4, 9, 13, 18}},
        {bcCodeCodabar, "1", 1, NAN, 2.0, {1, 2, 3, 4}},
        // Module-counted kinds keep 1 to 4 modules whatever the ratio;
        // Code 128 keeps the ratio it was given, EAN stores its clamp.
        {bcCode128A, "A", 2, 5.0, 5.0, {2, 4, 6, 8}},
        {bcCode93, "1", 3, 0.5, 0.5, {3, 6, 9, 12}},
        {bcCodeEAN13, "1", 2, 2.8, 2.8, {2, 4, 6, 8}},
        {bcCodeUPC_A, "1", 1, 7.0, 3.0, {1, 2, 3, 4}},
        // Unranged wide-narrow kinds: the widths stay within 2:1 to 3:1,
        // the stored ratio is left alone.
        {bcCodeMSI, "1", 49, 5.0, 5.0, {49, 147, 220, 294}},
        {bcCodeITF14, "1", 10, -4.0, -4.0, {10, 20, 30, 40}},
        {bcCodePostNet, "1", 2, 2.5, 2.5, {2, 5, 7, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetBarcodeTypeData(c.type).Name);
        TPixelBarcode bc;
        setup(bc, c.type, c.text);
        bc.SetModul(c.modul);
        bc.SetRatio(c.ratio);
        bc.GetPattern();
        EXPECT_EQ(bc.Ratio(), c.storedAfter);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bc.ModuleWidths()[i], c.widths[i]) << "class " << i;
        EXPECT_EQ(bc.GetElementWidth('8').Width, c.widths[3]); // no 8-bit wrap at 294
    }
}

TEST(PixelBarcode, FailureMessages)
{
    struct Case {
        TPixelBarcodeType type;
        std::string text;
        bool check;
        const char* message;
    };
    const Case cases[] = {
        {bcCode93, "ABC", false, "Barcode must be numeric for Code 93"},
        {bcCodeEAN13, "", false, "Barcode must be numeric for EAN 13"},
        {bcCodeITF14, "12a", false, "Barcode must be numeric for DUN-14 [ITF-14]"},
        {static_cast<TPixelBarcodeType>(25), "1", false, "TPixelBarcode: wrong BarcodeType"},
        {static_cast<TPixelBarcodeType>(-1), "1", false, "TPixelBarcode: wrong BarcodeType"},
        // Characters the chosen set cannot carry make the symbol invalid
        // instead of turning into other data.
        {bcCode128A, "abc", false, "Invalid input string"},
        {bcCode128B, "A\x7f", false, "Invalid input string"},
        {bcCodeEAN128B, "caf\xe9", false, "Invalid input string"},
        {bcCodeEAN128A, "x", false, "Invalid input string"},
        {bcCode39, "abc", false, "Invalid input string"},
        {bcCode39, "A*B", false, "Invalid input string"},
        {bcCode39Extended, "\xe9", false, "Invalid input string"},
        {bcCode93Extended, "\x80", false, "Invalid input string"},
        {bcCodeCodabar, "1A2", false, "Invalid input string"},
        {bcCodeCodabar, "12x", false, "Invalid input string"},
        // Start and stop alone would scan as an empty reading.
        {bcCode128B, "", false, "Invalid input string"},
        {bcCode39, "", false, "Invalid input string"},
        {bcCodeCodabar, "", false, "Invalid input string"},
        // A check digit over letters cannot be computed.
        {bcCodeEAN128A, "AB12", true, "Barcode must be numeric for EAN 128 A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPixelBarcode bc;
        setup(bc, c.type, c.text, c.check);
        EXPECT_EQ(messageOf(bc), c.message);
    }

    TPixelBarcode bc;
    try {
        bc.GetElementWidth('X');
        FAIL();
    } catch (const EPixelBarcodeError& e) {
        EXPECT_STREQ(e.what(), "TPixelBarcode: internal Error");
    }
}

TEST(PixelBarcode, CodeTexts)
{
    struct Case {
        TPixelBarcodeType type;
        std::string text;
        bool check;
        std::string code;
    };
    const Case cases[] = {
        // Zeros are appended to a short ITF-14 text; stored labels rely on it.
        {bcCodeITF14, "123", true, "12300000000006"},
        {bcCodeITF14, "1789123456789", true, "17891234567892"},
        // Odd-length interleaved data get a leading zero in bars and text.
        {bcCode_2_5_interleaved, "12345", true, "012345"},
        {bcCodeITF14, "1789123456789", false, "01789123456789"},
        {bcCodeEAN13, "590123412345", true, "5901234123457"},
        {bcCodeEAN13, "5901234123450", true, "5901234123457"}, // a wrong typed check is replaced
        {bcCodeEAN13, "123", false, "0000000000123"},
        {bcCodeEAN8, "123456789", true, "12345670"},           // the first seven digits
        {bcCodeEAN8, "123", true, "00001236"},
        {bcCodeUPC_A, "03600029145", true, "036000291452"},    // no shift of an 11-digit text
        {bcCodeUPC_A, "036000291459", true, "036000291452"},
        {bcCodeUPC_E0, "123450", true, "1234505"},             // over the expansion 01234500000
        {bcCodeUPC_E1, "012345", true, "0123454"},
        {bcCodeUPC_E0, "123456", false, "0123456"},
        {bcCodeUPC_Supp5, "52495", true, "524951"},
        {bcCodeUPC_Supp5, "52495", false, "52495"},
        {bcCodeUPC_Supp2, "5", false, "05"},
        {bcCode128C, "123", false, "0123"},
        {bcCodeEAN128C, "1234", true, "012348"},
        {bcCodeEAN128A, "1234", true, "12348"},
        {bcCodeDUN14, "1789123456789", true, "0117891234567892"},
        {bcCodeDUN14, "1789123456789", false, "011789123456789"},
        {bcCodeCodabar, "A123B", false, "A123B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetBarcodeTypeData(c.type).Name) + " " + c.text);
        TPixelBarcode bc;
        setup(bc, c.type, c.text, c.check);
        bc.GetPattern();
        EXPECT_EQ(bc.CodeText(), c.code);
        EXPECT_EQ(bc.Text(), c.text); // the input is left as typed
    }
}

TEST(PixelBarcode, ShownTexts)
{
    QFont font = TFont().ToQFont();
    const QFontMetrics fm(font);
    struct Case {
        TPixelBarcodeType type;
        std::string text;
        bool check;
        TBarcodeOption option;
        QString shown;
    };
    const Case cases[] = {
        {bcCodeDUN14, "1789123456789", true, bcoCode, "(01)17891234567892"},
        {bcCodeDUN14, "1789123456789", true, bcoTyp, "(01)17891234567892"},
        {bcCodeITF14, "1789123456789", true, bcoBoth, "1 78 91234 56789 2"},
        {bcCodeITF14, "123", true, bcoCode, "1 23 00000 00000 6"},
        {bcCode39, "AB1", false, bcoTyp, " Code 39"},
        {bcCode39, "AB1", true, bcoBoth, "AB1 Code 39"},
        {bcCode128C, "123", false, bcoCode, "0123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        TPixelBarcode bc;
        setup(bc, c.type, c.text, c.check);
        bc.SetShowText(c.option);
        for (int round = 0; round < 2; ++round) { // the same text every time it is drawn
            const int w = bc.GetWidth();
            const auto items = bc.LayoutText(fm, w);
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].Text, c.shown);
        }
    }
    TPixelBarcode none;
    setup(none, bcCode39, "A");
    EXPECT_TRUE(none.LayoutText(fm, none.GetWidth()).empty());
}

TEST(PixelBarcode, TextPlacementByQuadrant)
{
    QFont font = TFont().ToQFont();
    const QFontMetrics fm(font);
    const int h = fm.height();
    const int k = h / 2;
    const int t = fm.horizontalAdvance("ABC");

    TPixelBarcode bc;
    setup(bc, bcCode39, "ABC");
    bc.SetShowText(bcoCode);
    bc.SetLeft(100);
    bc.SetTop(200);
    bc.SetHeight(50);
    const int w = bc.GetWidth();

    struct Case {
        double angle;
        TShowTextPosition pos;
        int x, y, orientation;
    };
    const Case cases[] = {
        {0, stpTopLeft, 100, 200 - k, 0},
        {0, stpBottomRight, 100 + w - t, 200 + 50 + k - h, 0},
        {0, stpBottomCenter, 100 + w / 2 - t / 2, 200 + 50 + k - h, 0},
        {90, stpTopLeft, 100 - k, 200 + t, 900},
        {90, stpBottomRight, 100 + 50 + k - h, 200 + w, 900},
        {180, stpTopLeft, 100 + t, 200 - k + h, 1800},
        {180, stpBottomRight, 100 + w, 200 + 50 + k, 1800},
        {270, stpTopLeft, 100 - k + h, 200, 2700},
        {270, stpBottomLeft, 100 - k + h, 200 + w - t, 2700},
        {360, stpTopLeft, 100, 200 - k, 0}, // a full turn counts as no turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.pos);
        bc.SetAngle(c.angle);
        bc.SetShowTextPosition(c.pos);
        const auto items = bc.LayoutText(fm, bc.GetWidth());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].X, c.x);
        EXPECT_EQ(items[0].Y, c.y);
        EXPECT_EQ(items[0].Orientation, c.orientation);
    }
}

TEST(PixelBarcode, Ean13TextInThreeParts)
{
    QFont font = TFont().ToQFont();
    const QFontMetrics fm(font);
    const int h = fm.height();
    const int k = h / 2;
    const int c = fm.horizontalAdvance("0");
    const int t6 = fm.horizontalAdvance("901234");

    TPixelBarcode bc;
    setup(bc, bcCodeEAN13, "590123412345", true);
    bc.SetModul(2);
    bc.SetShowText(bcoCode);
    bc.SetShowTextPosition(stpBottomCenter);
    bc.SetLeft(100);
    bc.SetTop(10);
    bc.SetHeight(60);
    const int w = bc.GetWidth();
    ASSERT_EQ(w, 190);
    const auto items = bc.LayoutText(fm, w);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text, "5");
    EXPECT_EQ(items[1].Text, "901234");
    EXPECT_EQ(items[2].Text, "123457");
    const int y = 10 + 60 + k - h;
    // Digit 1 left of the start guard (a digit and a wide element out),
    // the halves 4 modules in from either end.
    EXPECT_EQ(items[0].X, 100 - (c + 4));
    EXPECT_EQ(items[1].X, 100 + 8);
    EXPECT_EQ(items[2].X, 100 + 190 - 8 - t6);
    for (const auto& it : items)
        EXPECT_EQ(it.Y, y);
}

TEST(PixelBarcode, TextIsPaintedOpaqueWhereItIsPlaced)
{
    TPixelBarcode bc;
    setup(bc, bcCode39, "AB");
    bc.SetModul(2);
    bc.SetHeight(60);
    bc.SetShowText(bcoCode);
    bc.SetShowTextPosition(stpBottomLeft);
    TFont f;
    f.Color = Qt::red;
    f.Height = -14;
    bc.SetShowTextFont(f);
    bc.SetColor(QColor(0, 0, 255)); // the text cell takes the space colour
    bc.SetLeft(20);
    bc.SetTop(20);
    QImage img(bc.GetWidth() + 40, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    bc.DrawBarcode(p);
    p.end();

    const QFontMetrics fm(f.ToQFont());
    const auto items = bc.LayoutText(fm, bc.GetWidth());
    ASSERT_EQ(items.size(), 1u);
    const QRect cell(items[0].X, items[0].Y, fm.horizontalAdvance(items[0].Text), fm.height());
    int red = 0, blue = 0, outside = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const bool inCell = cell.contains(x, y);
            if (c.red() > 200 && c.green() < 100 && c.blue() < 100)
                inCell ? ++red : ++outside;
            if (c == QColor(0, 0, 255) && !inCell && y >= 20 + 60)
                ++outside;
            if (c == QColor(0, 0, 255) && inCell)
                ++blue;
        }
    }
    EXPECT_GT(red, 10);   // glyphs in the font colour
    EXPECT_GT(blue, 10);  // on an opaque cell
    EXPECT_EQ(outside, 0);
}

TEST(PixelBarcode, BarsCoverExactlyTheirPixels)
{
    // Each element owns exactly its width in pixel columns. Widened lines
    // reach one column into the next element, which is painted over them,
    // so only the last bar of the symbol grows.
    for (bool widen : {false, true}) {
        TPixelBarcode bc;
        setup(bc, bcCode39, "A1");
        bc.SetModul(2);
        bc.SetHeight(20);
        bc.SetIncreaseLineWidth(widen);
        const std::string pattern = bc.GetPattern();
        const QImage img = render(bc, 10);
        const auto runs = runsOfRow(img, 20);
        ASSERT_EQ(runs.size(), pattern.size());
        for (size_t i = 0; i < pattern.size(); ++i) {
            const auto e = bc.GetElementWidth(pattern[i]);
            const int expected = e.Width + (widen && i + 1 == pattern.size() ? 1 : 0);
            EXPECT_EQ(runs[i], expected) << "element " << i << (widen ? " widened" : "");
        }
    }
}

TEST(PixelBarcode, RotationKeepsTheBoxInPlace)
{
    TPixelBarcode bc;
    setup(bc, bcCodeEAN8, "1234567", true);
    bc.SetModul(2);
    bc.SetHeight(30);
    const int w = bc.GetWidth(); // 67 modules
    ASSERT_EQ(w, 134);
    for (double angle : {0.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(angle);
        bc.SetAngle(angle);
        bc.SetLeft(50);
        bc.SetTop(40);
        QRect bounds;
        for (const auto& b : bc.LayoutLines(bc.GetPattern()))
            bounds |= b.Polygon.boundingRect();
        const bool upright = angle == 0 || angle == 180;
        EXPECT_EQ(bounds.left(), 50);
        EXPECT_EQ(bounds.top(), 40);
        // QPolygon bounds include the far corner, which the fill leaves out.
        EXPECT_EQ(bounds.width() - 1, upright ? w : 30);
        EXPECT_EQ(bounds.height() - 1, upright ? 30 : w);
    }
    // At 90 degrees the symbol reads from the bottom up: its first (bar)
    // element lies on the bottom edge.
    bc.SetAngle(90);
    const auto bars = bc.LayoutLines(bc.GetPattern());
    EXPECT_EQ(bars.front().Polygon.boundingRect().bottom(), 40 + w);
}

TEST(PixelBarcode, HalfBarsAndGuards)
{
    TPixelBarcode post;
    setup(post, bcCodePostNet, "0");
    post.SetHeight(50);
    post.SetTop(0);
    for (const auto& b : post.LayoutLines(post.GetPattern())) {
        if (!b.IsBar)
            continue;
        const QRect r = b.Polygon.boundingRect();
        EXPECT_EQ(r.bottom(), 50); // standing on the bottom edge
        EXPECT_TRUE(r.top() == 0 || r.top() == 50 - 20) << r.top();
    }
    const std::string pattern = post.GetPattern();
    EXPECT_EQ(pattern, "51" "5151A1A1A1" "5");

    // The component has no guard elements: every EAN-13 bar is full height.
    TPixelBarcode ean;
    setup(ean, bcCodeEAN13, "590123412345", true);
    ean.SetHeight(40);
    for (const auto& b : ean.LayoutLines(ean.GetPattern()))
        EXPECT_EQ(b.Polygon.boundingRect().height() - 1, 40);
    EXPECT_EQ(ean.GetPattern().substr(0, 3), "505");
}

TEST(PixelBarcode, RotatedSizesAndWidthScaling)
{
    TPixelBarcode bc;
    setup(bc, bcCodeEAN13, "590123412345", true);
    bc.SetHeight(10);
    EXPECT_EQ(bc.GetWidth(), 95);
    // Half a pixel is added before rounding to even: 95.5 -> 96, 10.5 -> 10.
    EXPECT_EQ(bc.GetRotatedWidth(), 96);
    EXPECT_EQ(bc.GetRotatedHeight(), 10);
    bc.SetHeight(11);
    EXPECT_EQ(bc.GetRotatedHeight(), 12);
    bc.SetAngle(90);
    EXPECT_EQ(bc.GetRotatedWidth(), 12);
    EXPECT_EQ(bc.GetRotatedHeight(), 96);
    bc.SetAngle(30);
    EXPECT_EQ(bc.GetRotatedWidth(), static_cast<int>(std::nearbyint(std::cos(M_PI / 6) * 95 + 0.5 * 11 + 0.5)));

    bc.SetWidth(190);
    EXPECT_EQ(bc.Modul(), 2);
    bc.SetWidth(100000); // the module it asks for is out of range
    EXPECT_EQ(bc.Modul(), 2);
}

TEST(PixelBarcode, Patterns)
{
    struct Case {
        TPixelBarcodeType type;
        std::string text;
        bool check;
        std::string pattern;
    };
    const Case cases[] = {
        {bcCode_2_5_interleaved, "12", false, "5050" "6051505061" "605"},
        {bcCode_2_5_industrial, "1", false, "606050" "6050505060" "605060"},
        {bcCode_2_5_matrix, "1", false, "705050" "605060" "70505"},
        {bcCodeMSI, "1234", false, "60" "51515160" "51516051" "51516060" "51605151" "51605151" "515"},
        {bcCodeUPC_Supp2, "05", false, "506" "2605" "05" "0715"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GetBarcodeTypeData(c.type).Name);
        TPixelBarcode bc;
        setup(bc, c.type, c.text, c.check);
        EXPECT_EQ(bc.GetPattern(), c.pattern);
    }
}

TEST(PixelBarcode, ModulesMatchTheReferenceEncoder)
{
    struct Case {
        TPixelBarcodeType type;
        std::string text;
        bool check;
        double ratio;
        int zintType;
        std::string zintData;
        int zintOption;
    };
    const Case cases[] = {
        {bcCodeEAN13, "590123412345", true, 2, BARCODE_EANX, "590123412345", 0},
        {bcCodeEAN13, "4006381333931", false, 2, BARCODE_EANX_CHK, "4006381333931", 0},
        {bcCodeEAN8, "1234567", true, 2, BARCODE_EANX, "1234567", 0},
        {bcCodeUPC_A, "03600029145", true, 2, BARCODE_UPCA, "03600029145", 0},
        {bcCodeUPC_E0, "123450", true, 2, BARCODE_UPCE, "0123450", 0},
        {bcCodeUPC_E0, "654321", true, 2, BARCODE_UPCE, "0654321", 0},
        {bcCodeUPC_E1, "012345", true, 2, BARCODE_UPCE, "1012345", 0},
        {bcCodeUPC_Supp5, "52495", false, 2, BARCODE_EANX, "52495", 0},
        {bcCodeUPC_Supp2, "05", false, 2, BARCODE_EANX, "05", 0},
        {bcCodeUPC_Supp2, "99", false, 2, BARCODE_EANX, "99", 0},
        {bcCode39, "CODE39", true, 2, BARCODE_CODE39, "CODE39", 1},
        {bcCode39, "A-1 $", false, 2, BARCODE_CODE39, "A-1 $", 0},
        {bcCode93, "1234567", false, 2, BARCODE_CODE93, "1234567", 0},
        {bcCode93Extended, "TEST93", false, 2, BARCODE_CODE93, "TEST93", 0},
        {bcCode93Extended, "ab!", false, 2, BARCODE_CODE93, "ab!", 0},
        {bcCode128B, "Hello, World!", false, 2, BARCODE_CODE128B, "Hello, World!", 0},
        {bcCodeMSI, "80523", false, 2, BARCODE_MSI_PLESSEY, "80523", 1},
        {bcCodeCodabar, "40156", false, 2, BARCODE_CODABAR, "A40156B", 0},
        {bcCodeCodabar, "C40156D", false, 2, BARCODE_CODABAR, "C40156D", 0},
        {bcCode_2_5_interleaved, "1234567890", false, 3, BARCODE_C25INTER, "1234567890", 0},
        {bcCode_2_5_interleaved, "12345", false, 3, BARCODE_C25INTER, "12345", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(GetBarcodeTypeData(c.type).Name) + " " + c.text);
        TPixelBarcode bc;
        setup(bc, c.type, c.text, c.check);
        bc.SetRatio(c.ratio);
        EXPECT_EQ(ourModules(bc), zintModules(c.zintType, c.zintData, c.zintOption));
    }
}

TEST(PixelBarcode, ScannersReadWhatTheTextShows)
{
    struct Case {
        TPixelBarcodeType type;
        std::string text;
        bool check;
        std::string decoded;
        bool zbar; // zbar reads this kind too
    };
    const Case cases[] = {
        {bcCode_2_5_interleaved, "1234567890", false, "1234567890", true},
        {bcCode_2_5_interleaved, "12345", false, "012345", true},
        {bcCodeITF14, "1789123456789", true, "17891234567892", true},
        {bcCodeITF14, "123", true, "12300000000006", true},
        {bcCode39, "CODE-39 $/+%.", false, "CODE-39 $/+%.", true},
        {bcCode39, "CODE39", true, "CODE39W", true},
        {bcCode39Extended, "Mixed-case.txt", false, "Mixed-case.txt", false},
        {bcCode128A, "HELLO\x01", false, "HELLO\x01", true},
        {bcCode128A, "ABC-123", false, "ABC-123", true},
        {bcCode128B, "Hello, World ~{}", false, "Hello, World ~{}", true},
        {bcCode128C, "123456789", false, "0123456789", true},
        {bcCode93, "1234567890", false, "1234567890", true},
        {bcCode93Extended, "Code 93 ext!", false, "Code 93 ext!", true},
        {bcCodeCodabar, "123456", false, "A123456B", true},
        {bcCodeCodabar, "C40156D", false, "C40156D", true},
        {bcCodeEAN8, "1234567", true, "12345670", true},
        {bcCodeEAN8, "123456789", true, "12345670", true},
        {bcCodeEAN13, "590123412345", true, "5901234123457", true},
        {bcCodeEAN13, "4006381333931", false, "4006381333931", true},
        {bcCodeUPC_A, "03600029145", true, "036000291452", true},
        {bcCodeUPC_A, "012345678905", false, "012345678905", true},
        {bcCodeUPC_E0, "123450", true, "01234505", true},
        {bcCodeUPC_E0, "654321", true, "06543217", true},
        {bcCodeUPC_E0, "123456", true, "01234565", true},
        {bcCodeUPC_E1, "012345", true, "10123454", false}, // zbar reads number system 0 only
        {bcCodeEAN128A, "0112345678901231", false, "0112345678901231", true},
        {bcCodeEAN128C, "01123456789012", true, "0011234567890125", true},
        {bcCodeEAN128B, "10ABC", false, "10ABC", true},
        {bcCodeDUN14, "1789123456789", true, "0117891234567892", true},
    };
    for (const Case& c : cases) {
        for (int modul : {2, 3}) {
            SCOPED_TRACE(std::string(GetBarcodeTypeData(c.type).Name) + " " + c.text + " modul " +
                         std::to_string(modul));
            TPixelBarcode bc;
            setup(bc, c.type, c.text, c.check);
            bc.SetModul(modul);
            bc.SetHeight(80);
            bc.SetRatio(2.5);
            const QImage img = render(bc);
            EXPECT_EQ(zxingRead(img, c.type == bcCode39Extended), c.decoded);
            if (c.zbar) {
                EXPECT_EQ(zbarRead(img), c.decoded);
            }
        }
    }
}

TEST(PixelBarcode, ScannersReadRotatedAndStretchedSymbols)
{
    // Ratio 3 and a turned symbol: module-counted kinds must still read.
    struct Case {
        TPixelBarcodeType type;
        bool check;
        std::string decoded;
    };
    const Case cases[] = {
        {bcCode128B, false, "123456789012"},
        {bcCode93, false, "123456789012"},
        {bcCodeEAN13, true, "1234567890128"},
    };
    for (const Case& c : cases) {
        for (double angle : {90.0, 180.0}) {
            SCOPED_TRACE(testing::Message() << GetBarcodeTypeData(c.type).Name << " " << angle);
            TPixelBarcode bc;
            setup(bc, c.type, "123456789012", c.check);
            bc.SetModul(2);
            bc.SetRatio(3.0);
            bc.SetHeight(80);
            bc.SetAngle(angle);
            QImage img = render(bc);
            if (angle == 90.0)
                img = img.transformed(QTransform().rotate(90));
            EXPECT_EQ(zxingRead(img), c.decoded);
            EXPECT_EQ(zbarRead(img), c.decoded);
        }
    }
}
