#pragma once

// The label's data structure: the connection's tables and columns (read
// from the database catalogue) and the label's own choice of tables,
// fields, relations and conditions, which the SQL builder turns into the
// label's SELECT and which the label file keeps as "db-structure".

#include "UTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TDBStructure;
class TDBTable;
class TCacheTable;
class TCacheField;
struct TSqlDataSet;

// ---------------------------------------------------------------- metadata

class TDBField {
public:
    TDBField(TDBTable* table, const QString& name) : Table(table), Name(name) {}
    TDBTable* Table;
    QString Name;
};

class TDBFields {
public:
    explicit TDBFields(TDBTable* table) : table_(table) {}
    TDBField* Add(const QString& name);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TDBField* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    // Appends every column name, in order.
    void GetNames(QStringList& list) const;

private:
    TDBTable* table_;
    std::vector<std::unique_ptr<TDBField>> items_;
};

class TDBTable {
public:
    TDBTable(TDBStructure* structure, const QString& name) : Columns(this), Name(name), Structure(structure) {}
    // Reads this table's columns; false when the name is empty.
    bool LoadFields();

    TDBFields Columns;
    QString Name;
    TDBStructure* Structure;
};

class TDBTables {
public:
    explicit TDBTables(TDBStructure* structure) : structure_(structure) {}
    // Reads the table list and the columns of every table.
    bool Load();
    // Reads the columns of every table, with one catalogue query where the
    // driver allows it.
    void LoadColumns();
    TDBTable* Add(const QString& name);
    TDBTable* FindByName(const QString& name) const;
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TDBTable* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }

private:
    TDBStructure* structure_;
    std::vector<std::unique_ptr<TDBTable>> items_;
};

// ---------------------------------------------------------- label's choice

class TCacheField : public TXmlStreamObject {
public:
    TCacheField(TCacheTable* table, const QString& name);

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;
    void ReadElement(pugi::xml_node self);

    // Sets the alias to the default the label's SQL builder computes.
    void UpdateAlias();
    QString GetAlias() const { return Alias; }
    void SetAlias(const QString& alias) { Alias = alias; }
    QString GetTableName() const;
    bool Descending() const { return Order != 0; }

    QString Name;
    TCacheTable* Table;
    uint8_t Order = 0; // 0 ascending, any other value descending
    bool GroupBy = false;
    QString Alias;
};

class TCacheFieldList {
public:
    explicit TCacheFieldList(TCacheTable* table) : table_(table) {}
    TCacheField* Add(const QString& name);
    TCacheField* FindByName(const QString& name) const;
    // Removes and frees the field, first dropping the relations and
    // conditions that use it so that nothing points at a freed field.
    void Remove(TCacheField* field);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TCacheField* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }

private:
    TCacheTable* table_;
    std::vector<std::unique_ptr<TCacheField>> items_;
};

