#include "UFuncs.h"

#include "FixedFormat.h"
#include "TestSupport.h"
#include "UConst.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

TEST(UFuncs, MillimetreDeviceConversions)
{
    // The program's own inch: 25.4 would give 7992.
    EXPECT_EQ(MmToDevice(203, 1.0, 1000), 7993);
    EXPECT_NEAR(DeviceToMm(799, 203), 99.966, 0.0005);
    EXPECT_EQ(MmToDevice(96, 2.0, 10), 76);
    // Halves go to the even neighbour: 25.3981692 mm at 1 dpi is 1 dot, at
    // zoom 2.5 it is 2.5 -> 2, at 3.5 it is 4.
    EXPECT_EQ(MmToDevice(1, 2.5, kMmPerInch), 2);
    EXPECT_EQ(MmToDevice(1, 3.5, kMmPerInch), 4);
    struct { double mm; int want; } pens[] = {{0, 2}, {0.1, 2}, {0.25, 2}, {0.5, 4}, {1, 8}};
    for (auto c : pens)
        EXPECT_EQ(PenWidthPixels(203, c.mm), c.want) << c.mm;

    const TRect r = MmRectToDevice({10, 20, 30, 40}, 203, 1.0);
    EXPECT_EQ(r, (TRect{80, 160, 240, 320}));
    const TFloatPoint p = DevicePointToMm(203, 406, 203);
    EXPECT_NEAR(p.X, kMmPerInch, 1e-12);
    EXPECT_NEAR(p.Y, 2 * kMmPerInch, 1e-12);

    // Design pixels (96 dpi) to 300 dpi with offsets before and after scaling.
    TPrintOrigin o;
    o.X = 5;
    o.Y = 7;
    o.Left = 10;
    o.Top = 20;
    EXPECT_EQ(ScaleRectToDevice({0, 0, 96, 48}, 96, 300, o), (TRect{31 + 5, 63 + 7, 331 + 5, 213 + 7}));
    EXPECT_EQ(ScaleRectToDevice({1, 1, 3, 3}, 96, 96, ZeroOrigin()), (TRect{1, 1, 3, 3}));
}

TEST(UFuncs, FileNumbersIgnoreTheLocale)
{
    std::setlocale(LC_ALL, "pt_BR.UTF-8");
    struct { double v; const char* want; } cases[] = {
        {210, "210.0000000"}, {0, "0.0000000"}, {-1.5, "-1.5000000"}, {0.1, "0.1000000"},
        {1e-9, "0.0000000"}, {12345678.123456789, "12345678.1234568"},
        // Past 15 significant digits the text shows zeros.
        {123456789.123456789, "123456789.1234570"}, {-98765432109.87654, "-98765432109.8765000"},
    };
    for (auto c : cases)
        EXPECT_EQ(FloatToText(c.v).toStdString(), c.want) << c.v;

    EXPECT_DOUBLE_EQ(TextToFloat("210.0000000"), 210);
    EXPECT_DOUBLE_EQ(TextToFloat(" -1.5 "), -1.5);
    for (const char* bad : {"", "1,5", "inf", "nan", "-infinity", "0x1p3", "abc", "1.5.2"})
        EXPECT_THROW(TextToFloat(bad), plat::ConversionError) << bad;
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatModificationDate(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), "2024-03-05 07:08:09");
}

TEST(UFuncs, PrinterNumbersAndCodes)
{
    struct { double v; const char* want; } nums[] = {
        {12.34, "0123"}, {5, "0050"}, {0, "0000"}, {1234.56, "12346"}, {0.25, "0003"}, {0.04, "0000"},
        {99.96, "1000"}, {-5, "-0050"},
    };
    for (auto c : nums)
        EXPECT_EQ(PrinterNumber(c.v).toStdString(), c.want) << c.v;

    struct { int n; char want; } codes[] = {{-1, '0'}, {0, '0'}, {9, '9'}, {10, 'A'}, {24, 'O'}, {25, 'O'}, {30, 'O'}};
    for (auto c : codes)
        EXPECT_EQ(PrinterCodeChar(c.n), QChar(c.want)) << c.n;

    // "A" is 6.56 wide: (6.56 - 2.29) * 36 / 18 * 1.5.
    EXPECT_NEAR(PrinterTextWidth("A", 36, 1.5), 4.27 * 3, 1e-9);
    EXPECT_NEAR(PrinterTextWidth(QString::fromUtf8("Ç"), 18, 1), 7.87 - 2.29, 1e-9);
    EXPECT_DOUBLE_EQ(PrinterTextWidth("", 18, 1), 0);
}

