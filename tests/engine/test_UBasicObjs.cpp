#include "LabelFixture.h"

#include "Cp1252.h"
#include "FixedFormat.h"
#include "UFuncs.h"
#include "UResultsetMan.h"
#include "ULabelFile.h"
#include "UScript.h"

#include <QFontMetrics>
#include <QHash>
#include <QTransform>

#include <sstream>

namespace {

std::string xmlOf(pugi::xml_node n)
{
    std::ostringstream s;
    n.print(s, "", pugi::format_raw);
    return s.str();
}

std::string bodyXml(TLabelBody& body)
{
    pugi::xml_document d;
    pugi::xml_node root = d.append_child("root");
    body.WriteXml(root);
    return xmlOf(root);
}

// The box around every pixel that is not white; empty when there is none.
QRect inkBox(const QImage& img)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) != QColor(Qt::white)) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

class TMemoryData : public IScriptDataSource {
public:
    std::optional<QString> FieldText(const QString& name) override
    {
        auto it = fields.find(name.toUpper());
        return it == fields.end() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
    QHash<QString, QString> fields;
};

class TRecordingLog : public TObjectLog {
public:
    void LogChild(const QString& msg, const QString& submsg) override { entries.push_back({msg, submsg}); }
    std::vector<std::pair<QString, QString>> entries;
};

class TCountingCallbacks : public TDesignerCallbacks {
public:
    bool ShowFormatDialog() override
    {
        ++shown;
        return true;
    }
    int shown = 0;
};

QString lf(const char* s) { return QString::fromUtf8(s); }

} // namespace

class ObjectTest : public LabelTest {
protected:
    TTextObject* text(const TFloatRect& r, const QString& s, int size = 10)
    {
        auto* t = add<TTextObject>(r);
        t->Text = t->ParsedText = s;
        t->FontSize = size;
        return t;
    }
};

// ---- storing ------------------------------------------------------------------------

TEST_F(ObjectTest, EveryKindRoundTripsThroughALabelFile)
{
    auto* s = add<TShapeObject>({1.5, 2.25, 30, 20.125});
    s->FillColor = 0x00FF00;
    s->FillStyle = TBrushStyle::bsDiagCross;
    s->BorderColor = 0x0000FF;
    s->Borderwidth = 3;
    s->BorderStyle = TPenStyle::psDash;
    s->Shape = TShapeType::stRoundSquare;
    s->Curvature = 7;
    s->Rotation = TRotationAngle::ra180;
    s->SetAnchors(akLeft | akBottom);

    auto* t = text({40, 5, 90, 25}, lf("Olá [[x]]> \"q\" ação"), 14);
    t->FontName = QStringLiteral("Nonexistent Sans Pro");
    t->FontColor = 0x112233;
    t->FontStyle = fsBold | fsUnderline;
    t->FontFormat = tf(tfCenter) | tf(tfWordBreak) | tf(tfVerticalCenter);
    t->Rotation = TRotationAngle::ra270;
    t->FillStyle = TBrushStyle::bsClear;

    auto* f = add<TFieldObject>({0, 30, 50, 40});
    f->SetFieldName(QStringLiteral("NOME"));
    f->Shape = TShapeType::stEllipse;

    const std::string first = bodyXml(body());
    for (const char* part :
         {"<object type=\"TShapeObject\"><left>0.0000000</left><top>2.2500000</top><right>30.0000000</right>"
          "<bottom>50.0000000</bottom><rotation>ra180</rotation><anchors>akLeft,akBottom</anchors>"
          "<fillcolor>65280</fillcolor><fillstyle>bsDiagCross</fillstyle><bordercolor>255</bordercolor>"
          "<borderwidth>3</borderwidth><borderstyle>psDash</borderstyle><shape>stRoundSquare</shape>"
          "<curvature>7</curvature></object>",
          "<fontname><![CDATA[Nonexistent Sans Pro]]></fontname>",
          "<fontcolor>1122867</fontcolor><fontformat>tfCenter,tfVerticalCenter,tfWordBreak</fontformat>"
          "<fontstyle>fsBold,fsUnderline</fontstyle><fontsize>14</fontsize>",
          "<object type=\"TFieldObject\">", "<text><![CDATA[[[FieldValue(\"NOME\")]]]]></text>",
          "<text><![CDATA[Olá [[x]]]]><![CDATA[> \"q\" ação]]></text>",
          "<fontformat>tfLeft,tfNoPrefix,tfTop</fontformat><fontstyle></fontstyle>"})
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;

    // Through the whole file: container, code page and compression.
    TFileStreamer fs;
    WriteLabel(fs, *doc);
    const QByteArray bytes = fs.SaveToBytes();

    TFileStreamer in;
    in.LoadFromBytes(bytes);
    TGLabel back;
    ReadLabel(in, back);
    ASSERT_EQ(back.Body().Count(), 3);
    EXPECT_EQ(bodyXml(back.Body()), first);
    auto* t2 = dynamic_cast<TTextObject*>(back.Body().GetObject(1));
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(t2->Text, lf("Olá [[x]]> \"q\" ação"));
    EXPECT_EQ(t2->FontName, QStringLiteral("Nonexistent Sans Pro"));
    EXPECT_EQ(back.Body().GetObject(2)->ClassName(), QStringLiteral("TFieldObject"));
}

