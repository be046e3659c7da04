#include "UDBClasses2.h"

#include "UDelimitedList.h"
#include "USqlConnection.h"
#include "UXmlUtils.h"

#include <QHash>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

TDBStructure* g_structure = nullptr;

// Names of tables and fields are compared ignoring the case of A to Z.
QString fold(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + 32);
    return r;
}

bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && fold(a) == fold(b);
}

template <typename T, typename Pred>
void eraseIf(std::vector<std::unique_ptr<T>>& v, Pred pred)
{
    v.erase(std::remove_if(v.begin(), v.end(), [&](const std::unique_ptr<T>& p) { return pred(p.get()); }), v.end());
}

QString childText(pugi::xml_node parent, const char* name)
{
    return xmlu::text(parent.child(name));
}

// ---- catalogue access

QSqlDatabase openDatabase(const TDBStructure* s)
{
    const TSqlDataSet* q = s->Query();
    if (!q || !q->Connection || !q->Connection->Connected())
        throw EDatabaseError(QStringLiteral("Não há conexão com o banco de dados."));
    return q->Connection->Database();
}

// The catalogue query that lists (table, column) pairs in column order,
// optionally for one table given as the bound value; empty when the driver
// has none and Qt's per-table record must be used.
QString columnQuery(TSqlDialect d, bool oneTable)
{
    switch (d) {
    case TSqlDialect::Firebird:
        return QStringLiteral(
                   "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME) "
                   "FROM RDB$RELATION_FIELDS RF "
                   "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                   "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0")
            + (oneTable ? QStringLiteral(" AND RF.RDB$RELATION_NAME = ?") : QString())
            + QStringLiteral(" ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION");
    case TSqlDialect::SQLite:
        if (oneTable)
            return QStringLiteral("SELECT ?, name FROM pragma_table_info(?) ORDER BY cid");
        return QStringLiteral("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                              "WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid");
    case TSqlDialect::PostgreSQL:
        return QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                              "WHERE table_schema = COALESCE(NULLIF(?, ''), current_schema())")
            + (oneTable ? QStringLiteral(" AND table_name = ?") : QString())
            + QStringLiteral(" ORDER BY table_name, ordinal_position");
    case TSqlDialect::Other:
        break;
    }
    return {};
}

// Runs the column query and hands each (table, column) pair to `add`.
template <typename Add>
void runColumnQuery(const TDBStructure* s, const QString& oneTable, bool single, Add add)
{
    QSqlDatabase db = openDatabase(s);
    const TSqlDialect d = s->Query()->Connection->Dialect();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(columnQuery(d, single)))
        throw EDatabaseError(q.lastError().text());
    if (d == TSqlDialect::PostgreSQL)
        q.addBindValue(s->Query()->SchemaName);
    if (single) {
        q.addBindValue(oneTable);
        if (d == TSqlDialect::SQLite)
            q.addBindValue(oneTable);
    }
    if (!q.exec())
        throw EDatabaseError(q.lastError().text());
    while (q.next())
        add(q.value(0).toString(), q.value(1).toString());
}

} // namespace

// ---------------------------------------------------------------- metadata

TDBField* TDBFields::Add(const QString& name)
{
    items_.push_back(std::make_unique<TDBField>(table_, name));
    return items_.back().get();
}

void TDBFields::GetNames(QStringList& list) const
{
    for (const auto& f : items_)
        list << f->Name;
}

bool TDBTable::LoadFields()
{
    if (Name.isEmpty())
        return false;
    Columns.Clear();
    QSqlDatabase db = openDatabase(Structure);
    if (Structure->Query()->Connection->Dialect() == TSqlDialect::Other) {
        const QSqlRecord rec = db.record(Name);
        for (int i = 0; i < rec.count(); ++i)
            Columns.Add(rec.fieldName(i));
        return true;
    }
    runColumnQuery(Structure, Name, true, [this](const QString&, const QString& column) { Columns.Add(column); });
    return true;
}

TDBTable* TDBTables::Add(const QString& name)
{
    items_.push_back(std::make_unique<TDBTable>(structure_, name));
    return items_.back().get();
}

bool TDBTables::Load()
{
    Clear();
    QSqlDatabase db = openDatabase(structure_);
    QStringList names = db.tables(QSql::Tables);
    names += db.tables(QSql::Views);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const QString& n : names)
        Add(n);
    LoadColumns();
    return true;
}

