#include "ObjectTestFixture.h"
#include "TestSupport.h"

#include "Cp1252.h"
#include "FixedFormat.h"
#include "UPictureObj.h"
#include "UScript.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>

#include <sys/stat.h>

using namespace objtest;

namespace {

QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// Left half black, right half white.
QImage halves(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

TPicture picture(const QImage& img, const char* format, TGraphicType type)
{
    TPicture p;
    p.LoadFromBytes(encode(img, format), type);
    return p;
}

void readBody(TGLabel& doc, const QString& xml)
{
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(xml.toStdString().c_str()));
    doc.Body().ReadXml(x.child("root"));
}

// A scripting engine whose field "img" holds the given value.
struct OneField : IScriptDataSource {
    QString value;
    std::optional<QString> FieldText(const QString& name) override
    {
        if (name.compare(QLatin1String("img"), Qt::CaseInsensitive) == 0)
            return value;
        return std::nullopt;
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
};

} // namespace

TEST(PictureObject, RoundTripKeepsBytesTypeAndEveryProperty)
{
    const QImage img = halves(12, 6);
    for (auto [format, type] : {std::pair{"PNG", TGraphicType::gtPNG}, std::pair{"JPG", TGraphicType::gtJPEG},
                                std::pair{"BMP", TGraphicType::gtBitmap}, std::pair{"GIF", TGraphicType::gtGIF}}) {
        // Qt writes no GIF: a one-pixel GIF made by hand.
        const QByteArray gif = QByteArray::fromHex(
            "47494638396101000100800000000000FFFFFF21F90401000000002C00000000010001000002024401003B");
        SCOPED_TRACE(format);
        Label a;
        auto& p = a.add<TPictureObject>();
        p.SetBounds({5, 6, 30, 26});
        p.Rotation = TRotationAngle::ra270;
        p.Proportional = p.RealSize = p.Center = true;
        p.PictureFromDB = true;
        p.PictureDBField = QStringLiteral("foto ]]> campo");
        p.PictureFromScript = true;
        p.PictureScript = QStringLiteral("[[Upper(\"x\")]]");
        TPicture pic;
        pic.LoadFromBytes(type == TGraphicType::gtGIF ? gif : encode(img, format), type);
        p.SetPicture(pic);
        const QByteArray original = p.Picture().Bytes();
        const QString xml = writeBody(a.doc);

        Label b;
        readBody(b.doc, xml);
        ASSERT_EQ(b.doc.Body().Count(), 1);
        auto* q = dynamic_cast<TPictureObject*>(b.doc.Body().GetObject(0));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->Picture().Type(), type);
        EXPECT_EQ(q->Picture().Bytes(), original); // never re-encoded
        EXPECT_EQ(q->Picture().Width(), type == TGraphicType::gtGIF ? 1 : 12);
        EXPECT_TRUE(q->Proportional && q->RealSize && q->Center && q->PictureFromDB && q->PictureFromScript);
        EXPECT_EQ(q->PictureDBField, p.PictureDBField);
        EXPECT_EQ(q->PictureScript, p.PictureScript);
        EXPECT_EQ(q->Rotation, TRotationAngle::ra270);
        EXPECT_EQ(q->FillStyle, TBrushStyle::bsClear);
        EXPECT_EQ(writeBody(b.doc), xml);
    }
}

TEST(PictureObject, ElementFormAndDefaults)
{
    Label a;
    auto& p = a.add<TPictureObject>();
    const QString xml = writeBody(a.doc);
    // Children after the shape's, in order; an empty picture has type 0 and no text.
    const QStringList order = {"curvature", "proportional", "realsize", "center", "picture-from-db",
                               "picture-db-field", "picture-from-script", "picture-script", "picture"};
    int at = 0;
    for (const QString& name : order) {
        const int i = xml.indexOf(QLatin1Char('<') + name + QLatin1Char('>'), at);
        const int j = xml.indexOf(QLatin1Char('<') + name + QLatin1Char(' '), at);
        const int k = xml.indexOf(QLatin1Char('<') + name + QLatin1Char('/'), at);
        int found = -1;
        for (int v : {i, j, k})
            if (v >= 0 && (found < 0 || v < found))
                found = v;
        ASSERT_GE(found, 0) << name.toStdString();
        at = found;
    }
    EXPECT_TRUE(xml.contains(QStringLiteral("<proportional>False</proportional>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<picture type=\"0\"")));

    // Reading an element without the picture children keeps the picture.
    p.SetPicture(picture(halves(4, 4), "PNG", TGraphicType::gtPNG));
    pugi::xml_document x;
    pugi::xml_node e = x.append_child("object");
    for (const char* n : {"fillstyle", "borderstyle", "shape"})
        e.append_child(n).text().set(n[0] == 'f' ? "bsClear" : n[0] == 'b' ? "psSolid" : "stRectangle");
    p.ReadXml(e);
    EXPECT_TRUE(p.Picture().HasGraphic());
    EXPECT_FALSE(p.Proportional);
}