TEST_F(ObjectTest, LineBreaksSurviveTheFileAndEveryPrinterLanguage)
{
    struct Form {
        const char* name;
        const char* eol;
    };
    for (const Form& f : {Form{"CR LF", "\r\n"}, Form{"CR", "\r"}, Form{"LF", "\n"}}) {
        SCOPED_TRACE(f.name);
        const QString stored = QStringLiteral("L1") + lf(f.eol) + QStringLiteral("L2");
        body().Clear();
        text({10, 5, 50, 15}, stored);
        TScripting scripting;
        TConst* k = scripting.Constants().AddNew();
        k->SetName(QStringLiteral("K"));
        k->SetValue(stored);

        TSqlConnection connection;
        TSqlDataSet data{&connection, {}};
        TResultSetManager query(&data, &scripting);
        query.SQLText = QStringLiteral("SELECT *") + lf(f.eol) + QStringLiteral("FROM T");

        TFileStreamer fs;
        fs.NewDocument();
        fs.AppendObject(body());
        fs.AppendObject(scripting);
        fs.AppendObject(query);
        TFileStreamer in;
        in.LoadFromBytes(fs.SaveToBytes());
        TGLabel back;
        in.ReadObject(back.Body());
        TScripting backScripting;
        in.ReadObject(backScripting);
        TResultSetManager backQuery(&data, &backScripting);
        in.ReadObject(backQuery);
        EXPECT_EQ(backQuery.SQLText, query.SQLText);
        ASSERT_EQ(back.Body().Count(), 1);
        auto* t = dynamic_cast<TTextObject*>(back.Body().GetObject(0));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Text, stored);
        EXPECT_EQ(backScripting.GetConstantValue(QStringLiteral("K")), stored);
        EXPECT_EQ(backScripting.Evaluate(QStringLiteral("{$K}")), stored);

        // Two lines in every language, the second below the first.
        t->ParsedText = t->Text;
        t->FontSize = 10;
        EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}),
                  lf("A80,41,0,3,1,1,N,\"L1\"\nA80,61,0,3,1,1,N,\"L2\"\n"));
        EXPECT_TRUE(t->GetZPL2Commands({203, {}, 1}).endsWith(QStringLiteral("^FDL1\\&L2^FS\r\n")));
        const QStringList ppla = t->GetPPLACommands({203, ZeroOrigin(), 1}, {}).split(QLatin1Char('\r'), Qt::SkipEmptyParts);
        ASSERT_EQ(ppla.size(), 2);
        EXPECT_TRUE(ppla[0].endsWith(QStringLiteral("L2")) && ppla[1].endsWith(QStringLiteral("L1"))) << ppla.join('|').toStdString();
        EXPECT_LT(ppla[0].mid(7, 4).toInt(), ppla[1].mid(7, 4).toInt()) << "rows count up from the bottom";
        // Word wrapping keeps the text's own breaks, on screen and in PPLA.
        t->FontFormat |= tf(tfWordBreak);
        EXPECT_EQ(t->GetPPLACommands({203, ZeroOrigin(), 1}, {}).count(QLatin1Char('\r')), 2);
        const QFont font(QStringLiteral("Liberation Sans"), 10);
        EXPECT_EQ(WrapTextLines(stored, QFontMetrics(font), 1000, DT_WORDBREAK), (QStringList{"L1", "L2"}));
        EXPECT_EQ(WrapTextLines(stored, QFontMetrics(font), 1000, 0), (QStringList{"L1", "L2"}));
        // On one line the break is a blank.
        t->FontFormat = tf(tfSingleLine);
        EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), lf("A80,41,0,3,1,1,N,\"L1 L2\"\n"));
        EXPECT_EQ(WrapTextLines(stored, QFontMetrics(font), 1000, DT_SINGLELINE), (QStringList{"L1 L2"}));
    }
}

TEST_F(ObjectTest, NewTextObjectDefaults)
{
    TTextObject t(body());
    EXPECT_EQ(t.Text, QStringLiteral("Texto"));
    EXPECT_EQ(t.ParsedText, QStringLiteral("Texto"));
    EXPECT_EQ(t.FontName, DefaultFontName());
    EXPECT_EQ(t.FontSize, 8);
    EXPECT_EQ(t.BorderStyle, TPenStyle::psClear);
    EXPECT_EQ(t.FillColor, clWhite);
    EXPECT_EQ(t.FillStyle, TBrushStyle::bsSolid);
    EXPECT_EQ(t.GetDisplayName(), QStringLiteral("Texto"));
    TFieldObject f(body());
    EXPECT_EQ(f.GetDisplayName(), QStringLiteral("Texto"));
    EXPECT_EQ(TShapeObject(body()).GetDisplayName(), QStringLiteral("Forma"));
}

