#pragma once

// What the data module's commands hand to the dialogs and windows built
// elsewhere. Each is the narrowest form the commands need: the dialog's own
// model (presets, radio rules, clamps) lives with the dialog and reads these
// in and writes them back.

#include "UTypes.h"
#include "UUIHandler.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <cstdint>

class TResultSetManager;

// The label settings dialog, filled in this order and read back on OK.
struct TLabelSettingsValues {
    // Fill only: the lists the dialog offers.
    QStringList FieldNames; // fields of the current query
    QStringList Constants;  // names of the template engine's constants
    TGridInfo Grid;
    bool PrintTopBottom = false;
    bool PrintDirByConstant = false;
    QString PrintDirConstant;
    bool RepeatPrintByField = false;
    int32_t RepeatPrintTimes = 1;
    QString RepeatPrintFieldName;
    bool RepeatPrintByConstant = false;
    QString RepeatPrintConstant;
    // Fill only: on exactly when neither repeat by field nor by constant.
    bool RepeatFixed = true;
    // Fill only: the highest number of labels that may be skipped.
    int32_t MaxJumpLabels = 0;
    int32_t JumpLabels = 0;
    bool JumpLabelsByConstant = false;
    QString JumpLabelsConstant;
    bool UseMaxPrint = false;
    int32_t MaxPrint = 1;
    bool GroupLabels = false;
};

// The query builder of one document, as the connection and query commands
// drive it. Its element "sql-builder-wizard" is stored in the label file;
// the layout read from the file (or kept at a disconnect) is applied only
// after a connect, when the tables can be looked up.
class TQueryBuilderLink : public TXmlStreamObject {
public:
    ~TQueryBuilderLink() override = default;

    // The query text as the builder shows it.
    virtual QString QueryText() const = 0;
    virtual void SetQueryText(const QString& sql) = 0;
    // After a connect: rebuild the kept layout (tables, conditions).
    virtual void ApplyKeptLayout() = 0;
    // At a disconnect: write the current layout into the kept one, then
    // close every table window and condition row and empty the query.
    virtual void KeepLayoutAndClear() = 0;
    // The tables of the data structure changed.
    virtual void ReloadTablePalette() = 0;
    // The result data set was opened or failed.
    virtual void UpdateResultButtons() = 0;
    // Starts over with one table, every field ticked, and generates the
    // query; empty when the table is unknown or has no fields.
    virtual QString BuildSingleTableQuery(const QString& table) = 0;
    virtual void ShowResultPage() = 0;
};

// The builder without a window (the compiler, tests, a designer before its
// builder window exists): the query text is the label's stored query and
// the stored layout element is kept as it was read, so saving writes it
// back unchanged.
class TStoredQueryBuilder : public TQueryBuilderLink {
public:
    explicit TStoredQueryBuilder(TResultSetManager* manager);

    QString QueryText() const override;
    void SetQueryText(const QString& sql) override;
    void ApplyKeptLayout() override {}
    void KeepLayoutAndClear() override {}
    void ReloadTablePalette() override {}
    void UpdateResultButtons() override {}
    QString BuildSingleTableQuery(const QString& table) override;
    void ShowResultPage() override {}

    pugi::xml_node WriteXml(pugi::xml_node parent) override;
    void ReadXml(pugi::xml_node root) override;

private:
    TResultSetManager* FManager;
    pugi::xml_document FKept;
};

// Builds the query of one whole table of the manager's data structure:
// the structure's choice is replaced by that table with every column.
QString SingleTableQuery(TResultSetManager& manager, const QString& table);