TEST(UFuncs, TablesHaveTheirFullSize)
{
    EXPECT_EQ(RotationAngleName(TRotationAngle::ra270), "270 graus");
    EXPECT_EQ(RotationAngleName(TRotationAngle::raZero), "0 graus");
    EXPECT_DOUBLE_EQ(PrinterCharWidths[10], 4.09);
    EXPECT_DOUBLE_EQ(PrinterCharWidths[31], 0.0);
    EXPECT_DOUBLE_EQ(PrinterCharWidths[32], 4.1);
    EXPECT_DOUBLE_EQ(PrinterCharWidths[127], 5.0);
    EXPECT_DOUBLE_EQ(PrinterCharWidths[160], 5.0);
    EXPECT_DOUBLE_EQ(PrinterCharWidths[199], 7.87);
    EXPECT_DOUBLE_EQ(PrinterCharWidths[255], 5.69);
    double sum = 0;
    for (double w : PrinterCharWidths)
        sum += w;
    EXPECT_NEAR(sum, 1280.64, 0.005) << "a value moved or went missing";
}

TEST(UFuncs, HighCharactersBecomePrinterCodes)
{
    struct { const char* text; QByteArray want; } cases[] = {
        {"Ç", QByteArray("\x80")},
        {"ã", QByteArray("\xC6")},
        {"Atenção", QByteArray("Aten\x87\xC6o")},
        {"¨¸÷", QByteArray("\xFA\xF6\xF6")},
        {"ÿ", QByteArray("\x98")},
        // Typographic characters keep a visible look-alike, never a NUL.
        {"“a”–b—c € …", QByteArray("\"a\"-b-c E .")},
        {"plain 123", QByteArray("plain 123")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapHighCharacter(QString::fromUtf8(c.text)), c.want) << c.text;
    for (uint8_t b : HighCharacterMap)
        EXPECT_NE(b, 0);
}

TEST(UFuncs, TextHelpers)
{
    EXPECT_TRUE(IsAllDigits("0123"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(QString::fromUtf8("١٢")));
    QString id = QString::fromUtf8("ab-Z_9 çX");
    SanitizeIdentifier(id);
    EXPECT_EQ(id, "___Z_9__X");
    EXPECT_EQ(JoinUpper("tab", "campo"), "TAB_CAMPO");
    EXPECT_EQ(JoinUpper("", "campo"), "CAMPO");
    EXPECT_EQ(JoinUpper("tab", ""), "TAB");
    EXPECT_EQ(CountChar("a;b;;c", u';'), 3);
    QString s = "b";
    AppendOrPrepend(s, "a", true);
    AppendOrPrepend(s, "c", false);
    EXPECT_EQ(s, "abc");

    struct { const char* text; const char* delim; QStringList want; } splits[] = {
        {"a;;b", ";", {"a", "", "b"}}, {"a;", ";", {"a"}}, {"", ";", {}}, {";a", ";", {"", "a"}},
        {"a;;", ";", {"a", ""}}, {"x<>y<>z", "<>", {"x", "y", "z"}}, {"abc", "", {"abc"}},
    };
    for (const auto& c : splits) {
        const TParsedString p = SplitToParsedString(c.text, c.delim);
        EXPECT_EQ(p.Strings, c.want) << c.text;
        EXPECT_EQ(p.Count, p.Strings.size()) << c.text;
    }
    QString l, r;
    SplitAtFirst("key=a=b", "=", l, r);
    EXPECT_EQ(l, "key");
    EXPECT_EQ(r, "a=b");
    SplitAtFirst("nokey", "=", l, r);
    EXPECT_EQ(l, "");
    EXPECT_EQ(r, "nokey");
}

TEST(UFuncs, DelimitedListForm)
{
    struct { QStringList items; const char* text; } cases[] = {
        {{}, ""},
        {{""}, "||"},
        {{"a", "b"}, "a?b"},
        {{"/home/u/My Labels/x.lfx", "/y.lfx"}, "|/home/u/My Labels/x.lfx|?/y.lfx"},
        {{"a|b", "c?d"}, "|a||b|?|c?d|"},
        {{"a", "", "b"}, "a??b"},
        {{"tab\there"}, "|tab\there|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToDelimitedText(c.items, u'?', u'|'), c.text);
        EXPECT_EQ(FromDelimitedText(c.text, u'?', u'|'), c.items) << c.text;
    }
    // Reading alone: blanks between items are skipped, an unquoted item ends
    // at a blank, a trailing delimiter adds an empty item.
    EXPECT_EQ(FromDelimitedText("  a b ? c", u'?', u'|'), QStringList({"a", "b", "c"}));
    EXPECT_EQ(FromDelimitedText("a?", u'?', u'|'), QStringList({"a", ""}));
    EXPECT_EQ(FromDelimitedText("|unterminated", u'?', u'|'), QStringList({"unterminated"}));
    EXPECT_EQ(FromDelimitedText("user=\"a b\",pw=x", u',', u'"'), QStringList({"user=\"a", "b\"", "pw=x"}));
    EXPECT_EQ(ToDelimitedText({"user=a b", "pw=x"}, u',', u'"'), "\"user=a b\",pw=x");
}

TEST(UFuncs, RangesSnapAndColours)
{
    EXPECT_EQ(EnsureRangeInt(30, 25, 800), 30);
    EXPECT_EQ(EnsureRangeInt(10, 25, 800), 25);
    EXPECT_DOUBLE_EQ(EnsureRangeFloat(900, 25, 800), 800);
    EXPECT_TRUE(InRangeInt(25, 25, 800));
    EXPECT_FALSE(InRangeFloat(800.1, 25, 800));

    struct { double v, step, want; } snaps[] = {
        {7.9, 3, 6}, {-7.9, 3, -6}, {6, 3, 6}, {2.9, 3, 0}, {7.9, 0, 7.9}, {7.9, -3, 7.9},
    };
    for (auto c : snaps)
        EXPECT_DOUBLE_EQ(SnapToStep(c.v, c.step), c.want) << c.v << " step " << c.step;
    TFloatRect g = SnapRectToGrid({1, 4, 2, 11}, 3, 3);
    EXPECT_DOUBLE_EQ(g.Left, 0);
    EXPECT_DOUBLE_EQ(g.Right, 3); // narrower than a step after snapping
    EXPECT_DOUBLE_EQ(g.Top, 3);
    EXPECT_DOUBLE_EQ(g.Bottom, 9);
    g = SnapRectToGrid({1.5, 4.5, 2.5, 11.5}, 0, -1);
    EXPECT_DOUBLE_EQ(g.Left, 1.5);
    EXPECT_DOUBLE_EQ(g.Bottom, 11.5);

    EXPECT_EQ(RoundUpToMultiple(0, 8), 0);
    EXPECT_EQ(RoundUpToMultiple(1, 8), 8);
    EXPECT_EQ(RoundUpToMultiple(16, 8), 16);
    EXPECT_EQ(RoundUpToMultiple(17, 0), 17);

    struct { uint32_t c; double h, s, v; } colours[] = {
        {0x0000FF, 0, 100, 100}, {0x00FF00, 120, 100, 100}, {0xFF0000, 240, 100, 100},
        {0xFF00FF, 300, 100, 100}, {0x808080, 300, 0, 128 * 100.0 / 255}, {0x000000, 300, 0, 0},
        {0x7F00FF, 330.117647058824, 100, 100},
    };
    for (auto c : colours) {
        double h = -1, s = -1, v = -1;
        ColorToHsv(c.c, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6) << std::hex << c.c;
        EXPECT_NEAR(s, c.s, 1e-9) << std::hex << c.c;
        EXPECT_NEAR(v, c.v, 1e-9) << std::hex << c.c;
    }
    EXPECT_EQ(ObjectIdText(reinterpret_cast<const void*>(quintptr(0x00ABCDEF))), "ABCDEF");
}

TEST(UFuncs, GeometryHelpers)
{
    const auto poly = RectToPolygon(TRect{1, 2, 5, 9});
    EXPECT_EQ(poly[0], QPoint(1, 2));
    EXPECT_EQ(poly[1], QPoint(5, 2));
    EXPECT_EQ(poly[2], QPoint(5, 9));
    EXPECT_EQ(poly[3], QPoint(1, 9));
    EXPECT_EQ(CenteredSquarePx({0, 0, 11, 4}), (TRect{3, 0, 7, 4}));
    const TFloatRect sq = CenteredSquareMm({0, 0, 10, 4});
    EXPECT_DOUBLE_EQ(sq.Left, 3);
    EXPECT_DOUBLE_EQ(sq.Right, 7);
    EXPECT_TRUE(RectsIntersect({0, 0, 10, 10}, {10, 10, 20, 20})) << "touching counts";
    EXPECT_FALSE(RectsIntersect({0, 0, 10, 10}, {11, 0, 20, 10}));
    EXPECT_TRUE(FloatRectsIntersect({0, 0, 1, 1}, {0.5, 0.5, 2, 2}));
    EXPECT_EQ(RectCenter({0, 0, 11, 5}), QPoint(6, 3));
    EXPECT_EQ(MulDivInt(100, 300, 96), 313);
    EXPECT_EQ(MulDivInt(1, 1, 0), -1);
    EXPECT_DOUBLE_EQ(ScaleFloat(10, 4, 6), 15);
    const TMargins m = MakeMargins(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(m.Right, 2);
    EXPECT_DOUBLE_EQ(m.Top, 3);
}

TEST(UFuncs, HexCodingKeepsTheOriginalBytes)
{
    QByteArray png;
    {
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    const QString hex = GraphicToHex(png);
    EXPECT_EQ(hex.size(), png.size() * 2);
    EXPECT_TRUE(hex.startsWith("89504E47"));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    HexToStream(hex, out);
    EXPECT_EQ(out.pos(), 0);
    EXPECT_EQ(out.data(), png);

    EXPECT_EQ(HexToBytes("00ff7Fa"), QByteArray("\x00\xFF\x7F", 3)) << "odd last digit ignored";
    EXPECT_THROW(HexToBytes("0G"), plat::ConversionError);
    EXPECT_THROW(HexToBytes("+1"), plat::ConversionError);
}

TEST(UFuncs, MessageBoxCaptionFromIcon)
{
    auto scripted = std::make_shared<plat::ScriptedMessageBoxHandler>();
    auto previous = plat::setMessageBoxHandler(scripted);
    scripted->answers = {plat::IDNO};
    EXPECT_EQ(ShowMessageBox("Salvar?", "x", plat::MB_ICONQUESTION, plat::MB_YESNOCANCEL), plat::IDNO);
    EXPECT_EQ(ShowMessageBox("e", "x", plat::MB_ICONHAND), plat::IDOK);
    EXPECT_EQ(ShowMessageBox("w", "x", plat::MB_ICONEXCLAMATION, plat::MB_OKCANCEL, plat::MB_DEFBUTTON2),
              plat::IDCANCEL);
    ShowMessageBox("i", "x", plat::MB_ICONASTERISK);
    ShowMessageBox("n", "x", 0);
    ShowMessageBox("own", "Impressão", plat::MB_ICONHAND, plat::MB_OK, 0, 0, false);
    ASSERT_EQ(scripted->shown.size(), 6u);
    const char* captions[] = {"Confirmação", "Erro", "Atenção", "Informação", "", "Impressão"};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(scripted->shown[i].caption, QString::fromUtf8(captions[i])) << i;
    EXPECT_EQ(scripted->shown[0].flags, plat::MB_ICONQUESTION | plat::MB_YESNOCANCEL);
    EXPECT_EQ(plat::messageBoxDefaultResult(plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDNO);
    EXPECT_EQ(plat::messageBoxDefaultResult(plat::MB_OK | plat::MB_DEFBUTTON3), plat::IDOK);
    plat::setMessageBoxHandler(previous);
}

TEST(UFuncs, StartupValues)
{
    // The start-up makes the per-user folder; keep it out of the real home.
    testsupport::TempDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    EXPECT_EQ(ScreenResolution(), 96);
    EXPECT_TRUE(ProgramFolder().endsWith('/'));
    EXPECT_EQ(UserDataFolder(), home.path() + "/Pelmoric Ravuna/");
    EXPECT_TRUE(QFileInfo(UserDataFolder()).isDir()) << "made by the first-run copy";
    // Headless, boxes are answered with their default button instead of
    // waiting for a click.
    EXPECT_EQ(ShowMessageBox("?", "", plat::MB_ICONQUESTION, plat::MB_YESNO, plat::MB_DEFBUTTON2), plat::IDNO);
    const TPrintOrigin& z = ZeroOrigin();
    EXPECT_EQ(z.X + z.Y + z.Left + z.Top + z.Right + z.Bottom, 0);
}

namespace {

// Paints into a white image and returns the bounding box of dark pixels.
QRect inkBox(const QString& text, TRotationAngle rot, unsigned format, const TRect& r, QSize size = {200, 200})
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(Qt::black);
        DrawTextInRect(text, p, r, rot, format);
    }
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(DrawTextInRect, WordBreakRules)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(16);
    const QFontMetrics fm(f);
    const int wide = fm.horizontalAdvance("aaaa bbbb") + 1;
    struct { const char* text; int avail; unsigned fmt; QStringList want; } cases[] = {
        {"   ", 100, DT_WORDBREAK, {}},
        {"aaaa bbbb cccc", wide, DT_WORDBREAK, {"aaaa bbbb", "cccc"}},
        {"aaaa-bbbb-cccc", fm.horizontalAdvance("aaaa-bbbb-") + 1, DT_WORDBREAK, {"aaaa-bbbb-", "cccc"}},
        {"averyveryverylongword", 10, DT_WORDBREAK, {"averyveryverylongword"}},
        {"a\r\nb", 100, DT_WORDBREAK, {"a", "b"}},
        {"a\r\nb", 100, DT_SINGLELINE | DT_WORDBREAK, {"a b"}},
        {"a\r\nb c", 100, 0, {"a", "b c"}},
        {"x;y", 1, DT_WORDBREAK, {"x;", "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WrapTextLines(c.text, fm, c.avail, c.fmt), c.want) << c.text;
}

TEST(DrawTextInRect, PlacementAndRotation)
{
    const TRect r{20, 20, 180, 180};
    EXPECT_TRUE(inkBox("   \r\n", TRotationAngle::raZero, 0, r).isNull());

    const QRect tl = inkBox("Wg", TRotationAngle::raZero, 0, r);
    EXPECT_GE(tl.top(), 20) << "text starts below the top edge, not above it";
    EXPECT_LT(tl.top(), 30);
    EXPECT_LT(tl.left(), 25);
    const QRect br = inkBox("Wg", TRotationAngle::raZero, DT_BOTTOM | DT_RIGHT, r);
    EXPECT_LE(br.bottom(), 180);
    EXPECT_GT(br.bottom(), 170);
    EXPECT_GT(br.right(), 170);
    const QRect c = inkBox("Wg", TRotationAngle::raZero, DT_VCENTER | DT_CENTER, r);
    EXPECT_NEAR(c.center().x(), 100, 4);
    EXPECT_NEAR(c.center().y(), 100, 6);

    // A quarter turn counter-clockwise: the text runs upwards and is taller
    // than wide, starting at the left edge.
    const QRect up = inkBox("WWWWW", TRotationAngle::ra90, 0, r);
    EXPECT_GT(up.height(), up.width());
    EXPECT_GE(up.top(), 20);
    EXPECT_LT(up.left(), 25);
    const QRect down = inkBox("WWWWW", TRotationAngle::ra270, 0, r);
    EXPECT_GT(down.height(), down.width());
    EXPECT_GE(down.left(), 20);
    const QRect flipped = inkBox("Wg", TRotationAngle::ra180, 0, r);
    EXPECT_GE(flipped.left(), 20);
    EXPECT_GE(flipped.top(), 20);
    EXPECT_LT(flipped.top(), 30);

    // A long unbreakable word is clipped to the rectangle.
    const QRect clipped = inkBox("WWWWWWWWWWWWWWWWWWWW", TRotationAngle::raZero, DT_WORDBREAK, {20, 20, 80, 80});
    EXPECT_LE(clipped.right(), 79);
    EXPECT_LE(clipped.bottom(), 79);
}

TEST(UFuncs, UserMessagesReadInPortuguese)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"Invalid input string", "O valor não pode ser representado neste tipo de código de barras."},
        {"'1,5' is not a valid floating point value", "\"1,5\" não é um número válido."},
        {"'clRed' is not a valid integer value", "\"clRed\" não é um número inteiro válido."},
        {"'talvez' is not a valid boolean value", "\"talvez\" não é um valor lógico válido (True ou False)."},
        {"'31/02' is not a valid date and time", "\"31/02\" não é uma data e hora válidas."},
        {"Invalid property element: stBlob", "O arquivo de etiqueta tem um valor de propriedade inválido: \"stBlob\"."},
        {"Invalid property element: ", "Falta uma propriedade obrigatória de um objeto no arquivo de etiqueta."},
        {"Bitmap image is not valid", "A imagem não é válida ou está danificada."},
        // Messages already written for users pass unchanged.
        {"O caminho especificado é inacessível.", "O caminho especificado é inacessível."},
        {"Invalid input string!", "Invalid input string!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserMessage(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(UserMessage(std::runtime_error("Invalid input string")),
              QStringLiteral("O valor não pode ser representado neste tipo de código de barras."));
}
