// Builds every designer window with sample data and saves one picture per
// window into the folder given as the first argument.

#include "ProgramStart.h"
#include "UActionCatalog.h"
#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UDesignerWindows.h"
#include "UFraEditor.h"
#include "UFrmConDrivers.h"
#include "UFrmConnections.h"
#include "UFrmGeneralSettings.h"
#include "UFrmMain.h"
#include "UFrmPrintPreview.h"
#include "UFrmUpdateSettings.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include "ModalAnswer.h"

namespace {

QString gOut;

void settle()
{
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
}

void save(QWidget& w, const char* name)
{
    settle();
    const QString path = QDir(gOut).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!w.grab().save(path))
        std::fprintf(stderr, "shots_ravuna: could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Maximised as the program opens it; without a window manager (Xvfb)
// that is the screen's working area.
void showMaximized(QWidget& w)
{
    w.showMaximized();
    w.setGeometry(w.screen()->availableGeometry());
}

// A dialog is shown, pictured and closed again without running its loop.
void shootDialog(QDialog& d, const char* name)
{
    d.show();
    save(d, name);
    d.hide();
}

void drop(TUIHandler& s, const char* cls, const QString& caption, int x, int y)
{
    const TPaletteDrag item{QString::fromLatin1(cls), caption};
    s.ImageDragDrop(&item, x, y);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    gOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(gOut);
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    PrepareDesignerProgram();
    TSettings& settings = InitSettings();

    TDesignerWindows windows(&settings);
    TFrmMain& main = windows.FrmMain();
    TMainDataModule& module = windows.Module();

    // A few saved labels for the start page.
    QDir docs(home.path());
    docs.mkpath(QStringLiteral("Etiquetas"));
    docs.cd(QStringLiteral("Etiquetas"));
    const char* names[] = {"gondola-precos.lfx", "produtos-estoque.lfx", "expedicao-caixas.lfx",
                           "etiqueta-ean13-promocao.lfx"};
    for (const char* n : names) {
        AcceptNextModalDialog();
        module.NewFile();
        module.SaveLabelFile(docs.filePath(QString::fromLatin1(n)));
        module.CloseFile();
    }
    // Each window at the size a user first sees it: the main window and
    // the preview open maximised.
    main.ShowStartPage();
    showMaximized(main);
    save(main, "ravuna-start-page");

    // A shelf label as a shop makes it: product, price, a rule, the full
    // EAN-13 and the product code.
    AcceptNextModalDialog();
    module.NewFile();
    TUIHandler& s = *module.Surface();
    TGLabel& label = *module.Label();
    label.Page().Width = 100;
    label.Page().Height = 50;
    TGridInfo grid;
    grid.Enabled = true;
    grid.X = grid.Y = 2.5;
    s.SetGrid(grid);
    s.SetZoom(2.0);
    s.ResizeView();
    TLabelBody& body = label.Body();
    const auto place = [&](const char* cls, const QString& caption, TFloatRect mm) {
        drop(s, cls, caption, 40, 40);
        TBasicObject* o = body.GetObject(body.Count() - 1);
        o->SetBounds(mm);
        return o;
    };
    if (auto* frame = dynamic_cast<TShapeObject*>(place("TShapeObject", QStringLiteral("Forma"), {1, 1, 99, 49}))) {
        frame->Borderwidth = 2;
        frame->FillStyle = TBrushStyle::bsClear;
    }
    const auto text = [&](const QString& t, TFloatRect mm, int size, TFontStyles style) {
        auto* o = dynamic_cast<TTextObject*>(place("TTextObject", QStringLiteral("Texto"), mm));
        o->Text = o->ParsedText = t;
        o->FontName = QStringLiteral("DejaVu Sans");
        o->FontSize = size;
        o->FontStyle = style;
        o->BorderStyle = TPenStyle::psClear;
        o->FillStyle = TBrushStyle::bsClear;
        return o;
    };
    text(QStringLiteral("Café torrado e moído 500 g"), {4, 3, 96, 11}, 14, fsBold);
    text(QStringLiteral("Torrefação média · embalagem a vácuo"), {4, 11, 96, 16}, 8, fsItalic);
    place("TLineObject", QStringLiteral("Linha"), {4, 17, 96, 19});
    text(QStringLiteral("R$"), {4, 24, 13, 31}, 12, fsBold);
    text(QStringLiteral("18,90"), {12, 20, 56, 37}, 34, fsBold);
    text(QStringLiteral("Cód. P0001 · pacote"), {4, 41, 54, 46}, 8, 0);
    if (auto* ean = dynamic_cast<TBarcodeObject2*>(place("TBarcodeObject2", QStringLiteral("Código de Barras"),
                                                          {58, 21, 96, 47}))) {
        ean->Input = QStringLiteral("7891234567895");
        ean->ParsedInput = ean->Input;
        ean->SetLeftQuietZone(3);
        ean->SetWidthStretch(true);
        ean->RefreshOnce();
    }
    s.Selection().Clear();
    s.Selection().Add(body.GetObject(body.Count() - 1));
    s.Repaint();
    module.SetModified(false);
    module.RefreshEditorFields();
    windows.FrmMain().Editor()->RefreshFieldPalette({QStringLiteral("ID"), QStringLiteral("CODIGO"),
                                                      QStringLiteral("DESCRICAO"), QStringLiteral("PRECO"),
                                                      QStringLiteral("EAN13")});
    main.setWindowTitle(QStringLiteral("gondola-precos.lfx - ") + QString::fromUtf8(kProgramTitle));
    main.SetStatusText(0, QStringLiteral("Arquivo salvo"));
    save(main, "ravuna-editor");

    // The preview of that label, maximised as it opens.
    TFrmPrintPreview& preview = windows.FrmPrintPreview();
    module.Trigger(TActionId::ActionPreview);
    showMaximized(preview);
    preview.SetScaleMode(smFullPage);
    save(preview, "ravuna-print-preview");
    preview.close();

    TFrmConnections& conn = windows.FrmConnections();
    conn.cboConnections->setCurrentIndex(conn.cboConnections->count() > 1 ? 1 : 0);
    shootDialog(conn, "ravuna-connections");
    TFrmConDrivers& drivers = windows.FrmConDrivers();
    drivers.FillDrivers();
    drivers.cboDrivers->setCurrentIndex(drivers.cboDrivers->count() > 1 ? 1 : 0);
    shootDialog(drivers, "ravuna-drivers");
    shootDialog(windows.FrmGeneralSettings(), "ravuna-general-settings");
    TFrmUpdateSettings update(settings, &main);
    shootDialog(update, "ravuna-update-settings");

    module.SetModified(false);
    module.CloseFile();
    return 0;
}
