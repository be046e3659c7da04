#include "DbFixture.h"
#include "UDBClasses2.h"
#include "USQLBuilder.h"

#include <QSqlQuery>

namespace {

// Tables A (ID, NOME) and B (A_ID, VALOR); condition entries A.NOME (no
// texts) then B.VALOR ("> 10"); relation A.ID = B.A_ID.
struct Example {
    TDBStructure s{nullptr};
    TCacheField* id;
    TCacheField* nome;
    TCacheField* aId;
    TCacheField* valor;
    Example()
    {
        TCacheTable* a = s.CacheTables.AddTable(QStringLiteral("A"));
        id = a->AddField(QStringLiteral("ID"));
        nome = a->AddField(QStringLiteral("NOME"));
        TCacheTable* b = s.CacheTables.AddTable(QStringLiteral("B"));
        aId = b->AddField(QStringLiteral("A_ID"));
        valor = b->AddField(QStringLiteral("VALOR"));
        s.Conditions.Add(QString(), nome);
        s.Conditions.Add(QStringLiteral("|> 10|"), valor);
        s.Relations.Add(id, aId);
    }
};

} // namespace

TEST(SqlBuilder, WorkedExampleByteForByte)
{
    Example ex;
    TSqlBuilder b;
    const QString expected = QStringLiteral(
        "SELECT \r\n\tB.VALOR AS VALOR,\r\n\tA.NOME AS NOME\r\nFROM \r\n\tA, \r\n\tB\r\nWHERE \r\n\tA.ID = B.A_ID"
        "\r\n\r\n\tAND\r\n\tB.VALOR > 10");
    EXPECT_EQ(b.Build(ex.s), expected);
    // The builder keeps nothing between builds.
    EXPECT_EQ(b.Build(ex.s), expected);

    // One descending field lists every field with its direction.
    ex.nome->Order = 1;
    EXPECT_EQ(b.Build(ex.s), expected + QStringLiteral("\r\nORDER BY \r\n\tB.VALOR ASC,\r\n\tA.NOME DESC"));

    ex.nome->GroupBy = true;
    ex.valor->GroupBy = true;
    EXPECT_EQ(b.Build(ex.s), expected + QStringLiteral("\r\nGROUP BY \r\n\tB.VALOR,\r\n\tA.NOME")
                                 + QStringLiteral("\r\nORDER BY \r\n\tB.VALOR ASC,\r\n\tA.NOME DESC"));
}

TEST(SqlBuilder, ClauseShapes)
{
    {   // One table, two entries: five lines and nothing else.
        TDBStructure s(nullptr);
        TCacheTable* t = s.CacheTables.AddTable(QStringLiteral("CLIENTE"));
        s.Conditions.Add(QString(), t->AddField(QStringLiteral("ID")));
        s.Conditions.Add(QString(), t->AddField(QStringLiteral("NOME")));
        EXPECT_EQ(TSqlBuilder().Build(s),
                  QStringLiteral("SELECT \r\n\tCLIENTE.NOME AS NOME,\r\n\tCLIENTE.ID AS ID\r\nFROM \r\n\tCLIENTE"));
    }
    {   // No relation: the conditions open the WHERE; two texts of one entry
        // join with AND.
        TDBStructure s(nullptr);
        TCacheTable* t = s.CacheTables.AddTable(QStringLiteral("T"));
        s.Conditions.Add(QStringLiteral(">0?<9"), t->AddField(QStringLiteral("N")));
        EXPECT_EQ(TSqlBuilder().Build(s), QStringLiteral("SELECT \r\n\tT.N AS N\r\nFROM \r\n\tT\r\nWHERE \r\n\tT.N >0 AND\r\n\tT.N <9"));
    }
    {   // No condition entry: no SELECT part; a relation alone still opens
        // with the line break that separates parts.
        Example ex;
        ex.s.Conditions.Clear();
        EXPECT_EQ(TSqlBuilder().Build(ex.s), QStringLiteral("\r\nWHERE \r\n\tA.ID = B.A_ID"));
        ex.s.Relations.Clear();
        EXPECT_EQ(TSqlBuilder().Build(ex.s), QString());
    }
}

