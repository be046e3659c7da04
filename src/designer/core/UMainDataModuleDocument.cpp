// The document commands of the data module: new, open, save, close, page
// and label settings, screenshot.

#include "UMainDataModule.h"

#include "UFileStreamer.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "ULabelFile.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USQLBuilder.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

QString failureText(const std::exception& e) { return UserMessage(e); }
} // namespace

void TMainDataModule::createDocument()
{
    FResult.Close();
    FLabel = std::make_unique<TGLabel>();
    FLabel->SetDesignSurface(std::make_unique<TUIHandler>(*FLabel));
}

void TMainDataModule::discardDocument()
{
    FBuilder.reset();
    FResult.Close();
    FLabel.reset();
}

void TMainDataModule::releaseDocument()
{
    discardDocument();
    FScripting->ClearConstants();
    ResetConnection();
    FStreamer->Close();
}

TLabelFileParts TMainDataModule::fileParts() const
{
    TLabelFileParts parts;
    parts.Surface = Surface();
    parts.Database = FLabel ? FLabel->Manager() : nullptr;
    parts.BuilderLayout = FBuilder.get();
    parts.Scripting = FScripting;
    return parts;
}

void TMainDataModule::saveSnapshot()
{
    if (FLabel)
        GetRedoUndoSteps().SaveStep(FLabel->Body());
}

void TMainDataModule::repaint()
{
    if (TUIHandler* s = Surface())
        s->Repaint();
}

void TMainDataModule::setDocumentCaption()
{
    FUi->SetCaption(QFileInfo(FLabel->FileName).fileName() + QStringLiteral(" - ") + QString::fromUtf8(kProgramTitle));
}

void TMainDataModule::NewFile()
{
    if (FLabel)
        return;
    TPage page;
    if (!FUi->RunPageSettings(page))
        return;
    createDocument();
    TUIHandler* surface = Surface();
    FLabel->Page().Assign(&page);
    FStreamer->NewDocument();
    FStreamer->FileName.clear();

    TGridInfo grid;
    grid.Enabled = readBool(kSectionGrid, kKeyGridAlwaysEnabled, false);
    grid.X = readFloat(kSectionGrid, kKeyGridX, 3.0);
    grid.Y = readFloat(kSectionGrid, kKeyGridY, 3.0);
    grid.NoLines = readBool(kSectionGrid, kKeyGridDefaultNoLines, false);
    surface->SetGrid(grid);
    GetRedoUndoSteps().SetMaxSteps(readInt(kSectionMain, kKeyMaxUndoSteps, 15));

    // The grid bit outlives a close: it is set from this label's grid.
    SetNeedsState(WithBits(WithBits(WithBits(FState, anNoLabel, false), anLabelOpen, true), anGridOn, grid.Enabled));
    FUi->ShowEditor(*surface);
    if (TResultSetManager* m = FLabel->Manager())
        m->SetBuilder(std::make_unique<TSqlBuilder>());
    FBuilder = FUi->CreateQueryBuilder(FLabel->Manager());
    saveSnapshot();
    surface->ResizeView();
    FModified = true;
}

void TMainDataModule::FileOpen()
{
    const QString path = FUi->PickOpenFile(QStringLiteral("Abrir..."), QString::fromUtf8(kLabelFileFilter));
    if (!path.isEmpty())
        OpenLabelFile(path);
}

