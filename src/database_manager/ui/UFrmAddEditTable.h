#pragma once

// The table designer dialog: a new table's name and columns, or the
// columns of the open table to remove, change, rename and add.

#include "UTableDesign.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace dobrun {

class TFraField;

class TFrmAddEditTable : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAddEditTable(QWidget* parent = nullptr);

    QLineEdit* ledtNTName;
    QToolButton* tbtnAddCampo;
    QToolButton* tbtnClearCampos;
    QScrollArea* ScrollBoxFields;

    QString TableToAlter;
    bool LoadColumnsPending = false;
    std::function<bool(const QString&)> TableExists;
    std::function<std::vector<TColumnInfo>(const QString&)> GetColumns;

    TFraField* AddFieldRow();
    void ClearFieldRows();
    void ResetForm();
    void NormalizeAllNames();
    void LoadTableColumns();
    bool BuildCreateTableSql(QString& statement);
    bool BuildAlterScript(QString& script);

    const std::vector<TFraField*>& Rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TTableDesign design() const;
    void removeRow(TFraField* row);

    QVBoxLayout* rowsLayout_;
    std::vector<TFraField*> rows_;
};

} // namespace dobrun
