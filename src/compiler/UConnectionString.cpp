#include "UConnectionString.h"

#include "UCoClasses.h"
#include "USqlConnection.h"

namespace tessik {

void SplitQuoted(const QString& text, QChar separator, QChar quote, QStringList& parts)
{
    QString item;
    bool inQuote = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == quote) {
            inQuote = !inQuote;
            if (i == n - 1)
                parts << item;
            continue;
        }
        if (c == separator && !inQuote) {
            parts << item;
            item.clear();
            continue;
        }
        item += c;
        if (i == n - 1)
            parts << item;
    }
}

void ApplyConnectionString(const QStringList& parts, TSqlConnection& connection, TSqlDataSet& dataSet)
{
    connection.DriverName = QString::fromLatin1(kCustomDriverName);
    QStringList params;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        switch (i) {
        case 0:
            connection.GetDriverFunc = part;
            break;
        case 1:
            connection.LibraryName = part;
            break;
        case 2:
            connection.VendorLib = part;
            break;
        case 3:
            // Only the exact spellings: a database really named "LOCAL"
            // must stay reachable.
            params << QStringLiteral("Database=")
                    + ((part == u"local" || part == u"local.gdb") ? LocalDatabasePath() : part);
            break;
        case 4:
            params << QStringLiteral("User_Name=") + part;
            break;
        case 5:
            params << QStringLiteral("Password=") + part;
            break;
        case 6:
            dataSet.SchemaName = part;
            break;
        default:
            params << part;
            break;
        }
    }
    connection.Params = params;
    // Resolved above for the exact spellings only.
    connection.ResolveLocalDatabase = false;
}

} // namespace tessik
