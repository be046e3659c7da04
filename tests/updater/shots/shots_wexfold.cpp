// Pictures of the updater's windows with sample content, for review.

#include "ProgramStart.h"
#include "UFrmMainWexfold.h"
#include "UFrmMainZutCheckVersion.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>

#include <cstdio>

using namespace zut;

namespace {

bool save(QWidget& w, const QString& file)
{
    QApplication::processEvents();
    if (!w.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    TWexfoldSite site;
    site.runSequence = false;
    TfrmMain backdrop;
    auto* window = new TfrmMainChecarVersao(&backdrop, site);
    for (const char* line : {
             "Versão Dlls-Locais [Local] 3.0.0.0",
             "Tentando obter lista de arquivos de https://api.pelmoric.com.br/ pacote=Tandrel-DllsLocais",
             "Última versão encontrada: 3.1.0.7",
             "Versão disponível é maior que a versão atual!",
             "Versão Dlls-Locais [wexfold] 3.1.0.7",
             "Tentando fazer download de https://pacotes.pelmoric.com.br/Tandrel-DllsLocais/"
             "Tandrel-DllsLocais-update-3.1.0.7.exe",
         })
        window->AddStatusLine(QString::fromUtf8(line));
    window->pbar->setRange(0, 100);
    window->pbar->setValue(45);
    window->lblProgress->setText(FormatProgressText(48234496, 21705523));
    window->lblSpeed->setText(FormatSpeedText(14, 17, 1548000.0));
    backdrop.resize(1280, 800);
    backdrop.show();
    window->show();

    bool ok = save(backdrop, out + "/wexfold-fundo.png");
    ok &= save(*window, out + "/wexfold-atualizador.png");

    QMessageBox error(QMessageBox::Critical, "Erro", "Houve um erro na atualização das Dlls Locais!",
                      QMessageBox::Ok);
    error.show();
    ok &= save(error, out + "/wexfold-erro.png");
    QMessageBox done(QMessageBox::Information, "Informação", "Atualização realizada com sucesso.", QMessageBox::Ok);
    done.show();
    ok &= save(done, out + "/wexfold-sucesso.png");
    QMessageBox question(QMessageBox::Question, "Confirmação",
                         "O instalador está em execução há " + FormatDuration(1800) + ". Continuar aguardando?",
                         QMessageBox::Yes | QMessageBox::No);
    question.show();
    ok &= save(question, out + "/wexfold-pergunta.png");

    // A server that gives no size.
    window->pbar->setRange(0, 0);
    window->lblProgress->setText(FormatProgressText(-1, 21705523));
    window->lblSpeed->setText(FormatSpeedText(14, -1, 1548000.0));
    ok &= save(*window, out + "/wexfold-sem-tamanho.png");
    return ok ? 0 : 1;
}
