#include "ObjectTestFixture.h"

#include "FixedFormat.h"
#include "UBarCodeObjs.h"
#include "UPictureObj.h"
#include "UScript.h"

#include <gtest/gtest.h>

#include <QBuffer>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <sstream>

using namespace objtest;

namespace {

std::string decode(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum, int(g.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<none>");
}

TBasicObject* readBack(TGLabel& doc, const QString& xml)
{
    pugi::xml_document x;
    EXPECT_TRUE(x.load_string(xml.toStdString().c_str()));
    doc.Body().ReadXml(x.child("root"));
    return doc.Body().Count() ? doc.Body().GetObject(doc.Body().Count() - 1) : nullptr;
}

// Names of the object element's children, in order.
QStringList childNames(const QString& xml)
{
    pugi::xml_document x;
    x.load_string(xml.toStdString().c_str());
    QStringList names;
    for (pugi::xml_node c : x.child("root").child("body").child("objects").child("object").children())
        names << QString::fromUtf8(c.name());
    return names;
}

int countRed(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            n += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    return n;
}

struct Fields : IScriptDataSource {
    std::map<QString, QString> values;
    std::optional<QString> FieldText(const QString& name) override
    {
        auto it = values.find(name.toLower());
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
};

constexpr const char* kEan = "4006381333931";

} // namespace

// ---- storage ------------------------------------------------------------------------

TEST(BarcodeObject, RoundTripOfEveryProperty)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({3, 4, 43, 19});
    b.Rotation = TRotationAngle::ra180;
    b.FillColor = 0x00FFEE;
    b.SetBarcodeType(bcCode128B);
    b.Text = QStringLiteral("ABC-1 ]]> x");
    b.SetParsedText(b.Text);
    b.SetRatio(2.5);
    b.SetModul(3);
    b.SetCheckSum(true);
    b.SetShowText(true);
    b.SetBarColor(0x0000FF);
    b.SetTextPosition(stpBottomCenter);
    b.AutomaticModul = true;
    b.AutomaticWidth = false;
    b.TextFromDB = true;
    b.ThickLines = true;
    b.SetFontSize(12);
    b.SetAutomaticFontSize(true);
    b.SetFontSize(14);
    b.SetFontName(QStringLiteral("Fonte Que Nao Existe"));
    b.SetFontStyle(fsBold | fsItalic);
    const QString xml = writeBody(a.doc);
    EXPECT_EQ(childNames(xml).mid(13),
              (QStringList{"ratio", "modul", "checksum", "showtext", "barcolor", "text-position", "barcode-type",
                           "automatic-modul", "automatic-width", "text-from-db", "text-from-script", "thick-lines",
                           "automatic-fontsize", "original-fontsize", "original-modul", "font-name", "font-size",
                           "font-style", "text"}));
    EXPECT_TRUE(xml.contains(QStringLiteral("<barcode-type>bcCode128B</barcode-type>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<text-position>stpBottomCenter</text-position>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<font-style>fsBold,fsItalic</font-style>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<ratio>2.5000000</ratio>")));

    Label c;
    auto* r = dynamic_cast<TBarcodeObject*>(readBack(c.doc, xml));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->BarcodeType(), bcCode128B);
    EXPECT_EQ(r->Text, b.Text);
    EXPECT_EQ(r->Engine().Text(), "ABC-1 ]]> x"); // judged by its own kind, not the default's
    EXPECT_DOUBLE_EQ(r->Ratio(), 2.5);
    EXPECT_EQ(r->Modul(), 3);
    EXPECT_TRUE(r->CheckSum() && r->ShowText() && r->AutomaticModul && !r->AutomaticWidth && r->TextFromDB &&
                r->ThickLines && r->AutomaticFontSize());
    EXPECT_EQ(r->BarColor(), 0x0000FF);
    EXPECT_EQ(r->TextPosition(), stpBottomCenter);
    EXPECT_EQ(r->OriginalFontSize(), 12);
    EXPECT_EQ(r->OriginalModul(), 3);
    EXPECT_EQ(r->FontSize(), 14);
    EXPECT_EQ(r->FontName(), QStringLiteral("Fonte Que Nao Existe")); // stored as read
    EXPECT_EQ(r->FontStyle(), fsBold | fsItalic);
    EXPECT_EQ(r->Rotation, TRotationAngle::ra180);
    EXPECT_EQ(r->Engine().Color(), ColorToQColor(0x00FFEE));
    EXPECT_EQ(writeBody(c.doc), xml);
}

TEST(BarcodeObject, ReadingFailuresAndClamps)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    const QString xml = writeBody(a.doc);
    auto without = [&](const char* child) {
        QString x = xml;
        const int i = x.indexOf(QStringLiteral("<%1>").arg(child));
        const int j = x.indexOf(QStringLiteral("</%1>").arg(child));
        return x.remove(i, j - i + int(strlen(child)) + 3);
    };
    Label c;
    EXPECT_THROW(readBack(c.doc, without("barcode-type")), plat::ConversionError);
    EXPECT_THROW(readBack(c.doc, without("text-position")), plat::ConversionError);
    EXPECT_THROW(readBack(c.doc, QString(xml).replace("bcCodeEAN13", "bcCodeNada")), plat::ConversionError);
    // A size or module of nothing from a file is held at the smallest usable.
    auto* r = dynamic_cast<TBarcodeObject*>(
        readBack(c.doc, QString(xml).replace("<modul>1</modul>", "<modul>0</modul>").replace("<font-size>8<", "<font-size>0<")));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Modul(), 1);
    EXPECT_EQ(r->FontSize(), 3);
    (void)b;
}

