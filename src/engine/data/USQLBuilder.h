#pragma once

// Turns the label's data structure into one SELECT statement laid out for
// reading and editing: every clause on its own line, every list item on
// its own line indented by one tab. Also computes the default alias of a
// chosen field.

#include "UDBClasses2.h"
#include "USqlConnection.h"

#include <QString>

class TSqlBuilder : public TFieldAliasMaker {
public:
    virtual QString BuildSelect(const TCacheTableList& tables, const TConditionList& conditions);
    virtual QString BuildRelations(const TRelationList& relations);
    virtual QString BuildConditions(const TConditionList& conditions);
    virtual QString BuildGroupBy(const TConditionList& conditions);
    virtual QString BuildOrderBy(const TConditionList& conditions);
    QString MakeAlias(const TCacheField& field) const override;
    virtual QString Build(const TDBStructure& structure);

    // When set, default aliases start with the table name.
    bool TableInAlias = false;

    // The default alias (DefaultFieldAlias).
    static QString DefaultAlias(bool tableInAlias, const QString& table, const QString& field);

    // Names are written as they are unless the database would read them
    // differently: blanks and other characters, reserved words, a digit
    // first, or (for a table or column) letter case the database folds.
    void SetDialect(TSqlDialect d) { dialect_ = d; }
    TSqlDialect Dialect() const { return dialect_; }
    QString Identifier(const QString& name) const;
    QString AliasName(const QString& alias) const;
    QString Qualified(const TCacheField& field) const;

private:
    QString result_;
    QString lastPart_;
    TSqlDialect dialect_ = TSqlDialect::Other;
};