TEST_F(ObjectTest, ReadFailuresAndClamps)
{
    const char* ok = "<fillstyle>bsSolid</fillstyle><borderstyle>psSolid</borderstyle><shape>stRectangle</shape>";
    struct Case {
        std::string children;
        const char* message; // nullptr: reads
    };
    const std::string base = ok;
    const std::vector<Case> cases = {
        {"<fillstyle>bsSolid</fillstyle><borderstyle>psSolid</borderstyle>", "Invalid property element: "},
        {"<fillstyle>bsSolid</fillstyle><shape>stRectangle</shape>", "Invalid property element: "},
        {base + "<shape>stBlob</shape>", nullptr}, // the first "shape" counts
        {"<fillstyle>bsSolid</fillstyle><borderstyle>psSolid</borderstyle><shape>stBlob</shape>",
         "Invalid property element: stBlob"},
        {base + "<anchors>akLeft,akMiddle</anchors>", "Invalid property element: akMiddle"},
        {base + "<rotation>ra45</rotation>", "Invalid property element: ra45"},
        {base + "<left>1,5</left>", "'1,5' is not a valid floating point value"},
        {base + "<fillcolor>clRed</fillcolor>", "'clRed' is not a valid integer value"},
        {base + "<fontsize>12pt</fontsize>", "'12pt' is not a valid integer value"},
        {base + "<fontformat>tfLeft,tfNope</fontformat>", "Invalid property element: tfNope"},
        {base + "<anchors>[akLeft, akTop]</anchors><fontformat></fontformat>", nullptr},
    };
    for (const Case& c : cases) {
        pugi::xml_document d;
        const std::string xml = "<object type=\"TTextObject\">" + c.children + "</object>";
        ASSERT_TRUE(d.load_string(xml.c_str()));
        TTextObject t(body());
        if (!c.message) {
            EXPECT_NO_THROW(t.ReadXml(d.first_child())) << xml;
            continue;
        }
        try {
            t.ReadXml(d.first_child());
            ADD_FAILURE() << "no error for " << xml;
        } catch (const plat::ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message) << xml;
        }
    }

    // A size of 0 would divide by zero in the printer layouts; a missing
    // font name keeps the current one.
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string((std::string("<object>") + ok + "<fontsize>0</fontsize></object>").c_str()));
    TTextObject t(body());
    t.ReadXml(d.first_child());
    EXPECT_EQ(t.FontSize, 1);
    EXPECT_EQ(t.FontName, DefaultFontName());
    EXPECT_TRUE(t.Text.isEmpty());
    EXPECT_EQ(t.FontFormat, 0u);
    EXPECT_NO_THROW(t.GetZPL2Commands({203, {}, 1}));
    EXPECT_NO_THROW(t.GetPPLACommands({203, ZeroOrigin(), 1}, {}));
}

// ---- copying and the format dialog -----------------------------------------------------

TEST_F(ObjectTest, StyleOnlyCopiesTheLookOnly)
{
    auto* src = text({1, 2, 3, 4}, QStringLiteral("fonte"), 22);
    src->FillColor = 0x0000FF;
    src->Shape = TShapeType::stCircle;
    src->Rotation = TRotationAngle::ra90;
    src->FontStyle = fsItalic;
    auto* dst = text({10, 20, 30, 40}, QStringLiteral("destino"));
    dst->StyleOnly = true;
    dst->AssignFrom(*src);
    EXPECT_EQ(dst->Bounds().Left, 10);
    EXPECT_EQ(dst->Bounds().Bottom, 40);
    EXPECT_EQ(dst->Text, QStringLiteral("destino"));
    EXPECT_EQ(dst->ParsedText, QStringLiteral("destino"));
    EXPECT_EQ(dst->FillColor, 0x0000FF);
    EXPECT_EQ(dst->Shape, TShapeType::stCircle);
    EXPECT_EQ(dst->Rotation, TRotationAngle::ra90);
    EXPECT_EQ(dst->FontSize, 22);
    EXPECT_EQ(dst->FontStyle, fsItalic);

    dst->StyleOnly = false;
    dst->AssignFrom(*src);
    EXPECT_EQ(dst->Bounds().Left, 1);
    EXPECT_EQ(dst->Text, QStringLiteral("fonte"));

    // A shape takes a text object's look without any text.
    auto* shape = add<TShapeObject>({5, 5, 6, 6});
    shape->StyleOnly = true;
    shape->AssignFrom(*src);
    EXPECT_EQ(shape->FillColor, 0x0000FF);
    EXPECT_EQ(shape->Bounds().Left, 5);
}

TEST_F(ObjectTest, FormatDialogDataFlowsBothWays)
{
    TCountingCallbacks cb;
    SetDesignerCallbacks(&cb);
    auto surface = std::make_unique<TTestDesignSurface>();
    TTestDesignSurface* s = surface.get();
    doc->SetDesignSurface(std::move(surface));
    auto* t = text({1, 2, 21, 12}, QStringLiteral("antes"), 12);
    t->EditFormat(true);
    TFormatDialogData& d = cb.FormatDialog();
    EXPECT_EQ(cb.shown, 1);
    EXPECT_EQ(d.EditedObject, t);
    EXPECT_EQ(d.VisibleTabs, uint32_t(ftPosition | ftFill | ftBorders | ftShape | ftFont | ftText));
    EXPECT_EQ(d.ObjWidth, 20);
    EXPECT_EQ(d.FontSize, 12);
    EXPECT_EQ(d.Text, QStringLiteral("antes"));

    d.Text = QStringLiteral("depois");
    d.ObjX = 7;
    d.ObjWidth = 5;
    d.Shape = int(TShapeType::stEllipse);
    d.Rotation = TRotationAngle::ra270;
    t->ApplyFormat(true);
    EXPECT_EQ(t->Text, QStringLiteral("depois"));
    EXPECT_EQ(t->ParsedText, QStringLiteral("depois"));
    EXPECT_EQ(t->GetX(), 7);
    EXPECT_EQ(t->Bounds().Right, 12);
    EXPECT_EQ(t->Shape, TShapeType::stEllipse);
    EXPECT_EQ(t->Rotation, TRotationAngle::ra270);
    EXPECT_EQ(s->repaints, 1);

    // An unchanged text leaves a printed value on view.
    t->ParsedText = QStringLiteral("impresso");
    t->ApplyFormat(false);
    EXPECT_EQ(t->ParsedText, QStringLiteral("impresso"));
    SetDesignerCallbacks(nullptr);
}

