#include "FbBulkInsert.h"

#include "DobrunUtils.h"

#include <QSqlDriver>
#include <QStringEncoder>
#include <QVariant>

#include <ibase.h>

#include <cstring>
#include <vector>

namespace dobrun {

struct TFbBulkInsert::Impl {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_stmt_handle stmt = 0;
    std::vector<char> sqlda;
    std::vector<char> buffer;
    std::vector<short> nulls;
    std::vector<bool> blob; // parameters of BLOB columns: written as blobs of any length
    QStringEncoder utf8{QStringEncoder::Utf8};

    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(sqlda.data()); }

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
};

namespace {

// A memo of any length: a blob written in segments, its id the parameter.
void writeBlob(TFbBulkInsert::Impl& d, XSQLVAR& v, const QString& value)
{
    ISC_QUAD id{};
    const QByteArray bytes = value.toUtf8();
    isc_blob_handle blob = 0;
    d.check(isc_create_blob2(d.status, &d.db, &d.tr, &blob, &id, 0, nullptr));
    for (qsizetype at = 0; at < bytes.size(); at += 32768) {
        const qsizetype n = qMin<qsizetype>(32768, bytes.size() - at);
        if (isc_put_segment(d.status, &blob, static_cast<unsigned short>(n), bytes.constData() + at) != 0) {
            ISC_STATUS_ARRAY st{};
            isc_cancel_blob(st, &blob);
            d.check(1);
        }
    }
    d.check(isc_close_blob(d.status, &blob));
    std::memcpy(v.sqldata, &id, sizeof id);
}

} // namespace

TFbBulkInsert::TFbBulkInsert(const QSqlDatabase& db, const QString& insertSql)
    : d_(std::make_unique<Impl>())
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw EDbError(QStringLiteral("Conexão com o banco de dados indisponível."));
    std::memcpy(&d_->db, h.constData(), sizeof(isc_db_handle));

    d_->check(isc_start_transaction(d_->status, &d_->tr, 1, &d_->db, 0, nullptr));
    d_->check(isc_dsql_allocate_statement(d_->status, &d_->db, &d_->stmt));
    const QByteArray sql = insertSql.toUtf8();
    d_->check(isc_dsql_prepare(d_->status, &d_->tr, &d_->stmt, 0, sql.constData(), 3, nullptr));

    d_->sqlda.assign(XSQLDA_LENGTH(1), 0);
    d_->da()->version = SQLDA_VERSION1;
    d_->da()->sqln = 1;
    d_->check(isc_dsql_describe_bind(d_->status, &d_->stmt, SQLDA_VERSION1, d_->da()));
    const int n = d_->da()->sqld;
    if (n > 1) {
        d_->sqlda.assign(XSQLDA_LENGTH(n), 0);
        d_->da()->version = SQLDA_VERSION1;
        d_->da()->sqln = short(n);
        d_->check(isc_dsql_describe_bind(d_->status, &d_->stmt, SQLDA_VERSION1, d_->da()));
    }
    // Every parameter as a variable-length text of the size the engine
    // described (in bytes of the connection's character set).
    size_t total = 0;
    std::vector<size_t> offsets;
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = d_->da()->sqlvar[i];
        offsets.push_back(total);
        if ((v.sqltype & ~1) == SQL_BLOB) {
            d_->blob.push_back(true);
            v.sqltype = SQL_BLOB | 1;
            v.sqllen = sizeof(ISC_QUAD);
            total += sizeof(ISC_QUAD);
        } else {
            d_->blob.push_back(false);
            const int len = qMax<int>(v.sqllen, 1);
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = short(len);
            total += sizeof(short) + size_t(len);
        }
        total = (total + 7) & ~size_t(7);
    }
    d_->buffer.assign(total, 0);
    d_->nulls.assign(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        d_->da()->sqlvar[i].sqldata = d_->buffer.data() + offsets[size_t(i)];
        d_->da()->sqlvar[i].sqlind = &d_->nulls[size_t(i)];
    }
}

TFbBulkInsert::~TFbBulkInsert()
{
    ISC_STATUS_ARRAY st{};
    if (d_->stmt)
        isc_dsql_free_statement(st, &d_->stmt, DSQL_drop);
    if (d_->tr)
        isc_rollback_transaction(st, &d_->tr);
}

int TFbBulkInsert::ParamCount() const
{
    return d_->da()->sqld;
}

void TFbBulkInsert::Insert(const QStringList& values)
{
    XSQLDA* da = d_->da();
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR& v = da->sqlvar[i];
        if (d_->blob[size_t(i)]) {
            writeBlob(*d_, v, i < values.size() ? values[i] : QString());
            continue;
        }
        char* text = v.sqldata + sizeof(short);
        qsizetype bytes = 0;
        if (i < values.size() && !values[i].isEmpty()) {
            const QString& s = values[i];
            // UTF-8 takes at most 3 bytes per UTF-16 unit.
            if (s.size() * 3 > v.sqllen) {
                const QByteArray b = s.toUtf8();
                if (b.size() > v.sqllen)
                    throw EDbError(QStringLiteral("O valor \"%1\" é longo demais para o campo %2.")
                                       .arg(s.left(40))
                                       .arg(i + 1));
                std::memcpy(text, b.constData(), size_t(b.size()));
                bytes = b.size();
            } else {
                bytes = d_->utf8.appendToBuffer(text, s) - text;
            }
        }
        const short len = short(bytes);
        std::memcpy(v.sqldata, &len, sizeof len);
    }
    d_->check(isc_dsql_execute(d_->status, &d_->tr, &d_->stmt, SQLDA_VERSION1, da));
}

void TFbBulkInsert::ExecuteImmediate(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    d_->check(isc_dsql_execute_immediate(d_->status, &d_->db, &d_->tr, 0, text.constData(), 3, nullptr));
}

void TFbBulkInsert::Commit()
{
    d_->check(isc_dsql_free_statement(d_->status, &d_->stmt, DSQL_drop));
    d_->stmt = 0;
    d_->check(isc_commit_transaction(d_->status, &d_->tr));
    d_->tr = 0;
}

} // namespace dobrun
