#pragma once

// The data module with a scripted stand-in for its windows: answers for
// questions, file choices and dialogs are queued up front, and everything
// the module shows is recorded. Settings live in a private folder.

#include "EngineStart.h"
#include "TestSupport.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UDesignerUi.h"
#include "UFileStreamer.h"
#include "UFuncs.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UPreviewDedicatePrint.h"
#include "UPrintProgress.h"
#include "UPrinterDedicatePrint.h"
#include "URawPrintJob.h"
#include "USettings.h"
#include "UThermalPrint.h"
#include "UUIHandler.h"

#include <QDialog>
#include <QMenu>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace designertest {

struct Shown {
    QString text;
    QString caption; // as shown: the icon's caption when none was given
    TMessageIcon icon;
};

class TFakePageImage : public TPageImageLink {
public:
    QSize ClientSize() const override { return {800, 600}; }
    void ShowPicture(const QImage& picture) override
    {
        shown = picture;
        ++pictures;
    }
    void SetCursor(Qt::CursorShape) override {}
    void ShowBand(const QRect&, bool) override {}
    void PopupMenu(QMenu& menu) override
    {
        titles.clear();
        for (QAction* a : menu.actions())
            titles << a->text();
    }
    QImage shown;
    int pictures = 0;
    QStringList titles;
};

class TPdfPrintDialog : public TPrintDialogLink {
public:
    explicit TPdfPrintDialog(QString path) : path_(std::move(path)) {}
    bool Execute(QPrinter& printer, TPrintDialogState& state) override
    {
        ++runs;
        if (!accept)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path_);
        state.PageRange = false;
        return true;
    }
    bool accept = true;
    int runs = 0;

private:
    QString path_;
};

class TAllPages : public TPageRangeDialogLink {
public:
    bool Execute(TPageRangeModel& model) override
    {
        ++runs;
        model.AllPages = true;
        return true;
    }
    int runs = 0;
};

// A preview page list that cannot take a page.
class TBrokenPages : public TPreviewPageList {
public:
    QImage& AddPage() override { throw std::runtime_error("sem memória para a página"); }
};

class TFakeUi : public THeadlessDesignerUi {
public:
    explicit TFakeUi(const QString& folder) : pdf(folder + QStringLiteral("/out.pdf")) {}

    void Message(const QString& text, const QString& caption, TMessageIcon icon) override
    {
        messages.push_back({text, caption.isEmpty() ? iconCaption(icon) : caption, icon});
    }
    TAskAnswer AskYesNoCancel(const QString& text, const QString& caption, TAskAnswer def) override
    {
        asked.push_back({text, caption, TMessageIcon::Question});
        askedDefault = def;
        if (answers.empty())
            return def;
        const TAskAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString PickOpenFile(const QString&, const QString& filter) override
    {
        lastFilter = filter;
        return openPick;
    }
    QString PickSaveFile(const QString&, const QString& filter, const QString& suffix) override
    {
        ++savePicks;
        lastFilter = filter;
        lastSuffix = suffix;
        return savePick;
    }
    bool RunPageSettings(TPage& page) override
    {
        ++pageDialogs;
        return onPage ? onPage(page) : false;
    }
    bool RunLabelSettings(TLabelSettingsValues& v) override { return onLabelSettings ? onLabelSettings(v) : false; }
    bool RunFormatDialog(TFormatDialogData&) override
    {
        ++formatDialogs;
        return false;
    }
    bool RunConnectionSetup(TSqlConnection&) override
    {
        ++connectionSetups;
        return false;
    }
    bool RunSingleTableSelect(const QStringList& tables, QString& chosen) override
    {
        offeredTables = tables;
        chosen = singleTable;
        return !singleTable.isEmpty();
    }
    void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
    void SetCaption(const QString& c) override { caption = c; }
    void ShowStartPage() override { ++startPages; }
    void ShowEditor(TUIHandler& surface) override
    {
        ++editors;
        surface.Attach(&image, nullptr, nullptr, nullptr);
    }
    void RefreshEditorFields() override { ++fieldRefreshes; }
    void FillContextMenu(QMenu& menu, const std::vector<TContextMenuEntry>& entries) override
    {
        menuEntries = entries;
        (void)menu;
    }
    QPoint DesignPointer() const override { return pointer; }
    void ProcessEvents() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }
    void StartDetached(const QString& program, const QStringList& arguments) override
    {
        started.push_back({program, arguments});
    }
    void ShowProgress(TPrintProgressModel& p) override
    {
        progress = &p;
        ++progressShown;
        if (onShowProgress)
            onShowProgress(p);
    }
    void CloseProgress() override
    {
        progress = nullptr;
        ++progressClosed;
    }
    TThermalPrintServices ThermalServices() override
    {
        TThermalPrintServices s;
        s.Printers = [this] { return printers; };
        auto c = cap;
        s.NewTransport = [c]() -> std::unique_ptr<IRawTransport> { return std::make_unique<TMemoryRawTransport>(c); };
        s.RunDialog = [this](QDialog&) {
            ++thermalDialogs;
            return thermalOk;
        };
        return s;
    }
    TPrintDialogLink* PrintDialog() override { return &pdf; }
    TPreviewPageSink& PreviewPages() override
    {
        if (brokenPreview)
            return broken;
        return pages;
    }
    TPageRangeDialogLink* PageRangeDialog() override { return &range; }
    void ShowPreview() override { ++previews; }
    void ClearPreviewPages() override
    {
        ++previewClears;
        pages = TPreviewPageList();
    }
    bool ChoosePictureCheck(bool& adv) override
    {
        adv = advanced;
        return pictureOk;
    }
    void ShowPictureCheckResult(const QStringList& lines) override { pictureLines = lines; }