// ---- templates and fields -------------------------------------------------------------

TEST_F(ObjectTest, FieldObjectPrintsEachRecordsValue)
{
    TScripting s;
    TMemoryData data;
    s.SetDataSource(&data);
    TRecordingLog log;
    auto* f = add<TFieldObject>({0, 0, 40, 10});
    f->SetFieldName(QStringLiteral("NOME"));
    EXPECT_EQ(f->Text, QStringLiteral("[[FieldValue(\"NOME\")]]"));
    for (const char* value : {"Maria", "João", ""}) {
        data.fields[QStringLiteral("NOME")] = lf(value);
        f->PrepareForPrint(s, &log);
        EXPECT_EQ(f->ParsedText, lf(value));
    }
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[1].first, f->Text);
    EXPECT_EQ(log.entries[1].second, lf("João"));

    // A failing template prints the evaluator's error text.
    auto* t = text({0, 0, 40, 10}, QStringLiteral("[[NoSuchFunction()]]"));
    t->PrepareForPrint(s, nullptr);
    EXPECT_TRUE(t->ParsedText.startsWith(QStringLiteral("Erro no script: "))) << t->ParsedText.toStdString();
}

TEST_F(ObjectTest, ParsedTextFollowsThePrintCycle)
{
    auto* t = text({0, 0, 40, 10}, QStringLiteral("[[x]]"));
    // The first two creation checks take the template; later ones do not.
    t->Text = QStringLiteral("a");
    t->CanCreate(body(), true);
    EXPECT_EQ(t->ParsedText, QStringLiteral("a"));
    t->Text = QStringLiteral("b");
    t->CanCreate(body(), false);
    EXPECT_EQ(t->ParsedText, QStringLiteral("b"));
    t->Text = QStringLiteral("c");
    t->CanCreate(body(), false);
    EXPECT_EQ(t->ParsedText, QStringLiteral("b"));

    QImage img(100, 100, QImage::Format_RGB32);
    QPainter p(&img);
    t->ParsedText = QStringLiteral("printed");
    t->Render(p, 203, ZeroOrigin(), nullptr);
    EXPECT_EQ(t->ParsedText, QStringLiteral("c"));

    auto surface = std::make_unique<TTestDesignSurface>();
    surface->printRes = true;
    doc->SetDesignSurface(std::move(surface));
    t->ParsedText = QStringLiteral("printed");
    TRecordingLog log;
    t->Render(p, 203, ZeroOrigin(), &log);
    EXPECT_EQ(t->ParsedText, QStringLiteral("printed"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].first, QStringLiteral("rotation: 0 graus"));
}

// ---- EPL2 ---------------------------------------------------------------------------------

TEST_F(ObjectTest, Epl2ShapeBox)
{
    auto* s = add<TShapeObject>({10, 5, 50, 15});
    s->Shape = TShapeType::stCircle; // every kind prints its plain box
    TPrintOrigin shifted;
    shifted.X = 10;
    shifted.Y = 20;
    TPrintOrigin negative;
    negative.X = -100;
    struct Case {
        int dpi, border;
        TPrintOrigin origin;
        const char* expected;
    };
    for (const Case& c : {Case{203, 1, {}, "X80,40,2,400,120\n"}, Case{300, 1, {}, "X118,59,2,591,177\n"},
                          Case{203, 5, {}, "X80,40,5,400,120\n"}, Case{203, 1, shifted, "X90,60,2,410,140\n"},
                          Case{203, 1, negative, "X0,40,2,300,120\n"}}) {
        s->Borderwidth = c.border;
        EXPECT_EQ(s->GetEPL2Commands({c.dpi, c.origin, 0}), lf(c.expected)) << c.dpi << " " << c.border;
    }
    s->SetBounds({0, 0, 10, 10});
    EXPECT_TRUE(s->GetEPL2Commands({203, ZeroOrigin(), 0}).startsWith(QStringLiteral("X2,2,")));
}

