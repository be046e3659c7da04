#pragma once

// Reading and writing the value forms of label-file elements. The
// document keeps UTF-8; QString is used everywhere else.

#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <stdexcept>

namespace xmlu {

QString toQ(const char* utf8);
std::string toU8(const QString& s);

// The longest text a label file may hold in one element (a text, a
// barcode value, a constant, the query): the designer's editors take no
// more, and a text this long is far beyond any label.
inline constexpr qsizetype kMaxTextChars = 65535;

// A text of the label file longer than its bound; the load ends with it.
class ETextTooLong : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole text content of an element: every CDATA and PCDATA child
// joined, so a text split around "]]>" reads back whole. Raises
// ETextTooLong when it holds more than kMaxTextChars characters.
QString text(pugi::xml_node node);
// The same without the bound, for the coded pictures a file carries (they
// are bounded by the file's own size limit and the picture's).
QString longText(pugi::xml_node node);

// Appends a child element holding `value` as CDATA (split where the text
// holds the CDATA end sequence) and returns it.
pugi::xml_node appendCData(pugi::xml_node parent, const char* name, const QString& value);
// Appends a child element holding plain text and returns it.
pugi::xml_node appendText(pugi::xml_node parent, const char* name, const QString& value);
// Replaces the content of `node` by one CDATA value.
void setCData(pugi::xml_node node, const QString& value);

// Attributes. Floats use seven decimals and "."; booleans "1"/"0".
void setAttr(pugi::xml_node node, const char* name, const QString& value);
void setAttrInt(pugi::xml_node node, const char* name, long long value);
void setAttrFloat(pugi::xml_node node, const char* name, double value);
void setAttrBool(pugi::xml_node node, const char* name, bool value);

QString attr(pugi::xml_node node, const char* name, const QString& def = {});
// Absent attributes give the default; malformed values raise
// plat::ConversionError so a damaged file fails its load.
int attrInt(pugi::xml_node node, const char* name, int def);
double attrFloat(pugi::xml_node node, const char* name, double def);
bool attrBool(pugi::xml_node node, const char* name, bool def);

// Text of a child element, or nullopt when the child is missing; bounded
// as text() is.
std::optional<QString> childText(pugi::xml_node parent, const char* name);

} // namespace xmlu
