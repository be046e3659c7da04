#include "LabelFixture.h"

#include "TestSupport.h"
#include "ULabelFile.h"
#include "UBarCodeObjs.h"
#include "ULineObjs.h"
#include "UPictureObj.h"
#include "UXmlUtils.h"
#include "UScript.h"

#include <QDir>

#include <string>
#include <vector>

namespace {

// A program's own stored part: writes one element and records when it is
// read, together with what the document held at that moment.
struct RecordingPart : TXmlStreamObject {
    RecordingPart(const char* element, std::vector<std::string>& reads, const TGLabel* doc = nullptr)
        : element(element), reads(reads), doc(doc)
    {
    }
    pugi::xml_node WriteXml(pugi::xml_node parent) override
    {
        pugi::xml_node e = parent.append_child(element);
        e.append_attribute("v") = value.c_str();
        return e;
    }
    void ReadXml(pugi::xml_node parent) override
    {
        value = parent.child(element).attribute("v").value();
        reads.push_back(element);
        if (doc)
            bodyCountSeen = doc->Body().Count();
    }
    const char* element;
    std::vector<std::string>& reads;
    const TGLabel* doc;
    std::string value;
    int bodyCountSeen = -1;
};

std::vector<std::string> rootChildren(const TFileStreamer& fs)
{
    std::vector<std::string> names;
    for (pugi::xml_node c = fs.Root().first_child(); c; c = c.next_sibling())
        names.emplace_back(c.name());
    return names;
}

class LabelFile : public LabelTest {
protected:
    testsupport::TempDir dir;
    std::vector<std::string> reads;
};

} // namespace

TEST_F(LabelFile, SavesInFileOrderAndOpensInOpenOrder)
{
    add<TShapeObject>({1, 2, 30, 20});
    doc->RepeatPrintTimes = 3;
    TScripting scripting;
    TConst* c = scripting.Constants().AddNew();
    c->SetName(QStringLiteral("LOTE"));
    c->SetValue(QStringLiteral("42"));
    RecordingPart ui("UI", reads), db("database", reads), layout("sql-builder-wizard", reads);
    ui.value = "u";
    db.value = "d";
    layout.value = "w";

    const QString path = dir.file(QStringLiteral("etiqueta.lfx"));
    TFileStreamer fs;
    SaveLabelFile(fs, path, *doc, {&ui, &db, &layout, &scripting});
    EXPECT_EQ(rootChildren(fs), (std::vector<std::string>{"glabel", "page", "body", "UI", "database",
                                                           "sql-builder-wizard", "scripting", "meta"}));
    EXPECT_EQ(fs.FileName, path);
    EXPECT_EQ(doc->FileName, path);

    TGLabel back;
    TScripting backScripting;
    RecordingPart ui2("UI", reads, &back), db2("database", reads, &back), layout2("sql-builder-wizard", reads, &back);
    TFileStreamer in;
    LoadLabelFile(in, path, back, {&ui2, &db2, &layout2, &backScripting});
    // The template engine comes before the result-set manager, whose read
    // may run the stored connection; the builder layout comes last.
    EXPECT_EQ(reads, (std::vector<std::string>{"UI", "database", "sql-builder-wizard"}));
    EXPECT_EQ(backScripting.GetConstantValue(QStringLiteral("LOTE")), QStringLiteral("42"));
    EXPECT_EQ(ui2.bodyCountSeen, 1); // the body is read before the program's parts
    EXPECT_EQ(ui2.value, "u");
    EXPECT_EQ(db2.value, "d");
    EXPECT_EQ(layout2.value, "w");
    EXPECT_EQ(back.RepeatPrintTimes, 3);
    EXPECT_EQ(back.FileName, path);
    EXPECT_EQ(in.FileName, path);
}

TEST_F(LabelFile, AbsentPartsAreNeitherWrittenNorRead)
{
    TFileStreamer fs;
    WriteLabel(fs, *doc);
    EXPECT_EQ(rootChildren(fs), (std::vector<std::string>{"glabel", "page", "body"}));
    // A second write replaces the first instead of adding to it.
    RecordingPart db("database", reads);
    WriteLabel(fs, *doc, {.Database = &db});
    EXPECT_EQ(rootChildren(fs), (std::vector<std::string>{"glabel", "page", "body", "database"}));
}

TEST_F(LabelFile, FailuresLeaveTheFileNamesAsTheyWere)
{
    const QString saved = dir.file(QStringLiteral("a.lfx"));
    TFileStreamer fs;
    SaveLabelFile(fs, saved, *doc);

    // Saving into a folder that does not exist fails; the label keeps the
    // name of the file it was last saved to.
    const QString nowhere = dir.file(QStringLiteral("missing/b.lfx"));
    EXPECT_THROW(SaveLabelFile(fs, nowhere, *doc), EFileStreamerError);
    EXPECT_EQ(fs.FileName, saved);
    EXPECT_EQ(doc->FileName, saved);
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    TGLabel other;
    other.FileName = QStringLiteral("/kept.lfx");
    TFileStreamer in;
    try {
        LoadLabelFile(in, nowhere, other);
        FAIL() << "a missing file must not load";
    } catch (const EFileStreamerError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("O caminho especificado é inacessível."));
    }
    EXPECT_EQ(other.FileName, QStringLiteral("/kept.lfx"));
    EXPECT_FALSE(in.HasDocument());
}

