#pragma once

// "Selecionar Tabela": the table whose every field makes the new query.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TFrmSingleTableSelect : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSingleTableSelect(const QStringList& tables, QWidget* parent = nullptr);

    void FillTables(const QString& filter);
    // The chosen table; empty when none is.
    QString SelectedTable() const;

    QLineEdit* edtFilter;
    QToolButton* sbtnClearFilter;
    QListWidget* lsbTables;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    QStringList FTables;
};
