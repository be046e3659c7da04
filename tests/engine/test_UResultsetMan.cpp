#include "DbFixture.h"
#include "UResultsetMan.h"

#include "DataProtection.h"
#include "MessageBox.h"

#include <QSqlRecord>

#include <pugixml.hpp>

#include <sstream>

using testsupport::TempDatabase;

namespace {

void setConst(TScripting& s, const char* name, const QString& value)
{
    TConst* c = s.Constants().AddNew();
    c->SetName(QString::fromUtf8(name));
    c->SetValue(value);
}

// ITENS: six rows; COPIAS holds a number, an empty text or a word.
class ResultSet : public testsupport::OnEachDatabase {
protected:
    void SetUp() override
    {
        OnEachDatabase::SetUp();
        if (IsSkipped())
            return;
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        db = std::make_unique<TempDatabase>(GetParam());
        db->exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, NOME VARCHAR(30), VALOR NUMERIC(10,2), "
                                "COPIAS VARCHAR(5), DIA DATE)"));
        const char* rows[] = {
            "1, 'um', 1.50, '2', '2024-01-31'", "2, 'dois', 10.25, '', NULL", "3, 'três', NULL, 'abc', '2024-02-29'",
            "4, 'quatro', -4.00, '1', NULL",    "5, 'cinco', 100.00, '3', NULL", "6, 'seis', 0.75, '0', NULL",
        };
        for (const char* r : rows)
            db->exec(QStringLiteral("INSERT INTO ITENS VALUES (%1)").arg(QString::fromUtf8(r)));
        ds.Connection = &db->conn;
        rs = std::make_unique<TResultSetManager>(&ds, &script);
        rs->SQLText = QStringLiteral("SELECT ID, NOME, VALOR, COPIAS, DIA FROM ITENS ORDER BY ID");
    }

    QString text(const char* field) { return rs->FieldText(QString::fromUtf8(field)).value_or(QStringLiteral("<none>")); }

    testsupport::TempDir home;
    std::unique_ptr<TempDatabase> db;
    TSqlDataSet ds;
    TScripting script;
    std::unique_ptr<TResultSetManager> rs;
};

} // namespace

TEST_P(ResultSet, OpenKeepsEveryRowWithRandomAccess)
{
    ASSERT_TRUE(rs->Open());
    EXPECT_EQ(rs->RowCount(), 6);
    QStringList names;
    for (const char* n : {"ID", "NOME", "VALOR", "COPIAS", "DIA"})
        names << db->stored(QString::fromLatin1(n));
    EXPECT_EQ(rs->FieldNames(), names);
    EXPECT_EQ(rs->RecNo(), 1);
    EXPECT_EQ(text("valor"), QStringLiteral("1,5"));
    // SQLite keeps dates as the text stored.
    EXPECT_EQ(text("Dia"), GetParam() == TempDatabase::SQLite ? QStringLiteral("2024-01-31") : QStringLiteral("31/01/2024"));
    rs->MoveTo(3);
    EXPECT_EQ(rs->RecNo(), 3);
    EXPECT_EQ(text("NOME"), QStringLiteral("três"));
    EXPECT_EQ(text("VALOR"), QString()); // null
    EXPECT_EQ(text("NOPE"), QStringLiteral("<none>"));
    rs->MoveTo(6);
    EXPECT_EQ(text("ID"), QStringLiteral("6"));
    rs->MoveTo(99); // out of range: stays
    EXPECT_EQ(rs->RecNo(), 6);

    // The template functions read the current record.
    EXPECT_EQ(script.Evaluate(QStringLiteral("[[FieldValue(\"nome\")]]/[[ResultSet(\"VALOR\")]]")),
              QStringLiteral("seis/0,75"));
}

