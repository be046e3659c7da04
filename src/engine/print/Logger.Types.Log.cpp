#include "Logger.Types.Log.h"

#include "Cp1252.h"

namespace {

constexpr char kGroupSep = 0x1D;
constexpr char kRecordSep = 0x1E;
constexpr char kUnitSep = 0x1F;

// A record larger than this is not a log record; stop collecting it.
constexpr qsizetype kMaxRecordBytes = 1 << 20;

void appendClean(QByteArray& out, const QString& text)
{
    const qsizetype start = out.size();
    out += plat::toCp1252(text);
    for (qsizetype i = start; i < out.size(); ++i) {
        const char c = out[i];
        if (c == kGroupSep || c == kRecordSep || c == kUnitSep || c == '\0')
            out[i] = ' ';
    }
}

} // namespace

void TLog::SetField(const QString& name, const QString& value)
{
    if (name.isEmpty())
        return;
    for (auto& field : fields_) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            field.second = value;
            return;
        }
    }
    fields_.append({name.toUpper(), value});
}

QString TLog::GetField(const QString& name) const
{
    if (name.isEmpty())
        return {};
    for (const auto& field : fields_)
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    return {};
}

QString TLog::GetFieldName(int index) const
{
    if (index < 0 || index >= fields_.size())
        return {};
    return fields_.at(index).first;
}

void TLog::SetDateTime(const QDateTime& when)
{
    SetField(QStringLiteral("DATETIME"), FormatLogDateTime(when));
}

QByteArray TLog::ToText() const
{
    QByteArray out;
    if (fields_.isEmpty())
        return out;
    out += kGroupSep;
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            out += kRecordSep;
        appendClean(out, fields_[i].first);
        out += kUnitSep;
        appendClean(out, fields_[i].second);
    }
    out += kGroupSep;
    return out;
}

std::optional<TLog> TLog::FromText(QByteArrayView wire)
{
    if (wire.size() < 2 || wire.front() != kGroupSep || wire.back() != kGroupSep)
        return std::nullopt;
    const QByteArrayView inner = wire.sliced(1, wire.size() - 2);
    if (inner.contains(kGroupSep))
        return std::nullopt;
    TLog log;
    if (inner.isEmpty())
        return log;
    qsizetype pos = 0;
    while (pos <= inner.size()) {
        qsizetype end = inner.indexOf(kRecordSep, pos);
        if (end < 0)
            end = inner.size();
        const QByteArrayView pair = inner.sliced(pos, end - pos);
        const qsizetype sep = pair.indexOf(kUnitSep);
        if (sep < 0)
            return std::nullopt;
        log.SetField(plat::fromCp1252(std::string_view(pair.data(), static_cast<size_t>(sep))),
                     plat::fromCp1252(std::string_view(pair.data() + sep + 1, static_cast<size_t>(pair.size() - sep - 1))));
        pos = end + 1;
    }
    return log;
}

QString FormatLogDateTime(const QDateTime& when)
{
    const QTime t = when.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0 && t.msec() == 0)
        return when.toString(QStringLiteral("yyyy-MM-dd"));
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

std::optional<TLog> TLogWireAssembler::Feed(QByteArrayView chunkText)
{
    if (chunkText.isEmpty())
        return std::nullopt;
    // Only a record's closing byte can stand alone at the start of a chunk;
    // any other chunk that starts with it opens a new record.
    if (chunkText.front() == kGroupSep && (chunkText.size() > 1 || pending_.isEmpty()))
        pending_.clear();
    pending_ += chunkText;
    if (pending_.front() != kGroupSep || pending_.size() > kMaxRecordBytes) {
        pending_.clear();
        return std::nullopt;
    }
    const qsizetype close = pending_.indexOf(kGroupSep, 1);
    if (close < 0)
        return std::nullopt;
    std::optional<TLog> log = TLog::FromText(QByteArrayView(pending_).first(close + 1));
    pending_.clear();
    return log;
}
