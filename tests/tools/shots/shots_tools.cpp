// Pictures of the companion tools' windows and boxes with sample data:
// shots_tools <bokzan|lirsel> <folder>.

#include "ProgramStart.h"
#include "UFrmLirsel.h"
#include "UFrmMainBokzan.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <cstdio>

using namespace bokzan;
using namespace lirsel;

namespace {

bool save(QWidget& w, const QString& folder, const QString& name)
{
    w.show();
    QApplication::processEvents();
    const bool ok = w.grab().save(folder + "/" + name + ".png");
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return ok;
}

// The boxes look as the message-box handler shows them.
bool saveBox(const QString& folder, const QString& name, const QString& caption, const QString& text,
             QMessageBox::Icon icon)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    return save(box, folder, name);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    if (argc < 3)
        return 2;
    const QString which = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool ok = true;
    if (which == "bokzan") {
        TfrmMainBokzan w({TBokzanMode::Backup, "/home/ana/Etiquetas", "/home/ana/backup/etiquetas-2026-12-26.zip"},
                         false);
        w.lblDestino->setText("/home/ana/backup/etiquetas-2026-12-26.zip");
        w.lblOrigem->setText("caixa-produto.lfx");
        w.pbarItem->setValue(64);
        w.pbarTotal->setValue(37);
        w.lblTempo->setText("01:23");
        ok = save(w, out, "bokzan_main") && ok;
        ok = saveBox(out, "bokzan_usage", "bokzan", ParseBokzanArgs({}).Usage, QMessageBox::NoIcon) && ok;
        ok = saveBox(out, "bokzan_error", "bokzan",
                     "Não foi possível abrir o arquivo \"/home/ana/backup/velho.zip\": Not a zip archive",
                     QMessageBox::Critical) &&
             ok;
    } else if (which == "lirsel") {
        ok = saveBox(out, "lirsel_usage", kLirselCaption, kLirselUsage, QMessageBox::NoIcon) && ok;
        ok = saveBox(out, "lirsel_success", kLirselCaption, QString::fromUtf8(kLirselSuccess), QMessageBox::NoIcon) &&
             ok;
        ok = saveBox(out, "lirsel_failure", kLirselCaption, QString::fromUtf8(kLirselFailure), QMessageBox::NoIcon) &&
             ok;
    } else {
        return 2;
    }
    return ok ? 0 : 1;
}
