#include "DbfReader.h"

#include "DobrunUtils.h"

#include "Cp1252.h"

#include <QFileInfo>

#include <shapefil.h>

namespace dobrun {

struct TDbfReader::Handle {
    DBFHandle dbf = nullptr;
    ~Handle()
    {
        if (dbf)
            DBFClose(dbf);
    }
};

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

} // namespace

TDbfReader::TDbfReader(const QString& path)
    : h_(std::make_unique<Handle>())
{
    if (!QFileInfo(path).isFile())
        throw EDbError(QStringLiteral("Arquivo não encontrado: %1").arg(path));
    h_->dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!h_->dbf)
        throw EDbError(QStringLiteral("O arquivo %1 não é uma tabela DBF válida.").arg(path));
    records_ = DBFGetRecordCount(h_->dbf);
    const int n = DBFGetFieldCount(h_->dbf);
    bool hasMemo = false;
    for (int i = 0; i < n; ++i) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(h_->dbf, i, name, &width, &decimals);
        TDbfField f;
        f.name = plat::fromCp1252(QByteArray(name));
        f.type = DBFGetNativeFieldType(h_->dbf, i);
        f.width = width;
        f.decimals = decimals;
        hasMemo = hasMemo || f.type == 'M';
        fields_.push_back(f);
    }
    if (hasMemo) {
        const QString memoPath = findMemoFile(path, foxMemo_);
        memo_.setFileName(memoPath);
        if (memoPath.isEmpty() || !memo_.open(QIODevice::ReadOnly))
            throw EDbError(QStringLiteral("Arquivo de memo da tabela %1 não encontrado.").arg(path));
        const QByteArray head = memo_.read(32);
        if (foxMemo_ && head.size() >= 8)
            memoBlock_ = int((quint8(head[6]) << 8) | quint8(head[7]));
        else if (!foxMemo_ && head.size() >= 22 && quint8(head[16]) != 0x03) {
            // dBASE IV keeps its block size in the header; dBASE III uses 512.
            const int bs = quint8(head[20]) | (quint8(head[21]) << 8);
            if (bs > 0)
                memoBlock_ = bs;
        }
        if (memoBlock_ <= 0)
            memoBlock_ = 512;
    }
}

TDbfReader::~TDbfReader() = default;

bool TDbfReader::IsDeleted(int record) const
{
    return DBFIsRecordDeleted(h_->dbf, record) != 0;
}

QString TDbfReader::memoText(const QString& blockText) const
{
    bool ok = false;
    const qint64 block = blockText.trimmed().toLongLong(&ok);
    if (!ok || block <= 0 || !memo_.isOpen())
        return {};
    if (!memo_.seek(block * memoBlock_))
        return {};
    if (foxMemo_) {
        const QByteArray head = memo_.read(8);
        if (head.size() < 8)
            return {};
        const quint32 len = be32(head.constData() + 4);
        return plat::fromCp1252(memo_.read(qMin<qint64>(len, memo_.size())));
    }
    const QByteArray first = memo_.peek(8);
    if (first.size() == 8 && quint8(first[0]) == 0xFF && quint8(first[1]) == 0xFF) {
        // dBASE IV block: marker, then the length including these 8 bytes.
        memo_.read(8);
        const quint32 len = le32(first.constData() + 4);
        return plat::fromCp1252(memo_.read(len > 8 ? qMin<qint64>(len - 8, memo_.size()) : 0));
    }
    // dBASE III: text up to the end-of-text mark.
    QByteArray text;
    while (!memo_.atEnd()) {
        const QByteArray chunk = memo_.read(memoBlock_);
        const int end = chunk.indexOf('\x1A');
        if (end >= 0) {
            text += chunk.left(end);
            break;
        }
        text += chunk;
    }
    return plat::fromCp1252(text);
}

QString TDbfReader::Value(int record, int field) const
{
    const TDbfField& f = fields_.at(field);
    const char* raw = DBFReadStringAttribute(h_->dbf, record, field);
    const QByteArray bytes = raw ? QByteArray(raw) : QByteArray();
    switch (f.type) {
    case 'D': {
        const QByteArray d = bytes.trimmed();
        if (d.size() != 8)
            return {};
        return QString::fromLatin1(d.left(4) + '-' + d.mid(4, 2) + '-' + d.mid(6, 2));
    }
    case 'L': {
        const char c = bytes.trimmed().isEmpty() ? '?' : bytes.trimmed()[0];
        if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
            return QStringLiteral("True");
        if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
            return QStringLiteral("False");
        return {};
    }
    case 'M':
        return memoText(QString::fromLatin1(bytes));
    default:
        return plat::fromCp1252(bytes);
    }
}

} // namespace dobrun