TEST(PictureObject, DamagedPictureDataFailsTheLoadOrLoadsNothing)
{
    auto element = [](const char* type, const char* hex) {
        auto x = std::make_shared<pugi::xml_document>();
        pugi::xml_node e = x->append_child("object");
        e.append_child("fillstyle").text().set("bsClear");
        e.append_child("borderstyle").text().set("psSolid");
        e.append_child("shape").text().set("stRectangle");
        pugi::xml_node p = e.append_child("picture");
        p.append_attribute("type") = type;
        p.text().set(hex);
        return x;
    };
    Label a;
    auto& p = a.add<TPictureObject>();
    EXPECT_THROW(p.ReadXml(element("6", "89PNG")->child("object")), plat::ConversionError);
    EXPECT_THROW(p.ReadXml(element("6", "00112233")->child("object")), EInvalidGraphic);
    p.ReadXml(element("9", "00112233")->child("object"));
    EXPECT_FALSE(p.Picture().HasGraphic());

    // A bitmap header that claims 60000 x 60000 pixels is refused before
    // anything is allocated for it.
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    const QString hex = GraphicToHex(bmp);
    EXPECT_THROW(p.ReadXml(element("1", hex.toLatin1().constData())->child("object")), EInvalidGraphic);
}

TEST(PictureObject, MetafileIsKeptButDrawsNothing)
{
    const QByteArray wmf = QByteArray::fromHex("D7CDC69A0000000000001027E8030000000000000000");
    Label a;
    auto& p = a.add<TPictureObject>();
    p.BorderStyle = TPenStyle::psClear;
    TPicture m;
    m.LoadFromBytes(wmf, TGraphicType::gtMetafile);
    p.SetPicture(m);
    const QString xml = writeBody(a.doc);
    Label b;
    readBody(b.doc, xml);
    auto* q = dynamic_cast<TPictureObject*>(b.doc.Body().GetObject(0));
    EXPECT_EQ(q->Picture().Type(), TGraphicType::gtMetafile);
    EXPECT_EQ(q->Picture().Bytes(), wmf);
    QImage page = Page(203);
    QPainter painter(&page);
    q->Render(painter, 203, ZeroOrigin(), nullptr);
    painter.end();
    EXPECT_TRUE(InkBox(page).isNull());
    EXPECT_EQ(q->GetPPLACommands({203, ZeroOrigin(), 1}, QStringLiteral("G")), QString());
}

TEST(PictureObject, FittingByRotationProportionAndCentre)
{
    Label a;
    auto& p = a.add<TPictureObject>();
    p.SetPicture(picture(halves(200, 100), "PNG", TGraphicType::gtPNG));
    const TRect r{0, 0, 402, 402};
    struct Case {
        TRotationAngle rot;
        bool prop, center;
        TRect rect;
        std::array<QPoint, 3> pts;
    };
    const Case cases[] = {
        {TRotationAngle::raZero, false, false, {1, 1, 401, 401}, {QPoint(1, 1), QPoint(401, 1), QPoint(1, 401)}},
        {TRotationAngle::raZero, true, true, {1, 101, 401, 301}, {QPoint(1, 101), QPoint(401, 101), QPoint(1, 301)}},
        {TRotationAngle::raZero, true, false, {1, 1, 401, 201}, {QPoint(1, 1), QPoint(401, 1), QPoint(1, 201)}},
        {TRotationAngle::ra90, true, true, {101, 1, 301, 401}, {QPoint(101, 401), QPoint(101, 1), QPoint(301, 401)}},
        {TRotationAngle::ra180, true, true, {1, 101, 401, 301}, {QPoint(401, 301), QPoint(1, 301), QPoint(401, 101)}},
        {TRotationAngle::ra270, true, true, {101, 1, 301, 401}, {QPoint(301, 1), QPoint(301, 401), QPoint(101, 1)}},
    };
    for (const Case& c : cases) {
        p.Rotation = c.rot;
        p.Proportional = c.prop;
        p.Center = c.center;
        TPictureObject::TFit fit;
        ASSERT_TRUE(p.FitPicture(r, fit));
        EXPECT_EQ(fit.Rect, c.rect) << int(c.rot) << c.prop << c.center;
        EXPECT_EQ(fit.Points, c.pts) << int(c.rot);
    }
    // No room inside the one-pixel inset: nothing to draw, nothing divided.
    TPictureObject::TFit fit;
    EXPECT_FALSE(p.FitPicture({5, 5, 7, 40}, fit));
    EXPECT_FALSE(p.FitPicture({5, 5, 5, 5}, fit));
}