bool TMainDataModule::OpenLabelFile(const QString& path)
{
    if (FLabel) {
        if (!compilerBuild())
            return false;
        // The compiler reads one label after another (a listing); nothing
        // of the one before may carry over.
        releaseDocument();
    }
    try {
        createDocument();
        TUIHandler* surface = Surface();
        surface->PaintingLocked = true;
        if (compilerBuild())
            surface->SetDesignPrintRes(false);
        else
            FUi->ShowEditor(*surface);
        TResultSetManager* manager = FLabel->Manager();
        if (manager)
            manager->SetBuilder(std::make_unique<TSqlBuilder>());
        FBuilder = FUi->CreateQueryBuilder(manager);
        ::LoadLabelFile(*FStreamer, path, *FLabel, fileParts());
    } catch (const std::exception& e) {
        // Nothing of the unreadable file stays behind: no document, no
        // constants or connection from it, and no file name a later save
        // could write over.
        releaseDocument();
        if (compilerBuild())
            throw;
        FUi->ShowStartPage();
        FUi->Message(QStringLiteral("Falha ao abrir arquivo!") + kCrLf + failureText(e), {}, TMessageIcon::Error);
        return false;
    }

    TUIHandler* surface = Surface();
    SetNeedsState(WithBits(WithBits(FState, anNoLabel, false), anLabelOpen | anRunStoredQuery, true));
    saveSnapshot();
    surface->PaintingLocked = false;
    surface->ResizeView();
    // Both ways: a close keeps the bit of the label before.
    setBits(anGridOn, surface->GridEnabled());
    // The compiler connects by itself and keeps no per-user state.
    if (compilerBuild())
        return true;
    GetRedoUndoSteps().SetMaxSteps(readInt(kSectionMain, kKeyMaxUndoSteps, 15));
    rememberRecentFile(path);
    setDocumentCaption();
    FModified = false;
    if (!readBool(kSectionMain, kKeyNoOpenConnect, false))
        TryConnect(false);
    return true;
}

bool TMainDataModule::SaveLabelFile(const QString& name)
{
    if (!FLabel)
        return false;
    QString target = name;
    if (target.isEmpty()) {
        target = FUi->PickSaveFile(QStringLiteral("Salvar como..."), QString::fromUtf8(kLabelFileFilter),
                                   QString::fromLatin1(kLabelFileSuffix));
        if (target.isEmpty())
            return false;
    }
    try {
        // On failure container and document keep their names: the
        // caption, the recent list and the modified flag still describe it.
        ::SaveLabelFile(*FStreamer, target, *FLabel, fileParts());
    } catch (const std::exception& e) {
        FUi->Message(QStringLiteral("Falha ao salvar arquivo!") + kCrLf + failureText(e), {}, TMessageIcon::Error);
        return false;
    }
    SetStatusText(0, QStringLiteral("Arquivo salvo"));
    setDocumentCaption();
    FModified = false;
    rememberRecentFile(target);
    return true;
}

void TMainDataModule::SaveFile() { SaveLabelFile(FLabel->FileName); }

void TMainDataModule::SaveFileAs() { SaveLabelFile(QString()); }

bool TMainDataModule::CloseFile()
{
    if (!FLabel)
        return true;
    // A running print uses the document: it is never freed under the loop.
    if (Printing())
        return false;
    if (FModified) {
        const TAskAnswer a =
            FUi->AskYesNoCancel(QStringLiteral("Existem modificações não salvas.\r\nSalvar antes de fechar?"),
                                QStringLiteral("Salvar"), TAskAnswer::Cancel);
        if (a == TAskAnswer::Cancel)
            return false;
        // A cancelled or failed save keeps the label open: nothing is lost.
        if (a == TAskAnswer::Yes && !SaveLabelFile(FLabel->FileName))
            return false;
    }
    FModified = false;
    ResetConnection();
    FScripting->ClearConstants();
    discardDocument();
    SetNeedsState((FState & kCloseKeepMask) | kCloseSetBits);
    FStreamer->Close();
    FUi->SetCaption(QString::fromUtf8(kProgramTitle));
    FUi->ShowStartPage();
    return true;
}

bool TMainDataModule::QueryCloseProgram(const QString& prompt)
{
    if (Printing())
        return false;
    if (!FLabel || !FModified)
        return true;
    const TAskAnswer a = FUi->AskYesNoCancel(prompt, QStringLiteral("Salvar"), TAskAnswer::Cancel);
    if (a == TAskAnswer::Cancel)
        return false;
    if (a == TAskAnswer::Yes)
        return SaveLabelFile(FLabel->FileName);
    return true;
}

