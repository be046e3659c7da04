#include "SettingsDlgFixture.h"
#include "UFrmAbout.h"
#include "UFrmConsts.h"
#include "UFrmLabelObjects.h"
#include "USmallDialogModels.h"
#include "UFrmLabelSettings.h"
#include "UFrmPageSettings.h"
#include "UFrmPictureCheck.h"
#include "UFrmSingleTableSelect.h"
#include "UScript.h"
#include "UfrmEtiqInformations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace settingsdlgtest;

namespace {
void setPage(TFrmPageSettings& f, double w, double h, int across, int down, double sx)
{
    f.sedtPageWidth->setValue(w);
    f.sedtPageHeight->setValue(h);
    f.sedtHorzLabels->setValue(across);
    f.sedtVertLabels->setValue(down);
    f.sedtSpacingHorz->setValue(sx);
}
} // namespace

TEST_F(SettingsDlgTest, NewLabelAndPageCommandGoThroughThePageDialog)
{
    // A new label takes what the dialog shows when OK is pressed.
    whenModal([this](QDialog& d) {
        auto& f = static_cast<TFrmPageSettings&>(d);
        setPage(f, 100, 50, 2, 1, 4);
        EXPECT_EQ(f.lblLabelSize->text(), QStringLiteral("L: 48.00 mm / A: 50.00 mm (x2)"));
        f.optLandscape->setChecked(true);
        EXPECT_EQ(f.lblLabelSize->text(), QStringLiteral("L: 50.00 mm / A: 48.00 mm (x2)"));
        f.optPortrait->setChecked(true);
        f.btnOK->click();
    });
    dm->NewFile();
    ASSERT_NE(dm->Label(), nullptr);
    const TPage& page = dm->Label()->Page();
    EXPECT_DOUBLE_EQ(page.Width, 100);
    EXPECT_EQ(page.LabelsAcross, 2);
    EXPECT_DOUBLE_EQ(page.SpacingHorz, 4);

    // "Configurar Página" starts from the label's page; Cancel keeps it.
    dm->SetModified(false);
    dm->Label()->Page().Width = 120;
    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmPageSettings&>(d);
        EXPECT_DOUBLE_EQ(f.sedtPageWidth->value(), 120);
        EXPECT_EQ(f.cboDefaults->currentIndex(), 0);
        f.sedtPageWidth->setValue(300);
        f.btnCancel->click();
    });
    dm->Trigger(TActionId::ActionPageSettings);
    EXPECT_DOUBLE_EQ(dm->Label()->Page().Width, 120);
    EXPECT_FALSE(dm->Modified());
}

TEST_F(SettingsDlgTest, PresetSavedAndRemovedFromTheDialog)
{
    TFrmPageSettings& f = dialogs->FrmPageSettings();
    setPage(f, 80, 40, 1, 3, 0);
    f.AskName = [] { return std::optional<QString>("Rolo 80"); };
    f.btnNewDefault->click();
    EXPECT_EQ(f.cboDefaults->count(), 2);
    EXPECT_EQ(f.cboDefaults->currentText(), QStringLiteral("Rolo 80"));
    EXPECT_TRUE(f.btnDelDefault->isEnabled());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("Padrão salvo."));

    // A fresh window reads it back, and choosing it fills the fields.
    TFrmPageSettings again(dir.file("pages.ini"));
    ASSERT_EQ(again.cboDefaults->count(), 2);
    again.cboDefaults->setCurrentIndex(1);
    emit again.cboDefaults->activated(1);
    EXPECT_DOUBLE_EQ(again.sedtPageWidth->value(), 80);
    EXPECT_EQ(again.sedtVertLabels->value(), 3);

    f.btnDelDefault->click();
    EXPECT_EQ(f.cboDefaults->count(), 1);
    EXPECT_FALSE(f.btnDelDefault->isEnabled());
    EXPECT_EQ(TFrmPageSettings(dir.file("pages.ini")).cboDefaults->count(), 1);
}

