#pragma once

// The connection a caller hands to the compiler on its command line: parts
// separated by blanks, a part in single quotes may hold blanks. Parts by
// position: entry function, driver library, client library, database, user
// name, password, schema, then further driver parameters as name=value.

#include <QChar>
#include <QString>
#include <QStringList>

class TSqlConnection;
struct TSqlDataSet;

namespace tessik {

// The driver name every connection configured from the command line gets.
inline constexpr char kCustomDriverName[] = "user_custom";

// Appends to `parts` the items of `text` split at `separator` outside
// `quote`, every quote character removed. Empty items are kept; a
// separator at the very end adds no further item; an empty text adds none.
void SplitQuoted(const QString& text, QChar separator, QChar quote, QStringList& parts);

// Configures the main SQL connection from the parts by position. The
// parameter list is replaced as a whole (emptied when no part sets a
// parameter); properties whose position is not given stay as they are.
// The database values "local" and "local.gdb" (exactly) name the per-user
// database. Each parameter is kept as its own name=value line, so a value
// holding a double quote or a comma stays one parameter.
void ApplyConnectionString(const QStringList& parts, TSqlConnection& connection, TSqlDataSet& dataSet);

} // namespace tessik
