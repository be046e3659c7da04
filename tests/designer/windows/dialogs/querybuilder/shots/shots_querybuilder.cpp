// Saves the query builder's pages as pictures: the wizard with three
// related tables and their condition rows, and the result page.

#include "ProgramStart.h"
#include "../BuilderSample.h"

#include "UDesignerLook.h"
#include "UFraCondition.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>

#include <cstdio>

namespace {

void settle(int ms = 300)
{
    for (int i = 0; i < ms / 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool save(QWidget& w, const QString& folder, const char* name)
{
    settle();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    if (!w.grab().save(path)) {
        std::fprintf(stderr, "shots_querybuilder: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    // The look the designer starts with: its icon theme and buttons.
    UseDesignerLook();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    qbsample::TBuilderSample sample;
    TFrmSqlBuilder& w = sample.window();
    // At the size it opens with.
    w.resize(sample.model().Width(), sample.model().Height());
    w.show();
    settle();
    sample.buildSample();
    bool ok = save(w, out, "querybuilder-wizard.png");

    sample.model().GenerateSql();
    sample.module->ExecSQL();
    w.Pages()->setCurrentIndex(2);
    w.ResultGrid()->selectRow(1);
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Atualizar"))
            b->click();
    ok = save(w, out, "querybuilder-result.png") && ok;
    w.hide();
    return ok ? 0 : 1;
}