void TDBTables::LoadColumns()
{
    if (items_.empty())
        return;
    openDatabase(structure_);
    if (structure_->Query()->Connection->Dialect() == TSqlDialect::Other) {
        for (const auto& t : items_)
            t->LoadFields();
        return;
    }
    QHash<QString, TDBTable*> byName;
    for (const auto& t : items_) {
        t->Columns.Clear();
        byName.insert(t->Name, t.get());
    }
    QHash<TDBTable*, bool> seen;
    runColumnQuery(structure_, QString(), false, [&](const QString& table, const QString& column) {
        if (TDBTable* t = byName.value(table)) {
            t->Columns.Add(column);
            seen.insert(t, true);
        }
    });
    // Names the catalogue query spells differently (another schema, for
    // instance) are read one by one.
    for (const auto& t : items_)
        if (!seen.contains(t.get()))
            t->LoadFields();
}

TDBTable* TDBTables::FindByName(const QString& name) const
{
    for (const auto& t : items_)
        if (sameName(t->Name, name))
            return t.get();
    return nullptr;
}

// ------------------------------------------------------------- cache field

TCacheField::TCacheField(TCacheTable* table, const QString& name)
    : Name(name), Table(table)
{
    UpdateAlias();
}

QString TCacheField::GetTableName() const
{
    return Table ? Table->Name : QString();
}

void TCacheField::UpdateAlias()
{
    const TFieldAliasMaker* b = Table && Table->Structure ? Table->Structure->Builder() : nullptr;
    Alias = b ? b->MakeAlias(*this) : DefaultFieldAlias(false, GetTableName(), Name);
}

QString DefaultFieldAlias(bool tableInAlias, const QString& table, const QString& field)
{
    QString text;
    if (tableInAlias && !table.isEmpty() && !field.isEmpty())
        text = table + QLatin1Char('_') + field;
    else if (tableInAlias)
        text = table + field;
    else
        text = field;
    if (text.size() > 30)
        text.truncate(30);
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
        else if (!(u >= u'0' && u <= u'9') && !(u >= u'A' && u <= u'Z') && u != u'_')
            c = QLatin1Char('_');
    }
    return text;
}

pugi::xml_node TCacheField::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("cache-field");
    xmlu::setAttrInt(n, "order", Order);
    xmlu::setAttrBool(n, "groupby", GroupBy);
    xmlu::appendCData(n, "name", Name);
    xmlu::appendCData(n, "alias", Alias);
    return n;
}

void TCacheField::ReadXml(pugi::xml_node parent)
{
    if (pugi::xml_node n = parent.child("cache-field"))
        ReadElement(n);
}

void TCacheField::ReadElement(pugi::xml_node self)
{
    Order = static_cast<uint8_t>(xmlu::attrInt(self, "order", 0));
    GroupBy = xmlu::attrBool(self, "groupby", false);
    Name = childText(self, "name");
    UpdateAlias();
    if (pugi::xml_node a = self.child("alias"))
        Alias = xmlu::text(a);
}

TCacheField* TCacheFieldList::Add(const QString& name)
{
    items_.push_back(std::make_unique<TCacheField>(table_, name));
    return items_.back().get();
}

TCacheField* TCacheFieldList::FindByName(const QString& name) const
{
    for (const auto& f : items_)
        if (sameName(f->Name, name))
            return f.get();
    return nullptr;
}

void TCacheFieldList::Remove(TCacheField* field)
{
    if (TDBStructure* s = table_ ? table_->Structure : nullptr) {
        s->Relations.RemoveField(field);
        s->Conditions.RemoveField(field);
    }
    eraseIf(items_, [field](TCacheField* f) { return f == field; });
}

void TCacheFieldList::Clear()
{
    while (!items_.empty())
        Remove(items_.back().get());
}

// ------------------------------------------------------------- cache table

pugi::xml_node TCacheTable::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("cache-table");
    xmlu::appendCData(n, "name", Name);
    pugi::xml_node fields = n.append_child("cache-fields");
    for (int i = 0; i < Fields.Count(); ++i)
        Fields.GetItem(i)->WriteXml(fields);
    return n;
}

void TCacheTable::ReadXml(pugi::xml_node parent)
{
    if (pugi::xml_node n = parent.child("cache-table"))
        ReadElement(n);
}

void TCacheTable::ReadElement(pugi::xml_node self)
{
    Name = childText(self, "name");
    for (pugi::xml_node f : self.child("cache-fields").children()) {
        TCacheField* field = Fields.Add(QString());
        field->ReadElement(f);
    }
}

