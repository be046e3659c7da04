#include "FbBulkInsert.h"

#include "DobrunUtils.h"

#include <QSqlDriver>
#include <QStringEncoder>
#include <QVariant>

#include <ibase.h>

#include <cstring>
#include <vector>

namespace dobrun {

namespace {

// Rows per execution: as many as fit in 60,000 bytes of parameters (the
// engine takes larger messages, but measured slower per row beyond that).
constexpr size_t kBatchMessageBytes = 60000;
constexpr int kMaxRowsPerBatch = 64;

// One prepared statement with its parameter buffer for `rows` rows.
struct TStatement {
    isc_stmt_handle handle = 0;
    std::vector<char> sqlda;
    std::vector<char> buffer;
    std::vector<short> nulls;
    int rows = 1;
    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(sqlda.data()); }
};

} // namespace

struct TFbBulkInsert::Impl {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    int columns = 0;
    std::vector<bool> blob;       // per column: a BLOB, written as a blob of any length
    std::vector<short> byteLimit; // per text column, in bytes of the connection's character set
    TStatement single;
    TStatement batch;
    int pending = 0; // rows in the batch's buffer
    QStringEncoder utf8{QStringEncoder::Utf8};

    QString errorText() const
    {
        QString text;
        const ISC_STATUS* p = status;
        char msg[512];
        while (fb_interpret(msg, sizeof msg, &p) > 0) {
            if (!text.isEmpty())
                text += u' ';
            text += QString::fromUtf8(msg);
        }
        return text.isEmpty() ? QStringLiteral("Erro do banco de dados.") : text;
    }

    void check(ISC_STATUS rc) const
    {
        if (rc != 0 || (status[0] == 1 && status[1] != 0))
            throw EDbError(errorText());
    }

    void prepare(TStatement& s, const QByteArray& sql)
    {
        check(isc_dsql_allocate_statement(status, &db, &s.handle));
        check(isc_dsql_prepare(status, &tr, &s.handle, 0, sql.constData(), 3, nullptr));
        s.sqlda.assign(XSQLDA_LENGTH(1), 0);
        s.da()->version = SQLDA_VERSION1;
        s.da()->sqln = 1;
        check(isc_dsql_describe_bind(status, &s.handle, SQLDA_VERSION1, s.da()));
        const int n = s.da()->sqld;
        if (n > 1) {
            s.sqlda.assign(XSQLDA_LENGTH(n), 0);
            s.da()->version = SQLDA_VERSION1;
            s.da()->sqln = short(n);
            check(isc_dsql_describe_bind(status, &s.handle, SQLDA_VERSION1, s.da()));
        }
        if (n != s.rows * columns)
            throw EDbError(QStringLiteral("O comando de inserção tem %1 parâmetros, esperados %2.")
                               .arg(n)
                               .arg(s.rows * columns));
    }