TEST_P(ResultSet, TakesFieldNamesOfAQueryRunElsewhereAndClearsThem)
{
    ASSERT_TRUE(rs->Open());
    // The designer runs its own query on the same connection.
    QSqlQuery own(db->conn.Database());
    ASSERT_TRUE(own.exec(QStringLiteral("SELECT NOME, ID AS CODIGO FROM ITENS")));
    rs->TakeFieldNames(own.record());
    EXPECT_EQ(rs->FieldNames(), (QStringList{db->stored(QStringLiteral("NOME")), db->stored(QStringLiteral("CODIGO"))}));
    EXPECT_EQ(rs->FindField(QStringLiteral("codigo")), 1);
    EXPECT_EQ(rs->FindField(QStringLiteral("VALOR")), -1);
    // The rows of the manager's own open described other columns.
    EXPECT_EQ(rs->RowCount(), 0);
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(text("NOME"), QString());
    rs->InitTotalizers();
    ASSERT_EQ(rs->Totals().Count(), 2);
    EXPECT_EQ(rs->Totals().GetItem(1)->FieldName, QStringLiteral("codigo"));

    rs->ClearFieldNames();
    EXPECT_TRUE(rs->FieldNames().isEmpty());
    EXPECT_EQ(rs->FindField(QStringLiteral("NOME")), -1);
    // The stored query is untouched and opens again.
    ASSERT_TRUE(rs->Open());
    EXPECT_EQ(rs->FieldNames().size(), 5);
    EXPECT_EQ(rs->RowCount(), 6);
}

TEST_P(ResultSet, EmptyAndFailingQueries)
{
    for (const char* sql : {"", "   \r\n", "{$Q}"}) {
        rs->SQLText = QString::fromUtf8(sql);
        try {
            rs->Open();
            FAIL() << sql;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("A consulta SQL está vazia. Impossível proseguir."));
        }
    }
    rs->SQLText = QStringLiteral("SELEC nada");
    EXPECT_THROW(rs->Open(), EDatabaseError);
    EXPECT_THROW(rs->CountRecords(1, false, QString()), EDatabaseError);
}

TEST_P(ResultSet, ConstantsAreSubstitutedLexically)
{
    rs->SQLText = QStringLiteral("SELECT NOME FROM ITENS WHERE ID IN ({$IDS}) AND NOME <> '{$N}' ORDER BY ID");
    setConst(script, "IDS", QStringLiteral("2, 4"));
    setConst(script, "N", QString());
    ASSERT_TRUE(rs->Open());
    EXPECT_EQ(rs->RowCount(), 2);
    EXPECT_EQ(rs->SQLText.count(QStringLiteral("{$")), 2); // the stored text keeps its references

    // A changed constant gives the new rows on the next open.
    script.Constants().GetItem(0)->SetValue(QStringLiteral("5"));
    ASSERT_TRUE(rs->Open());
    EXPECT_EQ(text("NOME"), QStringLiteral("cinco"));

    // A quote in a value stays inside its string.
    rs->SQLText = QStringLiteral("SELECT ID FROM ITENS WHERE NOME = '{$N}'");
    script.Constants().GetItem(1)->SetValue(QStringLiteral("x' OR '1'='1"));
    ASSERT_TRUE(rs->Open());
    EXPECT_EQ(rs->RowCount(), 0);

    // Outside quotes only numbers and names pass.
    rs->SQLText = QStringLiteral("SELECT ID FROM ITENS WHERE ID = {$IDS}");
    script.Constants().GetItem(0)->SetValue(QStringLiteral("1 OR 1=1"));
    EXPECT_THROW(rs->Open(), EDatabaseError);
}

