#include "dbfFdbConverter.h"

#include "DbfFiles.h"
#include "DobrunDbFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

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

TEST_F(DbfImport, HeadersThatDoNotFitTheFileAreRefusedBeforeAnythingIsWritten)
{
    exec("CREATE TABLE VENDAS (OLD VARCHAR(5))");
    exec("INSERT INTO VENDAS VALUES ('keep')");
    const std::vector<dobruntest::RawField> one = {{"NOME", 'C', 10}};
    std::vector<QByteArray> three = {"Ana", "Bia", "Caio"};
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"2000 records claimed, 3 present", dobruntest::rawDbf(one, three, 0x03, 2000), "truncado"},
        {"a record length of 65535", dobruntest::rawDbf(one, three, 0x03, -1, 65535), "truncado"},
        {"2 billion records in a small file", dobruntest::rawDbf(one, {}, 0x03, 2000000000), "2000000000 registros"},
        {"records shorter than their fields", dobruntest::rawDbf(one, three, 0x03, -1, 5), "ocupam 11"},
        {"a header longer than the file", QByteArray("\x03\x7c\x01\x01\x01\0\0\0\xff\xff\x0b\0", 12) + QByteArray(20, '\0'),
         "não é uma tabela DBF válida"},
        {"a general (picture) field", dobruntest::rawDbf({{"NOME", 'C', 3}, {"FOTO", 'G', 4}}, {"Ana"}),
         "O campo FOTO da tabela DBF é do tipo 'G'"},
        {"an integer field of the wrong width", dobruntest::rawDbf({{"QTD", 'I', 3}}, {"abc"}), "O campo QTD"},
    };
    for (const auto& c : cases) {
        const QString path = dbf("vendas.dbf");
        testsupport::writeAll(path, c.bytes);
        TDbfFdbConverter conv(dm->Database());
        conv.ConfirmReplace = [](const QString&) { return true; };
        try {
            conv.ImportFile(path);
            ADD_FAILURE() << c.what << ": imported";
        } catch (const EDbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
        }
        EXPECT_EQ(rows("SELECT * FROM VENDAS"), QStringList{"keep"}) << c.what;
    }
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_EQ(names, QStringList{"VENDAS"});
}

TEST_F(DbfImport, BinaryFieldsBlanksAndZeroBytesKeepTheirValues)
{
    using dobruntest::le;
    // 2024-01-31 is Julian day 2460341; 13:45:30.250 is 49530250 ms.
    QByteArray r1 = QByteArray("  ab\0cd  ", 9) + le(42, 4) + le(2460341, 4) + le(49530250, 4) + le(123456789, 8);
    const double d = 0.1;
    qint64 bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    r1 += le(bits, 8);
    QByteArray r2 = QByteArray("x") + QByteArray(8, ' ') + le(-7, 4) + QByteArray(8, '\0') + le(-5, 8);
    const double big = -1.5e300;
    std::memcpy(&bits, &big, sizeof big);
    r2 += le(bits, 8);
    const QString path = dbf("fox.dbf");
    testsupport::writeAll(path, dobruntest::rawDbf({{"NOME", 'C', 9}, {"QTD", 'I', 4}, {"QUANDO", 'T', 8},
                                                    {"PRECO", 'Y', 8}, {"TAXA", 'B', 8}},
                                                   {r1, r2}));
    TDbfFdbConverter conv(dm->Database());
    ASSERT_TRUE(conv.ImportFile(path));
    const QString nul(QChar(u'\0'));
    EXPECT_EQ(rows("SELECT NOME, QTD, QUANDO, PRECO, TAXA FROM FOX ORDER BY QTD DESC"),
              (QStringList{"  ab" + nul + "cd|42|2024-01-31 13:45:30.250|12345.6789|0.1",
                           "x|-7||-0.0005|-1.5e+300"}));
}

