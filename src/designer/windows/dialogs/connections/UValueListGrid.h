#pragma once

// A two-column grid of unique keys and their values, exchanged as
// "key=value" lines. The last row is always empty, so typing in it adds a
// row; a row whose key is cleared is dropped when the lines are read.

#include <QStringList>

#include <functional>
#include <QTableWidget>

class TValueListGrid : public QTableWidget {
    Q_OBJECT
public:
    TValueListGrid(const QString& keyTitle, const QString& valueTitle, QWidget* parent = nullptr);

    void SetLines(const QStringList& lines);
    // Rows with a key, in order; a repeated key keeps its first row.
    QStringList Lines() const;

private:
    void ensureEmptyLastRow();
    bool FFilling = false;
};

// The text the window's name question returns; false when cancelled.
using TNamePrompt = std::function<bool(QWidget* parent, const QString& caption, const QString& label, QString& name)>;
TNamePrompt DefaultNamePrompt();
