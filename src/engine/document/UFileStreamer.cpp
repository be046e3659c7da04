#include "UFileStreamer.h"

#include "AtomicFile.h"
#include "Cp1252.h"
#include "UConst.h"
#include "UFuncs.h"
#include "UXmlUtils.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <string>

namespace {

const char kPathError[] = "O caminho especificado é inacessível.";
const char kNotStarted[] = "FileStreamer ainda não foi iniciado.";

void fillDeclaration(pugi::xml_node decl)
{
    decl.append_attribute("version").set_value("1.0");
    // The name every stored file carries; the bytes are code page 1252
    // and all readers take them so.
    decl.append_attribute("encoding").set_value("windows-1251");
}

std::unique_ptr<pugi::xml_document> makeDocument(pugi::xml_node* root)
{
    auto doc = std::make_unique<pugi::xml_document>();
    fillDeclaration(doc->append_child(pugi::node_declaration));
    *root = doc->append_child(kXmlRoot);
    return doc;
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// What a user reads when the compressed stream cannot be inflated; the
// library's own texts are English and name its internals.
std::string inflateMessage(int code)
{
    switch (code) {
    case Z_BUF_ERROR:
        return "O arquivo de etiqueta está incompleto: os dados compactados terminam antes do fim.";
    case Z_MEM_ERROR:
        return "Memória insuficiente para abrir o arquivo de etiqueta.";
    default:
        return "O arquivo não é um arquivo de etiqueta ou está danificado: os dados compactados são inválidos.";
    }
}

// The parser's failure as a user reads it.
std::string parseMessage(const pugi::xml_parse_result& res)
{
    const char* what = "o XML não é válido";
    switch (res.status) {
    case pugi::status_out_of_memory:
        return "Memória insuficiente para abrir o arquivo de etiqueta.";
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
    case pugi::status_bad_end_element:
        what = "há um elemento malformado";
        break;
    case pugi::status_end_element_mismatch:
        what = "os elementos não se fecham na ordem em que se abrem";
        break;
    case pugi::status_bad_attribute:
        what = "há um atributo malformado";
        break;
    case pugi::status_bad_cdata:
    case pugi::status_bad_pcdata:
    case pugi::status_bad_comment:
        what = "há um texto malformado";
        break;
    case pugi::status_no_document_element:
        what = "não há elemento raiz";
        break;
    default:
        break;
    }
    return std::string("O arquivo de etiqueta está danificado: ") + what + " (posição " + std::to_string(res.offset) +
           ").";
}

bool startsWith(std::string_view text, size_t at, std::string_view prefix)
{
    return text.substr(at, prefix.size()) == prefix;
}

bool isXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Checks the shape of the stored XML before anything is built from it:
// nesting depth, the count of nodes (elements, attributes and texts) and
// no text outside the document element. A scan over the bytes needs no
// memory of its own; what is malformed otherwise is left to the parser.
void checkXmlShape(std::string_view x)
{
    int depth = 0;
    qint64 nodes = 0;
    auto countNode = [&] {
        if (++nodes > TFileStreamer::MaxXmlNodes)
            throw EFileStreamerError("O arquivo de etiqueta excede o limite de " +
                                     std::to_string(TFileStreamer::MaxXmlNodes) + " elementos.");
    };
    // Everything up to and including `end`, or the rest of the text.
    auto skipPast = [&](size_t from, std::string_view end) {
        const size_t at = x.find(end, from);
        return at == std::string_view::npos ? x.size() : at + end.size();
    };
    size_t i = startsWith(x, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (i < x.size()) {
        if (x[i] != '<') {
            size_t next = x.find('<', i);
            if (next == std::string_view::npos)
                next = x.size();
            bool blank = true;
            for (size_t k = i; k < next && blank; ++k)
                blank = isXmlBlank(x[k]);
            if (!blank) {
                if (depth == 0)
                    throw EFileStreamerError(
                        "O arquivo não é um arquivo de etiqueta: há texto fora do elemento \"root\".");
                countNode();
            }
            i = next;
        } else if (startsWith(x, i, "<![CDATA[")) {
            countNode();
            // The texts of a label are CDATA sections, one byte a
            // character: one longer than any text may be is refused here,
            // before the document is converted and built around it.
            const size_t close = x.find("]]>", i + 9);
            if (close != std::string_view::npos && close - (i + 9) > size_t(xmlu::kMaxTextChars))
                throw EFileStreamerError("Um texto do arquivo de etiqueta excede o limite de " +
                                         std::to_string(xmlu::kMaxTextChars) + " caracteres.");
            i = close == std::string_view::npos ? x.size() : close + 3;
        } else if (startsWith(x, i, "<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (startsWith(x, i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else if (startsWith(x, i, "<!")) {
            // A document type, with its internal subset when it has one.
            const size_t bracket = x.find('[', i + 2);
            const size_t close = x.find('>', i + 2);
            i = bracket < close ? skipPast(skipPast(bracket, "]"), ">") : skipPast(i + 2, ">");
        } else if (startsWith(x, i, "</")) {
            --depth;
            i = skipPast(i + 2, ">");
        } else {
            countNode();
            if (++depth > TFileStreamer::MaxXmlDepth)
                throw EFileStreamerError("O arquivo de etiqueta excede o limite de " +
                                         std::to_string(TFileStreamer::MaxXmlDepth) +
                                         " níveis de elementos aninhados.");
            char quote = 0;
            size_t k = i + 1;
            for (; k < x.size(); ++k) {
                const char c = x[k];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    countNode();
                } else if (c == '>') {
                    break;
                }
            }
            if (k < x.size() && x[k - 1] == '/')
                --depth;
            i = k + 1;
        }
    }
}

} // namespace

QByteArray DeflateLabelData(const QByteArray& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(data.constData()), static_cast<uLong>(data.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw EFileStreamerError("Memória insuficiente para compactar o arquivo de etiqueta.");
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray InflateLabelData(const QByteArray& data, qint64 maxSize)
{
    z_stream s{};
    int rc = inflateInit(&s);
    if (rc != Z_OK)
        throw EFileStreamerError(inflateMessage(Z_MEM_ERROR));
    QByteArray out;
    qint64 cap = std::min<qint64>(maxSize, std::max<qint64>(64 * 1024, qint64(data.size()) * 6));
    out.resize(static_cast<qsizetype>(cap));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = static_cast<uInt>(data.size());
    qint64 produced = 0;
    for (;;) {
        if (produced == qint64(out.size())) {
            if (produced >= maxSize) {
                inflateEnd(&s);
                throw EFileStreamerError("O arquivo de etiqueta excede o tamanho máximo de " +
                                         std::to_string(maxSize / (1024 * 1024)) + " MiB de XML.");
            }
            out.resize(static_cast<qsizetype>(std::min<qint64>(maxSize, produced * 2)));
        }
        s.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        s.avail_out = static_cast<uInt>(std::min<qint64>(qint64(out.size()) - produced, 1 << 30));
        const uInt before = s.avail_out;
        rc = inflate(&s, Z_NO_FLUSH);
        produced += before - s.avail_out;
        if (rc == Z_STREAM_END) {
            // A label file is one stream and nothing else; bytes after it
            // are damage or something appended, never part of the label.
            if (s.avail_in != 0) {
                inflateEnd(&s);
                throw EFileStreamerError("O arquivo de etiqueta está danificado: há dados após o fim do "
                                         "conteúdo compactado.");
            }
            break;
        }
        if (rc == Z_OK)
            continue;
        // Z_BUF_ERROR with room left means the input ended early.
        if (rc == Z_BUF_ERROR && s.avail_out == 0)
            continue;
        inflateEnd(&s);
        throw EFileStreamerError(inflateMessage(rc));
    }
    inflateEnd(&s);
    out.resize(static_cast<qsizetype>(produced));
    return out;
}

TFileStreamer::TFileStreamer() = default;
TFileStreamer::~TFileStreamer() = default;

void TFileStreamer::NewDocument()
{
    pugi::xml_node root;
    auto doc = makeDocument(&root);
    doc_ = std::move(doc);
    docText_.reset();
    root_ = root;
}

void TFileStreamer::Close()
{
    ClearRoot();
    FileName.clear();
    root_ = pugi::xml_node();
    doc_.reset();
    docText_.reset();
}

void TFileStreamer::ClearRoot()
{
    if (!root_)
        return;
    while (pugi::xml_node c = root_.first_child())
        root_.remove_child(c);
}

void TFileStreamer::AppendObject(TXmlStreamObject& object)
{
    if (!root_)
        throw EFileStreamerError(kNotStarted);
    object.WriteXml(root_);
}

void TFileStreamer::ReadObject(TXmlStreamObject& object)
{
    if (!root_)
        return;
    object.ReadXml(root_);
}

void TFileStreamer::WriteMeta()
{
    if (!root_)
        return;
    while (pugi::xml_node old = root_.child("meta"))
        root_.remove_child(old);
    pugi::xml_node meta = root_.append_child("meta");
    meta.append_attribute("engineVersion").set_value(kEngineVersion);
    meta.append_attribute("appVersion").set_value(kAppVersion);
    xmlu::appendCData(meta, "appName", QString::fromUtf8(kProgramTitle));
    xmlu::appendCData(meta, "lastModification", FormatModificationDate(QDateTime::currentDateTime()));
}

void TFileStreamer::LoadFromFile()
{
    QFile f(FileName);
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        throw EFileStreamerError(kPathError);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileStreamerError(("Não foi possível abrir o arquivo de etiqueta \"" + FileName +
                                  "\": verifique se ele pode ser lido por este usuário.").toStdString());
    // Compressed data is never larger than the XML it holds (beyond a few
    // bytes), so this bounds the read as the inflate bound does.
    if (f.size() > MaxXmlSize)
        throw EFileStreamerError("O arquivo de etiqueta excede o tamanho máximo de " +
                                 std::to_string(MaxXmlSize / (1024 * 1024)) + " MiB de XML.");
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFileStreamerError(("Não foi possível ler o arquivo de etiqueta \"" + FileName + "\".").toStdString());
    LoadFromBytes(bytes);
}

void TFileStreamer::LoadFromBytes(const QByteArray& fileBytes)
{
    std::unique_ptr<std::string> utf8;
    {
        const QByteArray xml = InflateLabelData(fileBytes);
        checkXmlShape(std::string_view(xml.constData(), size_t(xml.size())));
        // The declared encoding is ignored: the bytes are always code page
        // 1252, and pugixml gets them as UTF-8.
        utf8 = std::make_unique<std::string>(
            plat::cp1252ToUtf8(std::string_view(xml.constData(), size_t(xml.size()))));
    }
    auto parsed = std::make_unique<pugi::xml_document>();
    // Comments, processing instructions and a document type are not
    // parsed, so the document element is the only top-level node left.
    // Line ends stay exactly as stored (CR LF, CR or LF), in texts and
    // CDATA alike: a text's line breaks are part of its value.
    const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result res =
        parsed->load_buffer_inplace(utf8->data(), utf8->size(), options, pugi::encoding_utf8);
    if (!res)
        throw EFileStreamerError(parseMessage(res));
    const pugi::xml_node top = parsed->document_element();
    int elements = 0;
    for (pugi::xml_node c = parsed->first_child(); c; c = c.next_sibling())
        elements += c.type() == pugi::node_element ? 1 : 0;
    if (elements > 1)
        throw EFileStreamerError("O arquivo não é um arquivo de etiqueta: há mais de um elemento raiz.");
    if (!top || std::string_view(top.name()) != kXmlRoot)
        throw EFileStreamerError("O arquivo não é um arquivo de etiqueta: falta o elemento \"root\".");
    // Saved again, the file gets the usual declaration whatever this one
    // said.
    fillDeclaration(parsed->prepend_child(pugi::node_declaration));
    doc_ = std::move(parsed);
    docText_ = std::move(utf8);
    root_ = top;
}

QByteArray TFileStreamer::XmlText() const
{
    if (!doc_)
        return {};
    StringWriter w;
    doc_->save(w, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = plat::utf8ToCp1252(w.out);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QByteArray TFileStreamer::SaveToBytes() const
{
    if (!doc_)
        return {};
    return DeflateLabelData(XmlText());
}

void TFileStreamer::SaveToFile()
{
    WriteMeta();
    if (FileName.isEmpty())
        throw EFileStreamerError(kPathError);
    if (!doc_)
        throw EFileStreamerError(kNotStarted);
    const QByteArray bytes = SaveToBytes();
    QString error;
    if (!plat::replaceFile(FileName, bytes, &error))
        throw EFileStreamerError(("Não foi possível gravar o arquivo \"" + FileName + "\": " + error).toStdString());
}

TFileStreamer& GetFileStreamer()
{
    static TFileStreamer instance;
    return instance;
}
