#include "QueryBuilderFixture.h"

#include "UQueryResultSet.h"

#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>


using namespace designertest;

namespace {

const QString kNotRelated = QStringLiteral(
    "Existem tabelas sem relacionamento! Relacione todas as tabelas ou remova as não relacionadas.");
const QString kNothingChosen = QStringLiteral("Selecione pelo menos um campo de uma tabela para gerar a consulta.");

std::string xmlText(pugi::xml_node n)
{
    std::ostringstream out;
    n.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

TEST_P(QueryBuilderTest, GenerateRefusesUnrelatedTablesAndAnEmptyChoice)
{
    connectedLabel();
    ASSERT_GE(open("CLIENTES"), 0);
    EXPECT_EQ(model().GenerateSql(), TQueryBuilderModel::TGenerateResult::NothingChosen);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kNothingChosen);
    EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Information);

    ASSERT_GE(open("PEDIDOS", 300, 0), 0);
    tick("CLIENTES", "NOME");
    ui->messages.clear();
    EXPECT_FALSE(model().AllTablesRelated());
    EXPECT_EQ(model().GenerateSql(), TQueryBuilderModel::TGenerateResult::TablesNotRelated);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, kNotRelated);
    EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Error);
    EXPECT_TRUE(model().GetSqlText().isEmpty());

    // A table the connection does not list opens no window.
    EXPECT_EQ(open("NAO_EXISTE"), -1);
    EXPECT_EQ(model().WindowCount(), 2);
}