class TCacheTable : public TXmlStreamObject {
public:
    TCacheTable(TDBStructure* structure, const QString& name) : Name(name), Fields(this), Structure(structure) {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;
    void ReadElement(pugi::xml_node self);

    TCacheField* AddField(const QString& name) { return Fields.Add(name); }

    QString Name;
    TCacheFieldList Fields;
    TDBStructure* Structure;
};

class TCacheTableList : public TXmlStreamObject {
public:
    explicit TCacheTableList(TDBStructure* structure) : structure_(structure) {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

    TCacheTable* AddTable(const QString& name);
    TCacheTable* FindByName(const QString& name) const;
    // Removes and frees the table together with the relations and
    // conditions that use its fields.
    void Remove(TCacheTable* table);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    TCacheTable* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    int IndexOf(const TCacheTable* table) const;

private:
    TDBStructure* structure_;
    std::vector<std::unique_ptr<TCacheTable>> items_;
};

class TRelation : public TXmlStreamObject {
public:
    TRelation(TDBStructure* structure, TCacheField* source, TCacheField* target)
        : Target(target), Structure(structure), Source(source) {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;
    // Resolves both fields among the chosen tables; false when either is
    // missing.
    bool ReadElement(pugi::xml_node self);

    bool IsComplete() const { return Source && Target; }
    QString GetTableName() const;
    QString GetFieldName() const;
    QString GetTargetTableName() const;
    QString GetTargetFieldName() const;
    bool Uses(const TCacheField* f) const { return Source == f || Target == f; }

    TCacheField* Target;
    TDBStructure* Structure;
    TCacheField* Source;
};

class TRelationList : public TXmlStreamObject {
public:
    explicit TRelationList(TDBStructure* structure) : structure_(structure) {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

    TRelation* Add(TCacheField* source, TCacheField* target);
    // The first relation whose four names all match (or, with `any`, at
    // least one does); names are compared ignoring letter case.
    TRelation* Find(const QString& table, const QString& field, const QString& targetTable,
                    const QString& targetField, bool any) const;
    void RemoveTable(const QString& name);
    void RemoveField(const TCacheField* field);
    void Remove(TRelation* relation);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TRelation* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }

private:
    TDBStructure* structure_;
    std::vector<std::unique_ptr<TRelation>> items_;
};

class TCondition : public TXmlStreamObject {
public:
    TCondition(TDBStructure* structure, TCacheField* field) : Field(field), Structure(structure) {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;
    bool ReadElement(pugi::xml_node self);

    QString GetTableName() const;
    QString GetFieldName() const;
    // The texts in their stored form: joined by "?", quoted with "|".
    QString ConditionString() const;
    void SetConditionString(const QString& text);

    QStringList Texts;
    TCacheField* Field;
    TDBStructure* Structure;
};

class TConditionList : public TXmlStreamObject {
public:
    explicit TConditionList(TDBStructure* structure) : structure_(structure) {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node parent) override;

    TCondition* Add(const QString& conditionString, TCacheField* field);
    TCondition* Find(const QString& table, const QString& field) const;
    TCondition* FindByField(const TCacheField* field) const;
    TCondition* FindByAlias(const QString& alias) const;
    bool AliasInUse(const QString& alias) const;
    int IndexOf(const TCondition* condition) const;
    void Move(int from, int to);
    void RemoveTable(const QString& name);
    void RemoveField(const TCacheField* field);
    void Remove(TCondition* condition);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TCondition* GetItem(int i) const { return items_.at(static_cast<size_t>(i)).get(); }

private:
    TDBStructure* structure_;
    std::vector<std::unique_ptr<TCondition>> items_;
};

// ---------------------------------------------------------------- structure

// Names the default alias of a chosen field; the SQL builder is one.
class TFieldAliasMaker {
public:
    virtual ~TFieldAliasMaker() = default;
    virtual QString MakeAlias(const TCacheField& field) const = 0;
};

// The default alias: optional "TABLE_" prefix, upper case, at most 30
// characters, anything but 0-9, A-Z and "_" replaced by "_".
QString DefaultFieldAlias(bool tableInAlias, const QString& table, const QString& field);

class TDBStructure : public TXmlStreamObject {
public:
    explicit TDBStructure(TSqlDataSet* query);
    ~TDBStructure() override;
    TDBStructure(const TDBStructure&) = delete;
    TDBStructure& operator=(const TDBStructure&) = delete;

    // Appends "db-structure" to `parent` (the "database" element).
    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    // Reads "db-structure" from `parent` (the "database" element),
    // appending to the lists.
    void ReadXml(pugi::xml_node parent) override;

    // Frees relations, connection tables, conditions and chosen tables.
    void Clear();

    TSqlDataSet* Query() const { return query_; }
    void SetQuery(TSqlDataSet* query) { query_ = query; }
    // What computes default aliases (the SQL builder); may be absent.
    TFieldAliasMaker* Builder() const { return builder_; }
    void SetBuilder(TFieldAliasMaker* builder) { builder_ = builder; }

    TDBTables Tables;
    TRelationList Relations;
    TConditionList Conditions;
    TCacheTableList CacheTables;

private:
    TSqlDataSet* query_;
    TFieldAliasMaker* builder_ = nullptr;
};

// The structure of the open label document, or none.
TDBStructure* GetDBStructure();
