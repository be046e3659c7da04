#include "DbFixture.h"
#include "UDBClasses2.h"
#include "UDelimitedList.h"
#include "USQLBuilder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace {

std::string xmlOf(pugi::xml_node n)
{
    std::ostringstream os;
    n.print(os, "", pugi::format_raw);
    return os.str();
}

// CLIENTE (ID, NOME) related to PEDIDO (CLIENTE_ID) and to ENDERECO
// (CLIENTE_ID); PEDIDO.TOTAL is related to nothing.
struct Shop {
    TDBStructure s{nullptr};
    TCacheTable *cliente, *pedido, *endereco;
    TCacheField *id, *nome, *pedCli, *total, *endCli;
    Shop()
    {
        cliente = s.CacheTables.AddTable(QStringLiteral("CLIENTE"));
        id = cliente->AddField(QStringLiteral("ID"));
        nome = cliente->AddField(QStringLiteral("NOME"));
        pedido = s.CacheTables.AddTable(QStringLiteral("PEDIDO"));
        pedCli = pedido->AddField(QStringLiteral("CLIENTE_ID"));
        total = pedido->AddField(QStringLiteral("TOTAL"));
        endereco = s.CacheTables.AddTable(QStringLiteral("ENDERECO"));
        endCli = endereco->AddField(QStringLiteral("CLIENTE_ID"));
        s.Relations.Add(id, pedCli);
        s.Relations.Add(endCli, id);
        s.Conditions.Add(QStringLiteral("|= 'Ana'|?|<> ''|"), nome);
        s.Conditions.Add(QStringLiteral(">100"), total);
        s.Conditions.Add(QString(), endCli);
    }
};

} // namespace

TEST(DelimitedList, JoinAndSplit)
{
    struct Case { QStringList items; QChar d, q; const char* text; } cases[] = {
        {{QStringLiteral("= 'X'"), QStringLiteral(">5")}, u'?', u'|', "|= 'X'|?>5"},
        {{QString()}, u'?', u'|', "||"},
        {{}, u'?', u'|', ""},
        {{QStringLiteral("a|b")}, u'?', u'|', "|a||b|"},
        {{QStringLiteral("a?b"), QStringLiteral("c")}, u'?', u'|', "|a?b|?c"},
        {{QStringLiteral("Database=/x/y z.fdb"), QStringLiteral("ServerCharSet=WIN1252")}, u',', u'"',
         "\"Database=/x/y z.fdb\",ServerCharSet=WIN1252"},
        {{QStringLiteral("Password=a,b\"c")}, u',', u'"', "\"Password=a,b\"\"c\""},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, u',', u'"', "a,,b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(delim::Join(c.items, c.d, c.q), QString::fromUtf8(c.text));
        EXPECT_EQ(delim::Split(QString::fromUtf8(c.text), c.d, c.q), c.items) << c.text;
    }
    // Reading skips blanks between items and ends an unquoted item at a
    // blank; a trailing delimiter gives an empty last item.
    EXPECT_EQ(delim::Split(QStringLiteral("  a , b c,"), u',', u'"'),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()}));
}

