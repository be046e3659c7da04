#include "UFileStreamer.h"

#include "Cp1252.h"
#include "TestSupport.h"
#include "TinyFilesystem.h"
#include "UXmlUtils.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// A stored part: one element with an attribute and a CDATA text.
class Part : public TXmlStreamObject {
public:
    Part(const char* name, QString text) : name_(name), text_(std::move(text)) {}
    pugi::xml_node WriteXml(pugi::xml_node parent) override
    {
        pugi::xml_node n = parent.append_child(name_);
        xmlu::setAttrFloat(n, "width", 210);
        xmlu::appendCData(n, "text", text_);
        return n;
    }
    void ReadXml(pugi::xml_node parent) override
    {
        pugi::xml_node n = parent.child(name_);
        if (!n)
            return;
        text_ = xmlu::childText(n, "text").value_or(QString());
        found_ = true;
    }
    const char* name_;
    QString text_;
    bool found_ = false;
};

const char* const kOrder[] = {"glabel", "page", "body", "UI", "database", "sql-builder-wizard", "scripting"};

QByteArray inflate(const QByteArray& z)
{
    return InflateLabelData(z);
}

QStringList topElements(const QByteArray& xml)
{
    pugi::xml_document d;
    d.load_buffer(xml.constData(), size_t(xml.size()));
    QStringList names;
    for (pugi::xml_node c = d.document_element().first_child(); c; c = c.next_sibling())
        names << c.name();
    return names;
}

void saveLabel(TFileStreamer& fs, const QString& path, const QString& bodyText)
{
    fs.FileName = path;
    fs.ClearRoot();
    for (const char* name : kOrder) {
        Part p(name, name == std::string("body") ? bodyText : QString::fromUtf8(name));
        fs.AppendObject(p);
    }
    fs.SaveToFile();
}

QByteArray zlibOf(const QByteArray& xml)
{
    return DeflateLabelData(xml);
}

} // namespace

TEST(UFileStreamer, SavedFileLayout)
{
    testsupport::TempDir dir;
    TFileStreamer fs;
    fs.NewDocument();
    const QString path = dir.file("a.lfx");
    saveLabel(fs, path, QString::fromUtf8("Código ]]> Atenção"));
    saveLabel(fs, path, QString::fromUtf8("Código ]]> Atenção"));

    const QByteArray file = testsupport::readAll(path);
    ASSERT_GE(file.size(), 2);
    EXPECT_EQ(uint8_t(file[0]), 0x78);
    EXPECT_EQ(uint8_t(file[1]), 0x9C) << "default compression level";

    const QByteArray xml = inflate(file);
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>")) << xml.left(60).toStdString();
    EXPECT_TRUE(xml.contains("C\xF3" "digo")) << "code page 1252 bytes, not UTF-8";
    EXPECT_TRUE(xml.contains("Aten\xE7\xE3o"));
    EXPECT_FALSE(xml.contains("\xC3\xB3"));
    EXPECT_TRUE(xml.contains("width=\"210.0000000\""));

    QStringList want;
    for (const char* n : kOrder)
        want << n;
    want << "meta";
    EXPECT_EQ(topElements(plat::fromCp1252(xml).toUtf8()), want) << "meta exactly once, last";

    pugi::xml_document d;
    const std::string u8 = plat::cp1252ToUtf8(std::string_view(xml.constData(), size_t(xml.size())));
    d.load_buffer(u8.data(), u8.size());
    pugi::xml_node meta = d.child("root").child("meta");
    EXPECT_STREQ(meta.attribute("engineVersion").value(), "1.0");
    EXPECT_STREQ(meta.attribute("appVersion").value(), "1.0");
    EXPECT_EQ(xmlu::text(meta.child("appName")), "Ravuna Etiquetas");
    EXPECT_EQ(meta.child("appName").first_child().type(), pugi::node_cdata);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
                    .match(xmlu::text(meta.child("lastModification")))
                    .hasMatch());

    // Loading gives every part back, the split CDATA joined again.
    TFileStreamer other;
    other.FileName = path;
    other.LoadFromFile();
    Part body("body", {});
    other.ReadObject(body);
    EXPECT_TRUE(body.found_);
    EXPECT_EQ(body.text_, QString::fromUtf8("Código ]]> Atenção"));
    // The loaded document is written back element for element.
    const QByteArray again = other.XmlText();
    EXPECT_EQ(topElements(plat::fromCp1252(again).toUtf8()), want);
    EXPECT_EQ(again, xml);
}