TEST(BarcodeObject2, RoundTripOfEveryPropertyAndDefaults)
{
    Label a;
    auto& b = a.add<TBarcodeObject2>();
    b.SetBounds({2, 3, 62, 23});
    b.SetAnchors(akLeft);
    b.SetKind(bkCode39);
    b.InputKind = TBarcodeInputKind::ikScript;
    b.Input = QStringLiteral("[[Upper(\"x\")]]");
    b.SetCheckSum(true);
    b.SetModule(0.4f);
    b.SetWidthStretch(true);
    b.SetShowText(false);
    b.SetFontBold(true);
    b.SetRatio(2.5f);
    b.SetAngle(90);
    b.SetFontHeight(3);
    b.SetCharSpacing(0.3f);
    b.SetTextSpacing(0.5f);
    b.SetLeftQuietZone(2);
    b.SetRightQuietZone(3);
    b.SetBarColor(255);
    b.SetSpaceColor(0xEEEEEE);
    const QString xml = writeBody(a.doc);
    EXPECT_EQ(childNames(xml),
              (QStringList{"left", "top", "right", "bottom", "anchors", "input", "inputkind", "kind", "checksum",
                           "widthstretch", "showtext", "fontbold", "module", "ratio", "angle", "fontheight",
                           "charspacing", "textspacing", "leftquietzone", "rightquietzone", "barcolor", "spacecolor"}));
    // The user's module is stored, not the one fitted to the width.
    EXPECT_TRUE(xml.contains(QStringLiteral("<module>0.4000000</module>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<inputkind>ikScript</inputkind>")));

    Label c;
    auto* r = dynamic_cast<TBarcodeObject2*>(readBack(c.doc, xml));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Kind(), bkCode39);
    EXPECT_EQ(r->InputKind, TBarcodeInputKind::ikScript);
    EXPECT_EQ(r->Input, b.Input);
    EXPECT_EQ(r->ParsedInput, QStringLiteral("0"));
    EXPECT_TRUE(r->CheckSum() && r->WidthStretch() && !r->ShowText() && r->FontBold());
    EXPECT_FLOAT_EQ(r->NominalModule(), 0.4f);
    EXPECT_FLOAT_EQ(r->Module(), b.Module());
    EXPECT_FLOAT_EQ(r->Ratio(), 2.5f);
    EXPECT_FLOAT_EQ(r->Angle(), 90);
    EXPECT_FLOAT_EQ(r->FontHeight(), 3);
    EXPECT_FLOAT_EQ(r->CharSpacing(), 0.3f);
    EXPECT_FLOAT_EQ(r->TextSpacing(), 0.5f);
    EXPECT_FLOAT_EQ(r->LeftQuietZone(), 2);
    EXPECT_FLOAT_EQ(r->RightQuietZone(), 3);
    EXPECT_EQ(r->BarColor(), 255);
    EXPECT_EQ(r->SpaceColor(), 0xEEEEEE);
    EXPECT_EQ(r->Anchors(), akLeft);
    EXPECT_FLOAT_EQ(r->Engine().Width(), 62); // anchored left: from 0 to 62
    EXPECT_EQ(writeBody(c.doc), xml);

    // An element without children.
    pugi::xml_document x;
    pugi::xml_node e = x.append_child("object");
    Label d;
    auto& z = d.add<TBarcodeObject2>();
    z.ReadXml(e);
    EXPECT_EQ(z.Kind(), bkEAN13);
    EXPECT_EQ(z.Input, QString());
    EXPECT_EQ(z.ParsedInput, QString());
    EXPECT_FLOAT_EQ(z.Module(), 0.26f);
    EXPECT_FLOAT_EQ(z.Ratio(), 2);
    EXPECT_TRUE(z.ShowText());
    EXPECT_FLOAT_EQ(z.FontHeight(), 2.7f);
    EXPECT_EQ(z.SpaceColor(), clWhite);

    e.append_child("barcolor").text().set("rot");
    e.append_child("spacecolor").text().set("");
    z.ReadXml(e);
    EXPECT_EQ(z.BarColor(), clBlack);
    EXPECT_EQ(z.SpaceColor(), clWhite);
    e.append_child("kind").text().set("bkNada");
    EXPECT_THROW(z.ReadXml(e), plat::ConversionError);
    e.remove_child("kind");
    e.append_child("module").text().set("0,26");
    EXPECT_THROW(z.ReadXml(e), plat::ConversionError);
}

// ---- printer commands ------------------------------------------------------------------