TEST(DBStructure, XmlFormAndRoundTrip)
{
    Shop shop;
    shop.nome->Order = 1;
    shop.total->GroupBy = true;
    shop.nome->SetAlias(QStringLiteral("NOME_DO_CLIENTE"));
    shop.s.Conditions.GetItem(2)->Texts = QStringList{QString()}; // one empty text

    pugi::xml_document doc;
    pugi::xml_node database = doc.append_child("database");
    shop.s.WriteXml(database);
    const std::string xml = xmlOf(database);
    EXPECT_NE(xml.find("<db-structure><cache-tables><cache-table><name><![CDATA[CLIENTE]]></name><cache-fields>"
                       "<cache-field order=\"0\" groupby=\"0\"><name><![CDATA[ID]]></name><alias><![CDATA[ID]]>"
                       "</alias></cache-field><cache-field order=\"1\" groupby=\"0\"><name><![CDATA[NOME]]></name>"
                       "<alias><![CDATA[NOME_DO_CLIENTE]]></alias></cache-field></cache-fields></cache-table>"),
              std::string::npos) << xml;
    EXPECT_NE(xml.find("<relations><relation><table-name><![CDATA[CLIENTE]]></table-name><field-name><![CDATA[ID]]>"
                       "</field-name><target-table-name><![CDATA[PEDIDO]]></target-table-name><target-field-name>"
                       "<![CDATA[CLIENTE_ID]]></target-field-name></relation>"),
              std::string::npos) << xml;
    EXPECT_NE(xml.find("<condition><condition-string><![CDATA[|= 'Ana'|?|<> ''|]]></condition-string><table-name>"
                       "<![CDATA[CLIENTE]]></table-name><field-name><![CDATA[NOME]]></field-name></condition>"),
              std::string::npos) << xml;
    EXPECT_NE(xml.find("<condition><condition-string><![CDATA[||]]></condition-string>"), std::string::npos);

    TDBStructure back(nullptr);
    back.ReadXml(database);
    ASSERT_EQ(back.CacheTables.Count(), 3);
    ASSERT_EQ(back.Relations.Count(), 2);
    ASSERT_EQ(back.Conditions.Count(), 3);
    EXPECT_EQ(back.Conditions.GetItem(0)->Texts, (QStringList{QStringLiteral("= 'Ana'"), QStringLiteral("<> ''")}));
    EXPECT_EQ(back.Conditions.GetItem(2)->Texts, QStringList{QString()});
    EXPECT_TRUE(back.CacheTables.GetItem(0)->Fields.GetItem(1)->Descending());
    EXPECT_EQ(back.CacheTables.GetItem(0)->Fields.GetItem(1)->Alias, QStringLiteral("NOME_DO_CLIENTE"));
    // Relations and conditions point at the fields read, not at copies.
    EXPECT_EQ(back.Relations.GetItem(0)->Source, back.CacheTables.GetItem(0)->Fields.GetItem(0));
    EXPECT_EQ(TSqlBuilder().Build(back), TSqlBuilder().Build(shop.s));
}

TEST(DBStructure, ReadingDropsWhatItCannotResolve)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<database><db-structure><cache-tables>"
        "<cache-table><name><![CDATA[A]]></name><cache-fields>"
        "<cache-field><name><![CDATA[ID]]></name></cache-field>"
        "<cache-field order=\"1\" groupby=\"1\"><name><![CDATA[X]]></name><alias><![CDATA[XX]]></alias></cache-field>"
        "</cache-fields></cache-table>"
        "<cache-table><name><![CDATA[B]]></name><cache-fields><cache-field><name><![CDATA[A_ID]]></name>"
        "</cache-field></cache-fields></cache-table></cache-tables>"
        "<relations>"
        "<relation><table-name>a</table-name><field-name>id</field-name><target-table-name>B</target-table-name>"
        "<target-field-name>A_ID</target-field-name></relation>"
        "<relation><table-name>A</table-name><field-name>ID</field-name><target-table-name>C</target-table-name>"
        "<target-field-name>A_ID</target-field-name></relation>"
        "<relation><table-name>B</table-name><field-name>A_ID</field-name><target-table-name>A</target-table-name>"
        "<target-field-name>X</target-field-name></relation>"
        "</relations><conditions>"
        "<condition><condition-string>x</condition-string><table-name>A</table-name><field-name>NOPE</field-name></condition>"
        "<condition><condition-string>&gt;1</condition-string><table-name>b</table-name><field-name>a_id</field-name></condition>"
        "</conditions></db-structure></database>"));
    TDBStructure s(nullptr);
    s.ReadXml(doc.child("database"));
    const TCacheTable* a = s.CacheTables.FindByName(QStringLiteral("a"));
    ASSERT_TRUE(a);
    const TCacheField* id = a->Fields.GetItem(0);
    EXPECT_EQ(id->Order, 0);
    EXPECT_FALSE(id->GroupBy);
    EXPECT_EQ(id->Alias, QStringLiteral("ID")); // no stored alias: the computed one stays
    EXPECT_TRUE(a->Fields.GetItem(1)->GroupBy);
    ASSERT_EQ(s.Relations.Count(), 2);
    EXPECT_EQ(s.Relations.GetItem(0)->GetTargetTableName(), QStringLiteral("B"));
    EXPECT_EQ(s.Relations.GetItem(1)->GetTargetFieldName(), QStringLiteral("X"));
    ASSERT_EQ(s.Conditions.Count(), 1);
    EXPECT_EQ(s.Conditions.GetItem(0)->GetFieldName(), QStringLiteral("A_ID"));

    // A "database" element without "db-structure" changes nothing.
    pugi::xml_document empty;
    empty.append_child("database");
    s.ReadXml(empty.child("database"));
    EXPECT_EQ(s.CacheTables.Count(), 2);
}

