#include "dbfFdbConverter.h"

#include "DbfFiles.h"
#include "DobrunDbFixture.h"

#include <gtest/gtest.h>

using namespace dobrun;
using dobruntest::DbfFieldSpec;
using dobruntest::DobrunDb;

TEST(DbfNames, TablesFromFileNames)
{
    const struct {
        const char* path;
        const char* table;
    } cases[] = {
        {"/x/123.dbf", "t123"},           {"/x/vendas-2024.dbf", "vendas_2024"},
        {"/x/2023 vendas.dbf", "t2023_vendas"}, {"/x/CLIENTES.DBF", "CLIENTES"},
        {"/x/-5.dbf", "t_5"},             {"/x/_tmp.dbf", "t_tmp"},
        {"/x/order.dbf", "order_"},       {"/x/a.b.dbf", "a_b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDbfFdbConverter::TableNameFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.table)) << c.path;
}

TEST(DbfNames, FieldNamesBecomeSafeUniqueColumns)
{
    EXPECT_EQ(TDbfFdbConverter::MapFieldName(QStringLiteral("DESC")), QStringLiteral("descr"));
    EXPECT_EQ(TDbfFdbConverter::MapFieldName(QStringLiteral("ORDER")), QStringLiteral("order_"));
    EXPECT_EQ(TDbfFdbConverter::MapFieldName(QStringLiteral("NOME")), QStringLiteral("nome"));
    EXPECT_EQ(TDbfFdbConverter::ReplaceNonAlnum(QStringLiteral("a_b-c d")), QStringLiteral("a_b_c_d"));

    std::vector<TDbfField> fields;
    for (const char* n : {"DESC", "ORDER", "NOME", "DATE", "VALUE", "USER", "1ABC", "_X", "A-B", "nome", "A_B", ""})
        fields.push_back({QString::fromLatin1(n), 'C', 5, 0});
    EXPECT_EQ(TDbfFdbConverter::ColumnNames(fields),
              (QStringList{"descr", "order_", "nome", "date_", "value_", "user_", "f1abc", "f_x", "a_b", "nome_2",
                           "a_b_2", "campo_12"}));

    const std::vector<TDbfField> two = {{"NOME", 'C', 30, 0}, {"NASC", 'D', 8, 0}};
    EXPECT_EQ(TDbfFdbConverter::BuildCreateTableSql(QStringLiteral("CLIENTES"), two),
              QStringLiteral("create table CLIENTES(\r\n\t\tnome varchar(32) ,\r\n\t\tnasc varchar(200) )"));
}

class DbfImport : public DobrunDb {
protected:
    QString dbf(const char* name) { return dir.file(QString::fromLatin1(name)); }
};

TEST_F(DbfImport, ImportsEveryLiveRecordAsText)
{
    const QString path = dbf("CLIENTES.dbf");
    dobruntest::writeDbf(path,
                         {{"NOME", 'C', 10}, {"DESC", 'C', 1}, {"HORA", 'C', 5}, {"QTD", 'N', 6, 2},
                          {"NASC", 'D', 8}, {"ATIVO", 'L', 1}, {"ORDER", 'N', 3}},
                         {{"O'Brien", "x", "12:30", "12.50", "20240131", "T", "1"},
                          {"*deleted*", "Apagado", "", "", "", "", "F", "2"},
                          {QString::fromUtf8("João"), "", ":1", "", "", "?", "3"}});
    TDbfFdbConverter conv(dm->Database());
    int seen = 0;
    conv.OnRecord = [&](int) { ++seen; };
    ASSERT_TRUE(conv.ImportFile(path));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(conv.TableName(), QStringLiteral("CLIENTES"));

    QStringList cols;
    dm->GetTableColumns(QStringLiteral("CLIENTES"), cols, true);
    EXPECT_EQ(cols, (QStringList{"NOME=VARCHAR 12", "DESCR=VARCHAR 3", "HORA=VARCHAR 7", "QTD=VARCHAR 200",
                                 "NASC=VARCHAR 200", "ATIVO=VARCHAR 200", "ORDER_=VARCHAR 200"}));
    EXPECT_EQ(rows("SELECT * FROM CLIENTES ORDER BY ORDER_"),
              (QStringList{"O'Brien|x|12:30|12.50|2024-01-31|True|1", QString::fromUtf8("João||:1||||3")}));
    // The grid's view of the file shows every record.
    ASSERT_NE(conv.GetDbf(), nullptr);
    EXPECT_EQ(conv.GetDbf()->rowCount(), 3);
}

TEST_F(DbfImport, EmptyFileMemosAndNumericNames)
{
    const QString empty = dbf("123.dbf");
    dobruntest::writeDbf(empty, {{"A", 'C', 1}}, {});
    TDbfFdbConverter conv(dm->Database());
    ASSERT_TRUE(conv.ImportFile(empty));
    EXPECT_EQ(conv.TableName(), QStringLiteral("t123"));
    EXPECT_TRUE(rows("SELECT * FROM T123").isEmpty());
    QStringList cols;
    dm->GetTableColumns(QStringLiteral("T123"), cols, true);
    EXPECT_EQ(cols, QStringList{"A=VARCHAR 3"});

    const QString memo = dbf("notas.dbf");
    dobruntest::writeDbf(memo, {{"ID", 'N', 2}, {"TEXTO", 'M', 10}}, {{"1", "1"}, {"2", ""}});
    dobruntest::writeDbt(dir.file("notas.dbt"), {QByteArray("linha 1\r\nlinha 2 ") + char(0xE9)});
    TDbfFdbConverter conv2(dm->Database());
    ASSERT_TRUE(conv2.ImportFile(memo));
    EXPECT_EQ(rows("SELECT TEXTO FROM NOTAS ORDER BY ID"),
              (QStringList{QString::fromUtf8("linha 1\r\nlinha 2 é"), QString()}));

    QFile::remove(dir.file("notas.dbt"));
    TDbfFdbConverter conv3(dm->Database());
    EXPECT_THROW(conv3.ImportFile(memo), EDbError) << "a memo table without its memo file";
    EXPECT_THROW(conv3.ImportFile(dbf("missing.dbf")), EDbError);
}

TEST_F(DbfImport, AnExistingTableIsReplacedOnlyWhenTheUserAgrees)
{
    exec("CREATE TABLE VENDAS (OLD VARCHAR(5))");
    exec("INSERT INTO VENDAS VALUES ('keep')");
    const QString path = dbf("vendas.dbf");
    dobruntest::writeDbf(path, {{"NOVO", 'C', 4}}, {{"new"}});

    TDbfFdbConverter conv(dm->Database());
    QString asked;
    conv.ConfirmReplace = [&](const QString& t) {
        asked = t;
        return false;
    };
    EXPECT_FALSE(conv.ImportFile(path));
    EXPECT_EQ(asked, QStringLiteral("vendas"));
    EXPECT_EQ(rows("SELECT * FROM VENDAS"), QStringList{"keep"});

    conv.ConfirmReplace = [](const QString&) { return true; };
    EXPECT_TRUE(conv.ImportFile(path));
    EXPECT_EQ(rows("SELECT NOVO FROM VENDAS"), QStringList{"new"});
}

TEST_F(DbfImport, ARefusedCreateLeavesTheOldTable)
{
    exec("CREATE TABLE OLDT (A VARCHAR(5))");
    exec("INSERT INTO OLDT VALUES ('keep')");
    EXPECT_THROW(ReplaceTable(dm->Database(), QStringLiteral("OLDT"), true,
                              QStringLiteral("CREATE TABLE OLDT (A VARCHAR(0))")),
                 EDbError);
    EXPECT_EQ(rows("SELECT A FROM OLDT"), QStringList{"keep"});
}
