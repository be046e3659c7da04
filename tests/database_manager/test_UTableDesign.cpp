#include "UTableDesign.h"

#include "DobrunDbFixture.h"

#include <gtest/gtest.h>

using namespace dobrun;

namespace {

TFieldRow added(const char* name, int type = 0, int size = kDefaultVarcharSize)
{
    TFieldRow r;
    r.SetFieldName(QString::fromUtf8(name));
    r.typeIndex = type;
    r.size = size;
    r.state = fsAdded;
    return r;
}

TFieldRow existing(const char* name, const char* typeName, int size = 0, int scale = 0)
{
    TColumnInfo c;
    c.name = QString::fromUtf8(name);
    c.typeName = QString::fromUtf8(typeName);
    c.size = size;
    c.scale = scale;
    return RowForColumn(c);
}

} // namespace

TEST(TableDesign, CreateTableStatementAndItsChecks)
{
    TTableDesign d;
    d.tableExists = [](const QString& n) { return n.compare(u"VENDAS", Qt::CaseInsensitive) == 0; };
    QString sql, err;

    d.tableName = QStringLiteral(" CLIENTES ");
    d.rows = {added("NOME", 0, 60), added("SALDO", 2)};
    ASSERT_TRUE(d.BuildCreateTableSql(sql, err)) << err.toStdString();
    EXPECT_EQ(sql, QStringLiteral("CREATE TABLE CLIENTES (NOME VARCHAR(60), SALDO NUMERIC(15,4))"));

    const struct {
        const char* table;
        std::vector<TFieldRow> rows;
        const char* error;
    } refusals[] = {
        {"  ", {added("A")}, "Não foi especificado um nome para a nova tabela."},
        {"T", {}, "Não existem campos para a nova tabela."},
        {"vendas", {added("A")}, "Já existe outra tabela com o nome \"vendas\"."},
        {"T", {added("A"), added(" ")}, "Existem campos sem nome."},
        {"T", {added("codigo"), added("CODIGO")},
         "Existe mais de um campo com o nome \"CODIGO\".\r\nCampos duplicados não são permitidos."},
    };
    for (const auto& r : refusals) {
        d.tableName = QString::fromUtf8(r.table);
        d.rows = r.rows;
        err.clear();
        EXPECT_FALSE(d.BuildCreateTableSql(sql, err)) << r.error;
        EXPECT_EQ(err, QString::fromUtf8(r.error));
        EXPECT_TRUE(sql.isEmpty());
    }
}

TEST(TableDesign, NamesAreNormalisedAndSizesKeptInRange)
{
    TTableDesign d;
    d.tableName = QStringLiteral("meus dados");
    d.rows = {added("preço")};
    d.NormalizeAllNames();
    EXPECT_EQ(d.tableName, QStringLiteral("meus_dados"));
    EXPECT_EQ(d.rows[0].name, QStringLiteral("pre_o"));

    TFieldRow r;
    EXPECT_EQ(r.size, 100);
    r.SetMaxChars(QStringLiteral("40000"));
    EXPECT_EQ(r.size, 32000);
    r.SetMaxChars(QStringLiteral("0"));
    EXPECT_EQ(r.size, 1);
    r.SetMaxChars(QStringLiteral("abc"));
    EXPECT_EQ(r.size, 100);
    EXPECT_EQ(FindFieldType(QStringLiteral("numeric")), 2);
    EXPECT_EQ(FindFieldType(QStringLiteral("BLOB")), 0);
}

