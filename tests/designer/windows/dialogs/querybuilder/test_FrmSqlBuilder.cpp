// The builder window over its model without a display: what the window
// shows follows the model, and its controls edit the model.

#include "BuilderSample.h"

#include "UDBClasses2.h"
#include "UFraCondition.h"
#include "UFrmTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FrmSqlBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        try {
            sample = std::make_unique<qbsample::TBuilderSample>();
        } catch (const std::exception& e) {
            GTEST_SKIP() << "sample database: " << e.what();
        }
        w().show();
    }
    TFrmSqlBuilder& w() const { return sample->window(); }
    TQueryBuilderModel& m() const { return sample->model(); }
    QListWidgetItem* entry(const char* table, const char* field) const
    {
        return w().TableWindow(QString::fromLatin1(table))->List()->findItems(QString::fromLatin1(field),
                                                                               Qt::MatchExactly).first();
    }
    QStringList rowFields() const
    {
        QStringList out;
        for (TFraCondition* r : w().ConditionRows())
            out << r->Condition()->GetFieldName();
        return out;
    }
    std::unique_ptr<qbsample::TBuilderSample> sample;
};

TEST_F(FrmSqlBuilderTest, TicksInTheListAddRowsOnTopAndRelatedFieldsStayTicked)
{
    sample->buildSample();
    QApplication::processEvents();
    ASSERT_NE(w().SubWindow(QStringLiteral("PEDIDOS")), nullptr);
    EXPECT_EQ(w().SubWindow(QStringLiteral("PEDIDOS"))->geometry(), QRect(250, 40, 170, 125));
    // Top to bottom: the last added first.
    EXPECT_EQ(rowFields(), (QStringList{"QUANTIDADE", "DESCRICAO", "NOME", "PRODUTO", "ID", "CLIENTE", "CODIGO"}));

    entry("CLIENTES", "CIDADE")->setCheckState(Qt::Checked);
    EXPECT_EQ(rowFields().first(), QStringLiteral("CIDADE"));
    entry("CLIENTES", "CODIGO")->setCheckState(Qt::Unchecked);
    EXPECT_EQ(entry("CLIENTES", "CODIGO")->checkState(), Qt::Checked) << "related";
    entry("CLIENTES", "CIDADE")->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(rowFields().contains(QStringLiteral("CIDADE")));

    // The Delete key on a related entry removes its relation.
    TFieldList* pedidos = w().TableWindow(QStringLiteral("PEDIDOS"))->List();
    pedidos->setCurrentItem(entry("PEDIDOS", "PRODUTO"));
    QTest::keyClick(pedidos, Qt::Key_Delete);
    ASSERT_EQ(m().Structure()->Relations.Count(), 1);
    EXPECT_EQ(m().Structure()->Relations.GetItem(0)->GetTargetFieldName(), QStringLiteral("CLIENTE"));
    QTest::keyClick(pedidos, Qt::Key_Delete);
    EXPECT_EQ(m().Structure()->Relations.Count(), 1) << "PRODUTO has no relation left";

    // The arrows move a row and the select list with it.
    TFraCondition* top = w().ConditionRows().front();
    QTest::mouseClick(top->imgDown, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(rowFields().mid(0, 2), (QStringList{"DESCRICAO", "QUANTIDADE"}));
}

TEST_F(FrmSqlBuilderTest, RowControlsEditTheCondition)
{
    m().AddTableWindow(QStringLiteral("CLIENTES"), 0, 0);
    m().AddTableWindow(QStringLiteral("PEDIDOS"), 300, 0);
    entry("CLIENTES", "CODIGO")->setCheckState(Qt::Checked);
    entry("PEDIDOS", "CODIGO")->setCheckState(Qt::Checked);
    ASSERT_EQ(w().ConditionRows().size(), 2u);
    TFraCondition* row = w().ConditionRows().front();
    EXPECT_EQ(row->edtAlias->text(), QStringLiteral("CODI_1"));

    row->cboCondition->setEditText(QStringLiteral("> 10"));
    QTest::mouseClick(row->btnAddCondition, Qt::LeftButton);
    EXPECT_EQ(row->Condition()->Texts, QStringList{"> 10"});
    EXPECT_TRUE(row->cboCondition->currentText() == QStringLiteral("> 10"));
    QTest::mouseClick(row->btnDelCondition, Qt::LeftButton);
    EXPECT_TRUE(row->Condition()->Texts.isEmpty());

    // Typed lower case, stored upper case; leaving the edit applies the rule.
    row->edtAlias->setFocus();
    QTest::keyClicks(row->edtAlias, QStringLiteral("x"));
    EXPECT_EQ(row->Condition()->Field->Alias, QStringLiteral("CODI_1X"));
    row->edtAlias->setText(QString());
    QTest::keyClicks(row->edtAlias, QStringLiteral("codigo"));
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(row->edtAlias, &leave);
    EXPECT_EQ(row->Condition()->Field->Alias, QStringLiteral("CODI_1"));
    EXPECT_EQ(row->edtAlias->text(), QStringLiteral("CODI_1"));

    // Generating shows the query page with the text.
    w().Pages()->setCurrentIndex(0);
    m().DropColumn(m().FindTableWindow(QStringLiteral("PEDIDOS")), QStringLiteral("CLIENTE"),
                   m().FindTableWindow(QStringLiteral("CLIENTES")), QStringLiteral("CODIGO"));
    m().GenerateSql();
    EXPECT_EQ(w().Pages()->currentIndex(), 1);
    // The editor shows the text with its own line ends; the model keeps
    // the generated text as it was.
    EXPECT_EQ(w().findChild<QPlainTextEdit*>(QStringLiteral("redtQuery"))->toPlainText(),
              QString(m().QueryText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(m().QueryText().contains(QStringLiteral("\r\n")));
}

// At the size it opens with, and at its smallest, nothing is cut: every
// caption has its room, a row's arrows are in view without scrolling and
// the header's columns stand over the row's controls.
TEST_F(FrmSqlBuilderTest, NothingIsCutAtTheOpeningSize)
{
    sample->buildSample();
    for (const QSize size : {QSize(m().Width(), m().Height()), w().minimumSize()}) {
        w().resize(size);
        for (int page = 0; page < 3; ++page) {
            w().Pages()->setCurrentIndex(page);
            QApplication::processEvents();
            for (QAbstractButton* b : w().Pages()->currentWidget()->findChildren<QAbstractButton*>())
                if (b->isVisible() && (qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b)))
                    EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString() << " at " << size.width();
        }
        w().Pages()->setCurrentIndex(0);
        QApplication::processEvents();
        auto* area = w().findChild<QScrollArea*>(QStringLiteral("scbConditions"));
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        ASSERT_FALSE(w().ConditionRows().empty());
        TFraCondition* row = w().ConditionRows().front();
        const QRect arrow(row->imgDown->mapTo(area->viewport(), QPoint(0, 0)), row->imgDown->size());
        EXPECT_LE(arrow.right(), area->viewport()->width()) << "at " << size.width();
        // Header over columns: "Apelido" over the alias edit, "Classificação"
        // over the order box.
        auto* header = w().findChild<QWidget*>(QStringLiteral("conditionHeader"));
        ASSERT_NE(header, nullptr);
        for (QLabel* l : header->findChildren<QLabel*>()) {
            QWidget* under = l->text() == QStringLiteral("Apelido")         ? static_cast<QWidget*>(row->edtAlias)
                             : l->text() == QStringLiteral("Classificação") ? static_cast<QWidget*>(row->cboOrder)
                             : l->text() == QStringLiteral("Agrupar")       ? static_cast<QWidget*>(row->chkGroup)
                                                                             : nullptr;
            if (!under)
                continue;
            EXPECT_EQ(l->mapTo(&w(), QPoint(0, 0)).x(), under->mapTo(&w(), QPoint(0, 0)).x())
                << l->text().toStdString() << " at " << size.width();
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
    }
}

// A new table window shows as many columns as the area has room for.
TEST_F(FrmSqlBuilderTest, ANewTableWindowIsCappedAtTheAreasHeight)
{
    QStringList columns;
    for (int i = 1; i <= 60; ++i)
        columns << QStringLiteral("C%1 INTEGER").arg(i);
    QSqlQuery q(sample->module->MainConnection().Database());
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE LARGA (") + columns.join(QStringLiteral(", ")) + u')'));
    sample->module->GetDB();
    for (const QSize size : {QSize(900, 600), QSize(1200, 1100)}) {
        w().resize(size);
        QApplication::processEvents();
        const int area = w().TableArea()->viewport()->height();
        const int window = m().AddTableWindow(QStringLiteral("LARGA"), 0, 0);
        ASSERT_GE(window, 0);
        EXPECT_EQ(m().Window(window).Bounds.height(), std::min(60 * TQueryBuilderModel::kEntryHeight, area))
            << "area " << area;
        m().CloseTableWindow(window);
    }
}

} // namespace