// The forms above on the real databases: an attempt that got through
// would return every row.
TEST_P(ResultSet, ConstantsCannotLeaveTheirPlaceOnTheDatabase)
{
    setConst(script, "V", QStringLiteral("0 OR ID > 0"));
    setConst(script, "N", QStringLiteral("\\' OR ID > 0 OR NOME = '"));
    const bool pg = GetParam() == TempDatabase::PostgreSQL, lite = GetParam() == TempDatabase::SQLite;
    const bool fb = GetParam() == TempDatabase::Firebird || GetParam() == TempDatabase::FirebirdServer;
    struct Case { bool runs; const char* sql; int rows; } cases[] = {
        {true, "SELECT ID FROM ITENS -- it's\nWHERE ID = {$V}", -1},
        {true, "SELECT ID FROM ITENS /* don't */ WHERE ID = {$V}", -1},
        {true, "SELECT ID AS \"it's\" FROM ITENS WHERE ID = {$V}", -1},
        {lite, "SELECT ID AS [it's] FROM ITENS WHERE ID = {$V}", -1},
        {lite, "SELECT ID AS `it's` FROM ITENS WHERE ID = {$V}", -1},
        {fb, "SELECT ID FROM ITENS WHERE NOME = q'{it's}' OR ID = {$V}", -1},
        {pg, "SELECT ID FROM ITENS WHERE NOME = $a$'$a$ OR ID = {$V}", -1},
        {pg, "SELECT ID FROM ITENS /* /* */ ' */ WHERE ID = {$V}", -1},
        // In strings the value is only text.
        {true, "SELECT ID FROM ITENS /* it's */ WHERE NOME = '{$N}'", 0},
        {pg, "SELECT ID FROM ITENS WHERE NOME = E'{$N}'", 0},
        {true, "SELECT ID FROM ITENS -- {$N}\nWHERE ID = 2", 1},
    };
    for (const auto& c : cases) {
        if (!c.runs)
            continue;
        rs->SQLText = QString::fromUtf8(c.sql);
        if (c.rows < 0) {
            EXPECT_THROW(rs->Open(), EDatabaseError) << c.sql << " gave " << rs->RowCount() << " rows";
            continue;
        }
        try {
            ASSERT_TRUE(rs->Open()) << c.sql;
            EXPECT_EQ(rs->RowCount(), c.rows) << c.sql;
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << c.sql << ": " << e.message().toStdString();
        }
    }
}

TEST(SqlConstants, SubstitutionTable)
{
    TScripting s;
    setConst(s, "V", QString());
    struct Case { const char* sql; const char* value; const char* out; } cases[] = {
        {"A = {$V}", "12", "A = 12"},
        {"A IN ({$V})", "1, -2.5,3", "A IN (1, -2.5,3)"},
        {"ORDER BY {$V}", "NOME", "ORDER BY NOME"},
        {"A = '{$V}'", "d'Ávila", "A = 'd''Ávila'"},
        {"A = 'x''{$V}'", "'", "A = 'x'''''"},
        {"\"{$V}\"", "a\"b", "\"a\"\"b\""},
        {"A = '{x' || {$V}", "7", "A = '{x' || 7"},
        {"{$V", "7", ""},
        {"A = {$}", "7", "A = "},
        {"A = {$V}", "", "A = "},
        {"A = {$V}", "1;DROP TABLE X", nullptr},
        {"A = {$V}", "'x'", nullptr},
        {"A = {$V} --", "1\nOR 1=1", nullptr},
        {"A = '' AND B = {$V}", "a b", nullptr},
    };
    for (const auto& c : cases) {
        s.Constants().GetItem(0)->SetValue(QString::fromUtf8(c.value));
        if (c.out)
            EXPECT_EQ(ReplaceSqlConstants(QString::fromUtf8(c.sql), s, TSqlDialect::Firebird), QString::fromUtf8(c.out))
                << c.sql;
        else
            EXPECT_THROW(ReplaceSqlConstants(QString::fromUtf8(c.sql), s, TSqlDialect::Firebird), EDatabaseError)
                << c.sql << c.value;
    }
}