TEST_F(SettingsDlgTest, LabelSettingsCommandStoresWhatTheDialogShows)
{
    newLabel();
    TConst* c = dm->Scripting().Constants().AddNew();
    c->SetName("SENTIDO");
    dm->Label()->PrintTopBottom = true;
    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmLabelSettings&>(d);
        EXPECT_TRUE(f.optPrintTopBottom->isChecked());
        EXPECT_FALSE(f.cboConstantDirPrint->isEnabled());
        f.optPrintDirConstant->click();
        EXPECT_TRUE(f.cboConstantDirPrint->isEnabled());
        EXPECT_EQ(f.cboConstantDirPrint->itemText(0), QStringLiteral("{$SENTIDO}"));
        f.cboConstantDirPrint->setCurrentIndex(0);
        f.optRepeatPrintConstant->click();
        EXPECT_FALSE(f.sedtRepeatTimes->isEnabled());
        EXPECT_TRUE(f.cboConstants->isEnabled());
        f.chkGridEnabled->setChecked(true);
        f.btnOk->click();
    });
    dm->Trigger(TActionId::ActionLabelSettings);
    const TGLabel& l = *dm->Label();
    EXPECT_TRUE(l.PrintDirByConstant);
    EXPECT_FALSE(l.PrintTopBottom);
    EXPECT_EQ(l.PrintDirConstant, QStringLiteral("{$SENTIDO}"));
    EXPECT_TRUE(l.RepeatPrintByConstant);
    EXPECT_TRUE(dm->Surface()->Grid().Enabled);
    EXPECT_TRUE(dm->Modified());
}

TEST_F(SettingsDlgTest, ConstantsEditorAsksBeforeItApplies)
{
    newLabel();
    TConst* c = dm->Scripting().Constants().AddNew();
    c->SetName("LOTE");
    // First "Não": the window stays; then "Sim".
    boxes->answers = {plat::IDNO, plat::IDYES};
    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmConsts&>(d);
        f.btnNew->click();
        f.btnNew->click();
        EXPECT_EQ(f.edtName->text(), QStringLiteral("const2"));
        QTest::keyClicks(f.edtName, "X");
        EXPECT_EQ(f.clbConstants->item(2)->text(), QStringLiteral("const2X"));
        f.clbConstants->item(0)->setCheckState(Qt::Checked);
        f.btnDelSelected->click();
        f.btnOk->click();
        EXPECT_TRUE(f.isVisible());
        f.btnOk->click();
    });
    dm->Trigger(TActionId::ActionGlobalConsts);
    const TConstList& l = dm->Scripting().Constants();
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetItem(0)->Name(), QStringLiteral("const1"));
    EXPECT_EQ(l.GetItem(1)->Name(), QStringLiteral("const2X"));
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("Modificar?"));
    EXPECT_EQ(boxes->shown[0].flags & 0xF00, plat::MB_DEFBUTTON2);

    // Cancel leaves them.
    whenModal([](QDialog& d) {
        static_cast<TFrmConsts&>(d).btnNew->click();
        static_cast<TFrmConsts&>(d).btnCancel->click();
    });
    dm->Trigger(TActionId::ActionGlobalConsts);
    EXPECT_EQ(dm->Scripting().Constants().Count(), 2);
}

TEST_F(SettingsDlgTest, LabelInformationMarksTheLabelOnlyWhenEdited)
{
    newLabel();
    dm->Label()->Information().Author = "Ana";
    whenModal([](QDialog& d) { static_cast<TfrmEtiqInfo&>(d).btnOk->click(); });
    dm->Trigger(TActionId::actionInfoEtiqueta);
    EXPECT_FALSE(dm->Modified());

    whenModal([](QDialog& d) {
        auto& f = static_cast<TfrmEtiqInfo&>(d);
        EXPECT_EQ(f.edtAutor->text(), QStringLiteral("Ana"));
        f.edtModulo->setText("Estoque");
        f.btnOk->click();
    });
    dm->Trigger(TActionId::actionInfoEtiqueta);
    EXPECT_EQ(dm->Label()->Information().Module, QStringLiteral("Estoque"));
    EXPECT_TRUE(dm->Modified());

    // A stored name longer than the field allows survives OK whole.
    dm->Label()->Information().Name = QString(50, QLatin1Char('n'));
    whenModal([](QDialog& d) { static_cast<TfrmEtiqInfo&>(d).btnOk->click(); });
    dm->Trigger(TActionId::actionInfoEtiqueta);
    EXPECT_EQ(dm->Label()->Information().Name.size(), 50);
}

