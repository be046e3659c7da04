#pragma once

// Writes small dBASE tables (and their memo files) for the import tests.

#include "Cp1252.h"

#include <QFile>
#include <QString>

#include <shapefil.h>

#include <stdexcept>
#include <vector>

namespace dobruntest {

struct DbfFieldSpec {
    const char* name;
    char type;
    int width;
    int decimals = 0;
};

// Rows hold one text per field, written as the file's bytes (1252); a
// row whose first text is "*deleted*" is written with the rest and marked
// deleted.
inline void writeDbf(const QString& path, const std::vector<DbfFieldSpec>& fields,
                     const std::vector<std::vector<QString>>& rows)
{
    DBFHandle h = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/87");
    if (!h)
        throw std::runtime_error("cannot create the DBF file");
    for (const auto& f : fields)
        if (DBFAddNativeFieldType(h, f.name, f.type, f.width, f.decimals) < 0)
            throw std::runtime_error(std::string("cannot add field ") + f.name);
    int rec = 0;
    for (const auto& row : rows) {
        const bool deleted = !row.empty() && row[0] == QStringLiteral("*deleted*");
        for (size_t i = 0; i < fields.size(); ++i) {
            const QString v = deleted && i == 0 ? QString() : row.at(deleted ? i + 1 : i);
            const QByteArray bytes = plat::toCp1252(v);
            QByteArray padded = bytes;
            padded.resize(fields[i].width, ' ');
            DBFWriteAttributeDirectly(h, rec, int(i), padded.data());
        }
        if (deleted)
            DBFMarkRecordDeleted(h, rec, 1);
        ++rec;
    }
    DBFClose(h);
}

// A dBASE III memo file whose block n (from 1) holds texts[n - 1].
inline void writeDbt(const QString& path, const std::vector<QByteArray>& texts)
{
    QByteArray file(512, '\0');
    const int next = 1 + int(texts.size());
    file[0] = char(next & 0xFF);
    file[1] = char((next >> 8) & 0xFF);
    file[16] = 0x03;
    for (const QByteArray& t : texts) {
        QByteArray block = t + "\x1A\x1A";
        block.resize(((block.size() + 511) / 512) * 512, '\0');
        file += block;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size())
        throw std::runtime_error("cannot write the memo file");
}

} // namespace dobruntest