TEST_F(LabelFile, PicturePathsStartFromTheirOwnDocumentsFolder)
{
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("one"))));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("two"))));
    auto* p = add<TPictureObject>({0, 0, 10, 10});
    TGLabel second;
    auto* q = static_cast<TPictureObject*>(second.Body().Add(std::make_unique<TPictureObject>(second.Body())));

    // Never saved: a relative name has no folder.
    EXPECT_EQ(p->ResolvePicturePath(QStringLiteral("img/a.png")), QString());

    TFileStreamer fs;
    SaveLabelFile(fs, dir.file(QStringLiteral("one/a.lfx")), *doc);
    TFileStreamer other;
    SaveLabelFile(other, dir.file(QStringLiteral("two/b.lfx")), second);
    EXPECT_EQ(p->ResolvePicturePath(QStringLiteral("img/a.png")), dir.file(QStringLiteral("one/img/a.png")));
    EXPECT_EQ(q->ResolvePicturePath(QStringLiteral("img/a.png")), dir.file(QStringLiteral("two/img/a.png")));
    EXPECT_EQ(q->ResolvePicturePath(QStringLiteral("/abs/./x.png")), QStringLiteral("/abs/x.png"));
}

TEST_F(LabelFile, ATextLongerThanItsBoundRefusesTheLabel)
{
    // Accented characters take two bytes in the document: the bound counts
    // characters, not bytes.
    const QString longest = QString(xmlu::kMaxTextChars - 1, QChar(u'a')) + QChar(u'ç');
    auto* text = add<TTextObject>({0, 0, 30, 10});
    text->Text = longest;
    const QString path = dir.file(QStringLiteral("longest.lfx"));
    TFileStreamer fs;
    SaveLabelFile(fs, path, *doc);
    {
        TGLabel back;
        TFileStreamer in;
        LoadLabelFile(in, path, back);
        ASSERT_EQ(back.Body().Count(), 1);
        EXPECT_EQ(static_cast<TTextObject*>(back.Body().GetObject(0))->Text, longest);
    }

    // One character more, a whole constant of it, or a value of the same
    // length in any text of the file: refused, the open label untouched.
    for (const char* where : {"text", "constant", "barcode"}) {
        SCOPED_TRACE(where);
        TGLabel source;
        TScripting script;
        const QString tooLong = longest + QChar(u'x');
        if (std::string(where) == "text")
            static_cast<TTextObject*>(source.Body().Add(std::make_unique<TTextObject>(source.Body())))->Text = tooLong;
        else if (std::string(where) == "barcode")
            static_cast<TBarcodeObject2*>(source.Body().Add(std::make_unique<TBarcodeObject2>(source.Body())))->Input =
                tooLong;
        else {
            TConst* c = script.Constants().AddNew();
            c->SetName(QStringLiteral("LONGA"));
            c->SetValue(tooLong);
        }
        const QString bad = dir.file(QString::fromLatin1(where) + QStringLiteral(".lfx"));
        TFileStreamer out;
        SaveLabelFile(out, bad, source, {.Scripting = &script});

        TGLabel open;
        open.FileName = QStringLiteral("/open.lfx");
        TScripting openScript;
        TFileStreamer in;
        try {
            LoadLabelFile(in, bad, open, {.Scripting = &openScript});
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // Refused by the container before the document is built, or by
            // the text's reader.
            EXPECT_TRUE(dynamic_cast<const EFileStreamerError*>(&e) || dynamic_cast<const xmlu::ETextTooLong*>(&e));
            EXPECT_NE(std::string(e.what()).find("excede o limite de 65535 caracteres"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(open.FileName, QStringLiteral("/open.lfx"));
    }
}

TEST_F(LabelFile, PicturesAreNoTextsAndKeepLoading)
{
    // A picture's coded bytes are far longer than any text.
    auto* draw = add<TFreeHandObject>({0, 0, 60, 60});
    draw->ResizeBitmap();
    const QSize size = draw->Drawing().size();
    ASSERT_GT(size.width(), 100);
    const QString path = dir.file(QStringLiteral("drawing.lfx"));
    TFileStreamer fs;
    SaveLabelFile(fs, path, *doc);
    ASSERT_GT(xmlu::longText(fs.Root().child("body").child("objects").first_child().child("picture")).size(),
              xmlu::kMaxTextChars);
    TGLabel back;
    TFileStreamer in;
    LoadLabelFile(in, path, back);
    ASSERT_EQ(back.Body().Count(), 1);
    EXPECT_EQ(static_cast<TFreeHandObject*>(back.Body().GetObject(0))->Drawing().size(), size);
}