TEST_F(SettingsDlgTest, ObjectListFollowsBodySelectionAndUndo)
{
    newLabel();
    TTextObject* text = add<TTextObject>(1, 1);
    text->Text = QString(40, QLatin1Char('t'));
    TBasicObject* shape = add(20, 1);
    dm->Trigger(TActionId::ActionLabelObjects);
    TFrmLabelObjects* f = dialogs->FrmLabelObjects();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->lsvObjs->count(), 2);
    EXPECT_EQ(f->lsvObjs->item(0)->text(), QStringLiteral("Texto - ") + QString(27, QLatin1Char('t')) + "...");

    // The design surface's selection shows in the list.
    dm->Surface()->Selection().Add(shape);
    EXPECT_FALSE(f->lsvObjs->item(0)->isSelected());
    EXPECT_TRUE(f->lsvObjs->item(1)->isSelected());

    TBasicObject* third = add(40, 1);
    ASSERT_EQ(f->lsvObjs->count(), 3);
    EXPECT_EQ(TFrmLabelObjects::ItemObject(f->lsvObjs->item(2)), third);
    dm->Label()->Body().SendToBack(third);
    EXPECT_EQ(TFrmLabelObjects::ItemObject(f->lsvObjs->item(0)), third);
    dm->Label()->Body().RemoveObject(third);
    EXPECT_EQ(f->lsvObjs->count(), 2);

    // Undo rebuilds the body: the list empties and refills.
    GetRedoUndoSteps().SaveStep(dm->Label()->Body());
    add(60, 1);
    GetRedoUndoSteps().SaveStep(dm->Label()->Body());
    EXPECT_EQ(f->lsvObjs->count(), 3);
    dm->Undo();
    EXPECT_EQ(f->lsvObjs->count(), dm->Label()->Body().Count());
    for (int i = 0; i < f->lsvObjs->count(); ++i)
        EXPECT_EQ(TFrmLabelObjects::ItemObject(f->lsvObjs->item(i)), dm->Label()->Body().GetObject(i));

    // Closed: the hooks are gone, the selection's own handler is back.
    f->close();
    EXPECT_FALSE(dm->Surface()->Selection().OnChange);
}

TEST_F(SettingsDlgTest, ObjectListNamesUndoneAndPastedObjectsByTheirContent)
{
    newLabel();
    TLabelBody* body = &dm->Label()->Body();
    auto* field = add<TFieldObject>(1, 1);
    field->SetFieldName(QStringLiteral("CODIGO"));
    add<TTextObject>(20, 1)->Text = QStringLiteral("Preço");
    GetRedoUndoSteps().SaveStep(*body);
    add(40, 1);
    GetRedoUndoSteps().SaveStep(*body);
    dm->Trigger(TActionId::ActionLabelObjects);
    TFrmLabelObjects* f = dialogs->FrmLabelObjects();
    ASSERT_NE(f, nullptr);
    const auto expectCaptions = [&](const char* when) {
        ASSERT_EQ(f->lsvObjs->count(), body->Count()) << when;
        for (int i = 0; i < body->Count(); ++i)
            EXPECT_EQ(f->lsvObjs->item(i)->text(), LabelObjectCaption(*body->GetObject(i))) << when << " " << i;
    };
    const QString fieldCaption = LabelObjectCaption(*field);
    ASSERT_NE(fieldCaption, QStringLiteral("Texto - Texto"));

    dm->Undo();
    expectCaptions("undo");
    EXPECT_EQ(f->lsvObjs->item(0)->text(), fieldCaption);
    dm->Redo();
    expectCaptions("redo");

    dm->Surface()->Selection().Clear();
    dm->Surface()->Selection().Add(body->GetObject(0));
    ASSERT_TRUE(dm->Trigger(TActionId::ActionObjCopy));
    ASSERT_TRUE(dm->Trigger(TActionId::ActionObjPaste));
    expectCaptions("paste");
    EXPECT_EQ(f->lsvObjs->item(f->lsvObjs->count() - 1)->text(), fieldCaption);
    f->close();
}

