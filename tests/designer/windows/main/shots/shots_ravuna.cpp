// Builds every designer window with sample data and saves one picture per
// window into the folder given as the first argument.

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
    main.resize(1100, 720);
    main.show();
    main.ShowStartPage();
    save(main, "ravuna-start-page");

    // A label with one object of each kind, a selection and the grid.
    AcceptNextModalDialog();
    module.NewFile();
    TUIHandler& s = *module.Surface();
    TGLabel& label = *module.Label();
    label.Page().Width = 100;
    label.Page().Height = 60;
    TGridInfo grid;
    grid.Enabled = true;
    grid.X = grid.Y = 5;
    s.SetGrid(grid);
    s.SetZoom(1.5);
    s.ResizeView();
    drop(s, "TShapeObject", QStringLiteral("Forma"), 30, 30);
    drop(s, "TTextObject", QStringLiteral("Texto"), 60, 220);
    drop(s, "TBarcodeObject2", QStringLiteral("Código de Barras"), 300, 40);
    drop(s, "TLineObject", QStringLiteral("Linha"), 40, 300);
    drop(s, "TTextObject", QStringLiteral("Texto"), 330, 230);
    if (auto* barcode = dynamic_cast<TBarcodeObject2*>(label.Body().GetObject(2))) {
        barcode->Input = QStringLiteral("789123456789");
        barcode->ParsedInput = barcode->Input;
    }
    s.Selection().Clear();
    s.Selection().Add(label.Body().GetObject(2));
    s.Repaint();
    module.RefreshEditorFields();
    windows.FrmMain().Editor()->RefreshFieldPalette({QStringLiteral("ID"), QStringLiteral("CODIGO"),
                                                      QStringLiteral("DESCRICAO"), QStringLiteral("PRECO"),
                                                      QStringLiteral("EAN13")});
    main.setWindowTitle(QStringLiteral("gondola-precos.lfx - ") + QString::fromUtf8(kProgramTitle));
    main.SetStatusText(0, QStringLiteral("Arquivo salvo"));
    save(main, "ravuna-editor");

    // The preview of that label.
    TFrmPrintPreview& preview = windows.FrmPrintPreview();
    module.Trigger(TActionId::ActionPreview);
    preview.showNormal();
    preview.resize(1000, 640);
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