TEST(TableDesign, AlterScriptGroupsAndOnlyRealTypeChanges)
{
    TTableDesign d;
    d.tableName = QStringLiteral("CLIENTES");
    d.tableToAlter = d.tableName;

    TFieldRow renamed = existing("NOME", "VARCHAR", 40);
    renamed.name = QStringLiteral("NOME2");
    renamed.DefValuesChange();
    TFieldRow resized = existing("CIDADE", "VARCHAR", 40);
    resized.SetSize(80);
    resized.DefValuesChange();
    TFieldRow dropped = existing("OBS", "VARCHAR", 10);
    dropped.name = QStringLiteral("OUTRO"); // a rename of a removed column is ignored
    dropped.DefValuesChange();
    dropped.state |= fsRemove;
    TFieldRow caseOnly = existing("UF", "VARCHAR", 2);
    caseOnly.name = QStringLiteral("uf");
    caseOnly.DefValuesChange();
    TFieldRow untouched = existing("SALDO", "NUMERIC", 15, 4);
    d.rows = {renamed, resized, dropped, caseOnly, untouched, added("IDADE", 1)};

    QString script, err;
    ASSERT_TRUE(d.BuildAlterScript(script, err)) << err.toStdString();
    EXPECT_EQ(script, QStringLiteral("\"ALTER TABLE CLIENTES DROP OBS\";\r\n"
                                     "\"ALTER TABLE CLIENTES ALTER CIDADE TYPE VARCHAR(80)\";\r\n"
                                     "\"ALTER TABLE CLIENTES ALTER NOME TO NOME2\";\r\n"
                                     "\"ALTER TABLE CLIENTES ALTER UF TO uf\";\r\n"
                                     "\"ALTER TABLE CLIENTES ADD IDADE INTEGER\";\r\n"));

    d.rows = {existing("A", "INTEGER"), existing("B", "DATE")};
    ASSERT_TRUE(d.BuildAlterScript(script, err));
    EXPECT_TRUE(script.isEmpty()) << "nothing changed, nothing to run";

    d.rows = {existing("X", "VARCHAR", 5), added("x")};
    EXPECT_FALSE(d.BuildAlterScript(script, err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Existe mais de um campo com o nome \"X\"")));
}

TEST(TableDesign, ColumnsOfOtherTypesAreReadOnly)
{
    const struct {
        const char* type;
        int size, scale;
        bool readOnly;
        int typeIndex;
    } cases[] = {
        {"VARCHAR", 40, 0, false, 0}, {"INTEGER", 0, 0, false, 1}, {"NUMERIC", 15, 4, false, 2},
        {"DATE", 0, 0, false, 3},     {"TIMESTAMP", 0, 0, false, 4}, {"NUMERIC", 18, 2, true, 2},
        {"BIGINT", 0, 0, true, 0},    {"CHAR", 3, 0, true, 0},       {"BLOB", 0, 0, true, 0},
    };
    for (const auto& c : cases) {
        const TFieldRow r = existing("C", c.type, c.size, c.scale);
        EXPECT_EQ(r.readOnly, c.readOnly) << c.type << c.size;
        EXPECT_EQ(r.typeIndex, c.typeIndex) << c.type << c.size;
        EXPECT_EQ(r.state, fsExisting);
    }
}

class TableDesignDb : public dobruntest::DobrunDb {};

// The script the designer builds runs as it stands, and renaming a column
// of a type the designer does not offer keeps its type and data.
TEST_F(TableDesignDb, AlterScriptRunsAndKeepsOtherTypes)
{
    exec("CREATE TABLE PRODUTOS (NOME VARCHAR(40), PRECO NUMERIC(18,2), QTD BIGINT, OBS VARCHAR(10))");
    exec("INSERT INTO PRODUTOS VALUES ('Caneta', 1234567890123.45, 9000000000, 'x')");

    TTableDesign d;
    d.tableName = d.tableToAlter = QStringLiteral("PRODUTOS");
    d.LoadColumns(dm->GetColumnInfos(QStringLiteral("PRODUTOS")));
    ASSERT_EQ(d.rows.size(), 4u);
    EXPECT_TRUE(d.rows[1].readOnly);
    d.rows[0].name = QStringLiteral("DESCRICAO");
    d.rows[0].DefValuesChange();
    d.rows[3].state |= fsRemove;
    d.rows.push_back(added("ATIVO", 3));

    QString script, err;
    ASSERT_TRUE(d.BuildAlterScript(script, err));
    try {
        dm->ExecuteScript(script);
    } catch (const EDbError& e) {
        FAIL() << e.message().toStdString() << "\n" << script.toStdString();
    }

    QStringList cols;
    dm->GetTableColumns(QStringLiteral("PRODUTOS"), cols, true);
    EXPECT_EQ(cols, (QStringList{"DESCRICAO=VARCHAR 40", "PRECO=NUMERIC", "QTD=BIGINT", "ATIVO=DATE"}));
    EXPECT_EQ(rows("SELECT DESCRICAO, PRECO, QTD FROM PRODUTOS"),
              QStringList{"Caneta|1234567890123.45|9000000000"});
}