TEST(BarcodeCommands, Epl2OfTheOlderObject)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({10, 5, 50, 20});
    b.SetShowText(true);
    TPrintOrigin shifted;
    shifted.X = 16;
    shifted.Y = 8;
    struct Case {
        TPixelBarcodeType type;
        int modul;
        double ratio;
        int dpi;
        TRotationAngle rot;
        const TPrintOrigin* origin;
        QString value;
        QString expected;
    };
    const TPrintOrigin& z = ZeroOrigin();
    const Case cases[] = {
        {bcCode128B, 3, 2.5, 203, TRotationAngle::raZero, &z, "AB\"C\\", "B80,40,0,1B,3,8,120,B,\"AB\\\"C\\\\\"\n"},
        {bcCodeEAN13, 3, 2.5, 203, TRotationAngle::raZero, &z, kEan, "B80,40,0,E30,3,8,120,B,\"4006381333931\"\n"},
        {bcCodeEAN13, 1, 2.0, 203, TRotationAngle::raZero, &shifted, kEan, "B96,48,0,E30,2,4,120,B,\"4006381333931\"\n"},
        {bcCodeEAN13, 5, 2.0, 203, TRotationAngle::ra180, &z, kEan, "B80,40,2,E30,4,8,120,B,\"4006381333931\"\n"},
        {bcCode128C, 5, 10.0, 203, TRotationAngle::raZero, &z, "12", "B80,40,0,1C,5,30,120,B,\"12\"\n"},
        {bcCodeMSI, 3, 2.0, 203, TRotationAngle::raZero, &z, "12", "B80,40,0,L,1,2,120,B,\"12\"\n"},
        {bcCode39, 3, 2.0, 300, TRotationAngle::raZero, &z, "A-1", "B118,59,0,3,3,6,177,B,\"A-1\"\n"},
        // Turned a quarter, the object's width runs along the bars.
        {bcCode39, 3, 2.0, 300, TRotationAngle::ra90, &z, "A-1", "B118,59,1,3,3,6,472,B,\"A-1\"\n"},
        {bcCode39, 3, 2.0, 203, TRotationAngle::ra270, &z, "A-1", "B80,40,3,3,3,6,320,B,\"A-1\"\n"},
        {bcCode_2_5_industrial, 3, 2.0, 203, TRotationAngle::raZero, &z, "12", ""},
        {bcCodeEAN128A, 3, 2.0, 203, TRotationAngle::raZero, &z, "12", ""},
        // Tokens in data stay text and control bytes go: data never becomes commands.
        {bcCode128B, 3, 2.0, 203, TRotationAngle::raZero, &z, "A<LF>B\x01\nC", "B80,40,0,1B,3,6,120,B,\"A<LF>BC\"\n"},
    };
    for (const Case& c : cases) {
        b.SetBarcodeType(c.type);
        b.SetModul(c.modul);
        b.SetRatio(c.ratio);
        b.Rotation = c.rot;
        b.SetParsedText(c.value);
        EXPECT_EQ(b.GetEPL2Commands({c.dpi, *c.origin, 0}), c.expected) << c.value.toStdString();
    }
}