TEST_F(ObjectTest, Epl2TextLines)
{
    auto* t = text({10, 5, 50, 15}, QStringLiteral("ABC"));
    struct Case {
        int dpi;
        TRotationAngle rot;
        const char* expected;
    };
    for (const Case& c : {Case{203, TRotationAngle::raZero, "A80,41,0,3,1,1,N,\"ABC\"\n"},
                          Case{203, TRotationAngle::ra90, "A80,41,1,3,1,1,N,\"ABC\"\n"},
                          Case{203, TRotationAngle::ra180, "A80,41,2,3,1,1,N,\"ABC\"\n"},
                          Case{203, TRotationAngle::ra270, "A80,41,3,3,1,1,N,\"ABC\"\n"},
                          Case{300, TRotationAngle::raZero, "A118,60,0,4,1,1,N,\"ABC\"\n"},
                          Case{300, TRotationAngle::ra90, "A118,60,1,4,1,1,N,\"ABC\"\n"},
                          Case{300, TRotationAngle::ra180, "A118,60,2,4,1,1,N,\"ABC\"\n"},
                          Case{300, TRotationAngle::ra270, "A118,60,3,4,1,1,N,\"ABC\"\n"}}) {
        t->Rotation = c.rot;
        EXPECT_EQ(t->GetEPL2Commands({c.dpi, ZeroOrigin(), 0}), lf(c.expected)) << c.dpi << " " << int(c.rot);
    }
    t->Rotation = TRotationAngle::raZero;

    // Font by size: the largest point size not above the text's.
    for (const auto& [size, dpi, font] : std::vector<std::tuple<int, int, char>>{
             {11, 203, '3'}, {5, 203, '1'}, {6, 203, '1'}, {7, 203, '2'}, {24, 203, '5'}, {3, 300, '1'}, {21, 300, '5'}}) {
        t->FontSize = size;
        EXPECT_EQ(t->GetEPL2Commands({dpi, ZeroOrigin(), 0}).section(QLatin1Char(','), 3, 3), QString(QChar(font)))
            << size << " at " << dpi;
    }

    // Cut to the width: font 3 cells are 12 dots, bold doubles them.
    t->FontSize = 10;
    t->ParsedText = QString(30, QLatin1Char('W'));
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), QStringLiteral("A80,41,0,3,1,1,N,\"%1\"\n").arg(QString(27, 'W')));
    t->FontStyle = fsBold;
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), QStringLiteral("A80,41,0,3,2,1,N,\"%1\"\n").arg(QString(13, 'W')));
    t->FontStyle = 0;

    // Reverse print on dark fills (value 30 or less).
    for (const auto& [fill, letter] : std::vector<std::pair<TColor, const char*>>{
             {clWhite, "N"}, {clBlack, "R"}, {0x4C4C4C, "R"}, {0x4D4D4D, "N"}, {0x800000, "N"}}) {
        t->FillColor = fill;
        t->ParsedText = QStringLiteral("x");
        EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), QStringLiteral("A80,41,0,3,1,1,%1,\"x\"\n").arg(lf(letter)))
            << std::hex << fill;
    }
    t->FillColor = clWhite;

    // Lines that start below the object are not written; an empty line
    // keeps its place.
    t->SetBounds({10, 5, 50, 8.76});
    t->ParsedText = QStringLiteral("L1\r\nL2\r\nL3");
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), lf("A80,41,0,3,1,1,N,\"L1\"\nA80,61,0,3,1,1,N,\"L2\"\n"));
    t->SetBounds({10, 5, 50, 15});
    t->ParsedText = QStringLiteral("L1\r\n\r\nL3");
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), lf("A80,41,0,3,1,1,N,\"L1\"\nA80,81,0,3,1,1,N,\"L3\"\n"));
    t->FontFormat |= tf(tfSingleLine);
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), lf("A80,41,0,3,1,1,N,\"L1  L3\"\n"));
    t->FontFormat &= ~tf(tfSingleLine);

    // The outline follows the text when it has one.
    t->ParsedText = QStringLiteral("x");
    t->BorderStyle = TPenStyle::psSolid;
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), lf("A80,41,0,3,1,1,N,\"x\"\nX80,40,2,400,120\n"));
}

TEST_F(ObjectTest, Epl2DataCannotBecomeCommands)
{
    auto* t = text({10, 5, 50, 15}, QString());
    t->ParsedText = lf("say \"hi\" \\ ok");
    EXPECT_EQ(t->GetEPL2Commands({203, ZeroOrigin(), 0}), lf("A80,41,0,3,1,1,N,\"say \\\"hi\\\" \\\\ ok\"\n"));
    // Tokens in data stay text (the command's own line end is already a
    // byte); control bytes in data are dropped.
    t->ParsedText = lf("a\x02<LF>b\x1b");
    t->ParsedText += QChar(0x7F);
    const QString out = t->GetEPL2Commands({203, ZeroOrigin(), 0});
    EXPECT_EQ(out, lf("A80,41,0,3,1,1,N,\"a<LF>b\"\n"));
    EXPECT_EQ(out.count(QLatin1Char('\n')), 1);
}

// ---- ZPL II ---------------------------------------------------------------------------------

