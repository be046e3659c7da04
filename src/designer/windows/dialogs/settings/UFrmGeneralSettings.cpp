#include "UFrmGeneralSettings.h"

#include "AppFolders.h"
#include "UConst.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <malloc.h>

TFrmGeneralSettings::TFrmGeneralSettings(TSettings& settings, TMainDataModule& module, QWidget* parent)
    : QDialog(parent), FSettings(settings), FModule(module)
{
    setWindowTitle(QStringLiteral("Configurações Gerais"));

    auto* grid = new QGroupBox(QStringLiteral("Configurações da Grade"), this);
    auto* gl = new QGridLayout(grid);
    const auto mmSpin = [&] {
        auto* s = new QDoubleSpinBox(grid);
        s->setRange(1.0, 300.0);
        s->setDecimals(2);
        s->setSingleStep(0.5);
        s->setSuffix(QStringLiteral(" mm"));
        return s;
    };
    spnGridX = mmSpin();
    spnGridY = mmSpin();
    chkGridEnabled = new QCheckBox(QStringLiteral("Sempre criar novos projetos com grade ativa"), grid);
    chkNoDrawGridLines = new QCheckBox(QStringLiteral("Por padrão, não exibir linhas da grade"), grid);
    gl->addWidget(new QLabel(QStringLiteral("Largura padrão:"), grid), 0, 0);
    gl->addWidget(spnGridX, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Altura padrão:"), grid), 0, 2);
    gl->addWidget(spnGridY, 0, 3);
    gl->addWidget(chkGridEnabled, 1, 0, 1, 4);
    gl->addWidget(chkNoDrawGridLines, 2, 0, 1, 4);
    gl->setColumnStretch(4, 1);

    auto* undo = new QGroupBox(QStringLiteral("Configurações de Desfazer e Refazer"), this);
    auto* ul = new QGridLayout(undo);
    jspedtUndoSteps = new QSpinBox(undo);
    jspedtUndoSteps->setRange(1, 100);
    btnClearRedoUndo = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-clear-history")),
                                       QStringLiteral("Remover passos de desfazer e liberar memória"), undo);
    ul->addWidget(new QLabel(QStringLiteral("Máximo de passos de desfazer:"), undo), 0, 0);
    ul->addWidget(jspedtUndoSteps, 0, 1);
    auto* note = new QLabel(QStringLiteral("(Quanto mais passos mais memória é usada)"), undo);
    note->setEnabled(false);
    ul->addWidget(note, 0, 2);
    ul->addWidget(btnClearRedoUndo, 1, 0, 1, 3, Qt::AlignLeft);
    ul->setColumnStretch(3, 1);

    auto* files = new QGroupBox(QStringLiteral("Configurações de Arquivos"), this);
    auto* fl = new QHBoxLayout(files);
    btnLirselFiles = new QPushButton(QIcon::fromTheme(QStringLiteral("document-properties")),
                                     QStringLiteral("Associar arquivos (.LFX)"), files);
    btnLirselFiles->setToolTip(QStringLiteral("Obs.: Ao associar arquivos uma mensagem do UAC pode ser exibida"));
    btnClearRecent = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-clear-list")),
                                     QStringLiteral("Limpar lista de arquivos recentes"), files);
    fl->addWidget(btnLirselFiles);
    fl->addWidget(btnClearRecent);
    fl->addStretch(1);

    auto* other = new QGroupBox(QStringLiteral("Outras"), this);
    auto* ol = new QVBoxLayout(other);
    chkDesignPrintResults = new QCheckBox(QStringLiteral("Exibir resultados de impressão nos objetos em design."), other);
    chkDontConnectOnOpen = new QCheckBox(QStringLiteral("Não conectar ao banco de dados ao abrir um projeto."), other);
    chkDesignPrevOnConn = new QCheckBox(QStringLiteral("Prever em design automaticamente ao executar consulta."), other);
    chkLogPrint = new QCheckBox(QStringLiteral("Efetuar Log das impressões"), other);
    chbDebugBufferImgs = new QCheckBox(QStringLiteral("Depurar buffers de imagem"), other);
    for (QCheckBox* c : {chkDesignPrintResults, chkDontConnectOnOpen, chkDesignPrevOnConn, chkLogPrint, chbDebugBufferImgs})
        ol->addWidget(c);

    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* l = new QVBoxLayout(this);
    l->addWidget(grid);
    l->addWidget(undo);
    l->addWidget(files);
    l->addWidget(other);
    l->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnClearRedoUndo, &QPushButton::clicked, this, [this] { btnClearRedoUndoClick(); });
    connect(btnClearRecent, &QPushButton::clicked, this, [this] { btnClearRecentClick(); });
    connect(btnLirselFiles, &QPushButton::clicked, this, [this] { btnLirselFilesClick(); });
}