TEST(BarcodeCommands, Zpl2OfBothObjects)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({10, 5, 50, 20});
    b.SetModul(1);
    b.SetRatio(2);
    struct Case {
        TPixelBarcodeType type;
        bool showText;
        bool checkSum;
        TRotationAngle rot;
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {bcCodeEAN13, false, false, TRotationAngle::raZero, kEan, "^FO80,40^BY2,2.0,120^BEN,120,N,N^FD4006381333931^FS"},
        // With text, the font's half height comes off the bars: 8 pt at 203 dpi is 23 dots.
        {bcCodeEAN13, true, false, TRotationAngle::ra90, kEan, "^FO80,40^BY2,2.0,109^BER,109,Y,N^FD4006381333931^FS"},
        {bcCode39Extended, false, false, TRotationAngle::raZero, "abc", "^FO80,40^FDabc^FS"},
        {bcCode39Extended, false, false, TRotationAngle::ra90, "abc", "^FO80,40^ADR^FDabc^FS"},
        {bcCodeEAN128C, false, false, TRotationAngle::ra270, "12", "^FO80,40^ADB^FD12^FS"},
        {bcCode128B, false, false, TRotationAngle::raZero, "AB-1", "^FO80,40^BY2,2.0,120^BCN,120,N,N^FD>:AB-1^FS"},
        // Command prefixes in data go in hex form; a ">" is the invocation that
        // prints ">".
        {bcCode128B, false, false, TRotationAngle::raZero, "a>^XZ_~", "^FO80,40^BY2,2.0,120^BCN,120,N,N^FH^FD>:a>0_5EXZ_5F_7E^FS"},
        {bcCode39Extended, false, false, TRotationAngle::raZero, "^XA", "^FO80,40^FH^FD_5EXA^FS"},
        {bcCode128A, false, false, TRotationAngle::raZero, "AB", "^FO80,40^BY2,2.0,120^BCN,120,N,N^FD>93334^FS"},
        {bcCode128C, false, false, TRotationAngle::raZero, "123", "^FO80,40^BY2,2.0,120^BCN,120,N,N^FD>;0123^FS"},
        // Code 39, Codabar and MSI take their check digit before the height.
        {bcCode39, false, true, TRotationAngle::raZero, "A1", "^FO80,40^BY2,2.0,120^B3N,Y,120,N,N^FDA1^FS"},
        {bcCodeCodabar, false, false, TRotationAngle::raZero, "A12B", "^FO80,40^BY2,2.0,120^BKN,N,120,N,N^FDA12B^FS"},
        {bcCodeMSI, false, false, TRotationAngle::raZero, "12", "^FO80,40^BY2,2.0,120^BMN,A,120,N,N^FD12^FS"},
        {bcCodeUPC_E0, false, false, TRotationAngle::raZero, "0123456", "^FO80,40^BY2,2.0,120^B9N,120,N,N^FD0123456^FS"},
    };
    for (const Case& c : cases) {
        b.SetBarcodeType(c.type);
        b.SetShowText(c.showText);
        b.SetCheckSum(c.checkSum);
        b.Rotation = c.rot;
        if (c.rot == TRotationAngle::ra90)
            b.SetBounds({10, 5, 25, 45}); // 15 mm along the bars
        else
            b.SetBounds({10, 5, 50, 20});
        b.SetParsedText(c.value);
        EXPECT_EQ(b.GetZPL2Commands({203, {}, 1}), c.expected) << c.value.toStdString();
    }
    // No height left: still a symbol of one dot.
    b.Rotation = TRotationAngle::raZero;
    b.SetBarcodeType(bcCodeEAN13);
    b.SetShowText(true);
    b.SetBounds({10, 5, 50, 5});
    b.SetParsedText(kEan);
    EXPECT_EQ(b.GetZPL2Commands({203, {}, 1}), QStringLiteral("^FO80,40^BY2,2.0,1^BEN,1,Y,N^FD4006381333931^FS"));

    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({10, 5, 50, 20});
    m.Input = m.ParsedInput = QString::fromLatin1(kEan);
    // Text height 2.7 mm is 22 dots; half comes off.
    EXPECT_EQ(m.GetZPL2Commands({203, {}, 1}), QStringLiteral("^FO80,40^BY2,2.0,109^BEN,109,Y,N^FD4006381333931^FS"));
    m.SetModule(0.5f);
    m.SetRatio(2.5f);
    m.SetShowText(false);
    EXPECT_EQ(m.GetZPL2Commands({203, {}, 1}), QStringLiteral("^FO80,40^BY4,2.5,120^BEN,120,N,N^FD4006381333931^FS"));
    // The turn of the object gives the orientation; turned a quarter, the
    // bars run across the box's width.
    m.SetShowText(true);
    struct Turn {
        float angle;
        const char* expected;
    };
    for (const Turn& t : {Turn{0, "^BEN,109,Y,N"}, Turn{90, "^BER,309,Y,N"}, Turn{180, "^BEI,109,Y,N"},
                          Turn{270, "^BEB,309,Y,N"}, Turn{-90, "^BEB,309,Y,N"}}) {
        m.SetAngle(t.angle);
        EXPECT_TRUE(m.GetZPL2Commands({203, {}, 1}).contains(QLatin1String(t.expected))) << t.angle << " "
                                                                            << m.GetZPL2Commands({203, {}, 1}).toStdString();
    }
    m.SetShowText(false);
    m.SetKind(bkCode93Extended);
    m.SetAngle(90);
    m.ParsedInput = QStringLiteral("ab");
    EXPECT_EQ(m.GetZPL2Commands({203, {}, 1}), QStringLiteral("^FO80,40^ADR^FDab^FS"));
    EXPECT_EQ(m.GetZPL2Commands({300, {}, 1}), QStringLiteral("^FO118,59^ADR^FDab^FS"));
}

TEST(BarcodeCommands, Epl2OfTheMillimetreObject)
{
    Label a;
    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({10, 5, 50, 20});
    m.ParsedInput = QString::fromLatin1(kEan);
    struct Case {
        float angle;
        float module;
        int dpi;
        QString expected;
    };
    const Case cases[] = {
        {0, 0.26f, 203, "B80,40,0,E30,2,4,120,B,\"4006381333931\"\n"},
        {45, 0.26f, 203, "B80,40,0,E30,2,4,120,B,\"4006381333931\"\n"},
        {90, 0.5f, 203, "B80,40,1,E30,4,8,120,B,\"4006381333931\"\n"},
        {180, 0.26f, 300, "B118,59,2,E30,3,6,177,B,\"4006381333931\"\n"},
        {270, 0.26f, 300, "B118,59,3,E30,3,6,177,B,\"4006381333931\"\n"},
    };
    for (const Case& c : cases) {
        m.SetAngle(c.angle);
        m.SetModule(c.module);
        EXPECT_EQ(m.GetEPL2Commands({c.dpi, ZeroOrigin(), 0}), c.expected) << c.angle;
    }
    // Width stretch draws a fitted module on screen; the printer gets the user's.
    m.SetAngle(0);
    m.SetModule(0.26f);
    m.SetWidthStretch(true);
    EXPECT_GT(m.Module(), 0.3f);
    EXPECT_EQ(m.GetEPL2Commands({203, ZeroOrigin(), 0}), cases[0].expected);
}