TEST(PictureObject, RenderedPixelsAt203Dpi)
{
    // 200 x 100 px picture, left half black, in a 40 x 40 mm object at
    // (10, 5), proportional and centred: drawn 40 mm wide and 20 mm high,
    // 10 mm below the object's top.
    Label a;
    auto& p = a.add<TPictureObject>();
    p.BorderStyle = TPenStyle::psClear;
    p.SetBounds({10, 5, 50, 45});
    p.Proportional = p.Center = true;
    p.SetPicture(picture(halves(200, 100), "PNG", TGraphicType::gtPNG));
    const TRect dev = ScaleRectToDevice(MmRectToDevice(p.Bounds(), ScreenResolution(), 1), ScreenResolution(), 203,
                                        ZeroOrigin());
    const int w = dev.Width() - 2, h = (dev.Height() - 2) / 2;
    const int left = dev.Left + 1, top = dev.Top + 1 + (dev.Height() - 2) / 2 - h / 2;

    QImage page = Page(203);
    {
        QPainter painter(&page);
        Log log;
        p.Render(painter, 203, ZeroOrigin(), &log);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].first, QStringLiteral("Zero Rotation"));
    }
    const QRect ink = InkBox(page);
    EXPECT_NEAR(ink.left(), left, 2);
    EXPECT_NEAR(ink.top(), top, 2);
    EXPECT_NEAR(ink.width(), w / 2, 2);
    EXPECT_NEAR(ink.height(), h, 2);
    EXPECT_NEAR(h, MmToDevice(203, 1, 20), 2);

    // Turned a quarter: the picture's left half ends up in the lower half.
    p.Rotation = TRotationAngle::ra90;
    QImage turned = Page(203);
    {
        QPainter painter(&turned);
        Log log;
        p.Render(painter, 203, ZeroOrigin(), &log);
        ASSERT_EQ(log.entries.size(), 4u);
        EXPECT_EQ(log.entries[0].first, QStringLiteral("90 graus"));
        EXPECT_EQ(log.entries[3].first, QStringLiteral("Pt 2"));
    }
    const QRect ink90 = InkBox(turned);
    const int w90 = (dev.Height() - 2) / 2;
    EXPECT_NEAR(ink90.width(), w90, 2);
    EXPECT_NEAR(ink90.height(), (dev.Height() - 2) / 2, 2);
    EXPECT_NEAR(ink90.bottom(), dev.Bottom - 2, 2);
    EXPECT_NEAR(ink90.center().x(), (dev.Left + dev.Right) / 2, 2);
}

TEST(PictureObject, Epl2RasterCommand)
{
    Label a;
    auto& p = a.add<TPictureObject>();
    p.BorderStyle = TPenStyle::psClear;
    p.SetBounds({5, 5, 7, 6}); // 2 x 1 mm
    QImage black(10, 10, QImage::Format_RGB32);
    black.fill(Qt::black);
    p.SetPicture(picture(black, "PNG", TGraphicType::gtPNG));
    struct Case {
        int dpi;
        TPrintOrigin origin;
        QByteArray head;
        int bytes;
    };
    TPrintOrigin shifted;
    shifted.X = 16;
    shifted.Y = 8;
    // 203 dpi: a 16 x 8 canvas, 2 bytes a row; 300 dpi: 24 x 12, padded to 16 rows.
    const Case cases[] = {{203, ZeroOrigin(), "GW40,40,2,8,", 16},
                          {203, shifted, "GW56,48,2,8,", 16},
                          {300, ZeroOrigin(), "GW59,59,3,16,", 48}};
    for (const Case& c : cases) {
        const QByteArray out = plat::toCp1252(p.GetEPL2Commands({c.dpi, c.origin, 0}));
        ASSERT_TRUE(out.startsWith(c.head)) << out.left(20).toStdString();
        ASSERT_EQ(out.size(), c.head.size() + c.bytes + 1);
        EXPECT_EQ(out.back(), '\n');
        // The picture is black inside its one-pixel inset; the first row is
        // the inset and stays white (1 bits).
        EXPECT_EQ(uchar(out[c.head.size()]), 0xFF);
        EXPECT_NE(uchar(out[c.head.size() + (c.bytes / (c.dpi == 203 ? 8 : 16)) * 2]), 0xFF);
    }
    EXPECT_EQ(p.GetX(), 5); // drawn at the canvas' corner, then put back
    EXPECT_EQ(p.GetY(), 5);

    p.ClearPicture();
    EXPECT_EQ(p.GetEPL2Commands({203, ZeroOrigin(), 0}), QString());
    p.SetPicture(picture(black, "PNG", TGraphicType::gtPNG));
    p.SetBounds({5, 5, 5, 5}); // empty rectangle from a file
    EXPECT_EQ(p.GetEPL2Commands({203, ZeroOrigin(), 0}), QString());
}

