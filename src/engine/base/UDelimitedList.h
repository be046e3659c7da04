#pragma once

// The delimited list form the label files use for a list of texts kept as
// one text (connection parameters, condition texts): items joined by a
// delimiter; an item holding a blank, a control character, the delimiter
// or the quote character is quoted with its inner quotes doubled.

#include <QString>
#include <QStringList>

namespace delim {

QString Join(const QStringList& items, QChar delimiter, QChar quote);
QStringList Split(const QString& text, QChar delimiter, QChar quote);

} // namespace delim