TEST(BarcodeCommands, RotationCodeOfAngles)
{
    Label a;
    auto& m = a.add<TBarcodeObject2>();
    const std::pair<float, int> cases[] = {{0, 0},     {45, 0},    {45.5f, 1}, {46, 1},    {90, 1},  {135, 1},
                                           {135.5f, 2}, {180, 2},  {225, 2},   {226, 3},   {270, 3}, {315, 3},
                                           {316, 0},   {359, 0},   {-90, 3},   {450, 1},   {720, 0}};
    for (auto [angle, code] : cases) {
        m.SetAngle(angle);
        EXPECT_EQ(m.GetRotationCode(), code) << angle;
    }
}

TEST(BarcodeCommands, PplaOfBothObjects)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({10, 5, 50, 20});
    b.SetModul(2);
    b.SetRatio(2);
    b.SetShowText(true);
    b.SetParsedText(kEan);
    EXPECT_EQ(b.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), QStringLiteral("1F4215003000100") + kEan + "\r");
    b.SetShowText(false);
    EXPECT_EQ(b.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), QStringLiteral("1f4215003000100") + kEan + "\r");
    b.SetModul(12);
    b.Rotation = TRotationAngle::ra270;
    b.SetBounds({10, 5, 25, 45}); // 15 mm along the bars, 40 mm long
    b.SetParsedText(QStringLiteral("A\r\nB"));
    b.SetBarcodeType(bcCode39);
    EXPECT_EQ(b.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), QStringLiteral("4a9915000500100AB\r"));
    EXPECT_EQ(b.GetPPLACommands({203, ZeroOrigin(), 0}, QString()), QString());
    b.SetBarcodeType(bcCodeMSI);
    EXPECT_EQ(b.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), QString());

    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({10, 5, 50, 20});
    m.ParsedInput = QString::fromLatin1(kEan);
    struct Case {
        float angle;
        float module, ratio;
        bool text;
        float lqz;
        QString head; // everything before the data
    };
    const Case cases[] = {
        {0, 0.26f, 2, true, 0, "1F42129" "0300" "0090"},
        {0, 0.26f, 2, false, 0, "1f42150" "0300" "0090"},
        {0, 1.0f, 3, true, 3, "1FOA070" "0300" "0120"},
        {90, 0.26f, 2, true, 0, "4F42379" "0310" "0500"},
        {180, 0.26f, 2, true, 0, "3F42129" "0450" "0490"},
        {270, 0.26f, 2, true, 0, "2F42379" "0460" "0100"},
        {270, 0.26f, 2, true, 4, "2F42379" "0420" "0100"},
        // 0.7 mm is 6 tenths (not 7): the single value is taken as it is stored.
        {0, 0.7f, 2, false, 0, "1fC6150" "0300" "0090"},
    };
    for (const Case& c : cases) {
        m.SetAngle(c.angle);
        m.SetModule(c.module);
        m.SetRatio(c.ratio);
        m.SetShowText(c.text);
        m.SetLeftQuietZone(c.lqz);
        EXPECT_EQ(m.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), c.head + kEan + "\r") << c.angle;
    }
    // Bars of nothing are held at a tenth of a millimetre.
    m.SetAngle(0);
    m.SetModule(0.26f);
    m.SetShowText(true);
    m.SetLeftQuietZone(0);
    m.SetBounds({10, 45, 50, 46});
    EXPECT_EQ(m.GetPPLACommands({203, ZeroOrigin(), 1}, QString()).left(7), QStringLiteral("1F42001"));
    m.SetKind(bkITF14);
    EXPECT_EQ(m.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), QString());
}

TEST(BarcodeCommands, PplaRowsAgreeForEveryObjectWithABottomMargin)
{
    Label a;
    const TFloatRect r{10, 5, 50, 20};
    auto& shape = a.add<TShapeObject>();
    auto& pic = a.add<TPictureObject>();
    auto& old = a.add<TBarcodeObject>();
    auto& mm = a.add<TBarcodeObject2>();
    for (TBasicObject* o : std::initializer_list<TBasicObject*>{&shape, &pic, &old, &mm})
        o->SetBounds(r);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::black);
    TPicture p;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    p.LoadFromBytes(png, TGraphicType::gtPNG);
    pic.SetPicture(p);
    old.SetParsedText(kEan);
    mm.ParsedInput = QString::fromLatin1(kEan);
    mm.SetLeftQuietZone(1); // no column shift
    TPrintOrigin o;
    o.X = 2;
    o.Y = 3;
    const QString rows[] = {shape.GetPPLACommands({203, o, 1}, QString()).mid(7, 8),
                            pic.GetPPLACommands({203, o, 1}, QStringLiteral("G")).mid(7, 8),
                            old.GetPPLACommands({203, o, 1}, QString()).mid(7, 8),
                            mm.GetPPLACommands({203, o, 1}, QString()).mid(7, 8)};
    for (const QString& row : rows)
        EXPECT_EQ(row, QStringLiteral("03300120")); // row 50 - 15 - 5 + 3, column 10 + 2
}

// ---- drawing -----------------------------------------------------------------------------