    static QString iconCaption(TMessageIcon icon)
    {
        switch (icon) {
        case TMessageIcon::Error: return QStringLiteral("Erro");
        case TMessageIcon::Question: return QStringLiteral("Confirmação");
        case TMessageIcon::Warning: return QStringLiteral("Atenção");
        case TMessageIcon::Information: return QStringLiteral("Informação");
        }
        return {};
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown& s : messages)
            out << s.text;
        return out;
    }

    std::vector<Shown> messages;
    std::vector<Shown> asked;
    TAskAnswer askedDefault = TAskAnswer::Yes;
    std::deque<TAskAnswer> answers;
    QString openPick, savePick, lastFilter, lastSuffix;
    int savePicks = 0, pageDialogs = 0, formatDialogs = 0, connectionSetups = 0;
    std::function<bool(TPage&)> onPage;
    std::function<bool(TLabelSettingsValues&)> onLabelSettings;
    QString singleTable;
    QStringList offeredTables;
    std::map<int, QString> status;
    QString caption;
    int startPages = 0, editors = 0, fieldRefreshes = 0, pumps = 0;
    std::function<void()> onPump;
    TFakePageImage image;
    std::vector<TContextMenuEntry> menuEntries;
    QPoint pointer;
    std::vector<std::pair<QString, QStringList>> started;

    TPrintProgressModel* progress = nullptr;
    int progressShown = 0, progressClosed = 0;
    std::function<void(TPrintProgressModel&)> onShowProgress;
    std::shared_ptr<TRawCapture> cap = std::make_shared<TRawCapture>();
    TRawPrinterList printers{{QStringLiteral("termica")}, 0};
    bool thermalOk = true;
    int thermalDialogs = 0;
    TPdfPrintDialog pdf;
    TPreviewPageList pages;
    TBrokenPages broken;
    bool brokenPreview = false;
    TAllPages range;
    int previews = 0, previewClears = 0;
    bool pictureOk = true, advanced = false;
    QStringList pictureLines;
};

class DesignerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::startEngine();
    }

    void SetUp() override
    {
        settings = std::make_unique<TSettings>(dir.file(QStringLiteral("settings.ini")));
        ui = std::make_unique<TFakeUi>(dir.path());
        dm = std::make_unique<TMainDataModule>(settings.get(), ui.get());
    }
    void TearDown() override
    {
        dm.reset();
        GetFileStreamer().Close();
    }

    // A new label of `w` x `h` mm on a one-label page.
    void newLabel(double w = 100, double h = 50)
    {
        ui->onPage = [w, h](TPage& p) {
            p.Width = w;
            p.Height = h;
            p.Margins = {};
            return true;
        };
        dm->NewFile();
        ASSERT_NE(dm->Label(), nullptr);
    }

    template <class T = TShapeObject>
    T* add(double x, double y, double w, double h)
    {
        TLabelBody& b = dm->Label()->Body();
        auto* o = static_cast<T*>(b.Add(std::make_unique<T>(b)));
        o->SetBounds({x, y, x + w, y + h});
        return o;
    }

    TUIHandler& surface() { return *dm->Surface(); }
    TObjectPool& selection() { return surface().Selection(); }
    void select(std::initializer_list<TBasicObject*> objects)
    {
        selection().Clear();
        for (TBasicObject* o : objects)
            selection().Add(o);
    }

    // A label file with two objects saved under `name` in the test folder;
    // the designer is left without a label.
    QString savedLabel(const QString& name = QStringLiteral("etiqueta.lfx"))
    {
        newLabel();
        add<TTextObject>(5, 5, 30, 8)->Text = QStringLiteral("Olá");
        add(40, 10, 20, 20);
        const QString path = dir.file(name);
        EXPECT_TRUE(dm->SaveLabelFile(path));
        EXPECT_TRUE(dm->CloseFile());
        ui->messages.clear();
        return path;
    }

    testsupport::TempDir dir;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFakeUi> ui;
    std::unique_ptr<TMainDataModule> dm;
};

} // namespace designertest
