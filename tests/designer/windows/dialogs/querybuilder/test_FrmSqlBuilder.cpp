// The builder window over its model without a display: what the window
// shows follows the model, and its controls edit the model.

#include "BuilderSample.h"

#include "UDBClasses2.h"
#include "UFraCondition.h"
#include "UFrmTable.h"

#include <QComboBox>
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

} // namespace