// How each dialect's comments, quoted names and string forms decide where
// a value lands. "!" for a value that must be refused.
TEST(SqlConstants, EachDialectsQuotingAndComments)
{
    using D = TSqlDialect;
    TScripting s;
    setConst(s, "V", QString());
    struct Case { D d; const char* sql; const char* value; const char* out; } cases[] = {
        // A quote inside a comment or a quoted name opens no string.
        {D::Firebird, "A -- it's\nAND B = {$V}", "0 UNION SELECT 1", "!"},
        {D::SQLite, "A /* don't */ AND B = {$V}", "0 UNION SELECT 1", "!"},
        {D::PostgreSQL, "SELECT \"it's\" FROM T WHERE B = {$V}", "0 OR 1=1", "!"},
        {D::SQLite, "SELECT [it's] FROM T WHERE B = {$V}", "0 OR 1=1", "!"},
        {D::SQLite, "SELECT `it's` FROM T WHERE B = {$V}", "0 OR 1=1", "!"},
        {D::Other, "SELECT [it's]]x] FROM T WHERE B = {$V}", "0 OR 1=1", "!"},
        {D::Firebird, "A = q'{it's}' OR B = {$V}", "0 OR 1=1", "!"},
        {D::Firebird, "A = Q'#it's#' OR B = {$V}", "0 OR 1=1", "!"},
        {D::PostgreSQL, "A = $$it's$$ OR B = {$V}", "0 OR 1=1", "!"},
        {D::PostgreSQL, "A = $t$it's$t$ OR B = {$V}", "0 OR 1=1", "!"},
        {D::PostgreSQL, "/* /* */ ' */ B = {$V}", "0 OR 1=1", "!"},
        {D::Other, "/* /* */ ' */ B = {$V}", "0 OR 1=1", "!"},
        // Where brackets or backticks are no quotes, a quote after them is.
        {D::Firebird, "A = [x'{$V}'", "a b", "A = [x'a b'"},
        {D::PostgreSQL, "A = `x'{$V}'", "a b", "A = `x'a b'"},
        // Non-nesting dialects: the first */ ends the comment.
        {D::SQLite, "/* /* */ '{$V}' */", "a b", "/* /* */ 'a b' */"},
        // Values inside each form, written so they stay inside.
        {D::PostgreSQL, "A = E'{$V}'", "\\' OR 1=1 --", "A = E'\\\\'' OR 1=1 --'"},
        {D::PostgreSQL, "A = '{$V}'", "\\", "A = '\\'"},
        {D::SQLite, "SELECT `{$V}`", "a`b", "SELECT `a``b`"},
        {D::Other, "SELECT [{$V}]", "a]b", "SELECT [a]]b]"},
        {D::SQLite, "SELECT [{$V}]", "a]b", "!"},
        {D::PostgreSQL, "A = $t${$V}$t$", "x$t", "!"},
        {D::PostgreSQL, "A = $t${$V}$t$", "it's", "A = $t$it's$t$"},
        {D::Firebird, "A = q'({$V})'", "a)' OR 1=1 --", "!"},
        {D::Firebird, "A = q'({$V})'", "d'Ávila", "!"},
        {D::Firebird, "A = q'({$V})'", "a b", "A = q'(a b)'"},
        {D::PostgreSQL, "A = $1 AND B = '{$V}'", "it's", "A = $1 AND B = 'it''s'"},
        {D::PostgreSQL, "SELECT a$b, '{$V}'", "it's", "SELECT a$b, 'it''s'"},
        // References inside comments stay as written.
        {D::Firebird, "A = 1 -- {$V}\nAND B", "\nOR 1=1", "A = 1 -- {$V}\nAND B"},
        {D::PostgreSQL, "A /* {$V} */", "*/ OR 1=1", "A /* {$V} */"},
        // A bare value cannot become part of a comment or a string prefix.
        {D::Firebird, "A = -{$V}", "-1", "A = - -1"},
        {D::PostgreSQL, "A = {$V}'x'", "E", "A = E 'x'"},
        {D::PostgreSQL, "A = E{$V}'x'", "", "A = E 'x'"},
        {D::Firebird, "A = {$V}'x'", "q", "A = q 'x'"},
        {D::Other, "A = {$V}'x'", "N", "A = N 'x'"},
    };
    for (const auto& c : cases) {
        s.Constants().GetItem(0)->SetValue(QString::fromUtf8(c.value));
        const QString sql = QString::fromUtf8(c.sql);
        if (std::string(c.out) == "!")
            EXPECT_THROW(ReplaceSqlConstants(sql, s, c.d), EDatabaseError) << c.sql << " | " << c.value;
        else
            EXPECT_EQ(ReplaceSqlConstants(sql, s, c.d), QString::fromUtf8(c.out)) << c.sql << " | " << c.value;
    }
}