pugi::xml_node TCacheTableList::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("cache-tables");
    for (const auto& t : items_)
        t->WriteXml(n);
    return n;
}

void TCacheTableList::ReadXml(pugi::xml_node parent)
{
    for (pugi::xml_node t : parent.child("cache-tables").children()) {
        TCacheTable* table = AddTable(QString());
        table->ReadElement(t);
    }
}

TCacheTable* TCacheTableList::AddTable(const QString& name)
{
    items_.push_back(std::make_unique<TCacheTable>(structure_, name));
    return items_.back().get();
}

TCacheTable* TCacheTableList::FindByName(const QString& name) const
{
    for (const auto& t : items_)
        if (sameName(t->Name, name))
            return t.get();
    return nullptr;
}

void TCacheTableList::Remove(TCacheTable* table)
{
    if (!table)
        return;
    table->Fields.Clear();
    eraseIf(items_, [table](TCacheTable* t) { return t == table; });
}

void TCacheTableList::Clear()
{
    while (!items_.empty())
        Remove(items_.back().get());
}

int TCacheTableList::IndexOf(const TCacheTable* table) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == table)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- relations

QString TRelation::GetTableName() const { return Source ? Source->GetTableName() : QString(); }
QString TRelation::GetFieldName() const { return Source ? Source->Name : QString(); }
QString TRelation::GetTargetTableName() const { return Target ? Target->GetTableName() : QString(); }
QString TRelation::GetTargetFieldName() const { return Target ? Target->Name : QString(); }

pugi::xml_node TRelation::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("relation");
    xmlu::appendCData(n, "table-name", GetTableName());
    xmlu::appendCData(n, "field-name", GetFieldName());
    xmlu::appendCData(n, "target-table-name", GetTargetTableName());
    xmlu::appendCData(n, "target-field-name", GetTargetFieldName());
    return n;
}

void TRelation::ReadXml(pugi::xml_node parent)
{
    if (pugi::xml_node n = parent.child("relation"))
        ReadElement(n);
}

namespace {
TCacheField* resolveField(const TDBStructure* s, const QString& table, const QString& field)
{
    const TCacheTable* t = s ? s->CacheTables.FindByName(table) : nullptr;
    return t ? t->Fields.FindByName(field) : nullptr;
}
} // namespace

bool TRelation::ReadElement(pugi::xml_node self)
{
    Source = resolveField(Structure, childText(self, "table-name"), childText(self, "field-name"));
    Target = resolveField(Structure, childText(self, "target-table-name"), childText(self, "target-field-name"));
    return IsComplete();
}

pugi::xml_node TRelationList::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("relations");
    for (const auto& r : items_)
        r->WriteXml(n);
    return n;
}

void TRelationList::ReadXml(pugi::xml_node parent)
{
    for (pugi::xml_node r : parent.child("relations").children()) {
        auto rel = std::make_unique<TRelation>(structure_, nullptr, nullptr);
        if (rel->ReadElement(r))
            items_.push_back(std::move(rel));
    }
}

TRelation* TRelationList::Add(TCacheField* source, TCacheField* target)
{
    items_.push_back(std::make_unique<TRelation>(structure_, source, target));
    return items_.back().get();
}

TRelation* TRelationList::Find(const QString& table, const QString& field, const QString& targetTable,
                               const QString& targetField, bool any) const
{
    auto holds = [any](const QString& criterion, const QString& value) {
        if (criterion.isEmpty())
            return !any;
        return sameName(criterion, value);
    };
    for (const auto& r : items_) {
        const bool a = holds(table, r->GetTableName());
        const bool b = holds(field, r->GetFieldName());
        const bool c = holds(targetTable, r->GetTargetTableName());
        const bool d = holds(targetField, r->GetTargetFieldName());
        if (any ? (a || b || c || d) : (a && b && c && d))
            return r.get();
    }
    return nullptr;
}

void TRelationList::RemoveTable(const QString& name)
{
    eraseIf(items_, [&](TRelation* r) {
        return sameName(r->GetTableName(), name) || sameName(r->GetTargetTableName(), name);
    });
}

void TRelationList::RemoveField(const TCacheField* field)
{
    eraseIf(items_, [field](TRelation* r) { return r->Uses(field); });
}

void TRelationList::Remove(TRelation* relation)
{
    eraseIf(items_, [relation](TRelation* r) { return r == relation; });
}

// --------------------------------------------------------------- conditions

