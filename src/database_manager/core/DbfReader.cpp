#include "DbfReader.h"

#include "DobrunUtils.h"
#include "RegularFile.h"

#include "Cp1252.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <cstring>

namespace dobrun {

namespace {

QString findMemoFile(const QString& path, bool& fox)
{
    const QFileInfo fi(path);
    const QString stem = fi.absolutePath() + u'/' + fi.completeBaseName();
    for (const char* ext : {".fpt", ".FPT", ".Fpt"}) {
        if (QFileInfo::exists(stem + QLatin1String(ext))) {
            fox = true;
            return stem + QLatin1String(ext);
        }
    }
    for (const char* ext : {".dbt", ".DBT", ".Dbt"}) {
        if (QFileInfo::exists(stem + QLatin1String(ext))) {
            fox = false;
            return stem + QLatin1String(ext);
        }
    }
    return {};
}

quint32 be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

quint64 le64(const char* p)
{
    return quint64(le32(p)) | (quint64(le32(p + 4)) << 32);
}

// Padding on the right: blanks, and the zero bytes some writers use.
QByteArray chopPadding(QByteArray b)
{
    qsizetype n = b.size();
    while (n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\0'))
        --n;
    b.truncate(n);
    return b;
}

QByteArray trimmedValue(const QByteArray& b)
{
    qsizetype s = 0;
    while (s < b.size() && (b[s] == ' ' || b[s] == '\0'))
        ++s;
    return chopPadding(b.mid(s));
}

bool allBlank(const QByteArray& b)
{
    for (char c : b)
        if (c != ' ' && c != '\0')
            return false;
    return true;
}

// The width each decoded type must have; 0 for any width.
int fixedWidth(char type)
{
    switch (type) {
    case 'D':
    case 'T':
    case 'Y':
    case 'B':
        return 8;
    case 'I':
        return 4;
    default:
        return 0;
    }
}

QString currencyText(qint64 v)
{
    // Four implied decimals, written exactly.
    const bool neg = v < 0;
    const quint64 u = neg ? quint64(0) - quint64(v) : quint64(v);
    return (neg ? QStringLiteral("-") : QString()) + QString::number(u / 10000) + u'.'
         + QStringLiteral("%1").arg(u % 10000, 4, 10, QLatin1Char('0'));
}

} // namespace

TDbfReader::TDbfReader(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw EDbError(QStringLiteral("Arquivo não encontrado: %1").arg(path));
    OpenRegularFile(file_, path);
    const QString invalid = QStringLiteral("O arquivo %1 não é uma tabela DBF válida.").arg(path);
    const qint64 size = file_.size();
    const QByteArray head = file_.read(32);
    if (head.size() < 32)
        throw EDbError(invalid);
    const quint8 version = quint8(head[0]);
    visualFox_ = version == 0x30 || version == 0x31 || version == 0x32;
    const quint32 count = le32(head.constData() + 4);
    headerLength_ = quint8(head[8]) | (quint8(head[9]) << 8);
    recordLength_ = quint8(head[10]) | (quint8(head[11]) << 8);
    if (headerLength_ < 33 || headerLength_ > size || recordLength_ < 1)
        throw EDbError(invalid);
    const QByteArray descr = file_.read(headerLength_ - 32);
    if (descr.size() != headerLength_ - 32)
        throw EDbError(invalid);

    int offset = 1; // after the deletion mark
    bool hasMemo = false;
    for (qsizetype p = 0; p + 32 <= descr.size() && descr[p] != '\x0D'; p += 32) {
        const char* d = descr.constData() + p;
        TDbfField f;
        f.name = plat::fromCp1252(QByteArray(d, qsizetype(strnlen(d, 11))));
        f.type = d[11];
        f.width = quint8(d[16]);
        f.decimals = quint8(d[17]);
        if (f.type == 'C') {
            // Long character fields keep the high byte of the width in the
            // decimals byte.
            f.width += f.decimals * 256;
            f.decimals = 0;
        }
        f.offset = offset;
        offset += f.width;
        if (f.type == '0')
            continue; // the table's own null flags, not data
        const QString fieldName = f.name.isEmpty() ? QString::number(fields_.size() + 1) : f.name;
        const bool memoRef = f.type == 'M' && (f.width == 10 || (visualFox_ && f.width == 4));
        const bool known = f.type != '\0' && std::strchr("CNFDLMITYB", f.type) != nullptr;
        if (!known || (f.type == 'M' && !memoRef) || (fixedWidth(f.type) && f.width != fixedWidth(f.type)))
            throw EDbError(QStringLiteral("O campo %1 da tabela DBF é do tipo '%2' com %3 bytes, que a importação "
                                          "não sabe ler")
                               .arg(fieldName, QString(QChar::fromLatin1(f.type)))
                               .arg(f.width));
        if (f.width == 0)
            throw EDbError(invalid);
        hasMemo = hasMemo || f.IsMemo();
        fields_.push_back(f);
    }
    if (offset > recordLength_)
        throw EDbError(QStringLiteral("O cabeçalho do arquivo %1 declara registros de %2 bytes, mas os campos "
                                      "ocupam %3")
                           .arg(path)
                           .arg(recordLength_)
                           .arg(offset));
    // Every record the header announces must be in the file.
    if (qint64(count) * recordLength_ > size - headerLength_)
        throw EDbError(QStringLiteral("O arquivo %1 está truncado ou tem o cabeçalho errado: %2 registros de %3 "
                                      "bytes não cabem nos seus %4 bytes")
                           .arg(path)
                           .arg(count)
                           .arg(recordLength_)
                           .arg(size));
    records_ = int(count);

    if (hasMemo) {
        const QString memoPath = findMemoFile(path, foxMemo_);
        if (memoPath.isEmpty())
            throw EDbError(QStringLiteral("Arquivo de memo da tabela %1 não encontrado.").arg(path));
        OpenRegularFile(memo_, memoPath);
        const QByteArray mh = memo_.read(32);
        if (foxMemo_ && mh.size() >= 8)
            memoBlock_ = (quint8(mh[6]) << 8) | quint8(mh[7]);
        else if (!foxMemo_ && mh.size() >= 22 && quint8(mh[16]) != 0x03) {
            // dBASE IV keeps its block size in the header; dBASE III uses 512.
            const int bs = quint8(mh[20]) | (quint8(mh[21]) << 8);
            if (bs > 0)
                memoBlock_ = bs;
        }
        if (memoBlock_ <= 0)
            memoBlock_ = 512;
    }
}

void TDbfReader::recordError(const QString& what) const
{
    throw EDbError(QStringLiteral("O registro %1 da tabela DBF não pôde ser lido: %2").arg(current_ + 1).arg(what));
}

void TDbfReader::ReadRecord(int record) const
{
    if (record == current_ && !record_.isEmpty())
        return;
    current_ = record;
    record_.clear();
    if (record < 0 || record >= records_)
        recordError(QStringLiteral("fora da tabela"));
    QByteArray bytes;
    if (file_.seek(headerLength_ + qint64(record) * recordLength_))
        bytes = file_.read(recordLength_);
    if (bytes.size() != recordLength_)
        recordError(file_.error() != QFileDevice::NoError ? file_.errorString()
                                                           : QStringLiteral("o arquivo termina antes dele"));
    record_ = bytes;
}

bool TDbfReader::IsDeleted() const
{
    return !record_.isEmpty() && record_[0] == '*';
}

QString TDbfReader::memoText(int field, const QByteArray& ref) const
{
    const auto fail = [&](const QString& why) {
        recordError(QStringLiteral("o memo do campo %1 %2").arg(fields_[size_t(field)].name, why));
    };
    qint64 block = 0;
    if (ref.size() == 4) {
        block = le32(ref.constData());
    } else {
        const QByteArray t = trimmedValue(ref);
        if (t.isEmpty())
            return {};
        bool ok = false;
        block = t.toLongLong(&ok);
        if (!ok || block < 0)
            fail(QStringLiteral("tem uma referência inválida"));
    }
    if (block == 0)
        return {};
    const qint64 at = block * memoBlock_;
    const qint64 size = memo_.size();
    if (at >= size || !memo_.seek(at))
        fail(QStringLiteral("aponta para fora do arquivo de memo"));
    QByteArray text;
    if (foxMemo_) {
        const QByteArray head = memo_.read(8);
        const qint64 len = head.size() == 8 ? qint64(be32(head.constData() + 4)) : -1;
        if (len < 0 || len > size - at - 8)
            fail(QStringLiteral("passa do fim do arquivo de memo"));
        text = memo_.read(len);
    } else {
        const QByteArray first = memo_.peek(8);
        if (first.size() == 8 && quint8(first[0]) == 0xFF && quint8(first[1]) == 0xFF) {
            // dBASE IV block: marker, then the length including these 8 bytes.
            const qint64 len = qint64(le32(first.constData() + 4)) - 8;
            if (len < 0 || len > size - at - 8)
                fail(QStringLiteral("passa do fim do arquivo de memo"));
            memo_.read(8);
            text = memo_.read(len);
        } else {
            // dBASE III: text up to the end-of-text mark (or the file's end).
            while (!memo_.atEnd()) {
                const QByteArray chunk = memo_.read(memoBlock_);
                if (chunk.isEmpty())
                    break;
                const qsizetype end = chunk.indexOf('\x1A');
                if (end >= 0) {
                    text += chunk.left(end);
                    break;
                }
                text += chunk;
            }
        }
    }
    if (memo_.error() != QFileDevice::NoError)
        fail(memo_.errorString());
    return plat::fromCp1252(text);
}

QString TDbfReader::Value(int field) const
{
    const TDbfField& f = fields_.at(size_t(field));
    if (record_.size() < f.offset + f.width)
        recordError(QStringLiteral("não foi lido"));
    const QByteArray bytes = record_.mid(f.offset, f.width);
    const char* b = bytes.constData();
    switch (f.type) {
    case 'C':
        return plat::fromCp1252(chopPadding(bytes));
    case 'D': {
        const QByteArray d = trimmedValue(bytes);
        if (d.size() != 8)
            return {};
        return QString::fromLatin1(d.left(4) + '-' + d.mid(4, 2) + '-' + d.mid(6, 2));
    }
    case 'L': {
        const QByteArray t = trimmedValue(bytes);
        const char c = t.isEmpty() ? '?' : t[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return QStringLiteral("True");
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return QStringLiteral("False");
        return {};
    }
    case 'M':
        return memoText(field, bytes);
    case 'I':
        return QString::number(qint32(le32(b)));
    case 'Y':
        return currencyText(qint64(le64(b)));
    case 'B': {
        double d = 0;
        const quint64 bits = le64(b);
        std::memcpy(&d, &bits, sizeof d);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case 'T': {
        if (allBlank(bytes))
            return {};
        const qint64 day = qint32(le32(b));
        const qint64 ms = qint32(le32(b + 4));
        const QDate date = QDate::fromJulianDay(day);
        if (!date.isValid() || ms < 0 || ms >= 86400000)
            recordError(QStringLiteral("a data e hora do campo %1 é inválida").arg(f.name));
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
        return date.toString(QStringLiteral("yyyy-MM-dd")) + u' '
             + time.toString(ms % 1000 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    default: // numbers as stored
        return plat::fromCp1252(trimmedValue(bytes));
    }
}

QStringList TDbfReader::DisplayRecord(int record) const
{
    QStringList out;
    try {
        ReadRecord(record);
        for (int i = 0; i < int(fields_.size()); ++i)
            out << Value(i);
    } catch (const EDbError&) {
        out.clear();
    }
    while (out.size() < int(fields_.size()))
        out << QString();
    return out;
}

} // namespace dobrun
