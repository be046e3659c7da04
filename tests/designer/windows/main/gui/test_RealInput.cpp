// Real keys and clicks on an X server: the page width field raised to its
// limit when left, the object list's rows selecting objects on the design
// surface.

#include "../SettingsDlgFixture.h"
#include "UFrmLabelObjects.h"
#include "UFrmPageSettings.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

using namespace settingsdlgtest;

TEST(PageSettingsInput, TypedWidthBelowTheLimitIsRaisedWhenTheFieldIsLeft)
{
    testsupport::TempDir dir;
    TFrmPageSettings f(dir.file("pages.ini"));
    f.show();
    // No window manager under the test server: the window activates itself.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.sedtPageWidth->setFocus();
    QTest::qWait(20);
    f.sedtPageWidth->selectAll();
    QTest::keyClicks(f.sedtPageWidth, "5");
    QTest::keyClick(&f, Qt::Key_Tab);
    QTest::qWait(20);
    EXPECT_DOUBLE_EQ(f.sedtPageWidth->value(), 10);
    EXPECT_TRUE(f.lblLabelSize->text().startsWith(QStringLiteral("L: 10")));

    // Labels across typed as 0 become 1.
    f.sedtHorzLabels->setFocus();
    QTest::qWait(20);
    f.sedtHorzLabels->selectAll();
    QTest::keyClicks(f.sedtHorzLabels, "0");
    QTest::keyClick(&f, Qt::Key_Tab);
    EXPECT_EQ(f.sedtHorzLabels->value(), 1);
}

class ObjectListInput : public SettingsDlgTest {};

TEST_F(ObjectListInput, ClickedRowsSelectTheirObjects)
{
    newLabel();
    TBasicObject* a = add(1, 1);
    TBasicObject* b = add(20, 1);
    TBasicObject* c = add(40, 1);
    dm->Trigger(TActionId::ActionLabelObjects);
    TFrmLabelObjects* f = dialogs->FrmLabelObjects();
    ASSERT_NE(f, nullptr);
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    QListWidget* list = f->lsvObjs;
    const auto rowCentre = [list](int row) { return list->visualItemRect(list->item(row)).center(); };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
    TObjectPool& pool = dm->Surface()->Selection();
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_GE(pool.IndexOf(a), 0);
    EXPECT_LT(pool.IndexOf(b), 0);
    EXPECT_GE(pool.IndexOf(c), 0);

    // Unselecting a row takes its object out again.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(0));
    EXPECT_LT(pool.IndexOf(a), 0);
    EXPECT_EQ(pool.Count(), 1);
}
