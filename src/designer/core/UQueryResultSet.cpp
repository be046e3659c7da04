#include "UQueryResultSet.h"

#include "USqlConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

void TQueryResultSet::Close()
{
    FOpen = false;
    FFields.clear();
    FRecord = QSqlRecord();
    FValues.clear();
    FRows = 0;
    FCur = 0;
}

void TQueryResultSet::Open(TSqlConnection& connection, const QString& sql)
{
    Close();
    if (!connection.Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    QSqlQuery q(connection.Database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text());
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    std::vector<QVariant> values;
    int rows = 0;
    const int cols = int(fields.size());
    while (q.next()) {
        for (int c = 0; c < cols; ++c)
            values.push_back(q.value(c));
        ++rows;
    }
    if (q.lastError().isValid())
        throw EDatabaseError(q.lastError().text());
    FFields = std::move(fields);
    FRecord = rec;
    FValues = std::move(values);
    FRows = rows;
    FOpen = true;
}

void TQueryResultSet::Next()
{
    if (FCur + 1 < FRows)
        ++FCur;
}

void TQueryResultSet::Prior()
{
    if (FCur > 0)
        --FCur;
}

QVariant TQueryResultSet::Value(int row, int column) const
{
    const int cols = int(FFields.size());
    if (row < 0 || row >= FRows || column < 0 || column >= cols)
        return {};
    return FValues[size_t(row) * size_t(cols) + size_t(column)];
}
