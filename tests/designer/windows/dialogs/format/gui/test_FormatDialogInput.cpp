#include "FormatFixture.h"
#include "UFrmFormatDialog.h"
#include "USizeUpDown.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fmtdlg;
using fmttest::Label;

// Real clicks and keys through the X server, with the dialog shown modally
// as the designer shows it.
TEST(FormatDialogInput, PixelsThenOkStoresMillimetres)
{
    Label l;
    auto& s = l.add<TShapeObject>();
    s.SetBounds({10, 5, 20, 8});
    s.EditFormat(false);
    TFrmFormatDialog dlg;
    int result = -1;
    QTimer::singleShot(0, &dlg, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.pgcStyles->setCurrentIndex(pgPosition);
        QTest::mouseClick(dlg.optPosPixels, Qt::LeftButton, {}, QPoint(8, dlg.optPosPixels->height() / 2));
        EXPECT_TRUE(dlg.optPosPixels->isChecked());
        dlg.edtLeft->setFocus();
        dlg.edtLeft->selectAll();
        QTest::keyClicks(dlg.edtLeft, QString::number(dlg.Model().Dpi)); // one inch
        QTest::keyClick(dlg.edtLeft, Qt::Key_Tab);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    result = dlg.ShowModal(l.data());
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(s.GetX(), 25.3981692, 0.001);
    EXPECT_EQ(GetRedoUndoSteps().Count(), 1);
}

TEST(FormatDialogInput, ApplyTwiceThenOkLeavesThreeSteps)
{
    Label l;
    auto& b = l.add<TBarcodeObject2>();
    b.EditFormat(false);
    TFrmFormatDialog dlg;
    QTimer::singleShot(0, &dlg, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.pgcStyles->setCurrentIndex(pgBC2);
        dlg.edtBC2InputPlain->setFocus();
        dlg.edtBC2InputPlain->selectAll();
        QTest::keyClicks(dlg.edtBC2InputPlain, QStringLiteral("78912"));
        QTest::mouseClick(dlg.btnApply, Qt::LeftButton);
        dlg.pgcStyles->setCurrentIndex(pgPosition);
        QAbstractButton* r90 = dlg.rdgRotation->button(1);
        QTest::mouseClick(r90, Qt::LeftButton, {}, QPoint(8, r90->height() / 2));
        QTest::mouseClick(dlg.btnApply, Qt::LeftButton);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.ShowModal(l.data()), 1);
    EXPECT_EQ(b.Input, QStringLiteral("78912"));
    EXPECT_FLOAT_EQ(b.Angle(), 90);
    EXPECT_EQ(GetRedoUndoSteps().Count(), 3);
}

// The size box and its arrows are one control: the arrows step what the
// box shows, whether typed or picked, and the box has room for 200.
TEST(FormatDialogInput, TheFontSizeArrowsStepWhatTheBoxShows)
{
    Label l;
    auto& t = l.add<TTextObject>();
    t.EditFormat(false);
    TFrmFormatDialog dlg;
    QTimer::singleShot(0, &dlg, [&] {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.pgcStyles->setCurrentIndex(pgFont);
        QComboBox* box = dlg.cboFontSize;
        TSizeUpDown* arrows = nullptr;
        for (TSizeUpDown* u : dlg.findChildren<TSizeUpDown*>())
            if (u->Box() == box)
                arrows = u;
        ASSERT_NE(arrows, nullptr);
        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("14"));
        QTest::mouseClick(arrows->UpButton(), Qt::LeftButton);
        EXPECT_EQ(box->currentText(), QStringLiteral("15"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Up);
        QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
        QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
        EXPECT_EQ(box->currentText(), QStringLiteral("14"));
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("200"));
        QTest::mouseClick(arrows->UpButton(), Qt::LeftButton);
        EXPECT_EQ(box->currentText(), QStringLiteral("200")) << "the largest size";
        EXPECT_GE(box->lineEdit()->width(), box->lineEdit()->fontMetrics().horizontalAdvance(QStringLiteral("200")));
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("13"));
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.ShowModal(l.data()), 1);
    EXPECT_EQ(t.FontSize, 13);
}
