#include "UTableDesign.h"

#include "DobrunUtils.h"
#include "UMainDataModule.h"

#include <QStringList>

#include <algorithm>

namespace dobrun {

const std::vector<TFieldType>& FieldTypes()
{
    static const std::vector<TFieldType> types = {
        {"Texto", "VARCHAR"},
        {"Número Inteiro", "INTEGER"},
        {"Número Decimal", "NUMERIC(15,4)"},
        {"Data", "DATE"},
        {"Data e Hora", "TIMESTAMP"},
    };
    return types;
}

QString FieldTypeCaption(int index)
{
    return QString::fromUtf8(FieldTypes().at(index).caption);
}

QString FieldTypeSql(int index)
{
    return QString::fromLatin1(FieldTypes().at(index).sqlType);
}

int FindFieldType(const QString& text)
{
    const auto& types = FieldTypes();
    for (int i = 0; i < int(types.size()); ++i)
        if (QString::fromLatin1(types[i].sqlType).contains(text, Qt::CaseInsensitive))
            return i;
    return 0;
}

QString TFieldRow::FieldRowSizeSuffix() const
{
    if (FieldRowType().compare(u"VARCHAR", Qt::CaseInsensitive) == 0)
        return QStringLiteral("(%1)").arg(size);
    return {};
}

void TFieldRow::SetFieldName(const QString& n)
{
    name = n;
    if (!Has(fsExisting))
        dbColumnName = n;
}

void TFieldRow::SetSize(int value)
{
    size = std::clamp(value, kMinVarcharSize, kMaxVarcharSize);
}

void TFieldRow::SetMaxChars(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        SetSize(kDefaultVarcharSize);
    else
        SetSize(int(std::clamp<qlonglong>(v, kMinVarcharSize, kMaxVarcharSize)));
}

void TFieldRow::DefValuesChange()
{
    if (Has(fsExisting))
        state |= fsChanged;
}

TFieldRow RowForColumn(const TColumnInfo& column)
{
    TFieldRow row;
    row.SetFieldName(column.name);
    row.dbSqlType = column.SqlType();
    const QString t = column.typeName;
    if (t == u"VARCHAR" && column.size >= kMinVarcharSize && column.size <= kMaxVarcharSize) {
        row.typeIndex = 0;
        row.size = column.size;
    } else {
        const auto& types = FieldTypes();
        auto it = std::find_if(types.begin(), types.end(), [&](const TFieldType& ft) {
            return row.dbSqlType.compare(QLatin1String(ft.sqlType), Qt::CaseInsensitive) == 0;
        });
        if (it != types.end() && t != u"VARCHAR") {
            row.typeIndex = int(it - types.begin());
        } else {
            row.typeIndex = FindFieldType(t);
            row.readOnly = true;
        }
    }
    row.state = fsExisting;
    return row;
}

void TTableDesign::Reset()
{
    tableName.clear();
    tableToAlter.clear();
    rows.clear();
}

void TTableDesign::NormalizeAllNames()
{
    NormalizeIdentifier(tableName);
    for (TFieldRow& r : rows)
        if (!r.readOnly)
            NormalizeIdentifier(r.name);
}

void TTableDesign::LoadColumns(const std::vector<TColumnInfo>& columns)
{
    for (const TColumnInfo& c : columns)
        rows.push_back(RowForColumn(c));
}

bool TTableDesign::checkRows(QString& error) const
{
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString name = rows[i].FieldRowName();
        if (name.isEmpty()) {
            error = QStringLiteral("Existem campos sem nome.");
            return false;
        }
        for (size_t j = 0; j < rows.size(); ++j)
            if (j != i && rows[j].FieldRowName().toUpper() == name.toUpper()) {
                error = QStringLiteral("Existe mais de um campo com o nome \"%1\".\r\nCampos duplicados não são permitidos.")
                            .arg(name.toUpper());
                return false;
            }
    }
    return true;
}

bool TTableDesign::BuildCreateTableSql(QString& statement, QString& error) const
{
    statement.clear();
    const QString name = tableName.trimmed();
    if (name.isEmpty()) {
        error = QStringLiteral("Não foi especificado um nome para a nova tabela.");
        return false;
    }
    if (rows.empty()) {
        error = QStringLiteral("Não existem campos para a nova tabela.");
        return false;
    }
    if (tableExists && tableExists(name)) {
        error = QStringLiteral("Já existe outra tabela com o nome \"%1\".").arg(name);
        return false;
    }
    if (!checkRows(error))
        return false;
    QStringList cols;
    for (const TFieldRow& r : rows)
        cols << r.FieldRowName() + u' ' + r.FieldRowType() + r.FieldRowSizeSuffix();
    statement = QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
    return true;
}

namespace {

// One statement of a script: in double quotes (any inner one doubled),
// then ';' and a line break.
QString scriptItem(QString stmt)
{
    stmt.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return u'"' + stmt + QStringLiteral("\";\r\n");
}

QString squeezed(const QString& sqlType)
{
    QString s = sqlType.toUpper();
    s.remove(u' ');
    return s;
}

} // namespace

bool TTableDesign::BuildAlterScript(QString& script, QString& error) const
{
    script.clear();
    if (!checkRows(error))
        return false;
    const QString table = StoredNameSql(tableName.trimmed());
    QString drops, types, renames, adds;
    for (const TFieldRow& r : rows) {
        const QString head = QStringLiteral("ALTER TABLE ") + table;
        const QString dbName = StoredNameSql(r.dbColumnName);
        if (r.Has(fsExisting) && r.Has(fsRemove)) {
            drops += scriptItem(head + QStringLiteral(" DROP ") + dbName);
        } else if (r.Has(fsExisting) && r.Has(fsChanged)) {
            const QString newType = r.FieldRowType() + r.FieldRowSizeSuffix();
            // A rename alone must not convert the column's data.
            if (!r.readOnly && squeezed(newType) != squeezed(r.dbSqlType))
                types += scriptItem(head + QStringLiteral(" ALTER ") + dbName + QStringLiteral(" TYPE ") + newType);
            if (!r.readOnly && r.FieldRowName() != r.dbColumnName)
                renames += scriptItem(head + QStringLiteral(" ALTER ") + dbName + QStringLiteral(" TO ") + r.FieldRowName());
        } else if (r.Has(fsAdded) && !(r.Has(fsExisting) && r.Has(fsChanged))) {
            adds += scriptItem(head + QStringLiteral(" ADD ") + r.FieldRowName() + u' ' + r.FieldRowType()
                               + r.FieldRowSizeSuffix());
        }
    }
    script = drops + types + renames + adds;
    return true;
}

} // namespace dobrun
