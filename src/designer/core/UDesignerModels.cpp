#include "UDesignerModels.h"

#include "UResultsetMan.h"

namespace {
constexpr char kXmlBuilder[] = "sql-builder-wizard";
}

TStoredQueryBuilder::TStoredQueryBuilder(TResultSetManager* manager)
    : FManager(manager)
{
}

QString TStoredQueryBuilder::QueryText() const { return FManager ? FManager->SQLText : QString(); }

void TStoredQueryBuilder::SetQueryText(const QString& sql)
{
    if (FManager)
        FManager->SQLText = sql;
}

QString TStoredQueryBuilder::BuildSingleTableQuery(const QString& table)
{
    return FManager ? SingleTableQuery(*FManager, table) : QString();
}

pugi::xml_node TStoredQueryBuilder::WriteXml(pugi::xml_node parent)
{
    if (pugi::xml_node kept = FKept.child(kXmlBuilder))
        return parent.append_copy(kept);
    return parent.append_child(kXmlBuilder);
}

void TStoredQueryBuilder::ReadXml(pugi::xml_node root)
{
    FKept.reset();
    if (pugi::xml_node e = root.child(kXmlBuilder))
        FKept.append_copy(e);
}

QString SingleTableQuery(TResultSetManager& manager, const QString& table)
{
    TDBStructure& s = manager.Structure();
    TDBTable* source = s.Tables.FindByName(table);
    if (!source)
        return {};
    s.Relations.Clear();
    s.Conditions.Clear();
    s.CacheTables.Clear();
    TCacheTable* chosen = s.CacheTables.AddTable(source->Name);
    for (int i = 0; i < source->Columns.Count(); ++i) {
        TCacheField* f = chosen->AddField(source->Columns.GetItem(i)->Name);
        f->UpdateAlias();
    }
    // The select list is written from the last condition to the first.
    for (int i = chosen->Fields.Count() - 1; i >= 0; --i)
        s.Conditions.Add(QString(), chosen->Fields.GetItem(i));
    TSqlBuilder own;
    TSqlBuilder* builder = manager.Builder() ? manager.Builder() : &own;
    return builder->Build(s);
}
