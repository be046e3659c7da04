#include "UScript.h"
#include "UScriptConsts.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <sstream>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TConst* add(TConstList& l, const QString& name, const QString& value)
{
    TConst* c = l.AddNew();
    c->SetName(name);
    c->SetValue(value);
    return c;
}

TEST(ConstList, LookupIgnoresAsciiCaseOnlyAndNeverTrims)
{
    TConstList l;
    add(l, "Cod", "first");
    add(l, "COD", "second");
    add(l, " A", "spaced");
    add(l, "ação", "accent");
    const struct {
        const char* name;
        const char* value; // nullptr: not found
    } cases[] = {
        {"cod", "first"}, {"COD", "first"}, {"cOd", "first"}, {" A", "spaced"}, {" a", "spaced"},
        {"A", nullptr},   {"A ", nullptr},  {"AÇÃO", nullptr}, {"AçãO", "accent"}, {"", nullptr},
    };
    for (const auto& c : cases) {
        const TConst* found = l.FindByName(QString::fromUtf8(c.name));
        if (!c.value)
            EXPECT_EQ(found, nullptr) << c.name;
        else {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->Value(), QString::fromUtf8(c.value)) << c.name;
        }
    }
    // Removing the first of two equal names makes the second reachable.
    l.Remove(l.GetItem(0));
    EXPECT_EQ(l.FindByName("cod")->Value(), "second");
    EXPECT_EQ(l.Count(), 3);
}

TEST(ConstList, AssignIsADeepCopy)
{
    TConstList a;
    TConst* c = add(a, "k=1", "v");
    c->Metadata().Add("key=with=equals", "val=ue");
    c->Metadata().Add("dup", "1");
    c->Metadata().Add("dup", "2");
    TConstList b;
    add(b, "old", "x");
    b.Assign(a);
    ASSERT_EQ(b.Count(), 1);
    a.GetItem(0)->SetValue("changed");
    a.GetItem(0)->Metadata().Clear();
    const TConst* copy = b.GetItem(0);
    EXPECT_EQ(copy->Name(), "k=1");
    EXPECT_EQ(copy->Value(), "v");
    ASSERT_EQ(copy->Metadata().Count(), 3);
    // Pairs stay pairs: a key holding "=" reads back whole.
    EXPECT_EQ(copy->Metadata().GetKey(0), "key=with=equals");
    EXPECT_EQ(copy->Metadata().GetValue(0), "val=ue");
    EXPECT_EQ(copy->Metadata().GetValue(2), "2");
    EXPECT_EQ(b.FindByName("old"), nullptr);
    EXPECT_EQ(b.FindByName("K=1"), copy);
}

TEST(ScriptingXml, RoundTripKeepsOrderPairsAndOddTexts)
{
    TScripting s;
    add(s.Constants(), "Lote", "A]]>B");
    TConst* c = add(s.Constants(), "lote", "");
    c->Metadata().Add("k", "1");
    c->Metadata().Add("k", "2");
    c->Metadata().Add("a=b", "c");
    add(s.Constants(), "", "[[UpperCase(\"x\")]]");

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("glabel");
    s.WriteXml(root);
    std::ostringstream xml;
    doc.save(xml);

    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(xml.str().c_str()));
    TScripting r;
    add(r.Constants(), "stale", "gone");
    r.ReadXml(back.child("glabel"));
    ASSERT_EQ(r.Constants().Count(), 3);
    EXPECT_EQ(r.Constants().GetItem(0)->Name(), "Lote");
    EXPECT_EQ(r.Constants().GetItem(0)->Value(), "A]]>B");
    EXPECT_EQ(r.Constants().GetItem(0)->Metadata().Count(), 0);
    const TConst* two = r.Constants().GetItem(1);
    ASSERT_EQ(two->Metadata().Count(), 3);
    EXPECT_EQ(two->Metadata().GetValue(0), "1");
    EXPECT_EQ(two->Metadata().GetValue(1), "2");
    EXPECT_EQ(two->Metadata().GetKey(2), "a=b");
    EXPECT_EQ(r.Constants().GetItem(2)->Value(), "[[UpperCase(\"x\")]]");
    EXPECT_EQ(r.GetConstantValue("stale"), "");
    EXPECT_EQ(r.GetConstantValue("LOTE"), "A]]>B");
}

TEST(ScriptingXml, WrittenShape)
{
    TScripting s;
    add(s.Constants(), "n", "v");
    pugi::xml_document doc;
    s.WriteXml(doc.append_child("glabel"));
    std::ostringstream xml;
    doc.save(xml, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(xml.str(), "<glabel><scripting><constants><const><name><![CDATA[n]]></name><value><![CDATA[v]]></value>"
                         "<meta/></const></constants></scripting></glabel>");
    pugi::xml_document empty;
    TScripting none;
    none.WriteXml(empty.append_child("glabel"));
    std::ostringstream e;
    empty.save(e, "", pugi::format_raw | pugi::format_no_declaration);
    EXPECT_EQ(e.str(), "<glabel><scripting><constants/></scripting></glabel>");
}

TEST(ScriptingXml, ReadingToleratesMissingParts)
{
    const char* xml = R"(<glabel><scripting><constants>
        <const><value><![CDATA[no name]]></value></const>
        <const><name><![CDATA[a]]></name></const>
        <const><name>b</name><value>2</value><meta><item><key>k</key></item></meta></const>
        </constants></scripting></glabel>)";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    TScripting s;
    s.ReadXml(doc.child("glabel"));
    ASSERT_EQ(s.Constants().Count(), 2);
    EXPECT_EQ(s.Constants().GetItem(0)->Name(), "a");
    EXPECT_EQ(s.Constants().GetItem(0)->Value(), "");
    EXPECT_EQ(s.Constants().GetItem(1)->Value(), "2");
    EXPECT_EQ(s.Constants().GetItem(1)->Metadata().GetKey(0), "k");
    EXPECT_EQ(s.Constants().GetItem(1)->Metadata().GetValue(0), "");

    // No "scripting" element, or none "constants": the label has no constants.
    for (const char* other : {"<glabel/>", "<glabel><scripting/></glabel>"}) {
        pugi::xml_document d;
        ASSERT_TRUE(d.load_string(other));
        s.ReadXml(d.child("glabel"));
        EXPECT_EQ(s.Constants().Count(), 0) << other;
    }
}

} // namespace
