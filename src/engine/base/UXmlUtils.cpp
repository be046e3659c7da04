#include "UXmlUtils.h"

#include "FixedFormat.h"

#include <string>

namespace xmlu {

QString toQ(const char* utf8) { return QString::fromUtf8(utf8); }

std::string toU8(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

namespace {

QString joinedText(pugi::xml_node node, qsizetype maxChars)
{
    // A UTF-16 unit takes at least one and at most three bytes of UTF-8
    // (a pair four), so the byte count decides most texts before anything
    // is copied: a hostile text is refused without building it.
    size_t bytes = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_cdata || c.type() == pugi::node_pcdata)
            bytes += std::char_traits<char>::length(c.value());
    const auto tooLong = [&] {
        return ETextTooLong("Um texto do arquivo de etiqueta (elemento \"" + std::string(node.name()) +
                            "\") excede o limite de " + std::to_string(maxChars) + " caracteres.");
    };
    if (maxChars >= 0 && bytes > size_t(maxChars) * 3)
        throw tooLong();
    std::string all;
    all.reserve(bytes);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_cdata || c.type() == pugi::node_pcdata)
            all += c.value();
    QString out = QString::fromUtf8(all.data(), static_cast<qsizetype>(all.size()));
    if (maxChars >= 0 && out.size() > maxChars)
        throw tooLong();
    return out;
}

} // namespace

QString text(pugi::xml_node node) { return joinedText(node, kMaxTextChars); }

QString longText(pugi::xml_node node) { return joinedText(node, -1); }

void setCData(pugi::xml_node node, const QString& value)
{
    while (node.first_child())
        node.remove_child(node.first_child());
    const std::string v = toU8(value);
    // "]]>" cannot stand inside one CDATA section: end the section after
    // "]]" and start the next one with ">".
    size_t start = 0;
    for (;;) {
        const size_t pos = v.find("]]>", start);
        if (pos == std::string::npos) {
            node.append_child(pugi::node_cdata).set_value(v.substr(start).c_str());
            break;
        }
        node.append_child(pugi::node_cdata).set_value(v.substr(start, pos + 2 - start).c_str());
        start = pos + 2;
    }
}

pugi::xml_node appendCData(pugi::xml_node parent, const char* name, const QString& value)
{
    pugi::xml_node n = parent.append_child(name);
    setCData(n, value);
    return n;
}

pugi::xml_node appendText(pugi::xml_node parent, const char* name, const QString& value)
{
    pugi::xml_node n = parent.append_child(name);
    n.append_child(pugi::node_pcdata).set_value(toU8(value).c_str());
    return n;
}

void setAttr(pugi::xml_node node, const char* name, const QString& value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(toU8(value).c_str());
}

void setAttrInt(pugi::xml_node node, const char* name, long long value)
{
    setAttr(node, name, QString::number(value));
}

void setAttrFloat(pugi::xml_node node, const char* name, double value)
{
    setAttr(node, name, plat::formatFixedQ(value, 7));
}

void setAttrBool(pugi::xml_node node, const char* name, bool value)
{
    setAttr(node, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString attr(pugi::xml_node node, const char* name, const QString& def)
{
    pugi::xml_attribute a = node.attribute(name);
    return a ? QString::fromUtf8(a.value()) : def;
}

int attrInt(pugi::xml_node node, const char* name, int def)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return def;
    auto v = plat::parseInt32(std::string_view(a.value()));
    if (!v)
        throw plat::ConversionError(std::string("'") + a.value() + "' is not a valid integer value");
    return *v;
}

double attrFloat(pugi::xml_node node, const char* name, double def)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return def;
    auto v = plat::parseDouble(std::string_view(a.value()));
    if (!v)
        throw plat::ConversionError(std::string("'") + a.value() + "' is not a valid floating point value");
    return *v;
}

bool attrBool(pugi::xml_node node, const char* name, bool def)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return def;
    const std::string_view v(a.value());
    if (v == "1" || v == "true" || v == "True")
        return true;
    if (v == "0" || v == "false" || v == "False")
        return false;
    throw plat::ConversionError(std::string("'") + a.value() + "' is not a valid boolean value");
}

std::optional<QString> childText(pugi::xml_node parent, const char* name)
{
    pugi::xml_node c = parent.child(name);
    if (!c)
        return std::nullopt;
    return text(c);
}

} // namespace xmlu