TEST_P(QueryBuilderTest, DroppingAColumnRelatesTheTablesAndKeepsBothFieldsTicked)
{
    connectedLabel();
    open("CLIENTES");
    open("PEDIDOS", 300, 0);
    // Onto its own list: refused.
    EXPECT_FALSE(model().CanDrop(window("PEDIDOS"), window("PEDIDOS")));
    EXPECT_FALSE(relate("PEDIDOS", "CLIENTE", "PEDIDOS", "CODIGO"));
    // Nothing under the drop point.
    EXPECT_FALSE(model().DropColumn(window("PEDIDOS"), QStringLiteral("CLIENTE"), window("CLIENTES"), QString()));
    EXPECT_EQ(structure().Relations.Count(), 0);

    ASSERT_TRUE(relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO"));
    ASSERT_EQ(structure().Relations.Count(), 1);
    const TRelation* r = structure().Relations.GetItem(0);
    // The field under the drop point is the source.
    EXPECT_EQ(r->GetTableName() + u'.' + r->GetFieldName(), QStringLiteral("CLIENTES.CODIGO"));
    EXPECT_EQ(r->GetTargetTableName() + u'.' + r->GetTargetFieldName(), QStringLiteral("PEDIDOS.CLIENTE"));
    EXPECT_TRUE(model().IsTicked(window("CLIENTES"), QStringLiteral("CODIGO")));
    EXPECT_TRUE(model().IsTicked(window("PEDIDOS"), QStringLiteral("CLIENTE")));
    // The drop point's field got its row first, so it stands lower.
    EXPECT_EQ(rowsTopDown(), (QStringList{"PEDIDOS.CLIENTE", "CLIENTES.CODIGO"}));
    EXPECT_TRUE(model().AllTablesRelated());

    // A related field cannot be unticked, from either side.
    EXPECT_TRUE(tick("CLIENTES", "CODIGO", false));
    EXPECT_TRUE(tick("PEDIDOS", "CLIENTE", false));
    EXPECT_EQ(model().RowCount(), 2);

    // Once the relation is gone, it can.
    EXPECT_FALSE(model().RemoveRelation(window("CLIENTES"), QStringLiteral("NOME")));
    EXPECT_TRUE(model().RemoveRelation(window("PEDIDOS"), QStringLiteral("CLIENTE")));
    EXPECT_FALSE(tick("PEDIDOS", "CLIENTE", false));
    EXPECT_EQ(rowsTopDown(), QStringList{"CLIENTES.CODIGO"});
    EXPECT_EQ(structure().Conditions.Count(), 1);
    EXPECT_EQ(structure().CacheTables.FindByName(QStringLiteral("PEDIDOS"))->Fields.Count(), 0);
}

TEST_P(QueryBuilderTest, AllTablesRelatedNeedsEveryOpenWindowInARelation)
{
    connectedLabel();
    EXPECT_TRUE(model().AllTablesRelated()) << "no window";
    open("CLIENTES");
    EXPECT_TRUE(model().AllTablesRelated()) << "one window";
    open("PEDIDOS");
    open("PRODUTOS");
    relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO");
    EXPECT_FALSE(model().AllTablesRelated()) << "PRODUTOS alone";
    relate("PEDIDOS", "PRODUTO", "PRODUTOS", "ID");
    EXPECT_TRUE(model().AllTablesRelated());

    // Closing a window takes its relations, rows, conditions and chosen
    // table with it and gives the palette its button back.
    EXPECT_FALSE(model().PaletteTables().contains(QStringLiteral("PRODUTOS")));
    model().CloseTableWindow(window("PRODUTOS"));
    EXPECT_TRUE(model().PaletteTables().contains(QStringLiteral("PRODUTOS")));
    EXPECT_EQ(structure().Relations.Count(), 1);
    EXPECT_EQ(structure().CacheTables.FindByName(QStringLiteral("PRODUTOS")), nullptr);
    EXPECT_EQ(rowsTopDown(), (QStringList{"PEDIDOS.PRODUTO", "PEDIDOS.CLIENTE", "CLIENTES.CODIGO"}));
    EXPECT_EQ(structure().Conditions.Count(), 3);
    EXPECT_TRUE(model().AllTablesRelated());
}

TEST_P(QueryBuilderTest, PaletteListsTablesWithoutWindowMatchingTheFilter)
{
    connectedLabel();
    open("PEDIDOS");
    model().SetFilter(QStringLiteral("ClI"));
    EXPECT_EQ(model().PaletteTables(), QStringList{"CLIENTES"});
    model().SetFilter(QStringLiteral("uto"));
    EXPECT_EQ(model().PaletteTables(), QStringList{"PRODUTOS"});
    model().SetFilter(QStringLiteral("os"));
    EXPECT_EQ(model().PaletteTables(), QStringList{"PRODUTOS"}) << "PEDIDOS has its window";
    model().SetFilter(QString());
    EXPECT_EQ(model().PaletteTables(), (QStringList{"CLIENTES", "PRODUTOS"}));
}

TEST_P(QueryBuilderTest, AliasesStayUniqueAndKeepTheirLength)
{
    connectedLabel();
    open("CLIENTES");
    open("PEDIDOS");
    open("PRODUTOS");
    tick("CLIENTES", "CODIGO");
    tick("PEDIDOS", "CODIGO");
    tick("PRODUTOS", "CODIGO");
    auto alias = [&](const char* t, const char* f) {
        return model().Row(model().FindConditionFrame(QString::fromLatin1(t), QString::fromLatin1(f)))
            .Condition->Field->Alias;
    };
    EXPECT_EQ(alias("CLIENTES", "CODIGO"), QStringLiteral("CODIGO"));
    EXPECT_EQ(alias("PEDIDOS", "CODIGO"), QStringLiteral("CODI_1"));
    EXPECT_EQ(alias("PRODUTOS", "CODIGO"), QStringLiteral("CODI_2"));

    tick("CLIENTES", "NOME");
    const int nome = model().FindConditionFrame(QStringLiteral("CLIENTES"), QStringLiteral("NOME"));
    const int cidade = (tick("CLIENTES", "CIDADE"), model().FindConditionFrame(QStringLiteral("CLIENTES"), QStringLiteral("CIDADE")));
    // Typing another row's alias and leaving the edit numbers it.
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {
        {"NOME", "NO_1"},     // taken by the NOME row
        {"", "1"},            // empty becomes "1"
        {"PREÇO-2", "PRE_O_2"}, // only 0-9, A-Z and "_"
        {"CODI_1", "CODI_3"},  // CODI_1 and CODI_2 taken
        {"CIDADE", "CIDADE"},  // its own alias
    };
    for (const Case& c : cases) {
        model().SetAlias(cidade, QString::fromUtf8(c.typed));
        EXPECT_EQ(model().AliasExit(cidade), QString::fromUtf8(c.result)) << c.typed;
    }
    EXPECT_EQ(model().Row(nome).Condition->Field->Alias, QStringLiteral("NOME"));
}

TEST_P(QueryBuilderTest, GeneratedSqlRunsWithConditionsOrderAndGrouping)
{
    connectedLabel();
    open("CLIENTES");
    open("PEDIDOS", 300, 0);
    relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO");
    tick("CLIENTES", "NOME");
    tick("PEDIDOS", "VALOR");
    const int valor = model().FindConditionFrame(QStringLiteral("PEDIDOS"), QStringLiteral("VALOR"));
    // A blank text adds nothing; the typed one is added as typed.
    model().SetBoxText(valor, QStringLiteral("   "));
    EXPECT_FALSE(model().AddConditionText(valor));
    model().SetBoxText(valor, QStringLiteral("> 2"));
    EXPECT_TRUE(model().AddConditionText(valor));
    EXPECT_TRUE(model().Row(valor).BoxText.isEmpty());
    model().SetOrder(valor, 1);

    ASSERT_EQ(model().GenerateSql(), TQueryBuilderModel::TGenerateResult::Generated);
    const QString sql = model().GetSqlText();
    EXPECT_TRUE(sql.contains(QStringLiteral("PEDIDOS.VALOR > 2"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("CLIENTES.CODIGO = PEDIDOS.CLIENTE"))) << sql.toStdString();

    dm->ExecSQL();
    ASSERT_TRUE(dm->QueryResult().IsOpen()) << ui->texts().join(u'|').toStdString();
    const TQueryResultSet& r = dm->QueryResult();
    // The select list runs from the top row down: VALOR, NOME, CLIENTE, CODIGO.
    EXPECT_EQ(r.FieldNames(), (QStringList{"VALOR", "NOME", "CLIENTE", "CODIGO"}));
    ASSERT_EQ(r.RowCount(), 2);
    EXPECT_DOUBLE_EQ(r.Value(0, 0).toDouble(), 7.25);
    EXPECT_EQ(r.Value(0, 1).toString(), QStringLiteral("O'Brien"));
    EXPECT_DOUBLE_EQ(r.Value(1, 0).toDouble(), 2.5);

    // Moving VALOR down puts it last in the select list.
    EXPECT_FALSE(model().CanExecute());
    model().CloseResult();
    EXPECT_TRUE(model().CanExecute());
    for (int i = 0; i < 3; ++i)
        model().MoveDown(model().FindConditionFrame(QStringLiteral("PEDIDOS"), QStringLiteral("VALOR")));
    EXPECT_EQ(rowsTopDown().last(), QStringLiteral("PEDIDOS.VALOR"));
    model().MoveUp(model().FindConditionFrame(QStringLiteral("PEDIDOS"), QStringLiteral("VALOR")));
    EXPECT_EQ(rowsTopDown().at(2), QStringLiteral("PEDIDOS.VALOR"));
    // Grouped by every field, without the order.
    for (int i = 0; i < model().RowCount(); ++i) {
        model().SetGroup(i, true);
        model().SetOrder(i, 0);
    }
    model().GenerateSql();
    dm->ExecSQL();
    ASSERT_TRUE(dm->QueryResult().IsOpen()) << ui->texts().join(u'|').toStdString();
    EXPECT_EQ(dm->QueryResult().FieldNames(), (QStringList{"NOME", "CLIENTE", "VALOR", "CODIGO"}));
    EXPECT_EQ(dm->QueryResult().RowCount(), 2);
}

TEST(QueryBuilderInCondition, ValuesAreQuotedByTypeWithDotDecimals)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    struct Case {
        QVariantList values;
        int type;
        const char* text;
    } cases[] = {
        {{QStringLiteral("ABC"), QStringLiteral("D")}, QMetaType::QString, "IN ('ABC', 'D')"},
        {{1, 2}, QMetaType::Int, "IN (1, 2)"},
        {{QStringLiteral("O'Brien")}, QMetaType::QString, "IN ('O''Brien')"},
        {{qlonglong(9000000000LL)}, QMetaType::LongLong, "IN (9000000000)"},
        {{2.5, 1000.0}, QMetaType::Double, "IN (2.5, 1000)"},
        {{QDate(2024, 3, 1)}, QMetaType::QDate, "IN ('2024-03-01')"},
        {{QDateTime(QDate(2024, 3, 4), QTime(8, 0, 0, 250))}, QMetaType::QDateTime, "IN ('2024-03-04 08:00:00.250')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQueryBuilderModel::InCondition(c.values, c.type), QString::fromUtf8(c.text)) << c.text;
    QLocale::setDefault(before);
}

// The IN list made of a date-time column's values, read back from a
// database, and the rows it selects there.
namespace {

struct TDateTimeRun {
    int Type = QMetaType::UnknownType;
    QString Condition;
    QList<int> Ids;
    QString Error;
};

TDateTimeRun runDateTimeCondition(const QSqlDatabase& db)
{
    TDateTimeRun r;
    QSqlQuery q(db);
    QVariantList values;
    for (const char* sql : {"CREATE TABLE ENTREGAS (ID INTEGER, QUANDO TIMESTAMP)",
                            "INSERT INTO ENTREGAS VALUES (1, '2024-03-04 08:00:00.000')",
                            "INSERT INTO ENTREGAS VALUES (2, '2024-03-04 17:30:15.500')",
                            "INSERT INTO ENTREGAS VALUES (3, '2024-12-31 23:59:59.000')",
                            "SELECT QUANDO FROM ENTREGAS WHERE ID IN (1, 2) ORDER BY ID"})
        if (!q.exec(QString::fromLatin1(sql))) {
            r.Error = q.lastError().text();
            return r;
        }
    while (q.next()) {
        values << q.value(0);
        r.Type = q.record().field(0).metaType().id();
    }
    r.Condition = TQueryBuilderModel::InCondition(values, r.Type);
    if (!q.exec(QStringLiteral("SELECT ID FROM ENTREGAS WHERE QUANDO ") + r.Condition + QStringLiteral(" ORDER BY ID"))) {
        r.Error = r.Condition + QStringLiteral(": ") + q.lastError().text();
        return r;
    }
    while (q.next())
        r.Ids << q.value(0).toInt();
    return r;
}

} // namespace

class QueryBuilderDateTimeCondition : public testsupport::OnEachDatabase {};

TEST_P(QueryBuilderDateTimeCondition, RunsOnTheDatabaseItCameFrom)
{
    testsupport::TempDatabase db(GetParam());
    const TDateTimeRun r = runDateTimeCondition(db.conn.Database());
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_FALSE(r.Condition.contains(u'T')) << r.Condition.toStdString();
    EXPECT_EQ(r.Ids, (QList<int>{1, 2})) << r.Condition.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Databases, QueryBuilderDateTimeCondition, testsupport::allDatabases(),
                         testsupport::databaseTestName);

// The same through ODBC: a data source of the SQLite ODBC driver in a
// private odbc.ini, whose TIMESTAMP columns arrive as date-times.
TEST(QueryBuilderDateTimeConditionOdbc, RunsThroughAnOdbcDataSource)
{
    const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
    if (!QFile::exists(driver))
        GTEST_SKIP() << "the SQLite ODBC driver is not installed (libsqliteodbc, scripts/install-deps)";
    ASSERT_EQ(testsupport::keepOdbcIniReaderLoaded().toStdString(), "");
    testsupport::TempDir dir;
    const QString ini = dir.file(QStringLiteral("odbc.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[ravuna_entregas]\nDriver=%1\nDatabase=%2\n")
                .arg(driver, dir.file(QStringLiteral("entregas.sqlite")))
                .toUtf8());
    f.close();
    qputenv("ODBCINI", ini.toLocal8Bit());
    qputenv("ODBCSYSINI", dir.path().toLocal8Bit());
    const struct TUnset {
        ~TUnset()
        {
            qunsetenv("ODBCINI");
            qunsetenv("ODBCSYSINI");
        }
    } unset;
    TSqlConnection c;
    c.DriverName = QStringLiteral("ODBC");
    c.Params = QStringList{QStringLiteral("Database=ravuna_entregas")};
    c.Open();
    ASSERT_TRUE(c.Connected());
    const TDateTimeRun r = runDateTimeCondition(c.Database());
    c.Close();
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Type, int(QMetaType::QDateTime)) << "the driver hands date-times";
    EXPECT_EQ(r.Condition, QStringLiteral("IN ('2024-03-04 08:00:00.000', '2024-03-04 17:30:15.500')"));
    EXPECT_EQ(r.Ids, (QList<int>{1, 2}));
}

TEST_P(QueryBuilderTest, CreateConditionFillsTheBoxOfTheRowWithThatAlias)
{
    connectedLabel();
    open("CLIENTES");
    model().MarkAll(window("CLIENTES"));
    model().SetSorted(false);
    ASSERT_EQ(model().GenerateSql(), TQueryBuilderModel::TGenerateResult::Generated);
    dm->ExecSQL();
    const TQueryResultSet& r = dm->QueryResult();
    ASSERT_TRUE(r.IsOpen());
    const int nome = int(r.FieldNames().indexOf(QStringLiteral("NOME")));
    const int codigo = int(r.FieldNames().indexOf(QStringLiteral("CODIGO")));
    int flashed = -1;
    QObject::connect(&model(), &TQueryBuilderModel::FlashRow, [&](int row) { flashed = row; });

    // Rows in any order come out in result order.
    EXPECT_EQ(model().CreateInCondition(nome, {1, 0}), QStringLiteral("IN ('Ana', 'O''Brien')"));
    const int row = model().FindConditionFrame(QStringLiteral("CLIENTES"), QStringLiteral("NOME"));
    EXPECT_EQ(model().Row(row).BoxText, QStringLiteral("IN ('Ana', 'O''Brien')"));
    EXPECT_EQ(flashed, row);
    EXPECT_TRUE(model().Row(row).Condition->Texts.isEmpty()) << "not yet added";
    EXPECT_EQ(model().CreateInCondition(codigo, {2, 0}), QStringLiteral("IN (1, 3)"));

    // No row with that alias: nothing.
    model().SetAlias(row, QStringLiteral("OUTRO"));
    EXPECT_TRUE(model().CreateInCondition(nome, {0}).isEmpty());
}

TEST_P(QueryBuilderTest, MarkingRecordsForPrinting)
{
    connectedLabel();
    TResultSetManager& m = *dm->Label()->Manager();
    m.SetStoredSelection({4});
    model().MarkForPrinting({});
    EXPECT_FALSE(m.HasSelection());
    EXPECT_TRUE(ui->messages.empty()) << "emptied silently";

    model().MarkForPrinting({2, 0});
    EXPECT_EQ(m.StoredSelection(), (std::vector<int>{1, 3}));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Selecionados 2 registros."));
    EXPECT_EQ(ui->messages[0].icon, TMessageIcon::Information);

    dm->Label()->GroupLabels = true;
    model().MarkForPrinting({1});
    EXPECT_EQ(ui->messages.back().text,
              QStringLiteral("Selecionados 1 registros.\r\nA opção de empilhar etiquetas na impressão está ativa, "
                             "porém não é possível empilhar com uma seleção de registros."));

    ui->messages.clear();
    model().RemovePrintSelection();
    EXPECT_FALSE(m.HasSelection());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Seleção de registros removida."));
    model().RemovePrintSelection();
    EXPECT_EQ(ui->messages.size(), 1u) << "nothing to remove";
}

TEST_P(QueryBuilderTest, LabelCountFollowsRepeatAndSelection)
{
    connectedLabel();
    // The count is of the query the builder holds now, not of the label's
    // stored one (which the builder's query replaces only when it closes).
    dm->Label()->Manager()->SQLText = QStringLiteral("SELECT CODIGO FROM CLIENTES WHERE CODIGO = 1");
    model().SetQueryText(QStringLiteral("SELECT CODIGO, CLIENTE FROM PEDIDOS"));
    EXPECT_EQ(model().LabelCount(), 3);
    EXPECT_EQ(dm->Label()->Manager()->SQLText, QStringLiteral("SELECT CODIGO FROM CLIENTES WHERE CODIGO = 1"));
    dm->Label()->RepeatPrintTimes = 2;
    EXPECT_EQ(model().LabelCount(), 6);
    dm->Label()->RepeatPrintByField = true;
    dm->Label()->RepeatPrintFieldName = QStringLiteral("CLIENTE");
    EXPECT_EQ(model().LabelCount(), 5);
    dm->Label()->Manager()->SetStoredSelection({2});
    EXPECT_EQ(model().LabelCount(), 2);
}

TEST_P(QueryBuilderTest, LayoutElementIsWrittenExactly)
{
    connectedLabel();
    model().SetWindowState(900, 620, true);
    model().SetSorted(true);
    model().SetTablePrefix(false);
    open("CLIENTES");
    open("PEDIDOS");
    model().SetWindowBounds(window("CLIENTES"), QRect(10, 20, 150, 120));
    model().SetWindowBounds(window("PEDIDOS"), QRect(300, 40, 160, 130));
    relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO");
    tick("CLIENTES", "NOME");
    model().SetQueryText(QStringLiteral("  SELECT 1  \r\n"));

    pugi::xml_document doc;
    model().WriteXml(doc);
    // Sorted list: CIDADE, CODIGO, NOME; the last ticked entry is the
    // list's last, so no ";" follows it. Rows in the order they were added.
    EXPECT_EQ(xmlText(doc.first_child()),
              "<sql-builder-wizard width=\"900\" height=\"620\" maximized=\"1\" sorted=\"1\" tableprefix=\"0\">"
              "<sql-query><![CDATA[SELECT 1]]></sql-query><form-tables>"
              "<formtable left=\"10\" top=\"20\" width=\"150\" height=\"120\"><tablename><![CDATA[CLIENTES]]></tablename>"
              "<checks><![CDATA[CODIGO;NOME]]></checks></formtable>"
              "<formtable left=\"300\" top=\"40\" width=\"160\" height=\"130\"><tablename><![CDATA[PEDIDOS]]></tablename>"
              "<checks><![CDATA[CLIENTE;]]></checks></formtable></form-tables>"
              "<condition-frames>"
              "<condition-frame><table-name><![CDATA[CLIENTES]]></table-name><field-name><![CDATA[CODIGO]]></field-name></condition-frame>"
              "<condition-frame><table-name><![CDATA[PEDIDOS]]></table-name><field-name><![CDATA[CLIENTE]]></field-name></condition-frame>"
              "<condition-frame><table-name><![CDATA[CLIENTES]]></table-name><field-name><![CDATA[NOME]]></field-name></condition-frame>"
              "</condition-frames></sql-builder-wizard>");
}

TEST_P(QueryBuilderTest, RestoreReadsDefaultsTicksAndSkipsWhatIsMissing)
{
    connectedLabel();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<label><sql-builder-wizard tableprefix=\"1\">"
                                "<sql-query><![CDATA[  SELECT X FROM Y \n]]></sql-query><form-tables>"
                                "<formtable><tablename><![CDATA[clientes]]></tablename><checks><![CDATA[CODIGO;NOME;]]></checks></formtable>"
                                "<formtable left=\"5\"><tablename><![CDATA[SUMIU]]></tablename></formtable>"
                                "<formtable left=\"200\" top=\"7\" width=\"180\" height=\"90\"><tablename><![CDATA[PEDIDOS]]></tablename>"
                                "<checks><![CDATA[;NAO_HA;VALOR]]></checks></formtable>"
                                "</form-tables><condition-frames>"
                                "<condition-frame><table-name><![CDATA[CLIENTES]]></table-name><field-name><![CDATA[NOME]]></field-name></condition-frame>"
                                "</condition-frames></sql-builder-wizard></label>"));
    model().ReadXml(doc.child("label"));
    EXPECT_EQ(model().WindowCount(), 0) << "nothing before it is applied";
    model().ApplyKeptLayout();
    EXPECT_FALSE(model().HasPendingLayout());
    EXPECT_EQ(model().Width(), 0);
    EXPECT_EQ(model().Height(), 0);
    EXPECT_FALSE(model().Maximized());
    EXPECT_FALSE(model().SortedFields());
    EXPECT_TRUE(model().TablePrefix());
    EXPECT_EQ(model().QueryText(), QStringLiteral("SELECT X FROM Y"));
    ASSERT_EQ(model().WindowCount(), 2);
    EXPECT_EQ(model().Window(0).TableName, QStringLiteral("CLIENTES"));
    EXPECT_EQ(model().Window(0).Bounds, QRect(0, 0, 255, 255));
    EXPECT_EQ(model().Window(1).Bounds, QRect(200, 7, 180, 90));
    EXPECT_EQ(model().Window(0).Ticked, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(model().Window(1).Ticked, (std::vector<bool>{false, false, false, true}));
    // The condition row names a field with no condition: skipped. Ticks
    // alone choose nothing.
    EXPECT_EQ(model().RowCount(), 0);
    EXPECT_EQ(structure().Conditions.Count(), 0);
}

TEST_P(QueryBuilderTest, SavedLabelReopensWithTheSameWindowsTicksRelationsAndRowOrder)
{
    connectedLabel();
    open("CLIENTES", 10, 10);
    open("PEDIDOS", 250, 30);
    open("PRODUTOS", 500, 10);
    relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO");
    relate("PEDIDOS", "PRODUTO", "PRODUTOS", "ID");
    tick("CLIENTES", "NOME");
    tick("PRODUTOS", "DESCRICAO");
    const int nome = model().FindConditionFrame(QStringLiteral("CLIENTES"), QStringLiteral("NOME"));
    model().SetBoxText(nome, QStringLiteral("<> 'Rui'"));
    model().AddConditionText(nome);
    model().MoveDown(model().FindConditionFrame(QStringLiteral("PRODUTOS"), QStringLiteral("DESCRICAO")));
    model().GenerateSql();
    const QStringList rows = rowsTopDown();
    const QString sql = model().GetSqlText();
    pugi::xml_document before;
    model().WriteXml(before);

    const QString path = dir.file(QStringLiteral("consulta.lfx"));
    dm->SqlBuilder(); // the window's query becomes the label's
    ASSERT_TRUE(dm->SaveLabelFile(path));
    ui->answers = {TAskAnswer::No};
    ASSERT_TRUE(dm->CloseFile());

    // Reopening connects by itself and applies the layout after the connect.
    ASSERT_TRUE(dm->OpenLabelFile(path));
    ASSERT_TRUE(dm->MainConnection().Connected());
    EXPECT_EQ(model().WindowCount(), 3);
    EXPECT_EQ(rowsTopDown(), rows);
    EXPECT_EQ(model().GetSqlText(), sql);
    EXPECT_EQ(structure().Relations.Count(), 2);
    pugi::xml_document after;
    model().WriteXml(after);
    EXPECT_EQ(xmlText(after.first_child()), xmlText(before.first_child()));
    EXPECT_TRUE(dm->QueryResult().IsOpen()) << "the stored query ran";
    EXPECT_EQ(dm->QueryResult().RowCount(), 3);

    // A disconnect keeps the layout; saving then writes it back, and the
    // next connect restores windows and ticks (the rows went with the
    // structure).
    dm->Disconnect();
    EXPECT_EQ(model().WindowCount(), 0);
    pugi::xml_document kept;
    model().WriteXml(kept);
    EXPECT_EQ(xmlText(kept.first_child()), xmlText(before.first_child()));
    dm->TryConnect(true);
    EXPECT_EQ(model().WindowCount(), 3);
    EXPECT_TRUE(model().IsTicked(window("PRODUTOS"), QStringLiteral("DESCRICAO")));
    EXPECT_EQ(model().RowCount(), 0);
}

TEST_P(QueryBuilderTest, SavingBeforeAnyConnectKeepsThePendingLayout)
{
    connectedLabel();
    open("CLIENTES", 10, 10);
    open("PEDIDOS", 250, 30);
    relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO");
    model().GenerateSql();
    dm->SqlBuilder();
    const QString path = dir.file(QStringLiteral("pendente.lfx"));
    ASSERT_TRUE(dm->SaveLabelFile(path));
    pugi::xml_document first;
    model().WriteXml(first);
    ui->answers = {TAskAnswer::No};
    ASSERT_TRUE(dm->CloseFile());

    // Opened where the database cannot be reached: the layout waits.
    settings->WriteBool(QStringLiteral("no-open-connect"), true);
    ASSERT_TRUE(dm->OpenLabelFile(path));
    ASSERT_FALSE(dm->MainConnection().Connected());
    EXPECT_TRUE(model().HasPendingLayout());
    EXPECT_EQ(model().WindowCount(), 0);
    EXPECT_EQ(model().QueryText(), dm->Label()->Manager()->SQLText.trimmed()) << "the stored query meanwhile";
    pugi::xml_document waiting;
    model().WriteXml(waiting);
    EXPECT_EQ(xmlText(waiting.first_child()), xmlText(first.first_child()));
    const QString again = dir.file(QStringLiteral("pendente2.lfx"));
    ASSERT_TRUE(dm->SaveLabelFile(again));
    ui->answers = {TAskAnswer::No};
    ASSERT_TRUE(dm->CloseFile());

    ASSERT_TRUE(dm->OpenLabelFile(again));
    dm->MainConnection().DriverName = driver;
    dm->MainConnection().Params = params;
    dm->TryConnect(true);
    ASSERT_TRUE(dm->MainConnection().Connected());
    EXPECT_EQ(model().WindowCount(), 2);
    EXPECT_EQ(structure().Relations.Count(), 1);
    pugi::xml_document back;
    model().WriteXml(back);
    EXPECT_EQ(xmlText(back.first_child()), xmlText(first.first_child()));
}

TEST_P(QueryBuilderTest, TablesClosedAfterTheBuilderWasClosedStayClosedInTheFile)
{
    connectedLabel();
    open("CLIENTES", 10, 10);
    open("PEDIDOS", 250, 30);
    relate("PEDIDOS", "CLIENTE", "CLIENTES", "CODIGO");
    model().GenerateSql();
    // The builder is closed once (its close takes a snapshot), opened again
    // and every table window is closed before it is closed again.
    model().SnapshotLayout();
    model().CloseTableWindow(window("PEDIDOS"));
    model().CloseTableWindow(window("CLIENTES"));
    model().SnapshotLayout();
    pugi::xml_document now;
    model().WriteXml(now);
    EXPECT_FALSE(now.first_child().child("form-tables").child("formtable")) << xmlText(now.first_child());
    EXPECT_FALSE(now.first_child().child("condition-frames").child("condition-frame"));

    const QString path = dir.file(QStringLiteral("fechadas.lfx"));
    ASSERT_TRUE(dm->SaveLabelFile(path));
    ui->answers = {TAskAnswer::No};
    ASSERT_TRUE(dm->CloseFile());
    ASSERT_TRUE(dm->OpenLabelFile(path));
    ASSERT_TRUE(dm->MainConnection().Connected());
    EXPECT_EQ(model().WindowCount(), 0);
    EXPECT_EQ(structure().Relations.Count(), 0);
}

TEST_P(QueryBuilderTest, SingleTableQueryStartsOverWithEveryField)
{
    connectedLabel();
    open("CLIENTES");
    open("PEDIDOS");
    ui->singleTable = QStringLiteral("PRODUTOS");
    dm->SingleTableQuery();
    ASSERT_EQ(model().WindowCount(), 1);
    EXPECT_EQ(model().Window(0).TableName, QStringLiteral("PRODUTOS"));
    EXPECT_EQ(model().Window(0).Ticked, std::vector<bool>(6, true));
    EXPECT_EQ(structure().CacheTables.Count(), 1);
    ASSERT_TRUE(dm->QueryResult().IsOpen()) << ui->texts().join(u'|').toStdString();
    // The top row, the last ticked, comes first.
    EXPECT_EQ(dm->QueryResult().FieldNames(),
              (QStringList{"QUANTIDADE", "EAN13", "PRECO", "DESCRICAO", "CODIGO", "ID"}));
}

TEST_P(QueryBuilderTest, ConstantsMenuListsReferencesAndAppendsToTheBox)
{
    connectedLabel();
    TConst* c = dm->Scripting().Constants().AddNew();
    c->SetName(QStringLiteral("CIDADE"));
    dm->Scripting().Constants().AddNew()->SetName(QStringLiteral("LOJA"));
    EXPECT_EQ(model().ConstantsMenu(), (QStringList{"{$CIDADE}", "{$LOJA}"}));
    open("CLIENTES");
    tick("CLIENTES", "CIDADE");
    model().SetBoxText(0, QStringLiteral("= "));
    model().InsertConstant(0, QStringLiteral("{$CIDADE}"));
    EXPECT_EQ(model().Row(0).BoxText, QStringLiteral("= {$CIDADE}"));
    dm->Scripting().ClearConstants();
}

INSTANTIATE_TEST_SUITE_P(Databases, QueryBuilderTest, builderDatabases(), testsupport::databaseTestName);

TEST(QueryBuilderLines, PointsFollowTheWindowsSidesAndTheEntry)
{
    // Window at x 100, list top 120 in the area, entry height 16, 20 px
    // more outer than client height.
    auto end = [](int left, int entryTop) {
        TRelationLineEnd e;
        e.Window = QRect(left, 100, 150, 160);
        e.ListTop = 120;
        e.EntryTop = entryTop;
        e.EntryHeight = 16;
        e.ListHeight = 130;
        e.FrameExtra = 21;
        return e;
    };
    struct Case {
        const char* what;
        TRelationLineEnd source, target;
        QPoint s, ss, ts, t;
    } cases[] = {
        {"target right of source", end(100, 32), end(400, 0), {250, 178}, {260, 178}, {388, 146}, {398, 146}},
        {"target left of source", end(400, 32), end(100, 0), {398, 178}, {388, 178}, {260, 146}, {250, 146}},
        {"entry scrolled below", end(100, 200), end(400, 0), {250, 279}, {260, 279}, {388, 146}, {398, 146}},
        {"entry scrolled above", end(100, -16), end(400, 0), {250, 121}, {260, 121}, {388, 146}, {398, 146}},
    };
    for (const Case& c : cases) {
        const TRelationLine l = TQueryBuilderModel::LinePoints(c.source, c.target);
        EXPECT_EQ(l.Source, c.s) << c.what;
        EXPECT_EQ(l.SourceStub, c.ss) << c.what;
        EXPECT_EQ(l.TargetStub, c.ts) << c.what;
        EXPECT_EQ(l.Target, c.t) << c.what;
    }
}
