#include "FormatFixture.h"
#include "FontMatch.h"
#include "UFrmFormatDialog.h"

#include <QAction>
#include <QLabel>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace fmtdlg;
using fmttest::Label;

namespace {

QAction* findAction(QMenu* menu, const QStringList& path)
{
    for (QAction* a : menu->actions()) {
        if (a->text() != path.first())
            continue;
        if (path.size() == 1)
            return a;
        return a->menu() ? findAction(a->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

} // namespace

TEST(FrmFormatDialog, TabsShownPerObjectMatchTheModel)
{
    Label l;
    TFrmFormatDialog dlg;
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Formatação e Estilos"));
    auto& old = l.add<TBarcodeObject>();
    old.EditFormat(false);
    dlg.Prepare(l.data(), {}, {});
    for (int p = 0; p < PageCount; ++p)
        EXPECT_EQ(dlg.pgcStyles->isTabVisible(p), p == pgFill || p == pgPosition || p == pgBarcode) << p;
    EXPECT_EQ(dlg.pgcStyles->currentIndex(), int(pgBarcode));
    EXPECT_EQ(dlg.pgcStyles->tabText(pgBarcode), QString::fromUtf8("Código de Barras (Antigo)"));
}

TEST(FrmFormatDialog, MenusInsertTheirTextInPlaceOfTheSelection)
{
    Label l;
    auto& t = l.add<TTextObject>();
    t.Text = QStringLiteral("abc XYZ");
    t.EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {QStringLiteral("CODIGO"), QStringLiteral("NOME")}, {QStringLiteral("LOTE")});
    QTextCursor c = dlg.jvREdtText->textCursor();
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    dlg.jvREdtText->setTextCursor(c);
    QAction* trim = findAction(dlg.mnuFunctions, {"Texto", "Aparar"});
    ASSERT_NE(trim, nullptr);
    trim->trigger();
    EXPECT_EQ(dlg.jvREdtText->toPlainText(), QStringLiteral("abc Trim(\"texto\")"));
    ASSERT_EQ(dlg.mnuFields->actions().size(), 2);
    EXPECT_EQ(dlg.mnuFields->actions()[0]->text(), QStringLiteral("NOME"));
    dlg.mnuFields->actions()[0]->trigger();
    dlg.mnuConstants->actions()[0]->trigger();
    findAction(dlg.mnuFunctions, {"Bloco"})->trigger();
    EXPECT_EQ(dlg.jvREdtText->toPlainText(), QStringLiteral("abc Trim(\"texto\")NOME{$LOTE}[[]]"));
    dlg.btnApply->click();
    EXPECT_EQ(t.Text, QStringLiteral("abc Trim(\"texto\")NOME{$LOTE}[[]]"));
}

TEST(FrmFormatDialog, InvalidBarcodeValueTurnsLightRed)
{
    Label l;
    auto& b = l.add<TBarcodeObject2>();
    b.EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {}, {});
    dlg.cboBC2Type->setCurrentIndex(dlg.cboBC2Type->findText(QStringLiteral("EAN 13")));
    emit dlg.cboBC2Type->activated(dlg.cboBC2Type->currentIndex());
    EXPECT_EQ(dlg.edtBC2InputPlain->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.edtBC2InputPlain->maxLength(), 13);
    QTest::keyClicks(dlg.edtBC2InputPlain, QStringLiteral("12a3"));
    EXPECT_EQ(dlg.edtBC2InputPlain->text(), QStringLiteral("0123")); // digits only
    // Code 39 takes no small letters: typed, they turn the edit light red.
    dlg.cboBC2Type->setCurrentIndex(dlg.cboBC2Type->findText(QStringLiteral("Code 39")));
    emit dlg.cboBC2Type->activated(dlg.cboBC2Type->currentIndex());
    dlg.edtBC2InputPlain->clear();
    QTest::keyClicks(dlg.edtBC2InputPlain, QStringLiteral("ab"));
    EXPECT_EQ(dlg.edtBC2InputPlain->palette().color(QPalette::Base), QColor(239, 167, 167));
    QTest::keyClick(dlg.edtBC2InputPlain, Qt::Key_Backspace);
    QTest::keyClick(dlg.edtBC2InputPlain, Qt::Key_Backspace);
    QTest::keyClicks(dlg.edtBC2InputPlain, QStringLiteral("AB"));
    EXPECT_NE(dlg.edtBC2InputPlain->palette().color(QPalette::Base), QColor(239, 167, 167));

    // "De um Script": the text page and the script button instead of the edit.
    dlg.cboBC2InputKind->setCurrentIndex(2);
    emit dlg.cboBC2InputKind->activated(2);
    EXPECT_TRUE(dlg.pgcStyles->isTabVisible(pgText));
    EXPECT_FALSE(dlg.btnBC2InputScript->isHidden());
    EXPECT_TRUE(dlg.edtBC2InputPlain->isHidden());
}

TEST(FrmFormatDialog, StoredFontNamesAreFamiliesWithoutTheFoundry)
{
    Label l;
    auto& t = l.add<TTextObject>();
    t.EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {}, {});
    int tagged = -1;
    for (int i = 0; i < dlg.cboFontName->count() && tagged < 0; ++i)
        if (dlg.cboFontName->itemText(i).endsWith(u']'))
            tagged = i;
    if (tagged < 0)
        GTEST_SKIP() << "no font family here is installed from more than one foundry";
    const QString boxText = dlg.cboFontName->itemText(tagged);
    const QString family = boxText.left(boxText.lastIndexOf(QStringLiteral(" [")));
    dlg.cboFontName->setCurrentIndex(tagged);
    dlg.btnApply->click();
    EXPECT_EQ(t.FontName, family) << boxText.toStdString();

