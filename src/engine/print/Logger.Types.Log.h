#pragma once

// Diagnostic log records: an ordered list of NAME=value pairs (names compared
// without regard to case) and their single-byte wire text
//   0x1D name 0x1F value 0x1E name 0x1F value ... 0x1D
// in code page 1252. The receiving side (the log viewer) rebuilds records
// from the wire with TLog::FromText and TLogWireAssembler.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class TLog {
public:
    TLog() = default;
    virtual ~TLog() = default;
    TLog(const TLog&) = default;
    TLog& operator=(const TLog&) = default;

    // An empty name does nothing; an existing name (any case) gets the new
    // value; a new name is appended in upper case.
    virtual void SetField(const QString& name, const QString& value);
    // Empty when the field is missing or the name is empty.
    virtual QString GetField(const QString& name) const;
    // Empty outside 0..FieldCount()-1.
    virtual QString GetFieldName(int index) const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }

    void Clear() { fields_.clear(); }
    void SetId(qint64 id) { SetField(QStringLiteral("ID"), QString::number(id)); }
    void SetParentId(qint64 id) { SetField(QStringLiteral("PARENTID"), QString::number(id)); }
    void SetMsg(const QString& msg) { SetField(QStringLiteral("MSG"), msg); }
    void SetSubMsg(const QString& subMsg) { SetField(QStringLiteral("SUBMSG"), subMsg); }
    void SetSender(const QString& sender) { SetField(QStringLiteral("SENDER"), sender); }
    void SetDateTime(const QDateTime& when);

    // The wire text; empty for an empty record. The separator bytes 0x1D to
    // 0x1F and the zero byte (which ends a chunk on the wire) cannot occur
    // inside names and values, so each is sent as a blank.
    QByteArray ToText() const;

    // A record from its wire text; nothing when the text is not one record.
    static std::optional<TLog> FromText(QByteArrayView wire);

private:
    QList<QPair<QString, QString>> fields_;
};

// "yyyy-mm-dd hh:nn:ss.zzz", the date alone at exactly midnight.
QString FormatLogDateTime(const QDateTime& when);

// Rebuilds records from the texts of consecutive chunks of one connection
// (each the chunk's bytes before its first zero byte). A chunk that starts a
// new record discards an unfinished one, so an abandoned send never merges
// with the next record.
class TLogWireAssembler {
public:
    std::optional<TLog> Feed(QByteArrayView chunkText);
    bool HasPending() const { return !pending_.isEmpty(); }

private:
    QByteArray pending_;
};