TEST_F(ObjectTest, Zpl2Text)
{
    auto* t = text({10, 5, 50, 15}, QStringLiteral("ABC"));
    struct Case {
        int dpi;
        TRotationAngle rot;
        const char* expected;
    };
    for (const Case& c : {
             Case{203, TRotationAngle::raZero, "^CF0,,28\r\n^FO80,40\r\n^FB320,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{203, TRotationAngle::ra90, "^CF0,,28\r\n^FO80,40\r\n^A0R,,28^FB320,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{203, TRotationAngle::ra180, "^CF0,,28\r\n^FO80,40\r\n^A0I,,28^FB320,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{203, TRotationAngle::ra270, "^CF0,,28\r\n^FO80,40\r\n^A0B,,28^FB320,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{300, TRotationAngle::raZero, "^CF0,,42\r\n^FO118,59\r\n^FB472,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{300, TRotationAngle::ra90, "^CF0,,42\r\n^FO118,59\r\n^A0R,,42^FB472,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{300, TRotationAngle::ra180, "^CF0,,42\r\n^FO118,59\r\n^A0I,,42^FB472,3,0,L,0\r\n^FDABC^FS\r\n"},
             Case{300, TRotationAngle::ra270, "^CF0,,42\r\n^FO118,59\r\n^A0B,,42^FB472,3,0,L,0\r\n^FDABC^FS\r\n"}}) {
        t->Rotation = c.rot;
        EXPECT_EQ(t->GetZPL2Commands({c.dpi, {}, 1}), lf(c.expected)) << c.dpi << " " << int(c.rot);
    }
    t->Rotation = TRotationAngle::raZero;

    // White text: a solid black box, then the reversed field.
    t->FontColor = clWhite;
    EXPECT_EQ(t->GetZPL2Commands({203, {}, 1}),
              lf("^FO80,40^GB320,80,80^FS\r\n^CF0,,28\r\n^FO80,40\r\n^FR^FB320,3,0,L,0\r\n^FDABC^FS\r\n"));
    t->FontColor = clBlack;

    for (const auto& [format, letter] : std::vector<std::pair<TTextFormat, char>>{
             {tf(tfRight), 'R'}, {tf(tfCenter), 'C'}, {tf(tfLeft) | tf(tfRight), 'L'}, {0, 'L'}}) {
        t->FontFormat = format;
        EXPECT_TRUE(t->GetZPL2Commands({203, {}, 1}).contains(QStringLiteral(",0,%1,0\r\n").arg(QChar(letter)))) << letter;
    }

    t->ParsedText = QStringLiteral("A\r\nB");
    EXPECT_TRUE(t->GetZPL2Commands({203, {}, 1}).endsWith(QStringLiteral("^FDA\\&B^FS\r\n")));
}

TEST_F(ObjectTest, Zpl2DataCannotBecomeCommands)
{
    auto* t = text({10, 5, 50, 15}, QString());
    struct Case {
        const char* data;
        const char* field;
    };
    for (const Case& c : {Case{"a_b c", "^FDa_b c^FS\r\n"}, Case{"^XZ~JA_1", "^FH^FD_5EXZ_7EJA_5F1^FS\r\n"},
                          Case{"100%~", "^FH^FD100%_7E^FS\r\n"},
                          // Control bytes are dropped; the field block's own
                          // escapes in data print as they are written.
                          Case{"a\x02" "b\x1b" "c\x7f" "d", "^FDabcd^FS\r\n"}, Case{"x\\&y", "^FDx\\\\&y^FS\r\n"},
                          Case{"C:\\\\temp\\", "^FDC:\\\\\\\\temp\\\\^FS\r\n"}}) {
        t->ParsedText = lf(c.data);
        const QString out = t->GetZPL2Commands({203, {}, 1});
        EXPECT_TRUE(out.endsWith(lf(c.field))) << out.toStdString();
        // Exactly the object's own commands start with a prefix.
        EXPECT_EQ(out.count(QLatin1Char('^')), lf(c.field).startsWith(QStringLiteral("^FH")) ? 6 : 5) << c.data;
        EXPECT_FALSE(out.contains(QLatin1Char('~')));
    }
    // A NUL in data is dropped like the other control bytes.
    t->ParsedText = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    EXPECT_TRUE(t->GetZPL2Commands({203, {}, 1}).endsWith(QStringLiteral("^FDab^FS\r\n")));
}

// ---- PPLA -------------------------------------------------------------------------------------

TEST_F(ObjectTest, PplaShapeBox)
{
    auto* s = add<TShapeObject>({5, 5, 25, 15});
    EXPECT_EQ(s->GetPPLACommands({203, ZeroOrigin(), 1}, {}), lf("1X11000" "0350" "0050" "b" "0200" "0100" "0003" "0003" "\r"));
    EXPECT_EQ(s->GetPPLACommands({300, ZeroOrigin(), 1}, {}), s->GetPPLACommands({203, ZeroOrigin(), 1}, {}));
    EXPECT_TRUE(s->GetPPLACommands({203, ZeroOrigin(), 0}, {}).isEmpty());
    EXPECT_TRUE(s->GetPPLACommands({203, ZeroOrigin(), 2}, {}).isEmpty());
    s->Shape = TShapeType::stSquare; // the square centred in 20 x 10
    EXPECT_EQ(s->GetPPLACommands({203, ZeroOrigin(), 1}, {}), lf("1X11000" "0350" "0100" "b" "0100" "0100" "0003" "0003" "\r"));
    s->Shape = TShapeType::stCircle;
    EXPECT_TRUE(s->GetPPLACommands({203, ZeroOrigin(), 1}, {}).isEmpty());
    s->Shape = TShapeType::stRoundRect;
    doc->Page().Orientation = 1;
    EXPECT_TRUE(s->GetPPLACommands({203, ZeroOrigin(), 1}, {}).startsWith(QStringLiteral("4X11000")));
    doc->Page().Orientation = 0;
    // An object below the label's lower edge cannot give a negative row.
    s->SetBounds({5, 45, 25, 60});
    EXPECT_EQ(s->GetPPLACommands({203, ZeroOrigin(), 1}, {}).mid(7, 4), QStringLiteral("0000"));
}

TEST_F(ObjectTest, PplaTextSizeCodesAndRotations)
{
    auto* t = text({5, 5, 45, 15}, QStringLiteral("AB"));
    struct SizeCase {
        int size;
        const char* expected;
    };
    for (const SizeCase& c : {SizeCase{16, "1922002" "0390" "0050" "AB\r"}, SizeCase{30, "1933003" "0330" "0050" "AB\r"},
                              SizeCase{8, "1911002" "0420" "0050" "AB\r"}, SizeCase{18, "1911006" "0375" "0050" "AB\r"},
                              SizeCase{3, "1911000" "0430" "0050" "AB\r"},
                              SizeCase{1, "1911000" "0430" "0050" "AB\r"}}) {
        t->FontSize = c.size;
        EXPECT_EQ(t->GetPPLACommands({203, ZeroOrigin(), 1}, {}), lf(c.expected)) << c.size;
    }

    t->FontSize = 8; // code 2, multiplier 1, lines of 3 mm; "AB" is 3.87 mm wide
    struct RotCase {
        TRotationAngle rot;
        const char* expected;
    };
    for (const RotCase& c : {RotCase{TRotationAngle::raZero, "1911002" "0420" "0050" "AB\r"},
                             RotCase{TRotationAngle::ra90, "4911002" "0411" "0080" "AB\r"},
                             RotCase{TRotationAngle::ra180, "3911002" "0450" "0089" "AB\r"},
                             RotCase{TRotationAngle::ra270, "2911002" "0450" "0050" "AB\r"}}) {
        t->Rotation = c.rot;
        for (int dpi : {203, 300})
            EXPECT_EQ(t->GetPPLACommands({dpi, ZeroOrigin(), 1}, {}), lf(c.expected)) << int(c.rot) << " at " << dpi;
    }
    t->Rotation = TRotationAngle::raZero;

    // Below the smallest size the smallest size is used (the printer has
    // no multiplier 0), and lines get rows of their own.
    t->FontSize = 3;
    t->ParsedText = QStringLiteral("A\rB");
    EXPECT_EQ(t->GetPPLACommands({203, ZeroOrigin(), 1}, {}), lf("1911000" "0410" "0050" "B\r" "1911000" "0430" "0050" "A\r"));
}

TEST_F(ObjectTest, PplaWordBreakAndPlacement)
{
    auto* t = text({5, 5, 17, 15}, QStringLiteral("AAAA BBBB CCCC"), 8);
    t->FontFormat = tf(tfWordBreak);
    const QString three = t->GetPPLACommands({203, ZeroOrigin(), 1}, {});
    EXPECT_EQ(three.count(QLatin1Char('\r')), 3) << three.toStdString();
    t->SetBounds({5, 5, 17, 13}); // room for two lines of 3 mm only
    const QString two = t->GetPPLACommands({203, ZeroOrigin(), 1}, {});
    EXPECT_EQ(two, lf("1911002" "0390" "0050" "BBBB\r" "1911002" "0420" "0050" "AAAA\r"));
    t->SetBounds({5, 5, 45, 13});
    EXPECT_TRUE(t->GetPPLACommands({203, ZeroOrigin(), 1}, {}).endsWith(QStringLiteral("AAAA BBBB CCCC\r")));

    // A line wider than its box never gives a negative column.
    t->SetBounds({0, 5, 1, 15});
    t->FontFormat = tf(tfRight);
    t->ParsedText = QStringLiteral("ABCDEFG");
    EXPECT_EQ(t->GetPPLACommands({203, ZeroOrigin(), 1}, {}).mid(11, 4), QStringLiteral("0000"));

    // Printer code page, no control bytes from data.
    t->SetBounds({5, 5, 45, 15});
    t->FontFormat = 0;
    t->ParsedText = lf("Ç\x01ão<CR>");
    const QByteArray bytes = plat::toCp1252(t->GetPPLACommands({203, ZeroOrigin(), 1}, {}));
    EXPECT_EQ(bytes, QByteArray("1911002" "0420" "0050" "\x80\xC6o<CR>\r"));
}

TEST_F(ObjectTest, PplaObjectsStayAlignedWithABottomMargin)
{
    auto* s = add<TShapeObject>({5, 5, 45, 15});
    auto* t = text({5, 5, 45, 15}, QStringLiteral("AB"), 8);
    t->FontFormat = tf(tfBottom);
    for (int marginMm : {0, 3, 7}) {
        TPrintOrigin o;
        o.Y = marginMm;
        const QString box = s->GetPPLACommands({203, o, 1}, {});
        const QString line = t->GetPPLACommands({203, o, 1}, {});
        const QString expectedRow = PrinterNumber(50 - 15 + marginMm);
        EXPECT_EQ(box.mid(7, 4), expectedRow) << marginMm;
        EXPECT_EQ(line.mid(7, 4), expectedRow) << marginMm;
    }
}

// ---- drawing ------------------------------------------------------------------------------------

TEST_F(ObjectTest, RenderedRectangleEdgesAt203Dpi)
{
    // 5.29 x 5.29 mm to 26.46 x 15.87 mm: whole design pixels at 96 dpi.
    const double px = 25.3981692 / 96;
    auto* s = add<TShapeObject>({20 * px, 20 * px, 100 * px, 60 * px});
    QImage img(800, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        s->Render(p, 203, ZeroOrigin(), nullptr);
    }
    const double dots = 203 / 25.3981692;
    const QRect ink = inkBox(img);
    EXPECT_NEAR(ink.left(), 20 * px * dots, 2);
    EXPECT_NEAR(ink.top(), 20 * px * dots, 2);
    EXPECT_NEAR(ink.right(), 100 * px * dots - 1, 2);
    EXPECT_NEAR(ink.bottom(), 60 * px * dots - 1, 2);
    // A 1-pixel border is 2 dots wide at 203 dpi; the inside stays white.
    const int midY = ink.center().y();
    EXPECT_EQ(QColor(img.pixel(ink.left() + 1, midY)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(ink.left() + 4, midY)), QColor(Qt::white));

    // With an origin the figure moves by whole dots.
    img.fill(Qt::white);
    TPrintOrigin o;
    o.X = 30;
    o.Y = 10;
    {
        QPainter p(&img);
        s->Render(p, 203, o, nullptr);
    }
    EXPECT_EQ(inkBox(img), ink.translated(30, 10));

    // A circle in a wide rectangle is centred and round.
    s->Shape = TShapeType::stCircle;
    img.fill(Qt::white);
    {
        QPainter p(&img);
        s->Render(p, 203, ZeroOrigin(), nullptr);
    }
    const QRect circle = inkBox(img);
    EXPECT_NEAR(circle.width(), circle.height(), 1);
    EXPECT_NEAR(circle.center().x(), ink.center().x(), 1);
}

TEST_F(ObjectTest, RenderedTextInkBoxAt203Dpi)
{
    auto* t = text({5, 5, 45, 25}, QStringLiteral("HI"), 20);
    t->FillStyle = TBrushStyle::bsClear;
    const QFont font = t->MakeFont(t->GetFontHeightPx(203, 1.0));
    const QFontMetrics fm(font);
    const QRect tight = fm.tightBoundingRect(QStringLiteral("HI"));
    const int advance = fm.horizontalAdvance(QStringLiteral("HI"));
    const int sdpi = ScreenResolution();
    const auto dev = [&](double mm) { return MulDivInt(MmToDevice(sdpi, 1, mm), 203, sdpi); };
    const int L = dev(5) + 1, T = dev(5) + 1, R = dev(45) - 1, B = dev(25) - 1;

    struct Case {
        TRotationAngle rot;
        TTextFormat format;
        QPoint start; // top-left of the text cell before turning
    };
    for (const Case& c : {Case{TRotationAngle::raZero, tf(tfLeft), {L, T}},
                          Case{TRotationAngle::raZero, tf(tfRight) | tf(tfBottom), {R - advance, B - fm.height()}},
                          Case{TRotationAngle::ra90, tf(tfLeft), {L, T + advance}},
                          Case{TRotationAngle::ra270, tf(tfLeft), {L + fm.height(), T}}}) {
        t->Rotation = c.rot;
        t->FontFormat = c.format;
        t->ParsedText = t->Text;
        QImage img(400, 250, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            t->Render(p, 203, ZeroOrigin(), nullptr);
        }
        QTransform m;
        m.translate(c.start.x(), c.start.y());
        m.rotate(-90.0 * int(c.rot));
        m.translate(0, fm.ascent());
        const QRect expected = m.mapRect(tight);
        const QRect ink = inkBox(img);
        ASSERT_FALSE(ink.isNull()) << int(c.rot);
        EXPECT_NEAR(ink.left(), expected.left(), 2) << int(c.rot) << " " << c.format;
        EXPECT_NEAR(ink.top(), expected.top(), 2) << int(c.rot) << " " << c.format;
        EXPECT_NEAR(ink.right(), expected.right(), 2) << int(c.rot) << " " << c.format;
        EXPECT_NEAR(ink.bottom(), expected.bottom(), 2) << int(c.rot) << " " << c.format;
    }
}

TEST_F(ObjectTest, DesignPaintFollowsZoomAndScroll)
{
    auto surface = std::make_unique<TTestDesignSurface>(QSize(400, 300));
    TTestDesignSurface* s = surface.get();
    doc->SetDesignSurface(std::move(surface));
    const double px = 25.3981692 / 96;
    auto* shape = add<TShapeObject>({20 * px, 20 * px, 60 * px, 40 * px});
    s->zoom = 2;
    s->rangeX = 100;
    s->posX = 2; // 2 mm of a 100 mm label
    s->begin();
    shape->PaintDesignGuarded();
    s->end();
    const QRect ink = inkBox(s->image);
    const double off = 2 / px;
    EXPECT_NEAR(ink.left(), (20 - off) * 2, 2);
    EXPECT_NEAR(ink.top(), 40, 2);
    EXPECT_NEAR(ink.right(), (60 - off) * 2 - 1, 2);
    EXPECT_NEAR(ink.bottom(), 79, 2);

    // Without a page image nothing is drawn and nothing fails.
    EXPECT_NO_THROW(shape->PaintDesign());
}
