// Opens every window of the database manager with sample data and saves
// one PNG per window into the folder given as the first argument.

#include "ProgramStart.h"
#include "DobrunUtils.h"
#include "UFraField.h"
#include "UFrmAddEditTable.h"
#include "UFrmCSVSettings.h"
#include "UFrmConexao.h"
#include "UFrmMain.h"
#include "UFrmProgress.h"
#include "UMainDataModule.h"

#include "AppFolders.h"
#include "MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString outDir;

void save(QWidget* w, const char* name)
{
    w->show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QString path = outDir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!w->grab().save(path))
        std::fprintf(stderr, "shots_dobrun: cannot write %s\n", qPrintable(path));
}

// Grabs a modal dialog once it is up and its preview had time to run.
void grabWhenShown(QDialog* d, const char* name, int ms)
{
    QTimer::singleShot(ms, d, [d, name] {
        save(d, name);
        d->reject();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Started as the programs start, so the pictures show their texts.
    plat::startWindowedProgram();
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    plat::setMessageBoxHandler(std::make_shared<plat::ScriptedMessageBoxHandler>());

    QTemporaryDir tmp;
    const QString user = tmp.filePath(QStringLiteral("user"));
    dobrun::TMainDataModule dm(user, plat::programFolder());
    const QString db = tmp.filePath(QStringLiteral("amostra.gdb"));
    dm.CreateDatabaseFile(db);
    dm.WriteSettings({db, QStringLiteral("SYSDBA"), QStringLiteral("segredo"), true, {}});
    dm.SetConnectionParams(db, QStringLiteral("SYSDBA"), true, QString());
    dm.Open();
    dm.ExecuteScript(QStringLiteral(
        "\"CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(60), CIDADE VARCHAR(40), SALDO NUMERIC(15,4), "
        "DESDE DATE, LIMITE NUMERIC(18,2))\";\r\n"
        "\"INSERT INTO CLIENTES VALUES (1, 'Ana Souza', 'Curitiba', 1520.5, '2021-03-02', 5000)\";\r\n"
        "\"INSERT INTO CLIENTES VALUES (2, 'Bruno Lima', 'Recife', 0, '2022-07-19', 1200)\";\r\n"
        "\"INSERT INTO CLIENTES VALUES (3, 'Carla Dias', 'Porto Alegre', 310.25, '2023-11-05', 800)\";\r\n"
        "\"CREATE TABLE PRODUTOS (ID INTEGER, DESCRICAO VARCHAR(80))\";\r\n"
        "\"CREATE TABLE VENDAS_2024 (ID INTEGER, TOTAL NUMERIC(15,4))\";\r\n"));
    dm.Close();

    // The main window, connected, with a table open.
    dobrun::TFrmMain main(dm);
    main.resize(1000, 560);
    save(&main, "dobrun-main-disconnected");
    // Connect through the connection window, as the user would.
    QTimer::singleShot(300, main.frmConexao, [&main] { main.frmConexao->btnOKClick(); });
    main.btnConectarClick();
    main.lstTables->item(0)->setSelected(true);
    main.lstTables->setCurrentRow(0);
    main.OpenSelectedTable();
    save(&main, "dobrun-main");

    dobrun::TfrmConexao conn(dm, &main);
    conn.FormCreate();
    save(&conn, "dobrun-conexao");
    conn.hide();

    // The table designer, new table and alter mode.
    dobrun::TFrmAddEditTable* design = main.frmAddEditTable;
    design->ResetForm();
    design->TableToAlter.clear();
    design->ledtNTName->setText(QStringLiteral("FORNECEDORES"));
    for (const char* n : {"CODIGO", "RAZAO_SOCIAL", "CNPJ"}) {
        auto* r = design->AddFieldRow();
        r->SetFieldName(QString::fromLatin1(n));
        r->SetFieldState(dobrun::fsAdded);
    }
    save(design, "dobrun-nova-tabela");
    design->hide();
    design->ResetForm();
    design->TableToAlter = QStringLiteral("CLIENTES");
    design->LoadColumnsPending = true;
    save(design, "dobrun-alterar-estrutura");
    design->hide();
    design->TableToAlter.clear();

    // The CSV wizard on a sample file, with its preview.
    const QString csv = tmp.filePath(QStringLiteral("2024-vendas.csv"));
    {
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        f.write("data;cliente;produto;quantidade;valor\r\n");
        for (int i = 1; i <= 60; ++i)
            f.write(QStringLiteral("2024-01-%1;Cliente %2;Produto %3;%4;%5.90\r\n")
                        .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(i % 7)
                        .arg(i % 5 + 1)
                        .arg(i * 3)
                        .toLatin1());
    }
    dobrun::TCSVToFDBConverter conv(dm.Database());
    conv.SetFileName(csv);
    main.frmCSVSettings->MaximizeOnShow = false;
    main.frmCSVSettings->resize(1180, 720);
    grabWhenShown(main.frmCSVSettings, "dobrun-importar-csv", 1500);
    main.frmCSVSettings->ShowSettings(conv);
    conv.FixedWidth = true;
    conv.ColumnWidths = {10, 10, 9};
    grabWhenShown(main.frmCSVSettings, "dobrun-importar-csv-larguras", 1500);
    main.frmCSVSettings->ShowSettings(conv);

    dobrun::TfrmProgress* progress = main.frmProgress;
    progress->StartProgress(QStringLiteral("Preview"), QStringLiteral("Calculando preview dos dados"), 100);
    progress->StepProgress(40, 100);
    save(progress, "dobrun-progresso");
    progress->hide();
    dm.Close();
    return 0;
}