void TMainDataModule::PageSettings()
{
    if (!FLabel)
        return;
    TPage page;
    page.Assign(&FLabel->Page());
    if (FUi->RunPageSettings(page)) {
        FLabel->Page().Assign(&page);
        Surface()->ResizeView();
        FModified = true;
    }
    FLabel->ClampJumpLabels();
}

void TMainDataModule::LabelSettings()
{
    if (!FLabel)
        return;
    TGLabel& l = *FLabel;
    TLabelSettingsValues v;
    if (TResultSetManager* m = l.Manager())
        v.FieldNames = m->FieldNames();
    for (int i = 0; i < FScripting->Constants().Count(); ++i)
        v.Constants << FScripting->Constants().GetItem(i)->Name();
    v.Grid = Surface()->Grid();
    v.PrintTopBottom = l.PrintTopBottom;
    v.PrintDirByConstant = l.PrintDirByConstant;
    v.PrintDirConstant = l.PrintDirConstant;
    v.RepeatPrintByField = l.RepeatPrintByField;
    v.RepeatPrintTimes = l.RepeatPrintTimes;
    v.RepeatPrintFieldName = l.RepeatPrintFieldName;
    v.RepeatPrintByConstant = l.RepeatPrintByConstant;
    v.RepeatPrintConstant = l.RepeatPrintConstant;
    v.RepeatFixed = !l.RepeatPrintByField && !l.RepeatPrintByConstant;
    v.MaxJumpLabels = l.Page().GetLabelCount() - 1;
    v.JumpLabels = l.JumpLabels;
    v.JumpLabelsByConstant = l.JumpLabelsByConstant;
    v.JumpLabelsConstant = l.JumpLabelsConstant;
    v.UseMaxPrint = l.UseMaxPrint;
    v.MaxPrint = l.MaxPrint;
    v.GroupLabels = l.GroupLabels;
    if (!FUi->RunLabelSettings(v))
        return;
    Surface()->SetGrid(v.Grid);
    l.PrintTopBottom = v.PrintTopBottom;
    l.PrintDirByConstant = v.PrintDirByConstant;
    l.PrintDirConstant = v.PrintDirConstant;
    l.RepeatPrintByField = v.RepeatPrintByField;
    l.RepeatPrintTimes = v.RepeatPrintTimes;
    l.RepeatPrintFieldName = v.RepeatPrintFieldName;
    l.RepeatPrintByConstant = v.RepeatPrintByConstant;
    l.RepeatPrintConstant = v.RepeatPrintConstant;
    l.JumpLabels = v.JumpLabels;
    l.JumpLabelsByConstant = v.JumpLabelsByConstant;
    l.JumpLabelsConstant = v.JumpLabelsConstant;
    l.MaxPrint = v.MaxPrint;
    l.UseMaxPrint = v.UseMaxPrint;
    l.GroupLabels = v.GroupLabels;
    repaint();
    FModified = true;
}

QString TMainDataModule::ScreenShot()
{
    TUIHandler* surface = Surface();
    if (!surface)
        return {};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder is used only when the user has one.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QDir dir(folder);
    QString path;
    for (int n = 1;; ++n) {
        path = dir.filePath(QStringLiteral("Sem título %1.bmp").arg(n));
        if (!QFileInfo::exists(path))
            break;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !surface->DesignBitmap().save(&file, "BMP") || !file.commit()) {
        FUi->Message(QStringLiteral("Falha ao salvar arquivo!") + kCrLf + file.errorString(), {}, TMessageIcon::Error);
        return {};
    }
    FUi->Message(QStringLiteral("Imagem salva! > ") + path, {}, TMessageIcon::Information);
    return path;
}
