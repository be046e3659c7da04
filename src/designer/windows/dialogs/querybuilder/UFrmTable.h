#pragma once

// One table window of the query builder: the table's columns as a check
// list. Dragging a column onto another window's column relates the two
// tables; the pop-up menu ticks every column, removes a relation or finds
// the column's condition row.

#include <QListWidget>
#include <QPoint>
#include <QWidget>

class QAction;
class QMenu;
class TQueryBuilderModel;

inline constexpr char kFieldMime[] = "application/x-ravuna-query-field";

class TFieldList : public QListWidget {
    Q_OBJECT
public:
    TFieldList(TQueryBuilderModel& model, QString table, QWidget* parent = nullptr);
    const QString& Table() const { return FTable; }

signals:
    void DeletePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrag(const QMimeData* mime) const;

    TQueryBuilderModel& FModel;
    QString FTable;
    QPoint FPressAt;
    bool FPressed = false;
};

class TFrmTable : public QWidget {
    Q_OBJECT
public:
    TFrmTable(TQueryBuilderModel& model, const QString& table, QWidget* parent = nullptr);

    const QString& Table() const { return FTable; }
    TFieldList* List() const { return lsrFields; }
    // Fills the list from the model's entries and ticks.
    void Refill();
    int WindowIndex() const;

signals:
    void FindCondition(const QString& table, const QString& field);

private:
    void itemChanged(QListWidgetItem* item);
    void removeRelation();

    TQueryBuilderModel& FModel;
    QString FTable;
    TFieldList* lsrFields;
    QMenu* FMenu;
    bool FFilling = false;
};