TEST_F(SettingsDlgTest, ObjectListLetsGoOfAClosedLabel)
{
    newLabel();
    add(1, 1);
    dm->Trigger(TActionId::ActionLabelObjects);
    TFrmLabelObjects* f = dialogs->FrmLabelObjects();
    ASSERT_TRUE(f->isVisible());
    ASSERT_TRUE(dm->CloseFile());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->lsvObjs->count(), 0);
    EXPECT_EQ(f->Label(), nullptr);
    // A new label shows its own objects.
    newLabel();
    add(5, 5);
    add(9, 9);
    dm->Trigger(TActionId::ActionLabelObjects);
    EXPECT_EQ(f->lsvObjs->count(), 2);
}

TEST_F(SettingsDlgTest, TableChoiceFiltersAndHandsBackTheTable)
{
    TFrmSingleTableSelect f({"PRODUTOS", "CLIENTES", "cliente_end"});
    EXPECT_EQ(f.lsbTables->count(), 3);
    QTest::keyClicks(f.edtFilter, "cli");
    ASSERT_EQ(f.lsbTables->count(), 2);
    EXPECT_EQ(f.lsbTables->item(0)->text(), QStringLiteral("cliente_end"));
    EXPECT_EQ(f.lsbTables->item(1)->text(), QStringLiteral("CLIENTES"));
    f.sbtnClearFilter->click();
    EXPECT_EQ(f.lsbTables->count(), 3);
    EXPECT_TRUE(f.SelectedTable().isEmpty());

    QString chosen;
    whenModal([](QDialog& d) {
        auto& t = static_cast<TFrmSingleTableSelect&>(d);
        t.lsbTables->setCurrentRow(2);
        t.btnOk->click();
    });
    EXPECT_TRUE(dialogs->RunSingleTableSelect({"B", "A", "C"}, chosen));
    EXPECT_EQ(chosen, QStringLiteral("C"));
}

TEST_F(SettingsDlgTest, PictureCheckChoiceThenResults)
{
    bool advanced = false;
    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmPictureCheck&>(d);
        EXPECT_EQ(f.height(), kPictureCheckChoiceHeight);
        EXPECT_TRUE(f.btnCancel->isVisible());
        EXPECT_TRUE(f.optAdvanced->isChecked());
        f.btnOk->click();
    });
    ASSERT_TRUE(dialogs->ChoosePictureCheck(advanced));
    EXPECT_TRUE(advanced);

    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmPictureCheck&>(d);
        EXPECT_EQ(f.height(), kPictureCheckResultHeight);
        EXPECT_FALSE(f.btnCancel->isVisible());
        EXPECT_FALSE(f.rdgCheckType->isEnabled());
        EXPECT_EQ(f.GetProblemLines(), (QStringList{"a.png: não encontrado", "b.bmp: inválido"}));
        f.btnOk->click();
    });
    dialogs->ShowPictureCheckResult({"a.png: não encontrado", "b.bmp: inválido"});

    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmPictureCheck&>(d);
        EXPECT_TRUE(f.rdgCheckType->isEnabled());
        f.optFast->setChecked(true);
        f.btnCancel->click();
    });
    EXPECT_FALSE(dialogs->ChoosePictureCheck(advanced));
}

TEST_F(SettingsDlgTest, AboutShowsTitleAndVersion)
{
    whenModal([](QDialog& d) {
        auto& f = static_cast<TFrmAbout&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Sobre..."));
        EXPECT_EQ(f.lblTitle->text(), QStringLiteral("Ravuna Etiquetas"));
        EXPECT_TRUE(f.lblVersion->text().startsWith(QStringLiteral("Versão do produto: ")));
        f.btnOk->click();
    });
    dm->Trigger(TActionId::ActionAbout);
}
