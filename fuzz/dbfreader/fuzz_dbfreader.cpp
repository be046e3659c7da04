// A dBASE table and its memo file from arbitrary bytes: the first two bytes
// give the table's length (little-endian), the table follows and the rest
// is the memo file; the low bit of the first byte chooses a FoxPro (.fpt)
// or a dBASE (.dbt) memo file. Every input must either be refused with the reader's error or give
// records that read in full or fail with the reader's error, and what the
// reader accepts must fit in the file.

#include "DbfReader.h"
#include "DobrunUtils.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// The input's files live in memory where the system offers a memory file
// system: a disk under load would otherwise set the pace.
QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return (shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath()) + QStringLiteral("/ravuna-fuzz-XXXXXX");
}

void write(const QString& path, const char* data, qsizetype n)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, n) != n)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(scratchTemplate());
    if (size < 2 || !dir.isValid())
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const std::size_t dbfLen = std::min<std::size_t>(size - 2, data[0] | (std::size_t(data[1]) << 8));
    const bool fox = data[0] & 1;
    const QString table = dir.filePath(QStringLiteral("t.dbf"));
    write(table, bytes + 2, qsizetype(dbfLen));
    QFile::remove(dir.filePath(QStringLiteral("t.fpt")));
    QFile::remove(dir.filePath(QStringLiteral("t.dbt")));
    write(dir.filePath(fox ? QStringLiteral("t.fpt") : QStringLiteral("t.dbt")), bytes + 2 + dbfLen,
          qsizetype(size - 2 - dbfLen));
    try {
        dobrun::TDbfReader r(table);
        if (r.RecordCount() < 0 || (r.RecordCount() > 0 && qint64(r.RecordCount()) > qint64(dbfLen)))
            std::abort(); // more records than bytes
        for (int rec = 0; rec < r.RecordCount(); ++rec) {
            const QStringList shown = r.DisplayRecord(rec);
            if (shown.size() != int(r.Fields().size()))
                std::abort();
            try {
                r.ReadRecord(rec);
                r.IsDeleted();
                for (int f = 0; f < int(r.Fields().size()); ++f)
                    r.Value(f);
            } catch (const dobrun::EDbError&) {
            }
        }
    } catch (const dobrun::EDbError&) {
    }
    return 0;
}