TEST(BarcodeDrawing, RenderedSymbolsDecodeAt203Dpi)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({5, 5, 45, 25});
    b.SetParsedText(kEan);
    b.Text = QString::fromLatin1(kEan);
    QImage page = Page(203);
    {
        QPainter painter(&page);
        b.Render(painter, 203, ZeroOrigin(), nullptr);
    }
    EXPECT_EQ(decode(page), kEan);
    // The bars start inside the object and are as tall as it, less the edges.
    const QRect ink = InkBox(page);
    const TRect dev = ScaleRectToDevice(MmRectToDevice(b.Bounds(), ScreenResolution(), 1), ScreenResolution(), 203,
                                        ZeroOrigin());
    EXPECT_NEAR(ink.left(), dev.Left + 1, 2);
    EXPECT_NEAR(ink.top(), dev.Top + 1, 2);
    EXPECT_NEAR(ink.height(), dev.Height() - 3, 2);

    // On the design surface too, and the design view shows the designed value again.
    b.Text = QStringLiteral("5901234123457");
    a.surface->begin();
    b.PaintDesignGuarded();
    a.surface->end();
    EXPECT_EQ(decode(a.surface->image), kEan);
    EXPECT_EQ(b.ParsedText, b.Text);

    auto& m = a.add<TBarcodeObject2>();
    m.SetKind(bkCode128B);
    m.SetModule(0.3f);
    m.SetBounds({5, 30, 80, 45});
    m.Input = m.ParsedInput = QStringLiteral("RAVUNA-123");
    QImage page2 = Page(203);
    {
        QPainter painter(&page2);
        m.Render(painter, 203, ZeroOrigin(), nullptr);
    }
    EXPECT_EQ(decode(page2), "RAVUNA-123");
}

TEST(BarcodeDrawing, TurnedOlderSymbolWithFixedWidthKeepsItsWholeLength)
{
    // Turned a quarter, the symbol runs along the object's height; a clip
    // to the swapped rectangle cut it at the object's width.
    for (TRotationAngle rot : {TRotationAngle::ra90, TRotationAngle::ra270}) {
        Label a;
        auto& b = a.add<TBarcodeObject>();
        b.AutomaticWidth = false;
        b.Rotation = rot;
        b.SetBounds({5, 5, 25, 45});
        b.SetParsedText(kEan);
        QImage page = Page(203);
        {
            QPainter painter(&page);
            b.Render(painter, 203, ZeroOrigin(), nullptr);
        }
        EXPECT_EQ(decode(page), kEan) << int(rot);
        const QRect ink = InkBox(page);
        const TRect dev = ScaleRectToDevice(MmRectToDevice(b.Bounds(), ScreenResolution(), 1), ScreenResolution(),
                                            203, ZeroOrigin());
        EXPECT_GT(ink.height(), dev.Width()) << int(rot);
        EXPECT_TRUE(dev.toQRect().adjusted(-1, -1, 1, 1).contains(ink)) << int(rot);
    }
}

TEST(BarcodeDrawing, WidthStretchFitsTheScreenButPrintsTheNominalModule)
{
    Label a;
    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({5, 5, 65, 25});
    m.Input = m.ParsedInput = QString::fromLatin1(kEan);
    auto inkWidth = [&] {
        QImage page = Page(203);
        QPainter painter(&page);
        m.Render(painter, 203, ZeroOrigin(), nullptr);
        painter.end();
        EXPECT_EQ(decode(page), kEan);
        return InkBox(page).width();
    };
    const int nominal = inkWidth();
    m.SetWidthStretch(true);
    const float fitted = m.Module();
    EXPECT_GT(fitted, 0.5f);
    EXPECT_NEAR(inkWidth(), nominal, 2);
    EXPECT_TRUE(m.WidthStretch());
    EXPECT_FLOAT_EQ(m.Module(), fitted);
    EXPECT_FLOAT_EQ(m.Engine().Left(), 5);
}

TEST(BarcodeDrawing, FailuresLeaveTheObjectAsItWas)
{
    Label a;
    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({5, 5, 65, 25});
    m.SetWidthStretch(true);
    m.Input = m.ParsedInput = QStringLiteral("ABC"); // not an EAN-13
    const float fitted = m.Module();
    QImage page = Page(203);
    {
        QPainter painter(&page);
        EXPECT_THROW(m.Render(painter, 203, ZeroOrigin(), nullptr), EInvalidInputException);
    }
    EXPECT_TRUE(m.WidthStretch());
    EXPECT_FLOAT_EQ(m.NominalModule(), 0.26f);
    EXPECT_FLOAT_EQ(m.Engine().Left(), 5);
    EXPECT_FLOAT_EQ(m.Engine().Width(), 60);
    (void)fitted;
    // The design view draws a mark instead of failing the repaint.
    a.surface->begin();
    EXPECT_NO_THROW(m.PaintDesignGuarded());
    a.surface->end();
    EXPECT_GT(countRed(a.surface->image), 0);

    // The older object shows its failure inside itself.
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({5, 5, 65, 25});
    b.SetModul(2);
    const TFloatRect before = b.Bounds();
    // A value the kind refuses, failing at the automatic width and, without
    // it, at the fitting of the module.
    for (bool automaticWidth : {true, false}) {
        b.AutomaticWidth = automaticWidth;
        b.AutomaticModul = !automaticWidth;
        b.Engine().SetText("12A");
        QImage page2 = Page(203);
        {
            QPainter painter(&page2);
            EXPECT_NO_THROW(b.Render(painter, 203, ZeroOrigin(), nullptr));
            EXPECT_FALSE(painter.hasClipping());
        }
        EXPECT_GT(countRed(page2), 0);
        EXPECT_EQ(b.Modul(), 2);
        EXPECT_DOUBLE_EQ(b.Bounds().Right, before.Right);
    }
}