QString TCondition::GetTableName() const { return Field ? Field->GetTableName() : QString(); }
QString TCondition::GetFieldName() const { return Field ? Field->Name : QString(); }

QString TCondition::ConditionString() const
{
    return delim::Join(Texts, QLatin1Char('?'), QLatin1Char('|'));
}

void TCondition::SetConditionString(const QString& text)
{
    Texts = delim::Split(text, QLatin1Char('?'), QLatin1Char('|'));
}

pugi::xml_node TCondition::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("condition");
    xmlu::appendCData(n, "condition-string", ConditionString());
    xmlu::appendCData(n, "table-name", GetTableName());
    xmlu::appendCData(n, "field-name", GetFieldName());
    return n;
}

void TCondition::ReadXml(pugi::xml_node parent)
{
    if (pugi::xml_node n = parent.child("condition"))
        ReadElement(n);
}

bool TCondition::ReadElement(pugi::xml_node self)
{
    SetConditionString(childText(self, "condition-string"));
    Field = resolveField(Structure, childText(self, "table-name"), childText(self, "field-name"));
    return Field != nullptr;
}

pugi::xml_node TConditionList::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("conditions");
    for (const auto& c : items_)
        c->WriteXml(n);
    return n;
}

void TConditionList::ReadXml(pugi::xml_node parent)
{
    for (pugi::xml_node c : parent.child("conditions").children()) {
        auto cond = std::make_unique<TCondition>(structure_, nullptr);
        if (cond->ReadElement(c))
            items_.push_back(std::move(cond));
    }
}

TCondition* TConditionList::Add(const QString& conditionString, TCacheField* field)
{
    auto c = std::make_unique<TCondition>(structure_, field);
    c->SetConditionString(conditionString);
    items_.push_back(std::move(c));
    return items_.back().get();
}

TCondition* TConditionList::Find(const QString& table, const QString& field) const
{
    for (const auto& c : items_)
        if (sameName(c->GetFieldName(), field) && sameName(c->GetTableName(), table))
            return c.get();
    return nullptr;
}

TCondition* TConditionList::FindByField(const TCacheField* field) const
{
    return field ? Find(field->GetTableName(), field->Name) : nullptr;
}

TCondition* TConditionList::FindByAlias(const QString& alias) const
{
    for (const auto& c : items_)
        if (c->Field && sameName(c->Field->Alias, alias))
            return c.get();
    return nullptr;
}

bool TConditionList::AliasInUse(const QString& alias) const
{
    int n = 0;
    for (const auto& c : items_)
        if (c->Field && sameName(c->Field->Alias, alias))
            ++n;
    return n > 1;
}

int TConditionList::IndexOf(const TCondition* condition) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == condition)
            return static_cast<int>(i);
    return -1;
}

void TConditionList::Move(int from, int to)
{
    const int n = Count();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

void TConditionList::RemoveTable(const QString& name)
{
    eraseIf(items_, [&](TCondition* c) { return c->Field && sameName(c->GetTableName(), name); });
}

void TConditionList::RemoveField(const TCacheField* field)
{
    eraseIf(items_, [field](TCondition* c) { return c->Field == field; });
}

void TConditionList::Remove(TCondition* condition)
{
    eraseIf(items_, [condition](TCondition* c) { return c == condition; });
}

// ---------------------------------------------------------------- structure

TDBStructure::TDBStructure(TSqlDataSet* query)
    : Tables(this), Relations(this), Conditions(this), CacheTables(this), query_(query)
{
    if (!g_structure)
        g_structure = this;
}

TDBStructure::~TDBStructure()
{
    // Relations and conditions point into the chosen tables: drop them
    // before the tables go.
    Relations.Clear();
    Conditions.Clear();
    if (g_structure == this)
        g_structure = nullptr;
}

TDBStructure* GetDBStructure()
{
    return g_structure;
}

void TDBStructure::Clear()
{
    Relations.Clear();
    Tables.Clear();
    Conditions.Clear();
    CacheTables.Clear();
}

pugi::xml_node TDBStructure::WriteXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.append_child("db-structure");
    CacheTables.WriteXml(n);
    Relations.WriteXml(n);
    Conditions.WriteXml(n);
    return n;
}

void TDBStructure::ReadXml(pugi::xml_node parent)
{
    pugi::xml_node n = parent.child("db-structure");
    if (!n)
        return;
    CacheTables.ReadXml(n);
    Relations.ReadXml(n);
    Conditions.ReadXml(n);
}