    // Opened again, the stored family is the one selected, and OK alone
    // keeps it.
    t.EditFormat(false);
    dlg.Prepare(l.data(), {}, {});
    dlg.btnApply->click();
    EXPECT_EQ(t.FontName, family);
}

TEST(FrmFormatDialog, AFamilyNotInstalledStaysUnlessAnotherIsPicked)
{
    Label l;
    auto& t = l.add<TTextObject>();
    t.FontName = QStringLiteral("Fonte Que Não Existe");
    auto& old = l.add<TBarcodeObject>();
    old.SetFontName(QStringLiteral("Outra Que Não Existe"));
    TFrmFormatDialog dlg;
    for (int round = 0; round < 2; ++round) { // the extra entry does not pile up
        t.EditFormat(false);
        dlg.Prepare(l.data(), {}, {});
        EXPECT_EQ(dlg.cboFontName->currentText(), t.FontName);
        dlg.jvREdtText->setPlainText(QStringLiteral("editado"));
        dlg.btnApply->click();
        EXPECT_EQ(t.FontName, QStringLiteral("Fonte Que Não Existe"));
        EXPECT_EQ(t.Text, QStringLiteral("editado"));

        old.EditFormat(false);
        dlg.Prepare(l.data(), {}, {});
        dlg.btnApply->click();
        EXPECT_EQ(old.FontName(), QStringLiteral("Outra Que Não Existe"));
    }
    t.EditFormat(false);
    dlg.Prepare(l.data(), {}, {});
    const int installed = dlg.cboFontName->count();
    ASSERT_GE(installed, 2);
    EXPECT_EQ(dlg.cboFontName->findText(QStringLiteral("Outra Que Não Existe")), -1);
    // Picked by the user: the installed family.
    dlg.cboFontName->setCurrentIndex(1);
    const QString picked = dlg.cboFontName->currentText();
    dlg.btnApply->click();
    const QString family = picked.endsWith(u']') ? picked.left(picked.lastIndexOf(QStringLiteral(" ["))) : picked;
    EXPECT_EQ(t.FontName, family);
    t.EditFormat(false);
    dlg.Prepare(l.data(), {}, {});
    EXPECT_EQ(dlg.cboFontName->count(), installed - 1); // nothing extra now
}

TEST(FrmFormatDialog, LineEndsStayAsStoredUnlessTheTextIsEdited)
{
    Label l;
    auto& t = l.add<TTextObject>();
    TFrmFormatDialog dlg;
    for (const QString& stored : {QStringLiteral("a\rb"), QStringLiteral("a\nb\r\nc"), QStringLiteral("a\r\nb")}) {
        t.Text = stored;
        t.EditFormat(false);
        dlg.Prepare(l.data(), {}, {});
        dlg.btnApply->click();
        EXPECT_EQ(t.Text, stored);
    }
    // Edited: the editor's lines, each ended by CR LF.
    t.EditFormat(false);
    dlg.Prepare(l.data(), {}, {});
    dlg.jvREdtText->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg.jvREdtText, QStringLiteral("!"));
    dlg.btnApply->click();
    EXPECT_EQ(t.Text, QStringLiteral("a\r\nb!"));
}

