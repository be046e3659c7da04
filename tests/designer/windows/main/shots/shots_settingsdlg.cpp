// Builds each page settings, label settings and small dialog with sample
// data and saves one picture per dialog into the folder given as the first
// argument.

#include "ProgramStart.h"
#include "IniFile.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFrmAbout.h"
#include "UFrmConsts.h"
#include "UFrmLabelObjects.h"
#include "UFrmLabelSettings.h"
#include "UFrmPageSettings.h"
#include "UFrmPictureCheck.h"
#include "UFrmSingleTableSelect.h"
#include "ULabel.h"
#include "ULineObjs.h"
#include "UScript.h"
#include "UUIHandler.h"
#include "UfrmEtiqInformations.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString gOut;

void save(QWidget& w, const char* name)
{
    w.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QString path = QDir(gOut).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!w.grab().save(path))
        std::fprintf(stderr, "shots_settingsdlg: could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
    w.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    gOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(gOut);
    QTemporaryDir tmp;
    RegisterObjectClasses();

    // Page settings: a sheet of 2 x 4 labels with margins and two presets.
    const QString pages = tmp.filePath(QStringLiteral("pages.ini"));
    {
        plat::IniFile ini(pages);
        ini.WriteFloat("A4 2 x 4", "width", 210);
        ini.WriteFloat("Rolo 100 x 50", "width", 100);
    }
    TFrmPageSettings page(pages);
    page.Model().Page().Width = 210;
    page.Model().Page().Height = 297;
    page.Model().Page().LabelsAcross = 2;
    page.Model().Page().LabelsDown = 4;
    page.Model().Page().Margins = {8, 8, 12, 12};
    page.Model().Page().SpacingHorz = 4;
    page.Model().Page().SpacingVert = 3;
    page.LoadFromPage();
    save(page, "settingsdlg-page-settings");

    // Label settings with fields and constants.
    TFrmLabelSettings labelSettings;
    TLabelSettingsValues v;
    v.FieldNames = {"CODIGO", "DESCRICAO", "QUANTIDADE"};
    v.Constants = {"LOTE", "SENTIDO"};
    v.Grid = {true, 2.5, 2.5, false};
    v.RepeatPrintByField = true;
    v.RepeatFixed = false;
    v.RepeatPrintFieldName = "QUANTIDADE";
    v.MaxJumpLabels = 7;
    v.JumpLabels = 2;
    v.UseMaxPrint = true;
    v.MaxPrint = 100;
    labelSettings.Model().Fill(v);
    labelSettings.LoadControls();
    save(labelSettings, "settingsdlg-label-settings");

    // Constants with one chosen.
    TScripting scripting;
    for (const auto& [name, value] : {std::pair("LOTE", "A-1204"), std::pair("SENTIDO", "horizontal"),
                                      std::pair("VALIDADE", "30/06/2025")}) {
        TConst* c = scripting.Constants().AddNew();
        c->SetName(QString::fromLatin1(name));
        c->SetValue(QString::fromLatin1(value));
    }
    scripting.Constants().GetItem(0)->Metadata().Add("origem", "pedido");
    TFrmConsts consts(scripting);
    consts.clbConstants->item(2)->setCheckState(Qt::Checked);
    consts.clbConstants->setCurrentRow(0);
    save(consts, "settingsdlg-constants");

    // Label information.
    TGLabel label;
    label.Information().Name = "Etiqueta de caixa";
    label.Information().Description = "Caixas de expedição";
    label.Information().Module = "Estoque";
    label.Information().ParentMenu = "Expedição";
    label.Information().Author = "Ana";
    label.Information().Revisor = "Carlos";
    label.Information().Comment = "Revisada para a nova impressora";
    TfrmEtiqInfo info;
    info.LoadInfo(label.Information());
    save(info, "settingsdlg-label-information");

    // Object list over a label with a few objects, two selected.
    label.SetDesignSurface(std::make_unique<TUIHandler>(label));
    auto* surface = static_cast<TUIHandler*>(label.DesignSurface());
    TLabelBody& body = label.Body();
    auto* text = static_cast<TTextObject*>(body.Add(std::make_unique<TTextObject>(body)));
    text->Text = "Produto: parafuso sextavado M8 x 40 galvanizado";
    body.Add(std::make_unique<TShapeObject>(body));
    TBasicObject* line = body.Add(std::make_unique<TLineObject>(body));
    auto* field = static_cast<TFieldObject*>(body.Add(std::make_unique<TFieldObject>(body)));
    field->Text = "[[CODIGO]]";
    TFrmLabelObjects objects;
    objects.BindLabel(&label, surface);
    surface->Selection().Add(text);
    surface->Selection().Add(line);
    objects.show();
    objects.SyncSelection();
    save(objects, "settingsdlg-label-objects");

    // Picture check in both states.
    TFrmPictureCheck check;
    check.SetResultMode(false);
    save(check, "settingsdlg-picture-check-choice");
    check.SetProblemLines({"/home/ana/etiquetas/logo.png: arquivo não encontrado",
                           "/home/ana/etiquetas/selo.bmp: conteúdo inválido"});
    check.SetResultMode(true);
    save(check, "settingsdlg-picture-check-result");

    // Table choice with a filter.
    TFrmSingleTableSelect tables({"CLIENTES", "cliente_end", "PEDIDOS", "PRODUTOS", "FORNECEDORES"});
    tables.edtFilter->setText("cli");
    tables.lsbTables->setCurrentRow(0);
    save(tables, "settingsdlg-table-select");

    TFrmAbout about;
    save(about, "settingsdlg-about");
    return 0;
}
