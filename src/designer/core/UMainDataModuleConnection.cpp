// The connection and query commands of the data module.

#include "UMainDataModule.h"

#include "AppFolders.h"
#include "ULabel.h"
#include "UPrinterDedicatePrint.h"
#include "UPrintManQuorvel.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "UUIHandler.h"

#include <QDir>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kConnectionCaption = QStringLiteral("Conexão");
const QString kNoOpenQuery = QStringLiteral("Não há uma consulta aberta no construtor de SQL.");
} // namespace

void TMainDataModule::ResetConnection()
{
    FConnection.Close();
    FConnection.DriverName.clear();
    FDataSet.SchemaName.clear();
}

std::optional<QString> TMainDataModule::TryConnect(bool userStarted)
{
    const QString noConnection = QStringLiteral("Nenhuma conexão configurada.");
    // The compiler's stored query runs only when the open asked for it.
    if (!compilerBuild())
        setBits(anRunStoredQuery, true);
    std::optional<QString> failure;
    if (FConnection.DriverName.isEmpty()) {
        if (!compilerBuild()) {
            // The automatic connect after opening a label without a stored
            // connection stays quiet; the user's own connect is told why
            // nothing happened.
            if (userStarted)
                FUi->Message(noConnection, kConnectionCaption, TMessageIcon::Warning);
            return noConnection;
        }
        // The compiler's caller must learn why nothing was connected.
        failure = noConnection;
    } else {
        try {
            SetStatusText(0, QStringLiteral("Conectando-se ao banco de dados. Aguarde..."));
            FUi->ProcessEvents();
            FConnection.Open();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (failure) {
        SetStatusText(0, QString());
        FUi->Message(QStringLiteral("Não foi possível se conectar ao banco de dados, o seguinte erro foi retornado:")
                         + kCrLf + *failure,
                     kConnectionCaption, TMessageIcon::Error);
        ResetConnection();
        if (!compilerBuild())
            SetupConnection();
        return failure;
    }
    SetNeedsState(WithBits(WithBits(FState, anNotConnected, false), anConnected, true));
    if (compilerBuild()) {
        FModified = true;
    } else {
        // Connecting changes nothing that is stored in the label file, so it
        // does not count as an unsaved change.
        FUi->Message(QStringLiteral("Conectado ao banco de dados."), kConnectionCaption, TMessageIcon::Information);
        GetDB();
    }
    if (HasState(anRunStoredQuery) && FConnection.Connected()) {
        if (FBuilder)
            FBuilder->ApplyKeptLayout();
        ExecSQL();
        setBits(anRunStoredQuery, false);
    }
    return std::nullopt;
}

void TMainDataModule::GetDB()
{
    TResultSetManager* m = FLabel ? FLabel->Manager() : nullptr;
    if (!m || !FConnection.Connected())
        return;
    try {
        m->Structure().Tables.Load();
        SetStatusText(0, QStringLiteral("Dados obtidos com sucesso."));
        if (FBuilder)
            FBuilder->ReloadTablePalette();
    } catch (const std::exception& e) {
        SetStatusText(0, QString());
        m->Structure().Clear();
        FUi->Message(QStringLiteral("Falha na obtenção dos dados, o seguinte erro foi retornado:") + kCrLf
                         + QString::fromUtf8(e.what()),
                     {}, TMessageIcon::Error);
    }
}

void TMainDataModule::Disconnect()
{
    if (!FConnection.Connected()) {
        FUi->Message(QStringLiteral("Nenhuma conexão aberta."), kConnectionCaption, TMessageIcon::Information);
        return;
    }
    FConnection.Close();
    if (FBuilder)
        FBuilder->KeepLayoutAndClear();
    if (TResultSetManager* m = FLabel ? FLabel->Manager() : nullptr) {
        m->Structure().Clear();
        m->ClearFieldNames();
    }
    FResult.Close();
    RefreshEditorFields();
    SetNeedsState(WithBits(WithBits(FState, anConnected, false), anNotConnected, true));
    // The label's data structure was emptied: saving now would store that.
    FModified = true;
    FUi->Message(QStringLiteral("Conexão encerrada."), kConnectionCaption, TMessageIcon::Information);
}

QString TMainDataModule::queryText() const
{
    if (FBuilder)
        return FBuilder->QueryText().trimmed();
    TResultSetManager* m = FLabel ? FLabel->Manager() : nullptr;
    return m ? m->SQLText.trimmed() : QString();
}

void TMainDataModule::ExecSQL()
{
    // While the stored query runs by itself after a connect, its
    // messages are kept back.
    const bool quiet = HasState(anRunStoredQuery);
    const QString sql = queryText();
    if (sql.isEmpty()) {
        if (!quiet)
            FUi->Message(QStringLiteral("A consulta SQL está vazia. Impossível proseguir."), {}, TMessageIcon::Error);
        return;
    }
    FResult.Close();
    try {
        // Constants go in lexically: inside a quoted string with their
        // quotes doubled, elsewhere only as numbers or plain names.
        FResult.Open(FConnection, ReplaceSqlConstants(sql, *FScripting, FConnection.Dialect()));
        if (TResultSetManager* m = FLabel ? FLabel->Manager() : nullptr)
            m->TakeFieldNames(FResult.Record());
        RefreshEditorFields();
    } catch (const EStatementRefused& e) {
        // A statement the label should never have held is told even while
        // the stored query runs by itself: the user learns why the label
        // has no data, and that nothing was run.
        FUi->Message(QStringLiteral("Erro na consulta SQL.") + kCrLf + e.message(), {}, TMessageIcon::Error);
    } catch (const std::exception& e) {
        if (!quiet)
            FUi->Message(QStringLiteral("Erro na consulta SQL.") + kCrLf + QString::fromUtf8(e.what()), {},
                         TMessageIcon::Error);
    }
    if (FBuilder)
        FBuilder->UpdateResultButtons();
    if (readBool(kSectionMain, kKeyDesignPrevOnConnect, false))
        DesignPreview();
}

void TMainDataModule::SqlBuilder()
{
    if (!FBuilder || !FLabel)
        return;
    FUi->RunQueryBuilder(*FBuilder);
    if (TResultSetManager* m = FLabel->Manager())
        m->SQLText = FBuilder->QueryText();
    FModified = true;
}

void TMainDataModule::SingleTableQuery()
{
    TResultSetManager* m = FLabel ? FLabel->Manager() : nullptr;
    if (!m || !FBuilder)
        return;
    QStringList tables;
    for (int i = 0; i < m->Structure().Tables.Count(); ++i)
        tables << m->Structure().Tables.GetItem(i)->Name;
    QString chosen;
    if (!FUi->RunSingleTableSelect(tables, chosen) || chosen.isEmpty())
        return;
    const QString sql = FBuilder->BuildSingleTableQuery(chosen);
    if (sql.isEmpty())
        return;
    FBuilder->SetQueryText(sql);
    m->SQLText = sql;
    FModified = true;
    ExecSQL();
    FBuilder->ShowResultPage();
}

void TMainDataModule::DesignPreview()
{
    if (!FResult.IsOpen()) {
        FUi->Message(kNoOpenQuery, {}, TMessageIcon::Error);
        return;
    }
    TUIHandler* s = Surface();
    TResultSetManager* m = FLabel ? FLabel->Manager() : nullptr;
    if (!s || !m || Printing())
        return;
    m->SetStoredSelection({FResult.RecNo()});
    const bool group = FLabel->GroupLabels;
    const bool printRes = s->DesignPrintRes();
    FLabel->GroupLabels = false;
    s->SetDesignPrintRes(true);

    FPrintManager->Finish();
    setBits(anPrinting, true);
    FPrintManager->OnProgress = nullptr;
    QString failure;
    try {
        FPrintManager->Print(*FLabel, std::make_unique<TDesignPreviewDedicatePrint>());
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("?");
    }
    FPrintManager->Finish();
    setBits(anPrinting, false);
    s->Repaint();
    FLabel->GroupLabels = group;
    s->SetDesignPrintRes(printRes);
    m->SetStoredSelection({});
    if (!failure.isEmpty())
        FUi->Message(failure, {}, TMessageIcon::Error);
}

void TMainDataModule::DesignPreviewStep(bool next)
{
    if (!FResult.IsOpen()) {
        FUi->Message(kNoOpenQuery, {}, TMessageIcon::Error);
        return;
    }
    if (next)
        FResult.Next();
    else
        FResult.Prior();
    DesignPreview();
}

void TMainDataModule::ConvertDB()
{
    FUi->StartDetached(QDir(plat::programFolder()).filePath(QString::fromLatin1(kDatabaseManagerFile)), {});
}

void TMainDataModule::SetupConnection() { FUi->RunConnectionSetup(FConnection); }
