#include "UQueryResultSet.h"

#include "USqlConnection.h"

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
    TSqlConnection::TQueryRows result = connection.RunLabelQuery(sql);
    QStringList fields;
    for (int i = 0; i < result.Record.count(); ++i)
        fields << result.Record.fieldName(i);
    FFields = std::move(fields);
    FRecord = std::move(result.Record);
    FValues = std::move(result.Values);
    FRows = result.Rows;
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