TEST(UFileStreamer, ReadersIgnoreOrderDeclarationAndLayout)
{
    const QByteArray variants[] = {
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><page/><body><text><![CDATA[C\xF3" "digo]]></text></body></root>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <body><text><![CDATA[C\xF3" "digo]]></text></body>\n  <page/>\n</root>\n",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?><!-- saved by hand --><root><body><text>C\xF3" "digo</text></body></root>",
        "<root><body><text><![CDATA[C\xF3]]><![CDATA[digo]]></text></body></root>",
    };
    for (const QByteArray& xml : variants) {
        TFileStreamer fs;
        fs.LoadFromBytes(zlibOf(xml));
        Part body("body", {});
        fs.ReadObject(body);
        EXPECT_EQ(body.text_, QString::fromUtf8("Código")) << xml.toStdString();
        // Written back, the declaration is the usual one.
        EXPECT_TRUE(fs.XmlText().startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    }
}

TEST(UFileStreamer, LineEndsStayAsStored)
{
    // As an earlier version (or a hand) stored them: in CDATA, in plain
    // text and escaped in an attribute.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
                           "<body><text><![CDATA[a\r\nb\rc\nd]]></text><plain>e\r\nf\rg\nh</plain>"
                           "<attr v=\"i&#13;&#10;j&#13;k&#10;l\"/></body>\r\n</root>\r\n";
    TFileStreamer fs;
    fs.LoadFromBytes(zlibOf(xml));
    Part added("page", QStringLiteral("1\r\n2\r3\n4"));
    fs.AppendObject(added);
    TFileStreamer again;
    again.LoadFromBytes(fs.SaveToBytes());
    for (TFileStreamer* f : {&fs, &again}) {
        const pugi::xml_node body = f->Root().child("body");
        EXPECT_EQ(xmlu::text(body.child("text")), QStringLiteral("a\r\nb\rc\nd"));
        EXPECT_EQ(xmlu::text(body.child("plain")), QStringLiteral("e\r\nf\rg\nh"));
        EXPECT_EQ(xmlu::attr(body.child("attr"), "v"), QStringLiteral("i\r\nj\rk\nl"));
        Part page("page", {});
        f->ReadObject(page);
        EXPECT_EQ(page.text_, QStringLiteral("1\r\n2\r3\n4"));
    }
}

TEST(UFileStreamer, NestingAndNodeCountAreBoundedBeforeParsing)
{
    const auto nested = [](int depth) {
        QByteArray x = "<root>";
        for (int i = 1; i < depth; ++i)
            x += "<a>";
        for (int i = 1; i < depth; ++i)
            x += "</a>";
        return x + "</root>";
    };
    const auto elements = [](qint64 count, const QByteArray& one) {
        QByteArray x = "<root>";
        x.reserve(qsizetype(count * one.size() + 16));
        for (qint64 i = 1; i < count; ++i)
            x += one;
        return x + "</root>";
    };
    struct Case {
        const char* what;
        QByteArray xml;
        const char* error;  // nullptr: loads
    };
    const Case cases[] = {
        {"deepest allowed", nested(TFileStreamer::MaxXmlDepth), nullptr},
        {"one level deeper", nested(TFileStreamer::MaxXmlDepth + 1),
         "O arquivo de etiqueta excede o limite de 64 níveis de elementos aninhados."},
        {"self-closed elements do not nest", elements(TFileStreamer::MaxXmlDepth * 4, "<a/>"), nullptr},
        {"most nodes allowed", elements(TFileStreamer::MaxXmlNodes, "<a/>"), nullptr},
        {"one node more", elements(TFileStreamer::MaxXmlNodes + 1, "<a/>"),
         "O arquivo de etiqueta excede o limite de 1000000 elementos."},
        {"attributes count", elements(TFileStreamer::MaxXmlNodes / 2 + 1, "<a b=\"\"/>"),
         "O arquivo de etiqueta excede o limite de 1000000 elementos."},
        {"texts count", elements(TFileStreamer::MaxXmlNodes / 2 + 1, "<a>x</a>"),
         "O arquivo de etiqueta excede o limite de 1000000 elementos."},
        {"markup inside CDATA, comments and quotes is not counted",
         "<root><a v=\"<b><b>\"><![CDATA[<c><c><c>]]><!-- <d><d> --></a></root>", nullptr},
        {"a document type with its own subset",
         "<!DOCTYPE root [ <!ENTITY e \"x\"> <!ELEMENT a ANY> ]><root><a/></root>", nullptr},
        {"bytes that are no XML", QByteArray(1 << 20, '\x80'),
         "O arquivo não é um arquivo de etiqueta: há texto fora do elemento \"root\"."},
        {"text after the root", "<root/>\x80\x80", "O arquivo não é um arquivo de etiqueta: há texto fora do elemento \"root\"."},
    };
    for (const Case& c : cases) {
        TFileStreamer fs;
        try {
            fs.LoadFromBytes(zlibOf(c.xml));
            EXPECT_EQ(c.error, nullptr) << c.what << " loaded";
        } catch (const EFileStreamerError& e) {
            EXPECT_STREQ(e.what(), c.error ? c.error : "(loads)") << c.what;
        }
    }
}

TEST(UFileStreamer, FailedLoadsKeepThePreviousDocument)
{
    testsupport::TempDir dir;
    TFileStreamer fs;
    fs.NewDocument();
    Part keep("body", "previous");
    fs.AppendObject(keep);

    const QByteArray good = zlibOf("<root><body><text>x</text></body></root>");
    QByteArray truncated = good.left(good.size() - 6);
    QByteArray flipped = good;
    flipped[4] = char(flipped[4] ^ 0x55);
    const char* incomplete = "O arquivo de etiqueta está incompleto: os dados compactados terminam antes do fim.";
    const char* invalid = "O arquivo não é um arquivo de etiqueta ou está danificado: os dados compactados são inválidos.";
    // The message when the case pins one; the parser's own otherwise.
    struct { const char* what; QByteArray bytes; const char* message; } cases[] = {
        {"empty", QByteArray(), incomplete},
        {"plain xml", "<?xml version=\"1.0\"?><root/>", invalid},
        {"truncated", truncated, incomplete},
        {"damaged", flipped, invalid},
        {"data after the stream", good + "<root><body><text>more</text></body></root>",
         "O arquivo de etiqueta está danificado: há dados após o fim do conteúdo compactado."},
        {"a second stream after the first", good + good,
         "O arquivo de etiqueta está danificado: há dados após o fim do conteúdo compactado."},
        {"not well formed", zlibOf("<root><body></root>"), nullptr},
        {"other document element", zlibOf("<?xml version=\"1.0\"?><label><body/></label>"), nullptr},
        {"no element", zlibOf("<?xml version=\"1.0\"?>"), nullptr},
        {"two roots", zlibOf("<root/><root/>"), nullptr},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.what) + ".lfx");
        testsupport::writeAll(path, c.bytes);
        fs.FileName = path;
        try {
            fs.LoadFromFile();
            ADD_FAILURE() << c.what << " loaded";
        } catch (const EFileStreamerError& e) {
            if (c.message)
                EXPECT_STREQ(e.what(), c.message) << c.what;
            else
                EXPECT_STRNE(e.what(), "") << c.what;
        }
        Part body("body", {});
        fs.ReadObject(body);
        EXPECT_EQ(body.text_, "previous") << c.what;
    }

    fs.FileName = dir.file("missing.lfx");
    try {
        fs.LoadFromFile();
        ADD_FAILURE() << "missing file loaded";
    } catch (const EFileStreamerError& e) {
        EXPECT_STREQ(e.what(), "O caminho especificado é inacessível.");
    }

    // Saving afterwards writes the previous document.
    fs.FileName = dir.file("after.lfx");
    fs.SaveToFile();
    TFileStreamer check;
    check.FileName = fs.FileName;
    check.LoadFromFile();
    Part body("body", {});
    check.ReadObject(body);
    EXPECT_EQ(body.text_, "previous");
}