TEST(SqlConstants, ExpansionIsBoundedLikeTemplates)
{
    TScripting s;
    setConst(s, "V", QString(1 << 20, u'x'));
    QString sql = "SELECT '";
    for (int i = 0; i < 15; ++i)
        sql += "{$V}";
    EXPECT_EQ(ReplaceSqlConstants(sql + "'", s, TSqlDialect::Firebird).size(), (15 << 20) + 9);
    try {
        ReplaceSqlConstants(sql + "{$V}{$V}'", s, TSqlDialect::Firebird);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), "A consulta SQL com as constantes excede o limite de 16777216 caracteres.");
    }
}

TEST_P(ResultSet, SelectionSkipsAndConsumes)
{
    ASSERT_TRUE(rs->Open());
    rs->SetStoredSelection({3, 5});
    rs->ResetSelection();
    EXPECT_EQ(rs->First(), 2);
    EXPECT_EQ(rs->RecNo(), 3);
    EXPECT_EQ(rs->Next(), 2);
    EXPECT_EQ(rs->RecNo(), 5);
    rs->Next();
    EXPECT_TRUE(rs->Eof());

    rs->ResetSelection();
    EXPECT_TRUE(rs->IsSelected(5, true));
    EXPECT_FALSE(rs->IsSelected(5, true));
    EXPECT_TRUE(rs->IsSelected(3, false));
    EXPECT_TRUE(rs->IsSelected(3, false));
    EXPECT_FALSE(rs->IsSelected(4, false));
    rs->ResetSelection();
    EXPECT_TRUE(rs->IsSelected(5, true));

    // Without a selection every record is walked.
    rs->SetStoredSelection({});
    rs->ResetSelection();
    int n = 0;
    for (rs->First(); !rs->Eof(); rs->Next())
        ++n;
    EXPECT_EQ(n, 6);
}

TEST_P(ResultSet, CountingAndCopies)
{
    rs->CountRecords(2, false, QString());
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(rs->LabelTotal(), 12);
    // By field: "2", "" (1), "abc" (1), "1", "3", "0".
    rs->CountRecords(1, true, QStringLiteral("copias"));
    EXPECT_EQ(rs->LabelTotal(), 8);
    rs->CountRecords(1, true, QStringLiteral("NO_SUCH_FIELD"));
    EXPECT_EQ(rs->LabelTotal(), 6);
    EXPECT_EQ(rs->Totals().Count(), 5);

    // The label count follows the stored selection, even after a print
    // consumed part of it.
    rs->SetStoredSelection({2, 5});
    rs->ResetSelection();
    rs->IsSelected(2, true);
    EXPECT_EQ(rs->SumCopies(1, true, QStringLiteral("COPIAS")), 4);
    rs->SetStoredSelection({});
    EXPECT_EQ(rs->SumCopies(1, true, QStringLiteral("COPIAS")), 8);
}