    // Every text parameter as a variable-length text of its column's size.
    void bind(TStatement& s)
    {
        const int n = s.da()->sqld;
        size_t total = 0;
        std::vector<size_t> offsets;
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = s.da()->sqlvar[i];
            const int col = i % columns;
            offsets.push_back(total);
            if (blob[size_t(col)]) {
                v.sqltype = SQL_BLOB | 1;
                v.sqllen = sizeof(ISC_QUAD);
                total += sizeof(ISC_QUAD);
            } else {
                v.sqltype = SQL_VARYING | 1;
                v.sqllen = byteLimit[size_t(col)];
                total += sizeof(short) + size_t(v.sqllen);
            }
            total = (total + 7) & ~size_t(7);
        }
        s.buffer.assign(total, 0);
        s.nulls.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            s.da()->sqlvar[i].sqldata = s.buffer.data() + offsets[size_t(i)];
            s.da()->sqlvar[i].sqlind = &s.nulls[size_t(i)];
        }
    }

    // A memo of any length: a blob written in segments, its id the parameter.
    void writeBlob(XSQLVAR& v, const QString& value)
    {
        ISC_QUAD id{};
        const QByteArray bytes = value.toUtf8();
        isc_blob_handle h = 0;
        check(isc_create_blob2(status, &db, &tr, &h, &id, 0, nullptr));
        for (qsizetype at = 0; at < bytes.size(); at += 32768) {
            const qsizetype len = qMin<qsizetype>(32768, bytes.size() - at);
            if (isc_put_segment(status, &h, static_cast<unsigned short>(len), bytes.constData() + at) != 0) {
                ISC_STATUS_ARRAY st{};
                isc_cancel_blob(st, &h);
                check(1);
            }
        }
        check(isc_close_blob(status, &h));
        std::memcpy(v.sqldata, &id, sizeof id);
    }

    // Row `slot` of the statement's buffer takes the values.
    void fill(TStatement& s, int slot, const QStringList& values)
    {
        for (int c = 0; c < columns; ++c) {
            XSQLVAR& v = s.da()->sqlvar[slot * columns + c];
            const QString value = c < values.size() ? values[c] : QString();
            if (blob[size_t(c)]) {
                writeBlob(v, value);
                continue;
            }
            char* text = v.sqldata + sizeof(short);
            qsizetype bytes = 0;
            if (!value.isEmpty()) {
                // Refused here, not by the engine with the batch, so the
                // failure names its own row: the column's size is in
                // characters (a pair of UTF-16 units is one).
                const int chars = v.sqllen / 4;
                if (value.size() > chars && QStringView(value).toUcs4().size() > chars)
                    throw EDbError(QStringLiteral("O valor \"%1\" é longo demais para o campo %2.")
                                       .arg(value.left(40))
                                       .arg(c + 1));
                // UTF-8 takes at most 3 bytes per UTF-16 unit.
                if (value.size() * 3 > v.sqllen) {
                    const QByteArray b = value.toUtf8();
                    if (b.size() > v.sqllen)
                        throw EDbError(QStringLiteral("O valor \"%1\" é longo demais para o campo %2.")
                                           .arg(value.left(40))
                                           .arg(c + 1));
                    std::memcpy(text, b.constData(), size_t(b.size()));
                    bytes = b.size();
                } else {
                    bytes = utf8.appendToBuffer(text, value) - text;
                }
            }
            const short len = short(bytes);
            std::memcpy(v.sqldata, &len, sizeof len);
        }
    }

    void execute(TStatement& s) { check(isc_dsql_execute(status, &tr, &s.handle, SQLDA_VERSION1, s.da())); }

    // The rows waiting in the batch's buffer, one by one.
    void flush()
    {
        if (pending == 0)
            return;
        const int rows = pending;
        pending = 0;
        if (rows == batch.rows) {
            execute(batch);
            return;
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const XSQLVAR& from = batch.da()->sqlvar[r * columns + c];
                XSQLVAR& to = single.da()->sqlvar[c];
                std::memcpy(to.sqldata, from.sqldata, size_t(from.sqllen) + (blob[size_t(c)] ? 0 : sizeof(short)));
            }
            execute(single);
        }
    }
};