TEST(UFileStreamer, InflateIsBounded)
{
    // 4 MiB of blanks compress to a few kilobytes.
    const QByteArray big = "<root>" + QByteArray(4 << 20, ' ') + "</root>";
    const QByteArray z = zlibOf(big);
    EXPECT_LT(z.size(), 64 * 1024);
    EXPECT_EQ(InflateLabelData(z, 8 << 20), big);
    EXPECT_EQ(InflateLabelData(z, big.size()), big) << "exactly the limit is fine";
    try {
        InflateLabelData(z, 1 << 20);
        ADD_FAILURE() << "inflated past the limit";
    } catch (const EFileStreamerError& e) {
        EXPECT_NE(std::string(e.what()).find("MiB"), std::string::npos) << e.what();
    }
}

TEST(UFileStreamer, StateErrorsAndAtomicSave)
{
    testsupport::TempDir dir;
    TFileStreamer fs;
    Part p("glabel", "x");
    try {
        fs.AppendObject(p);
        ADD_FAILURE() << "appended without a document";
    } catch (const EFileStreamerError& e) {
        EXPECT_STREQ(e.what(), "FileStreamer ainda não foi iniciado.");
    }
    fs.ReadObject(p);  // nothing to read, nothing happens
    fs.ClearRoot();
    fs.WriteMeta();
    EXPECT_FALSE(fs.HasDocument());

    fs.NewDocument();
    fs.AppendObject(p);
    try {
        fs.SaveToFile();
        ADD_FAILURE() << "saved without a file name";
    } catch (const EFileStreamerError& e) {
        EXPECT_STREQ(e.what(), "O caminho especificado é inacessível.");
    }

    // A save that cannot complete leaves the old file whole.
    const QString path = dir.file("keep.lfx");
    testsupport::writeAll(path, "old contents");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    fs.FileName = path;
    const bool canStillWrite = QFile(dir.file("probe")).open(QIODevice::WriteOnly); // true as root
    if (!canStillWrite) {
        EXPECT_THROW(fs.SaveToFile(), EFileStreamerError);
        EXPECT_EQ(testsupport::readAll(path), "old contents");
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    fs.Close();
    EXPECT_FALSE(fs.HasDocument());
    EXPECT_TRUE(fs.FileName.isEmpty());
    EXPECT_EQ(&GetFileStreamer(), &GetFileStreamer());
}

TEST(UFileStreamer, AnUnreadableFileIsToldInPortuguese)
{
    testsupport::TempDir dir;
    const QString path = dir.file("fechado.lfx");
    testsupport::writeAll(path, zlibOf("<root/>"));
    QFile::setPermissions(path, QFileDevice::Permissions());
    TFileStreamer fs;
    fs.FileName = path;
    {
        testsupport::WithoutFileOverride asUser;
        try {
            fs.LoadFromFile();
            ADD_FAILURE() << "loaded";
        } catch (const EFileStreamerError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      "Não foi possível abrir o arquivo de etiqueta \"" + path +
                          "\": verifique se ele pode ser lido por este usuário.");
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
