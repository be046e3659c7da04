#pragma once

// Windows code page 1252 <-> Unicode. Label files, ini files and printer
// streams are single-byte 1252 text; everything inside the programs is
// QString. Conversion happens only at those edges.

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace plat {

// The Unicode code point of one 1252 byte. The five bytes the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of
// the same value, as Windows does, so every byte round-trips.
char16_t cp1252ToUnicode(unsigned char byte);

// The 1252 byte of a character, or '?' when the code page has none.
unsigned char unicodeToCp1252(char16_t ch, bool* ok = nullptr);

QString fromCp1252(const QByteArray& bytes);
QString fromCp1252(std::string_view bytes);
QByteArray toCp1252(const QString& text);

// UTF-8 (as pugixml keeps it) <-> 1252 bytes.
std::string cp1252ToUtf8(std::string_view bytes);
std::string utf8ToCp1252(std::string_view utf8);

} // namespace plat