TEST(DBStructure, RemovingTablesAndFieldsLeavesNoDanglingReferences)
{
    {
        Shop shop;
        shop.s.Relations.RemoveTable(QStringLiteral("cliente"));
        shop.s.Conditions.RemoveTable(QStringLiteral("cliente"));
        shop.s.CacheTables.Remove(shop.cliente);
        EXPECT_EQ(shop.s.Relations.Count(), 0);
        EXPECT_EQ(shop.s.Conditions.Count(), 2);
        EXPECT_EQ(shop.s.CacheTables.Count(), 2);
    }
    {   // Removing the table alone also drops what uses its fields.
        Shop shop;
        shop.s.CacheTables.Remove(shop.pedido);
        ASSERT_EQ(shop.s.Relations.Count(), 1);
        EXPECT_EQ(shop.s.Relations.GetItem(0)->GetTableName(), QStringLiteral("ENDERECO"));
        EXPECT_EQ(shop.s.Conditions.Count(), 2);
        EXPECT_FALSE(TSqlBuilder().Build(shop.s).contains(QStringLiteral("PEDIDO")));
    }
    {   // Removing one field drops its relation and condition only.
        Shop shop;
        shop.cliente->Fields.Remove(shop.id);
        EXPECT_EQ(shop.s.Relations.Count(), 0);
        EXPECT_EQ(shop.s.Conditions.Count(), 3);
        shop.pedido->Fields.Remove(shop.total);
        EXPECT_EQ(shop.s.Conditions.Count(), 2);
        const QString sql = TSqlBuilder().Build(shop.s);
        EXPECT_FALSE(sql.contains(QStringLiteral("TOTAL")));
        EXPECT_FALSE(sql.contains(QStringLiteral("CLIENTE.ID")));
    }
}