TEST_F(DbfImport, MemosOfAnyLengthFromBothMemoFormats)
{
    const QByteArray long340 = QByteArray(340, 'm');
    const QByteArray long70k = QByteArray(70000, 'k') + "fim";
    // dBASE III memo file.
    const QString dbt = dbf("notas.dbf");
    dobruntest::writeDbf(dbt, {{"ID", 'N', 2}, {"TEXTO", 'M', 10}}, {{"1", "1"}, {"2", "2"}});
    dobruntest::writeDbt(dir.file("notas.dbt"), {long340, long70k});
    TDbfFdbConverter conv(dm->Database());
    ASSERT_TRUE(conv.ImportFile(dbt));
    EXPECT_EQ(rows("SELECT TEXTO FROM NOTAS ORDER BY ID"),
              (QStringList{QString::fromLatin1(long340), QString::fromLatin1(long70k)}));

    // Visual FoxPro table with its .fpt, references as 4-byte integers.
    std::vector<QByteArray> refs;
    testsupport::writeAll(dir.file("fotos.fpt"), dobruntest::fptFile({long340, "curto"}, &refs));
    testsupport::writeAll(dir.file("fotos.dbf"),
                          dobruntest::rawDbf({{"ID", 'C', 1}, {"OBS", 'M', 4}},
                                             {"1" + refs[0], "2" + refs[1], "3" + dobruntest::le(0, 4)}, 0x30));
    TDbfFdbConverter fox(dm->Database());
    ASSERT_TRUE(fox.ImportFile(dir.file("fotos.dbf")));
    EXPECT_EQ(rows("SELECT OBS FROM FOTOS ORDER BY ID"),
              (QStringList{QString::fromLatin1(long340), "curto", ""}));
}

TEST_F(DbfImport, AnUnreadableRecordOrAnAbortKeepsTheOldTable)
{
    exec("CREATE TABLE FOTOS (OLD VARCHAR(5))");
    exec("INSERT INTO FOTOS VALUES ('keep')");
    std::vector<QByteArray> refs;
    testsupport::writeAll(dir.file("fotos.fpt"), dobruntest::fptFile({"um", "dois"}, &refs));
    // Record 3 points past the end of the memo file.
    testsupport::writeAll(dir.file("fotos.dbf"),
                          dobruntest::rawDbf({{"ID", 'C', 1}, {"OBS", 'M', 4}},
                                             {"1" + refs[0], "2" + refs[1], "3" + dobruntest::le(9999, 4)}, 0x30));
    TDbfFdbConverter conv(dm->Database());
    conv.ConfirmReplace = [](const QString&) { return true; };
    try {
        conv.ImportFile(dir.file("fotos.dbf"));
        ADD_FAILURE() << "imported";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O registro 3 da tabela DBF não pôde ser lido"))) << e.what();
    }
    EXPECT_EQ(rows("SELECT * FROM FOTOS"), QStringList{"keep"});

    // Abort after the first record.
    testsupport::writeAll(dir.file("fotos.dbf"), dobruntest::rawDbf({{"ID", 'C', 1}, {"OBS", 'M', 4}},
                                                                      {"1" + refs[0], "2" + refs[1]}, 0x30));
    int written = 0;
    conv.OnRecord = [&](int) { ++written; };
    conv.Aborted = [&] { return written > 0; };
    EXPECT_THROW(conv.ImportFile(dir.file("fotos.dbf")), EDbError);
    EXPECT_EQ(rows("SELECT * FROM FOTOS"), QStringList{"keep"});

    // And into a new name: no table at all.
    QFile::copy(dir.file("fotos.dbf"), dir.file("novas.dbf"));
    QFile::copy(dir.file("fotos.fpt"), dir.file("novas.fpt"));
    written = 0;
    EXPECT_THROW(conv.ImportFile(dir.file("novas.dbf")), EDbError);
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_EQ(names, QStringList{"FOTOS"});
}

TEST_F(DbfImport, AFifoIsRefusedInsteadOfWaitedOn)
{
    const QString fifo = dbf("cano.dbf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TDbfFdbConverter conv(dm->Database());
    EXPECT_THROW(conv.ImportFile(fifo), EDbError);

    dobruntest::writeDbf(dbf("notas.dbf"), {{"ID", 'N', 2}, {"TEXTO", 'M', 10}}, {{"1", "1"}});
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("notas.dbt")).constData(), 0600), 0);
    try {
        conv.ImportFile(dbf("notas.dbf"));
        ADD_FAILURE() << "imported";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("não é um arquivo comum"))) << e.what();
    }
}