TEST(PictureObject, PplaRecall)
{
    Label a;
    auto& p = a.add<TPictureObject>();
    p.SetBounds({5, 5, 25, 15});
    p.SetPicture(picture(halves(8, 8), "PNG", TGraphicType::gtPNG));
    TPrintOrigin o;
    o.X = 1;
    o.Y = 2;
    // Row from the label's lower edge: 50 - 10 - 5 + 2.
    EXPECT_EQ(p.GetPPLACommands({203, o, 1}, QStringLiteral("PIC1")), QStringLiteral("1Y1100003700060PIC1\r"));
    EXPECT_EQ(p.GetPPLACommands({203, o, 0}, QStringLiteral("PIC1")), QString());
    p.SetBounds({-3, 45, 17, 60}); // below the label: no negative fields
    EXPECT_EQ(p.GetPPLACommands({203, ZeroOrigin(), 1}, QString()), QStringLiteral("1Y1100000000000\r"));
}

TEST(PictureObject, PicturesFromFieldsAndTemplates)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("img")));
    testsupport::writeAll(dir.file(QStringLiteral("img/a.png")), encode(halves(20, 10), "PNG"));
    QImage white(20, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    for (int x = 0; x < 20; ++x)
        white.setPixel(x, 9, qRgb(0, 0, 0));
    testsupport::writeAll(dir.file(QStringLiteral("img/b.jpg")), encode(white, "JPG"));
    testsupport::writeAll(dir.file(QStringLiteral("img/bad.png")), "not a picture");
    const QString fifo = dir.file(QStringLiteral("img/pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Label a;
    a.doc.FileName = dir.file(QStringLiteral("label.lfx"));
    auto& p = a.add<TPictureObject>();
    p.PictureFromDB = true;
    p.PictureDBField = QStringLiteral("img");
    TScripting scripting;
    OneField field;
    scripting.SetDataSource(&field);

    struct Case {
        QString value;
        bool loaded;
        QString logged;
        TGraphicType type;
    };
    const Case cases[] = {
        {QStringLiteral(" img/a.png\r\n"), true, QString(), TGraphicType::gtPNG}, // relative to the label
        {dir.file(QStringLiteral("img/b.jpg")), true, QString(), TGraphicType::gtJPEG},
        {QStringLiteral("img/missing.png"), false, QStringLiteral("Path não existe!"), TGraphicType::gtNone},
        {QStringLiteral("img/bad.png"), false, QStringLiteral("Exceção: EInvalidGraphic"), TGraphicType::gtNone},
        {QStringLiteral("img/pipe.png"), false, QStringLiteral("Exceção: EInvalidGraphic"), TGraphicType::gtNone},
        {QStringLiteral("/dev/zero"), false, QStringLiteral("Exceção: EInvalidGraphic"), TGraphicType::gtNone},
        {QStringLiteral("img"), false, QStringLiteral("Exceção: EInvalidGraphic"), TGraphicType::gtNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        p.SetPicture(picture(halves(4, 4), "PNG", TGraphicType::gtPNG));
        field.value = c.value;
        Log log;
        QElapsedTimer t;
        t.start();
        p.PrepareForPrint(scripting, &log);
        EXPECT_LT(t.elapsed(), 5000); // a FIFO or a device never blocks
        ASSERT_FALSE(log.entries.empty());
        EXPECT_EQ(log.entries[0].first, QStringLiteral("[[FieldValue(\"img\")]]"));
        EXPECT_EQ(log.entries[0].second, c.value);
        EXPECT_EQ(p.Picture().HasGraphic(), c.loaded);
        EXPECT_EQ(p.Picture().Type(), c.type);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.has(c.logged));
        }
    }

    // A label never saved has no folder for relative paths.
    a.doc.FileName.clear();
    field.value = QStringLiteral("img/a.png");
    Log log;
    p.PrepareForPrint(scripting, &log);
    EXPECT_FALSE(p.Picture().HasGraphic());
    EXPECT_TRUE(log.has(QStringLiteral("Path não existe!")));

    // Successive labels, turned: each prints its own file. A picture from a
    // field is gone after the label is drawn.
    p.PictureFromDB = false;
    p.PictureFromScript = true;
    p.Rotation = TRotationAngle::ra180;
    p.BorderStyle = TPenStyle::psClear;
    p.SetBounds({0, 0, 40, 20});
    QRect inks[2];
    for (int i = 0; i < 2; ++i) {
        p.PictureScript = dir.file(i == 0 ? QStringLiteral("img/a.png") : QStringLiteral("img/b.jpg"));
        p.PrepareForPrint(scripting, nullptr);
        QImage page = Page(203);
        QPainter painter(&page);
        p.Render(painter, 203, ZeroOrigin(), nullptr);
        painter.end();
        inks[i] = InkBox(page);
        EXPECT_TRUE(p.Picture().HasGraphic()); // from a template it stays
    }
    EXPECT_GT(inks[0].height(), 100); // half of the picture, full height
    EXPECT_LT(inks[1].height(), 20);  // one line (16 dots), at the top when turned
    EXPECT_LT(inks[1].top(), 20);

    p.PictureFromScript = false;
    p.PictureFromDB = true;
    field.value = dir.file(QStringLiteral("img/a.png"));
    p.PrepareForPrint(scripting, nullptr);
    QImage page = Page(203);
    QPainter painter(&page);
    a.surface->printRes = true;
    p.Render(painter, 203, ZeroOrigin(), nullptr);
    EXPECT_TRUE(p.Picture().HasGraphic());
    a.surface->printRes = false;
    p.Render(painter, 203, ZeroOrigin(), nullptr);
    EXPECT_FALSE(p.Picture().HasGraphic());
}

TEST(PictureObject, CopiesAndFormatDialog)
{
    Label a;
    auto& src = a.add<TPictureObject>();
    src.SetBounds({1, 2, 21, 12});
    src.Shape = TShapeType::stEllipse;
    src.FillColor = 0x00FF00;
    src.Proportional = src.Center = true;
    src.PictureFromScript = true;
    src.PictureScript = QStringLiteral("a.png");
    src.SetPicture(picture(halves(6, 6), "PNG", TGraphicType::gtPNG));

    auto& dst = a.add<TPictureObject>();
    dst.SetBounds({30, 30, 40, 40});
    dst.SetPicture(picture(halves(8, 2), "BMP", TGraphicType::gtBitmap));
    dst.StyleOnly = true;
    dst.AssignFrom(src);
    // Look copied; the picture, its source, size and shape stay.
    EXPECT_EQ(dst.FillColor, 0x00FF00);
    EXPECT_TRUE(dst.Proportional && dst.Center);
    EXPECT_EQ(dst.Shape, TShapeType::stRectangle);
    EXPECT_EQ(dst.Picture().Type(), TGraphicType::gtBitmap);
    EXPECT_FALSE(dst.PictureFromScript);
    EXPECT_EQ(dst.GetX(), 30);

    dst.StyleOnly = false;
    dst.AssignFrom(src);
    EXPECT_EQ(dst.Picture(), src.Picture());
    EXPECT_EQ(dst.PictureScript, src.PictureScript);
    EXPECT_EQ(dst.Shape, TShapeType::stEllipse);
    EXPECT_EQ(dst.GetX(), 1);

    // RealSize from the dialog sizes the object to the picture at the screen
    // resolution; a stored picture always takes the dialog's.
    src.PictureFromScript = false;
    src.EditFormat(false);
    TFormatDialogData& d = DesignerCallbacks().FormatDialog();
    EXPECT_TRUE(d.VisibleTabs & ftPicture);
    EXPECT_FALSE(d.VisibleTabs & ftShape);
    EXPECT_EQ(d.Picture, src.Picture());
    d.RealSize = true;
    d.Picture = picture(halves(96, 48), "PNG", TGraphicType::gtPNG);
    src.ApplyFormat(false);
    EXPECT_EQ(src.Picture().Width(), 96);
    EXPECT_DOUBLE_EQ(src.GetWidth(), DeviceToMm(96, ScreenResolution()));
    EXPECT_DOUBLE_EQ(src.GetHeight(), DeviceToMm(48, ScreenResolution()));
}
