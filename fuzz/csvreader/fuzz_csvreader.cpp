// The CSV reader and its splitter on arbitrary bytes. The first byte chooses
// the settings (text delimiter, separator, trimming, fixed widths and the
// encoding), the rest is the file. Every line must read and split or fail
// with the reader's error; no line may pass the bound, and the reader must
// reach the end of the file.

#include "DobrunUtils.h"
#include "UCsvToFdbConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir(scratchTemplate());
    if (size < 1 || !dir.isValid())
        return 0;
    const std::uint8_t opt = data[0];
    const QString path = dir.filePath(QStringLiteral("f.csv"));
    {
        QFile f(path);
        const auto n = qsizetype(size - 1);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data + 1), n) != n)
            std::abort();
    }
    dobrun::TCSVToFDBConverter c{QSqlDatabase()};
    c.SetFileName(path);
    static const QChar quotes[] = {u'"', u'\'', u'|'};
    if ((opt & 3) == 3)
        c.QuoteChar.reset();
    else
        c.QuoteChar = quotes[opt & 3];
    static const QChar seps[] = {u';', u',', u'\t', u' '};
    c.Separator = seps[(opt >> 2) & 3];
    c.TrimFields = opt & 16;
    c.FixedWidth = opt & 32;
    if (c.FixedWidth)
        c.ColumnWidths = {1 + (opt & 7), 3, 1};
    if (opt & 64)
        c.Encoding = c.Encoding == dobrun::TCsvEncoding::Utf8 ? dobrun::TCsvEncoding::Cp1252
                                                              : dobrun::TCsvEncoding::Utf8;
    c.CountLines();
    try {
        c.OpenFile();
        QString line;
        for (std::size_t guard = 0; !c.AtEnd(); ++guard) {
            if (guard > size + 1)
                std::abort(); // the reader must move on
            try {
                c.ReadLine(line);
                if (line.size() > dobrun::kMaxCsvRecordBytes)
                    std::abort();
                const QStringList fields = c.SplitLine(line);
                if (fields.isEmpty() && !c.FixedWidth)
                    std::abort();
            } catch (const dobrun::EDbError&) {
            }
        }
        c.CloseFile();
    } catch (const dobrun::EDbError&) {
    }
    return 0;
}