TEST(SqlBuilder, DefaultAlias)
{
    struct Case { bool table; const char* t; const char* f; const char* alias; } cases[] = {
        {false, "CLIENTE", "nome", "NOME"},
        {true, "CLIENTE", "NOME", "CLIENTE_NOME"},
        {true, "", "NOME", "NOME"},
        {true, "T", "", "T"},
        {false, "X", "Descrição", "DESCRI__O"},
        {false, "X", "valor unit.", "VALOR_UNIT_"},
        {true, "TABELA_DE_CLIENTES_AB", "NOME_COMPLETO_DO_CL", "TABELA_DE_CLIENTES_AB_NOME_COM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSqlBuilder::DefaultAlias(c.table, QString::fromUtf8(c.t), QString::fromUtf8(c.f)),
                  QString::fromUtf8(c.alias)) << c.f;

    // New fields take the alias of the structure's builder.
    TDBStructure s(nullptr);
    TSqlBuilder b;
    b.TableInAlias = true;
    s.SetBuilder(&b);
    EXPECT_EQ(s.CacheTables.AddTable(QStringLiteral("Pedido"))->AddField(QStringLiteral("Nº"))->Alias,
              QStringLiteral("PEDIDO_N_"));
}

TEST(SqlBuilder, QuotesOnlyNamesTheDatabaseWouldReadDifferently)
{
    struct Case { TSqlDialect d; const char* name; const char* out; } cases[] = {
        {TSqlDialect::Firebird, "NOME", "NOME"},
        {TSqlDialect::Firebird, "A_ID$", "A_ID$"},
        {TSqlDialect::Firebird, "Itens", "\"Itens\""},
        {TSqlDialect::Firebird, "VALOR UNIT", "\"VALOR UNIT\""},
        {TSqlDialect::Firebird, "DATE", "\"DATE\""},
        {TSqlDialect::Firebird, "_X", "\"_X\""},
        {TSqlDialect::Firebird, "1A", "\"1A\""},
        {TSqlDialect::Firebird, "A\"B", "\"A\"\"B\""},
        {TSqlDialect::PostgreSQL, "nome", "nome"},
        {TSqlDialect::PostgreSQL, "Nome", "\"Nome\""},
        {TSqlDialect::SQLite, "Nome", "Nome"},
        {TSqlDialect::SQLite, "value", "\"value\""},
        {TSqlDialect::Other, "order", "\"order\""},
    };
    for (const auto& c : cases) {
        TSqlBuilder b;
        b.SetDialect(c.d);
        EXPECT_EQ(b.Identifier(QString::fromUtf8(c.name)), QString::fromUtf8(c.out)) << c.name;
    }
    TSqlBuilder b;
    b.SetDialect(TSqlDialect::Firebird);
    EXPECT_EQ(b.AliasName(QStringLiteral("Nome")), QStringLiteral("Nome"));
    EXPECT_EQ(b.AliasName(QStringLiteral("1")), QStringLiteral("\"1\""));
}

class SqlBuilderOnDatabase : public testsupport::OnEachDatabase {};

// Awkward names a real database holds: created quoted in mixed case, with a
// blank, a reserved word; an alias starting with a digit. The built query
// must run and give the rows.
TEST_P(SqlBuilderOnDatabase, BuiltQueryRunsWithAwkwardNames)
{
    testsupport::TempDatabase db(GetParam());
    db.exec(QStringLiteral("CREATE TABLE \"Itens\" (ID INTEGER, \"Valor Unit\" NUMERIC(10,2), \"DATE\" DATE)"));
    db.exec(QStringLiteral("CREATE TABLE PEDIDO (ID INTEGER, ITEM_ID INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO \"Itens\" VALUES (1, 2.5, '2024-01-31')"));
    db.exec(QStringLiteral("INSERT INTO \"Itens\" VALUES (2, 7.0, '2024-02-01')"));
    db.exec(QStringLiteral("INSERT INTO PEDIDO VALUES (10, 2)"));

    TSqlDataSet ds{&db.conn, {}};
    TDBStructure s(&ds);
    TCacheTable* itens = s.CacheTables.AddTable(QStringLiteral("Itens"));
    // Names as the catalogue gives them.
    TCacheTable* pedido = s.CacheTables.AddTable(db.stored(QStringLiteral("PEDIDO")));
    TCacheField* valor = itens->AddField(QStringLiteral("Valor Unit"));
    TCacheField* date = itens->AddField(QStringLiteral("DATE"));
    date->SetAlias(QStringLiteral("1"));
    s.Conditions.Add(QStringLiteral("|> 1|"), valor);
    s.Conditions.Add(QString(), date);
    s.Relations.Add(itens->AddField(db.stored(QStringLiteral("ID"))),
                    pedido->AddField(db.stored(QStringLiteral("ITEM_ID"))));

    const QString sql = TSqlBuilder().Build(s);
    QSqlQuery q(db.conn.Database());
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 7.0);
    EXPECT_FALSE(q.next());
}

INSTANTIATE_TEST_SUITE_P(Drivers, SqlBuilderOnDatabase, testsupport::allDatabases(),
                         [](const auto& info) { return std::string(testsupport::kindName(info.param)); });