TFbBulkInsert::TFbBulkInsert(const QSqlDatabase& db, const QString& table, int columns)
    : d_(std::make_unique<Impl>())
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw EDbError(QStringLiteral("Conexão com o banco de dados indisponível."));
    std::memcpy(&d_->db, h.constData(), sizeof(isc_db_handle));
    d_->columns = qMax(1, columns);
    // No undo log for the whole transaction: a bulk load would keep one
    // entry per row for nothing, since a failure rolls everything back
    // anyway (the rows of a dead transaction are collected as garbage).
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait,
                               isc_tpb_no_auto_undo};
    d_->check(isc_start_transaction(d_->status, &d_->tr, 1, &d_->db, short(sizeof tpb), tpb));

    QStringList marks;
    for (int i = 0; i < d_->columns; ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (");
    d_->prepare(d_->single, (insert + marks.join(u',') + u')').toUtf8());
    // The columns' types as the engine describes them.
    size_t rowBytes = 0;
    QStringList declared;
    for (int c = 0; c < d_->columns; ++c) {
        const XSQLVAR& v = d_->single.da()->sqlvar[c];
        const bool isBlob = (v.sqltype & ~1) == SQL_BLOB;
        d_->blob.push_back(isBlob);
        const short limit = short(qMax<int>(v.sqllen, 1));
        d_->byteLimit.push_back(isBlob ? short(0) : limit);
        rowBytes += isBlob ? sizeof(ISC_QUAD) + 8 : sizeof(short) + size_t(limit) + 8;
        // The connection speaks UTF-8: at most 4 bytes per character.
        declared << (isBlob ? QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET UTF8")
                            : QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(qMax(1, limit / 4)));
    }
    d_->bind(d_->single);

    const int rows = int(qBound<size_t>(1, kBatchMessageBytes / qMax<size_t>(rowBytes, 1), kMaxRowsPerBatch));
    if (rows > 1) {
        QString params, body;
        for (int r = 0; r < rows; ++r) {
            QStringList names;
            for (int c = 0; c < d_->columns; ++c) {
                const QString p = QStringLiteral("P%1_%2").arg(r).arg(c);
                params += (params.isEmpty() ? QString() : QStringLiteral(", ")) + p + u' ' + declared[c]
                        + QStringLiteral(" = ?");
                names << u':' + p;
            }
            body += insert + names.join(u',') + QStringLiteral(");\n");
        }
        d_->batch.rows = rows;
        try {
            d_->prepare(d_->batch, (QStringLiteral("EXECUTE BLOCK (") + params + QStringLiteral(") AS BEGIN\n")
                                    + body + QStringLiteral("END"))
                                       .toUtf8());
        } catch (const EDbError&) {
            // An engine that refuses the block still takes single rows.
            ISC_STATUS_ARRAY st{};
            if (d_->batch.handle)
                isc_dsql_free_statement(st, &d_->batch.handle, DSQL_drop);
            d_->batch = TStatement{};
        }
    }
    if (d_->batch.handle)
        d_->bind(d_->batch);
}

TFbBulkInsert::~TFbBulkInsert()
{
    ISC_STATUS_ARRAY st{};
    for (TStatement* s : {&d_->single, &d_->batch})
        if (s->handle)
            isc_dsql_free_statement(st, &s->handle, DSQL_drop);
    if (d_->tr)
        isc_rollback_transaction(st, &d_->tr);
}

int TFbBulkInsert::ParamCount() const
{
    return d_->columns;
}

int TFbBulkInsert::RowsPerBatch() const
{
    return d_->batch.handle ? d_->batch.rows : 1;
}

void TFbBulkInsert::Insert(const QStringList& values)
{
    if (!d_->batch.handle) {
        d_->fill(d_->single, 0, values);
        d_->execute(d_->single);
        return;
    }
    d_->fill(d_->batch, d_->pending, values);
    if (++d_->pending == d_->batch.rows)
        d_->flush();
}

void TFbBulkInsert::ExecuteImmediate(const QString& sql)
{
    d_->flush();
    const QByteArray text = sql.toUtf8();
    d_->check(isc_dsql_execute_immediate(d_->status, &d_->db, &d_->tr, 0, text.constData(), 3, nullptr));
}

void TFbBulkInsert::Commit()
{
    d_->flush();
    for (TStatement* s : {&d_->single, &d_->batch}) {
        if (s->handle)
            d_->check(isc_dsql_free_statement(d_->status, &s->handle, DSQL_drop));
        s->handle = 0;
    }
    d_->check(isc_commit_transaction(d_->status, &d_->tr));
    d_->tr = 0;
}

} // namespace dobrun