void TFrmGeneralSettings::showEvent(QShowEvent* event)
{
    LoadSettings();
    TUIHandler* s = FModule.Surface();
    btnClearRedoUndo->setEnabled(s && s->UndoSteps().Count() >= 1);
    FSettings.LoadRecentFiles();
    btnClearRecent->setEnabled(!FSettings.RecentFiles.isEmpty());
    QDialog::showEvent(event);
}

void TFrmGeneralSettings::LoadSettings()
{
    TGeneralSettingsForm f;
    f.Load(FSettings);
    spnGridX->setValue(f.GridX);
    spnGridY->setValue(f.GridY);
    chkGridEnabled->setChecked(f.GridAlwaysEnabled);
    chkNoDrawGridLines->setChecked(f.GridDefaultNoLines);
    jspedtUndoSteps->setValue(f.MaxUndoSteps);
    chkDesignPrintResults->setChecked(f.DesignPrintRes);
    chkDontConnectOnOpen->setChecked(f.NoOpenConnect);
    chkDesignPrevOnConn->setChecked(f.DesignPrevOnConnect);
    chkLogPrint->setChecked(f.LogPrint);
    chbDebugBufferImgs->setChecked(f.DebugBufferImages);
}

TGeneralSettingsForm TFrmGeneralSettings::FormValues() const
{
    TGeneralSettingsForm f;
    f.GridX = spnGridX->value();
    f.GridY = spnGridY->value();
    f.GridAlwaysEnabled = chkGridEnabled->isChecked();
    f.GridDefaultNoLines = chkNoDrawGridLines->isChecked();
    f.MaxUndoSteps = jspedtUndoSteps->value();
    f.DesignPrintRes = chkDesignPrintResults->isChecked();
    f.NoOpenConnect = chkDontConnectOnOpen->isChecked();
    f.DesignPrevOnConnect = chkDesignPrevOnConn->isChecked();
    f.LogPrint = chkLogPrint->isChecked();
    f.DebugBufferImages = chbDebugBufferImgs->isChecked();
    return f;
}

void TFrmGeneralSettings::SaveSettings() { FormValues().Save(FSettings); }

void TFrmGeneralSettings::btnOkClick()
{
    SaveSettings();
    if (TUIHandler* s = FModule.Surface()) {
        s->UndoSteps().SetMaxSteps(jspedtUndoSteps->value());
        s->SetDesignPrintRes(chkDesignPrintResults->isChecked());
    }
    accept();
}

void TFrmGeneralSettings::btnClearRedoUndoClick()
{
    TUIHandler* s = FModule.Surface();
    if (!s)
        return;
    const int count = s->UndoSteps().Count();
    const qint64 before = TMainDataModule::GetWorkingSetSize();
    s->UndoSteps().Clear();
    // Freed blocks go back to the system only when asked to.
    malloc_trim(0);
    const qint64 after = TMainDataModule::GetWorkingSetSize();
    ShowMessageBox(QString::asprintf(kClearUndoFormat, count, double(before - after) / 1024.0), {},
                   plat::MB_ICONINFORMATION);
    btnClearRedoUndo->setEnabled(false);
}

void TFrmGeneralSettings::btnClearRecentClick()
{
    FSettings.RecentFiles.clear();
    FSettings.SaveRecentFiles();
    ShowMessageBox(QString::fromUtf8(kRecentCleared), {}, plat::MB_ICONINFORMATION);
    btnClearRecent->setEnabled(false);
    if (RecentCleared)
        RecentCleared();
}

void TFrmGeneralSettings::btnLirselFilesClick()
{
    // An argument list, not a command line: any character of the path
    // reaches the tool unchanged.
    FModule.Ui().StartDetached(QDir(plat::programFolder()).filePath(QString::fromLatin1(kAssociationToolFile)),
                               AssociationArguments(QCoreApplication::applicationFilePath()));
}
