#include "UValueListGrid.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QSet>

TValueListGrid::TValueListGrid(const QString& keyTitle, const QString& valueTitle, QWidget* parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({keyTitle, valueTitle});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->resizeSection(0, 150);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    connect(this, &QTableWidget::cellChanged, this, [this] {
        if (!FFilling)
            ensureEmptyLastRow();
    });
    ensureEmptyLastRow();
}

void TValueListGrid::SetLines(const QStringList& lines)
{
    FFilling = true;
    setRowCount(0);
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const int r = rowCount();
        insertRow(r);
        setItem(r, 0, new QTableWidgetItem(eq < 0 ? line : line.left(eq)));
        setItem(r, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
    FFilling = false;
    ensureEmptyLastRow();
}

QStringList TValueListGrid::Lines() const
{
    QStringList out;
    QSet<QString> seen;
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem* k = item(r, 0);
        const QString key = k ? k->text().trimmed() : QString();
        if (key.isEmpty() || seen.contains(key.toLower()))
            continue;
        seen.insert(key.toLower());
        const QTableWidgetItem* v = item(r, 1);
        out << key + QLatin1Char('=') + (v ? v->text() : QString());
    }
    return out;
}

void TValueListGrid::ensureEmptyLastRow()
{
    const int last = rowCount() - 1;
    const bool lastEmpty = last >= 0 && (!item(last, 0) || item(last, 0)->text().isEmpty())
        && (!item(last, 1) || item(last, 1)->text().isEmpty());
    if (!lastEmpty) {
        FFilling = true;
        insertRow(rowCount());
        FFilling = false;
    }
}

TNamePrompt DefaultNamePrompt()
{
    return [](QWidget* parent, const QString& caption, const QString& label, QString& name) {
        bool ok = false;
        const QString typed = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, QString(), &ok);
        if (!ok || typed.trimmed().isEmpty())
            return false;
        name = typed.trimmed();
        return true;
    };
}
