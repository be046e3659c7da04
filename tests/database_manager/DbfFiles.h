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

// A DBF file byte by byte, for what the library above cannot write: binary
// field types, values with leading blanks or zero bytes, and headers that
// lie. Records are the field bytes without the deletion mark; `count` and
// `recordLength` override what the header claims (-1: the true values).
struct RawField {
    const char* name;
    char type;
    int width;
    int decimals = 0;
};

inline QByteArray rawDbf(const std::vector<RawField>& fields, const std::vector<QByteArray>& records,
                         unsigned char version = 0x30, qint64 count = -1, int recordLength = -1)
{
    int length = 1;
    for (const auto& f : fields)
        length += f.width;
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    const quint32 n = count < 0 ? quint32(records.size()) : quint32(count);
    const int rl = recordLength < 0 ? length : recordLength;
    QByteArray out(32, '\0');
    out[0] = char(version);
    out[1] = 124;
    out[2] = 1;
    out[3] = 4;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((n >> (8 * i)) & 0xFF);
    out[8] = char(headerLength & 0xFF);
    out[9] = char(headerLength >> 8);
    out[10] = char(rl & 0xFF);
    out[11] = char(rl >> 8);
    for (const auto& f : fields) {
        QByteArray d(32, '\0');
        d.replace(0, qsizetype(qstrlen(f.name)), f.name);
        d[11] = f.type;
        d[16] = char(f.width & 0xFF);
        d[17] = char(f.type == 'C' ? f.width >> 8 : f.decimals);
        out += d;
    }
    out += '\x0D';
    for (const QByteArray& r : records) {
        QByteArray rec = " " + r;
        rec.resize(length, ' ');
        out += rec;
    }
    out += '\x1A';
    return out;
}

// Little-endian bytes of an integer, `n` bytes wide.
inline QByteArray le(qint64 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((quint64(v) >> (8 * i)) & 0xFF);
    return b;
}

// A FoxPro memo file (64-byte blocks) whose block 8 + 8k... holds texts[k];
// refs[k] is the 4-byte reference a Visual FoxPro record stores for it.
inline QByteArray fptFile(const std::vector<QByteArray>& texts, std::vector<QByteArray>* refs)
{
    const int bs = 64;
    QByteArray file(512, '\0');
    file[6] = 0;
    file[7] = char(bs);
    for (const QByteArray& t : texts) {
        refs->push_back(le(file.size() / bs, 4));
        QByteArray block;
        block += QByteArray("\0\0\0\x01", 4);
        const quint32 n = quint32(t.size());
        block += char(n >> 24);
        block += char((n >> 16) & 0xFF);
        block += char((n >> 8) & 0xFF);
        block += char(n & 0xFF);
        block += t;
        block.resize(((block.size() + bs - 1) / bs) * bs, '\0');
        file += block;
    }
    const quint32 next = quint32(file.size() / bs);
    file[0] = char(next >> 24);
    file[1] = char((next >> 16) & 0xFF);
    file[2] = char((next >> 8) & 0xFF);
    file[3] = char(next & 0xFF);
    return file;
}

} // namespace dobruntest