TEST(BarcodeDrawing, PrintingKeepsTheAutomaticWidthOfTheDesign)
{
    Label a;
    auto& b = a.add<TBarcodeObject>();
    b.SetParsedText(kEan);
    b.Text = QString::fromLatin1(kEan);
    for (TRotationAngle rot : {TRotationAngle::raZero, TRotationAngle::ra90}) {
        b.Rotation = rot;
        b.SetBounds({5, 5, 45, 25});
        a.surface->begin();
        b.PaintDesign();
        a.surface->end();
        const TFloatRect designed = b.Bounds();
        QImage page = Page(300);
        QPainter painter(&page);
        b.Render(painter, 300, ZeroOrigin(), nullptr);
        painter.end();
        EXPECT_DOUBLE_EQ(b.Bounds().Right, designed.Right) << int(rot);
        EXPECT_DOUBLE_EQ(b.Bounds().Bottom, designed.Bottom) << int(rot);
        if (rot == TRotationAngle::ra90) {
            EXPECT_DOUBLE_EQ(designed.Right, 45); // the symbol's length is the object's height
        }
    }
}

// ---- values and copies ---------------------------------------------------------------------

TEST(BarcodeValues, PrepareForPrintResolvesFieldsAndTemplates)
{
    Label a;
    TScripting scripting;
    Fields fields;
    fields.values[QStringLiteral("code")] = QStringLiteral(" 12A ");
    fields.values[QStringLiteral("ean")] = QStringLiteral(" 4006381333931\r\n");
    scripting.SetDataSource(&fields);

    auto& b = a.add<TBarcodeObject>();
    b.TextFromDB = true;
    b.Text = QStringLiteral("code");
    b.PrepareForPrint(scripting, nullptr);
    EXPECT_EQ(b.ParsedText, QStringLiteral("12A"));
    EXPECT_EQ(b.Engine().Text(), "0"); // EAN-13 takes digits only
    EXPECT_EQ(b.GetDisplayName(), QStringLiteral("EAN13 / code (Código de Barras (Antigo))").replace("EAN13", QString::fromLatin1(BCdata[bcCodeEAN13].Name)));
    b.TextFromDB = false;
    b.TextFromScript = true;
    b.Text = QStringLiteral("[[UpperCase(\"ab\")]]");
    b.SetBarcodeType(bcCode128B);
    b.PrepareForPrint(scripting, nullptr);
    EXPECT_EQ(b.ParsedText, QStringLiteral("AB"));

    auto& m = a.add<TBarcodeObject2>();
    m.InputKind = TBarcodeInputKind::ikDB;
    m.Input = QStringLiteral("ean");
    m.PrepareForPrint(scripting, nullptr);
    EXPECT_EQ(m.ParsedInput, QStringLiteral("4006381333931"));
    m.InputKind = TBarcodeInputKind::ikPlain;
    m.Input = QStringLiteral("123");
    m.PrepareForPrint(scripting, nullptr);
    EXPECT_EQ(m.ParsedInput, QStringLiteral("123"));
}

TEST(BarcodeValues, Code128AOutsideItsSetPrintsNothingInAnyLanguage)
{
    Label a;
    TScripting scripting;
    auto& b = a.add<TBarcodeObject>();
    b.SetBounds({10, 5, 50, 20});
    b.SetBarcodeType(bcCode128A);
    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({10, 5, 50, 20});
    m.SetKind(bkCode128A);
    const auto commands = [](TBasicObject& o) {
        return QStringList{o.GetEPL2Commands({203, ZeroOrigin(), 0}), o.GetZPL2Commands({203, {}, 1}),
                           o.GetPPLACommands({203, ZeroOrigin(), 1}, QString())};
    };
    struct Case {
        const char* data;
        bool prints;
    };
    for (const Case& c : {Case{"AB-1", true}, Case{"A\x01B", true}, Case{"ab", false}, Case{"A{", false},
                          Case{"caf\xc3\xa9", false}}) {
        const QString data = QString::fromUtf8(c.data);
        b.Text = data;
        m.Input = data;
        for (TBasicObject* o : {static_cast<TBasicObject*>(&b), static_cast<TBasicObject*>(&m)}) {
            Log log;
            o->PrepareForPrint(scripting, &log);
            for (const QString& out : commands(*o))
                EXPECT_EQ(out.isEmpty(), !c.prints) << o->ClassName().toStdString() << " " << c.data << ": "
                                                    << out.toStdString();
            EXPECT_EQ(log.entries.size(), c.prints ? 0u : 1u) << c.data;
            if (!c.prints && !log.entries.empty())
                EXPECT_EQ(log.entries[0].second, QStringLiteral("O texto \"%1\" tem caracteres fora do conjunto do "
                                                                "Code 128 A; o código de barras não é impresso.")
                                                     .arg(data));
        }
    }
    // The symbol engines refuse the same texts.
    TBarcode engine;
    engine.SetKind(bkCode128A);
    engine.SetText("ab");
    EXPECT_FALSE(engine.IsValidInput());
}