TEST(DBStructure, FindersIgnoreCase)
{
    Shop shop;
    TRelationList& r = shop.s.Relations;
    struct Case { const char *t, *f, *tt, *tf; bool any; int index; } cases[] = {
        {"cliente", "", "", "", false, 0},          // table alone: first with that source table
        {"endereco", "", "", "", false, 1},
        {"", "", "cliente", "id", false, 1},
        {"cliente", "id", "PEDIDO", "cliente_id", false, 0},
        {"cliente", "nome", "", "", false, -1},
        {"", "", "", "", true, -1},                 // empty criteria never hold with "any"
        {"X", "Y", "Z", "ID", true, 1},
        {"", "", "", "", false, 0},
    };
    for (const auto& c : cases) {
        TRelation* found = r.Find(QString::fromUtf8(c.t), QString::fromUtf8(c.f), QString::fromUtf8(c.tt),
                                  QString::fromUtf8(c.tf), c.any);
        EXPECT_EQ(found, c.index < 0 ? nullptr : r.GetItem(c.index)) << c.t << c.f << c.tt << c.tf << c.any;
    }

    TConditionList& cl = shop.s.Conditions;
    EXPECT_EQ(cl.Find(QStringLiteral("pedido"), QStringLiteral("total")), cl.GetItem(1));
    EXPECT_EQ(cl.FindByField(shop.endCli), cl.GetItem(2));
    EXPECT_EQ(cl.FindByAlias(QStringLiteral("cliente_id")), cl.GetItem(2));
    EXPECT_FALSE(cl.AliasInUse(QStringLiteral("CLIENTE_ID")));
    cl.Add(QString(), shop.pedCli);
    EXPECT_TRUE(cl.AliasInUse(QStringLiteral("cliente_id")));
    cl.Move(3, 0);
    EXPECT_EQ(cl.GetItem(0)->Field, shop.pedCli);
    EXPECT_EQ(cl.IndexOf(cl.FindByField(shop.nome)), 1);
}

class DBMetadata : public testsupport::OnEachDatabase {};

TEST_P(DBMetadata, TablesAndColumnsInOrder)
{
    testsupport::TempDatabase db(GetParam());
    db.exec(QStringLiteral("CREATE TABLE CLIENTE (ID INTEGER, NOME VARCHAR(40), CIDADE VARCHAR(40))"));
    db.exec(QStringLiteral("CREATE TABLE \"Itens\" (\"Cod\" INTEGER, VALOR INTEGER)"));
    db.exec(QStringLiteral("CREATE VIEW V_CLIENTE AS SELECT NOME, ID FROM CLIENTE"));

    TSqlDataSet ds{&db.conn, {}};
    TDBStructure s(&ds);
    ASSERT_TRUE(s.Tables.Load());
    // Names come as the database stores them (unquoted ones through u()),
    // in code-point order.
    auto u = [&db](const char* unquoted) { return db.stored(QString::fromLatin1(unquoted)); };
    QStringList names;
    for (int i = 0; i < s.Tables.Count(); ++i)
        names << s.Tables.GetItem(i)->Name;
    QStringList expected{u("CLIENTE"), QStringLiteral("Itens"), u("V_CLIENTE")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    auto columns = [](const TDBTable* t) {
        QStringList l;
        t->Columns.GetNames(l);
        return l;
    };
    EXPECT_EQ(columns(s.Tables.FindByName(QStringLiteral("cliente"))), (QStringList{u("ID"), u("NOME"), u("CIDADE")}));
    EXPECT_EQ(columns(s.Tables.FindByName(QStringLiteral("Itens"))), (QStringList{QStringLiteral("Cod"), u("VALOR")}));
    EXPECT_EQ(columns(s.Tables.FindByName(QStringLiteral("V_CLIENTE"))), (QStringList{u("NOME"), u("ID")}));

    // One table again, after its columns changed.
    db.exec(QStringLiteral("ALTER TABLE CLIENTE ADD UF CHAR(2)"));
    TDBTable* cliente = s.Tables.FindByName(QStringLiteral("CLIENTE"));
    ASSERT_TRUE(cliente->LoadFields());
    EXPECT_EQ(columns(cliente).size(), 4);
    EXPECT_EQ(columns(cliente).back(), u("UF"));
    EXPECT_FALSE(TDBTable(&s, QString()).LoadFields());

    s.Clear();
    EXPECT_EQ(s.Tables.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DBMetadata, testsupport::allDatabases(),
                         [](const auto& info) { return std::string(testsupport::kindName(info.param)); });

TEST(DBMetadata, WithoutConnectionTheErrorReachesTheCaller)
{
    TSqlConnection conn;
    conn.DriverName = QStringLiteral("Firebird");
    TSqlDataSet ds{&conn, {}};
    TDBStructure s(&ds);
    EXPECT_THROW(s.Tables.Load(), EDatabaseError);
}