TEST(FrmFormatDialog, ATooLongBarcodeValueIsKeptWholeAndShownInvalid)
{
    Label l;
    auto& b = l.add<TBarcodeObject2>();
    b.SetKind(bkEAN13);
    b.Input = QStringLiteral("78912345678901"); // 14 digits
    b.EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {}, {});
    EXPECT_EQ(dlg.edtBC2InputPlain->text(), QStringLiteral("78912345678901"));
    EXPECT_EQ(dlg.edtBC2InputPlain->palette().color(QPalette::Base), QColor(239, 167, 167));
    dlg.btnApply->click();
    EXPECT_EQ(b.Input, QStringLiteral("78912345678901"));
    // Typing past the symbol's length is still stopped.
    dlg.edtBC2InputPlain->clear();
    emit dlg.edtBC2InputPlain->textEdited(QString());
    QTest::keyClicks(dlg.edtBC2InputPlain, QStringLiteral("78912345678901"));
    EXPECT_EQ(dlg.edtBC2InputPlain->text(), QStringLiteral("7891234567890"));
}

TEST(FrmFormatDialog, FieldBoxesShowTheBoundFieldTheQueryLacks)
{
    Label l;
    auto& p = l.add<TPictureObject>();
    p.PictureFromDB = true;
    p.PictureDBField = QStringLiteral("FOTO");
    p.EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {QStringLiteral("CODIGO"), QStringLiteral("NOME")}, {});
    dlg.btnOK->click();
    EXPECT_EQ(p.PictureDBField, QStringLiteral("FOTO"));
    // The menu lists the query's fields only.
    EXPECT_EQ(dlg.mnuFields->actions().size(), 2);
}

TEST(FrmFormatDialog, NewObjectsStartWithAFamilyTheBoxLists)
{
    Label l;
    auto& t = l.add<TTextObject>();
    auto& b = l.add<TBarcodeObject>();
    EXPECT_EQ(plat::installedFontFamily(t.FontName), t.FontName);
    EXPECT_EQ(b.FontName(), t.FontName);
    t.EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {}, {});
    const QString shown = dlg.cboFontName->currentText();
    EXPECT_TRUE(shown == t.FontName || shown.startsWith(t.FontName + QStringLiteral(" ["))) << shown.toStdString();
    EXPECT_EQ(dlg.cboFontName->findText(shown), dlg.cboFontName->currentIndex());
    dlg.btnApply->click();
    EXPECT_EQ(t.FontName, DefaultFontName());
}

TEST(FrmFormatDialog, ThePplaHintsNeitherSqueezeTheFontGroupsNorGetCut)
{
    Label l;
    l.add<TTextObject>().EditFormat(false);
    TFrmFormatDialog dlg;
    dlg.Prepare(l.data(), {}, {});
    dlg.show();
    dlg.pgcStyles->setCurrentIndex(pgFont);
    QApplication::processEvents();
    QWidget* page = dlg.pgcStyles->widget(pgFont);
    QPushButton* hints = nullptr;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8("Dicas PPLA (Argox)"))
            hints = b;
    ASSERT_NE(hints, nullptr);
    const QSize closed = dlg.size();
    QTest::mouseClick(hints, Qt::LeftButton);
    QApplication::processEvents();

    // Every tick box keeps its own room.
    const QList<QCheckBox*> boxes = page->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 14);
    for (QCheckBox* b : boxes)
        EXPECT_GE(b->height(), b->minimumSizeHint().height()) << b->text().toStdString();
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(QRect(boxes[i]->mapTo(page, QPoint()), boxes[i]->size())
                             .intersects(QRect(boxes[j]->mapTo(page, QPoint()), boxes[j]->size())))
                << boxes[i]->text().toStdString() << " / " << boxes[j]->text().toStdString();
    // The whole hint shows, its last paragraph included.
    QLabel* text = nullptr;
    for (QLabel* t : page->findChildren<QLabel*>())
        if (t->text().contains(QStringLiteral("OS214")))
            text = t;
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->visibleRegion().boundingRect().height(), text->heightForWidth(text->width()));

    // Closed again with its own OK: the window is as before.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK"))
            QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(dlg.size(), closed);
}
