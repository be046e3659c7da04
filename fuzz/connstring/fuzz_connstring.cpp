// The connection string of the compiler's command line, split and applied
// as the compiler does: any text must split without a crash, the pieces
// must hold every character outside the quotes, and each positional value
// must read back from the connection exactly, never shadowed or extended
// by what another part holds.
//
// Input: the text in UTF-8.

#include "UCoClasses.h"
#include "UConnectionString.h"
#include "USqlConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessik;

namespace {

const QChar kSep = QLatin1Char(' ');
const QChar kQuote = QLatin1Char('\'');

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QStringList parts;
    SplitQuoted(text, kSep, kQuote, parts);

    // Every character that is neither a quote nor a separator outside
    // quotes lands in exactly one piece, in order.
    QString kept;
    qsizetype separators = 0;
    bool inQuote = false;
    for (const QChar c : text) {
        if (c == kQuote)
            inQuote = !inQuote;
        else if (c == kSep && !inQuote)
            ++separators;
        else
            kept += c;
    }
    if (parts.join(QString()) != kept)
        std::abort();
    for (const QString& p : parts)
        if (p.contains(kQuote))
            std::abort();
    if (text.isEmpty() != parts.isEmpty())
        std::abort();
    if (!text.isEmpty() && parts.size() != separators + 1 && parts.size() != separators)
        std::abort();

    QStringList again{QStringLiteral("earlier")};
    SplitQuoted(text, kSep, kQuote, again);
    if (again.size() != parts.size() + 1 || again.mid(1) != parts)
        std::abort();

    TSqlConnection connection;
    connection.Params = {QStringLiteral("Database=before"), QStringLiteral("RoleName=before")};
    TSqlDataSet dataSet;
    dataSet.SchemaName = QStringLiteral("before");
    ApplyConnectionString(parts, connection, dataSet);

    const auto at = [&parts](qsizetype i, const QString& unset) { return i < parts.size() ? parts.at(i) : unset; };
    if (connection.DriverName != QLatin1String(kCustomDriverName) || connection.GetDriverFunc != at(0, QString())
        || connection.LibraryName != at(1, QString()) || connection.VendorLib != at(2, QString())
        || dataSet.SchemaName != at(6, QStringLiteral("before")))
        std::abort();
    if (parts.size() > 3) {
        const QString& db = parts.at(3);
        const QString want = (db == u"local" || db == u"local.gdb") ? LocalDatabasePath() : db;
        if (connection.ParamValue(QStringLiteral("Database")) != want)
            std::abort();
    } else if (!connection.ParamValue(QStringLiteral("Database")).isEmpty()) {
        std::abort(); // the list is replaced as a whole
    }
    if (parts.size() > 4 && connection.ParamValue(QStringLiteral("User_Name")) != parts.at(4))
        std::abort();
    if (parts.size() > 5 && connection.ParamValue(QStringLiteral("Password")) != parts.at(5))
        std::abort();
    const qsizetype expected = qMax<qsizetype>(0, qMin<qsizetype>(parts.size(), 6) - 3)
                               + qMax<qsizetype>(0, parts.size() - 7);
    if (connection.Params.size() != expected)
        std::abort();

    // Naming the driver by entry and library never throws.
    (void)TSqlConnection::QtDriverForEntry(connection.GetDriverFunc, connection.LibraryName);
    return 0;
}