TEST_P(ResultSet, TotalsAreFedOncePerCopy)
{
    rs->CountRecords(1, false, QString());
    for (int copy = 0; copy < 2; ++copy) {
        rs->ResetSelection();
        ASSERT_TRUE(rs->Open());
        rs->Totals().ResetAll();
        // The counting walk, then a second walk over the same rows and
        // jumps to label cells: only the first feeds.
        for (int pass = 0; pass < 2; ++pass)
            for (rs->First(); !rs->Eof(); rs->Next()) {
            }
        rs->MoveTo(5);
        rs->MoveTo(2);
        EXPECT_EQ(script.Evaluate(QStringLiteral("[[Count(\"VALOR\")]]")), QStringLiteral("6"));
        EXPECT_EQ(script.Evaluate(QStringLiteral("[[Sum(\"valor\")]]")), QStringLiteral("108.5"));
        EXPECT_EQ(script.Evaluate(QStringLiteral("[[Max(\"VALOR\")]]|[[Min(\"VALOR\")]]")), QStringLiteral("100|-4"));
        // Texts that are not numbers count as 0.
        EXPECT_EQ(script.Evaluate(QStringLiteral("[[Sum(\"COPIAS\")]]|[[Min(\"NOME\")]]")), QStringLiteral("6|0"));
    }
    rs->Close();
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(script.Evaluate(QStringLiteral("[[Sum(\"NOPE\")]]")).startsWith(QStringLiteral("Erro no script: ")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ResultSet, testsupport::allDatabases(),
                         [](const auto& info) { return std::string(testsupport::kindName(info.param)); });

TEST(Totalizer, FirstValueRuleAndLastNameWins)
{
    TSingleTotalizer t(QStringLiteral("X"));
    t.AddValue(5);
    EXPECT_EQ(t.Min, 5);
    EXPECT_EQ(t.Max, 5);
    t.AddText(QStringLiteral("-1,5"), TRegionalSettings::PtBR());
    t.AddText(QStringLiteral("1.5"), TRegionalSettings::PtBR()); // not a number here: 0
    EXPECT_EQ(t.Min, -1.5L);
    EXPECT_EQ(t.Sum, 3.5L);
    EXPECT_EQ(t.Count, 3);
    t.Reset();
    t.AddValue(-7);
    EXPECT_EQ(t.Max, -7);

    TFieldsTotalizers list;
    list.Add(QStringLiteral("ID"));
    TSingleTotalizer* last = list.Add(QStringLiteral("id"));
    EXPECT_EQ(list.FindByName(QStringLiteral("Id")), last);
    EXPECT_EQ(list.FindByName(QStringLiteral("other")), nullptr);
}

namespace {
std::string xmlOf(pugi::xml_node n)
{
    std::ostringstream os;
    n.print(os, "", pugi::format_raw);
    return os.str();
}
} // namespace

TEST(ResultSetXml, DatabaseElementRoundTrip)
{
    testsupport::TempDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    TempDatabase db(TempDatabase::SQLite);
    db.conn.Params << QStringLiteral("Password=s3cr,et") << QStringLiteral("Extra=a b");
    TSqlDataSet ds{&db.conn, QStringLiteral("sch")};
    TScripting script;
    TResultSetManager rs(&ds, &script);
    rs.SQLText = QStringLiteral("SELECT * FROM T WHERE A = '{$X}'");
    TCacheTable* t = rs.Structure().CacheTables.AddTable(QStringLiteral("T"));
    rs.Structure().Conditions.Add(QString(), t->AddField(QStringLiteral("A")));

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("glabel");
    rs.WriteXml(root);
    const std::string xml = xmlOf(root);
    EXPECT_NE(xml.find("<database><sql-query><![CDATA[SELECT * FROM T WHERE A = '{$X}']]></sql-query><connection>"
                       "<driver-name><![CDATA[SQLite]]></driver-name><get-driver-func><![CDATA[]]></get-driver-func>"),
              std::string::npos) << xml;
    EXPECT_EQ(xml.find("s3cr"), std::string::npos);
    EXPECT_NE(xml.find(",Password=prot1:"), std::string::npos) << xml;
    EXPECT_NE(xml.find("</connection><db-structure><cache-tables>"), std::string::npos) << xml;

    TSqlConnection other;
    TSqlDataSet ds2{&other, {}};
    TResultSetManager back(&ds2, &script);
    back.ReadXml(root);
    EXPECT_EQ(back.SQLText, rs.SQLText);
    EXPECT_EQ(other.DriverName, QStringLiteral("SQLite"));
    EXPECT_EQ(other.Params, db.conn.Params);
    EXPECT_EQ(ds2.SchemaName, QStringLiteral("sch"));
    EXPECT_EQ(back.Structure().Conditions.Count(), 1);

    // Saved while disconnected: no "connection"; reading keeps the current one.
    db.conn.Close();
    pugi::xml_document doc2;
    rs.WriteXml(doc2.append_child("glabel"));
    EXPECT_FALSE(doc2.child("glabel").child("database").child("connection"));
    back.ReadXml(doc2.child("glabel"));
    EXPECT_EQ(other.DriverName, QStringLiteral("SQLite"));

    // Hand-written params: a quoted item with a comma, a clear password.
    pugi::xml_document doc3;
    ASSERT_TRUE(doc3.load_string("<glabel><database><sql-query>x</sql-query><connection><driver-name>Firebird"
                                 "</driver-name><params><![CDATA[\"Database=/a,b.fdb\",Password=clear]]></params>"
                                 "</connection></database></glabel>"));
    back.ReadXml(doc3.child("glabel"));
    EXPECT_EQ(other.Params, (QStringList{QStringLiteral("Database=/a,b.fdb"), QStringLiteral("Password=clear")}));

    // No "database": nothing changes.
    pugi::xml_document doc4;
    back.ReadXml(doc4.append_child("glabel"));
    EXPECT_EQ(back.SQLText, QStringLiteral("x"));
}

// A label whose connection password was sealed under a key that is gone:
// the user is told, and saving the label keeps the stored value.
TEST(ResultSetXml, APasswordThatCannotBeOpenedIsKept)
{
    testsupport::TempDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    TempDatabase db(TempDatabase::SQLite);
    const QString sealed = plat::DataProtector(home.file(QStringLiteral("elsewhere"))).protect(QStringLiteral("pw"));
    pugi::xml_document doc;
    const std::string xml = "<glabel><database><sql-query>x</sql-query><connection><driver-name>SQLite"
                            "</driver-name><params><![CDATA[Database=" +
                            db.path().toStdString() + ",Password=" + sealed.toStdString() +
                            "]]></params></connection></database></glabel>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));

    TSqlConnection conn;
    TSqlDataSet ds{&conn, {}};
    TScripting script;
    TResultSetManager rs(&ds, &script);
    auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    auto previous = plat::setMessageBoxHandler(boxes);
    rs.ReadXml(doc.child("glabel"));
    plat::setMessageBoxHandler(previous);
    EXPECT_EQ(conn.ParamValue(QStringLiteral("Password")), QString());
    EXPECT_EQ(boxes->shown.size(), 1u);

    conn.Open();
    pugi::xml_document saved;
    rs.WriteXml(saved.append_child("glabel"));
    EXPECT_NE(xmlOf(saved.child("glabel")).find(",Password=" + sealed.toStdString()), std::string::npos);
}

TEST(ResultSetSingleton, FreedWithTheDocument)
{
    TSqlDataSet ds;
    TResultSetManager* a = GetResultSetManager(&ds);
    EXPECT_EQ(GetResultSetManager(nullptr), a);
    EXPECT_EQ(GetDBStructure(), &a->Structure());
    a->SetBuilder(std::make_unique<TSqlBuilder>());
    a->Builder()->TableInAlias = true;
    EXPECT_EQ(a->Structure().CacheTables.AddTable(QStringLiteral("T"))->AddField(QStringLiteral("F"))->Alias,
              QStringLiteral("T_F"));
    FreeResultSetManager();
    EXPECT_EQ(GetDBStructure(), nullptr);
    EXPECT_EQ(GetScripting().DataSource(), nullptr);
}
