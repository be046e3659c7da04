// The constants text exchanged with callers: export layout, the import
// state machine's consequences, and the round trip.

#include "UScriptConsts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Expected {
    QString name, value;
    std::vector<std::pair<QString, QString>> meta;
};

std::vector<Expected> contents(const TConstList& list)
{
    std::vector<Expected> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TConst* c = list.GetItem(i);
        Expected e{c->Name(), c->Value(), {}};
        for (int k = 0; k < c->Metadata().Count(); ++k)
            e.meta.emplace_back(c->Metadata().GetKey(k), c->Metadata().GetValue(k));
        out.push_back(std::move(e));
    }
    return out;
}

std::string describe(const std::vector<Expected>& v)
{
    std::string s;
    for (const Expected& e : v) {
        s += "[" + e.name.toStdString() + "=" + e.value.toStdString();
        for (const auto& [k, val] : e.meta)
            s += " " + k.toStdString() + ":" + val.toStdString();
        s += "]";
    }
    return s;
}

void add(TConstList& list, const QString& name, const QString& value,
         std::vector<std::pair<QString, QString>> meta = {})
{
    TConst* c = list.AddNew();
    c->SetName(name);
    c->SetValue(value);
    for (const auto& [k, v] : meta)
        c->Metadata().Add(k, v);
}

} // namespace

TEST(ConstantsText, ExportLayout)
{
    TConstList empty;
    EXPECT_EQ(empty.ExportText(), QString());

    TConstList list;
    add(list, "NAME1", "VALUE1");
    add(list, "NAME2", "VALUE2", {{"KEY1", "V1"}, {"KEY2", "V2"}});
    EXPECT_EQ(list.ExportText(), QStringLiteral("'NAME1'='VALUE1' {\r\n};\r\n'NAME2'='VALUE2' {\r\n'KEY1'='V1',\r\n"
                                                "'KEY2'='V2'\r\n}"));
}

TEST(ConstantsText, ImportCases)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<Expected> result;
    };
    const std::vector<Case> cases = {
        {"one constant", "'A'='1'", {{"A", "1", {}}}},
        {"two constants", "'A'='1';'B'='2'", {{"A", "1", {}}, {"B", "2", {}}}},
        {"trailing separator adds nothing more", "'A'='1';", {{"A", "1", {}}}},
        {"one metadata pair", "'A'='1' {'K'='V'}", {{"A", "1", {{"K", "V"}}}}},
        {"pairs keep their order and repeats", "'A'='1' {'K'='1', 'K'='2'}", {{"A", "1", {{"K", "1"}, {"K", "2"}}}}},
        {"pair without a key is dropped", "'A'='1' {''='V', 'K'='W'}", {{"A", "1", {{"K", "W"}}}}},
        {"lone semicolon", ";", {}},
        {"item without a quoted name", "=1;", {}},
        {"value given in pieces is joined", "'A'='1' '2'", {{"A", "12", {}}}},
        {"blanks and line breaks outside quotes are ignored", " \r\n'A' = \r\n '1' \r\n; 'B'='2'",
         {{"A", "1", {}}, {"B", "2", {}}}},
        {"quoted text keeps blanks and separators", "'A B'='x;y=z {}'", {{"A B", "x;y=z {}", {}}}},
        {"a comma before the equals sign of a pair is ignored", "'A'='1' {'K',='V'}", {{"A", "1", {{"K", "V"}}}}},
        {"ends inside braces: last constant left out", "'A'='1';'B'='2' {'K'='V'", {{"A", "1", {}}}},
        {"ends inside a quote: last constant left out", "'A'='1';'B'='2", {{"A", "1", {}}}},
        {"same name twice: the later one wins", "'A'='1';'a'='2'", {{"a", "2", {}}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConstList list;
        list.ImportText(c.text);
        EXPECT_EQ(describe(contents(list)), describe(c.result));
    }
}

TEST(ConstantsText, ImportReplacesSameNameAndMovesItLast)
{
    TConstList list;
    add(list, "a", "old", {{"K", "V"}});
    add(list, "B", "keep");
    list.ImportText("'A'='new'");
    EXPECT_EQ(describe(contents(list)), describe({{"B", "keep", {}}, {"A", "new", {}}}));
    EXPECT_EQ(list.FindByName(QStringLiteral("a"))->Value(), "new");
}

TEST(ConstantsText, RoundTripKeepsNamesValuesMetadataAndOrder)
{
    TConstList list;
    add(list, "PRODUTO", "Café; moído {500 g}", {{"tipo", "texto"}, {"tam", "20"}, {"tipo", "x=y, z"}});
    add(list, "VAZIO", "");
    add(list, "LINHAS", "um\r\ndois", {{"", "sem chave"}});
    TConstList back;
    back.ImportText(list.ExportText());
    std::vector<Expected> expected = contents(list);
    expected[2].meta.clear(); // a pair without a key cannot travel
    EXPECT_EQ(describe(contents(back)), describe(expected));
}

TEST(ConstantsText, SingleQuoteRefusesToExport)
{
    const std::vector<std::vector<QString>> cases = {
        {"O'Brien", "v", "", ""}, {"N", "D'Ávila", "", ""}, {"N", "v", "k'", "x"}, {"N", "v", "k", "'"}};
    for (const auto& c : cases) {
        TConstList list;
        add(list, "OK", "1");
        if (c[2].isEmpty() && c[3].isEmpty())
            add(list, c[0], c[1]);
        else
            add(list, c[0], c[1], {{c[2], c[3]}});
        EXPECT_THROW(list.ExportText(), EConstTextError) << c[0].toStdString() << c[1].toStdString();
    }
}