TEST(BarcodeValues, CopiesAndPastedStyles)
{
    Label a;
    auto& src = a.add<TBarcodeObject>();
    src.SetBounds({1, 1, 31, 11});
    src.SetBarcodeType(bcCode39);
    src.Text = QStringLiteral("SRC");
    src.SetParsedText(src.Text);
    src.TextFromScript = true;
    src.ThickLines = true;
    src.SetRatio(3);
    src.SetBarColor(0xFF);
    auto& dst = a.add<TBarcodeObject>();
    dst.SetBounds({40, 20, 60, 30});
    dst.Text = QStringLiteral("123");
    dst.SetParsedText(dst.Text);
    dst.StyleOnly = true;
    dst.AssignFrom(src);
    EXPECT_EQ(dst.BarcodeType(), bcCodeEAN13);
    EXPECT_EQ(dst.Text, QStringLiteral("123"));
    EXPECT_FALSE(dst.TextFromScript);
    EXPECT_TRUE(dst.ThickLines);
    EXPECT_DOUBLE_EQ(dst.Ratio(), 3);
    EXPECT_DOUBLE_EQ(dst.GetX(), 40);
    dst.StyleOnly = false;
    dst.AssignFrom(src);
    EXPECT_EQ(dst.BarcodeType(), bcCode39);
    EXPECT_TRUE(dst.TextFromScript && dst.ThickLines);
    EXPECT_EQ(dst.ParsedText, QStringLiteral("SRC"));

    auto& m1 = a.add<TBarcodeObject2>();
    m1.SetBounds({1, 1, 41, 16});
    m1.SetKind(bkCode128B);
    m1.InputKind = TBarcodeInputKind::ikDB;
    m1.Input = QStringLiteral("campo");
    m1.ParsedInput = QStringLiteral("valor");
    m1.SetFontHeight(3.5f);
    m1.SetCharSpacing(0.4f);
    m1.SetModule(0.33f);
    auto& m2 = a.add<TBarcodeObject2>();
    m2.SetBounds({50, 20, 70, 30});
    m2.Input = m2.ParsedInput = QString::fromLatin1(kEan);
    m2.StyleOnly = true;
    m2.AssignFrom(m1);
    EXPECT_EQ(m2.Kind(), bkEAN13);
    EXPECT_EQ(m2.Input, QString::fromLatin1(kEan));
    EXPECT_EQ(m2.InputKind, TBarcodeInputKind::ikPlain);
    EXPECT_DOUBLE_EQ(m2.GetWidth(), 20);
    EXPECT_FLOAT_EQ(m2.FontHeight(), 3.5f);
    EXPECT_FLOAT_EQ(m2.Module(), 0.33f);
    m2.StyleOnly = false;
    m2.AssignFrom(m1);
    EXPECT_EQ(m2.Kind(), bkCode128B);
    EXPECT_EQ(m2.ParsedInput, QStringLiteral("valor"));
    EXPECT_FLOAT_EQ(m2.CharSpacing(), 0.4f);
    EXPECT_DOUBLE_EQ(m2.GetX(), 1);
    EXPECT_FLOAT_EQ(m2.Engine().Width(), 40);
}

TEST(BarcodeValues, FormatDialogRoundTrip)
{
    Label a;
    auto& m = a.add<TBarcodeObject2>();
    m.SetBounds({1, 2, 41, 17});
    m.SetAngle(180);
    m.Input = m.ParsedInput = QStringLiteral("590");
    m.EditFormat(true);
    TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    EXPECT_EQ(d.VisibleTabs, uint32_t(ftPosition | ftBarcode2));
    EXPECT_EQ(d.Rotation, TRotationAngle::ra180);
    d.BC2InputKind = int(TBarcodeInputKind::ikDB);
    d.BC2Input = QStringLiteral("campo");
    d.BC2Module = 0.5;
    d.ObjWidth = 50;
    m.ApplyFormat(false);
    EXPECT_EQ(m.ParsedInput, QStringLiteral("0"));
    EXPECT_FLOAT_EQ(m.Module(), 0.5f);
    EXPECT_FLOAT_EQ(m.Engine().Width(), 50);

    auto& b = a.add<TBarcodeObject>();
    b.Rotation = TRotationAngle::ra90;
    b.SetBounds({0, 0, 10, 30}); // turned: 30 mm long, 10 mm bars
    b.EditFormat(false);
    EXPECT_DOUBLE_EQ(d.ObjWidth, 30);
    EXPECT_DOUBLE_EQ(d.ObjHeight, 10);
    EXPECT_EQ(d.PreferredPage, 7);
    d.BarcodeModul = 2.5; // halves go to even
    d.BarcodeType = int(bcCode128C);
    d.BarcodeText = QStringLiteral("12");
    b.ApplyFormat(false);
    EXPECT_EQ(b.Modul(), 2);
    EXPECT_EQ(b.BarcodeType(), bcCode128C);
    EXPECT_EQ(b.ParsedText, QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(b.GetWidth(), 10);
    EXPECT_DOUBLE_EQ(b.GetHeight(), 30);
}
