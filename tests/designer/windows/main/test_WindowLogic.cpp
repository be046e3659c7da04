// The designer windows' own logic, without a display: the connection and
// driver windows over files in a private folder, the general settings
// window over a real data module, and the start page's recent rows.

#include "MessageBox.h"
#include "TestSupport.h"
#include "UBasicObjs.h"
#include "UCoClasses.h"
#include "UConnectionsModel.h"
#include "UFraSplash.h"
#include "UFrmConDrivers.h"
#include "UFrmConnections.h"
#include "UFrmGeneralSettings.h"
#include "UFrmPrintPreview.h"
#include "UPreviewDedicatePrint.h"
#include "UMainDataModule.h"
#include "USettings.h"
#include "UUIHandler.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {

class ScriptedBoxes {
public:
    ScriptedBoxes() : handler(std::make_shared<plat::ScriptedMessageBoxHandler>()) { previous = plat::setMessageBoxHandler(handler); }
    ~ScriptedBoxes() { plat::setMessageBoxHandler(previous); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto& s : handler->shown)
            t << s.text;
        return t;
    }
    std::shared_ptr<plat::ScriptedMessageBoxHandler> handler;
    std::shared_ptr<plat::MessageBoxHandler> previous;
};

QString fileText(const QString& path) { return QString::fromLatin1(testsupport::readAll(path)); }

class ConnectionWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        connections.SetFileName(dir.file(QStringLiteral("connections.ini")));
        drivers.SetFileName(dir.file(QStringLiteral("drivers.ini")));
        TConDriver* fb = drivers.AddNew();
        fb->name = QStringLiteral("Firebird");
        fb->GetDriverFunc = QStringLiteral("getSQLDriverFIREBIRD");
        fb->LibraryName = QStringLiteral("libqsqlibase.so");
        fb->VendorLib = QStringLiteral("libfbclient.so.2");
        fb->parameters = {QStringLiteral("Dialect=3")};
        TRptConnection* c = connections.AddNew();
        c->name = QStringLiteral("Loja");
        c->Database = QStringLiteral("/dados/loja.fdb");
        c->User_Name = QStringLiteral("SYSDBA");
        c->Password = QStringLiteral("chave");
        c->SchemaName = QStringLiteral("VENDAS");
        c->driver->name = QStringLiteral("Firebird");
        window = std::make_unique<TFrmConnections>(connections, drivers, &settings);
        window->AskName = [this](QWidget*, const QString& caption, const QString& label, QString& name) {
            asked << caption + QLatin1Char('|') + label;
            if (nextName.isEmpty())
                return false;
            name = nextName;
            return true;
        };
        window->Connect = [this](int index) {
            connected.push_back(index);
            return true;
        };
    }

    TempDir dir;
    TSettings settings{dir.file(QStringLiteral("settings.ini"))};
    TRptConnections connections;
    TConDrivers drivers;
    ScriptedBoxes boxes;
    std::unique_ptr<TFrmConnections> window;
    QStringList asked;
    QString nextName;
    std::vector<int> connected;
};

} // namespace

TEST_F(ConnectionWindowTest, ShowsASavedConnectionAndEmptiesEverythingForANewOne)
{
    ASSERT_EQ(window->cboConnections->itemText(0), QStringLiteral("< nova >"));
    EXPECT_FALSE(window->btnDelete->isEnabled());
    window->cboConnections->setCurrentIndex(1);
    EXPECT_EQ(window->edtDatabase->text(), QStringLiteral("/dados/loja.fdb"));
    EXPECT_EQ(window->edtSchema->text(), QStringLiteral("VENDAS"));
    EXPECT_EQ(window->cboSelDriver->currentText(), QStringLiteral("Firebird"));
    EXPECT_TRUE(window->btnDelete->isEnabled());
    window->cboConnections->setCurrentIndex(0);
    for (QLineEdit* e : {window->edtDatabase, window->edtUsername, window->edtPassword, window->edtSchema})
        EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(window->cboSelDriver->currentIndex(), -1);
    EXPECT_TRUE(window->vleParams->Lines().isEmpty());
    EXPECT_FALSE(window->btnDelete->isEnabled());
}

TEST_F(ConnectionWindowTest, SavingANewConnectionAsksForItsName)
{
    window->btnSaveClick();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Especifique o Banco de Dados.")});
    EXPECT_TRUE(asked.isEmpty());

    window->edtDatabase->setText(QStringLiteral("local"));
    window->btnSaveClick(); // the name question is cancelled
    EXPECT_EQ(asked, QStringList{QStringLiteral("Nova Conexão|Insira o nome da nova conexão")});
    EXPECT_EQ(connections.Count(), 1);
    EXPECT_TRUE(fileText(connections.FileName()).contains(QStringLiteral("[Loja]"))); // still written

    nextName = QStringLiteral("Local");
    window->cboSelDriver->setCurrentIndex(0);
    window->btnSaveClick();
    ASSERT_EQ(connections.Count(), 2);
    EXPECT_EQ(window->cboConnections->currentText(), QStringLiteral("Local"));
    EXPECT_EQ(connections.GetItem(1)->driver->LibraryName, QStringLiteral("libqsqlibase.so"));
    EXPECT_TRUE(fileText(connections.FileName()).contains(QStringLiteral("[Local]")));
}

TEST_F(ConnectionWindowTest, WithSavePasswordOffTheFileHoldsNoPassword)
{
    window->chkSavePwd->setChecked(false);
    window->chkSavePwdClick();
    window->cboConnections->setCurrentIndex(1);
    window->btnSaveClick();
    EXPECT_FALSE(fileText(connections.FileName()).contains(QStringLiteral("prot1:")));
    EXPECT_EQ(connections.GetItem(0)->Password, QStringLiteral("chave")); // kept for this run
    settings.SelectSection();
    EXPECT_FALSE(settings.ReadBool(QStringLiteral("saveConnsPassword"), true));

    window->chkSavePwd->setChecked(true);
    window->chkSavePwdClick();
    window->btnSaveClick();
    EXPECT_TRUE(fileText(connections.FileName()).contains(QStringLiteral("Password=prot1:")));
    EXPECT_FALSE(fileText(connections.FileName()).contains(QStringLiteral("chave")));
}

TEST_F(ConnectionWindowTest, ConnectNeedsASavedConnectionWithACompleteDriver)
{
    window->btnConnectClick();
    EXPECT_EQ(boxes.handler->shown.back().text, QStringLiteral("Selecione uma conexão salva para se conectar."));
    EXPECT_EQ(boxes.handler->shown.back().caption, QStringLiteral("Conexão"));

    // The saved entry names a driver but lacks its libraries.
    window->cboConnections->setCurrentIndex(1);
    window->cboSelDriver->setCurrentIndex(-1);
    window->btnConnectClick();
    EXPECT_EQ(boxes.handler->shown.back().text, QStringLiteral("A conexão não possui um driver base."));
    EXPECT_TRUE(connected.empty());

    // Choosing the base driver completes it; the edits go in memory only.
    window->cboSelDriver->setCurrentIndex(0);
    window->edtSchema->setText(QStringLiteral("OUTRO"));
    window->btnConnectClick();
    EXPECT_EQ(connected, std::vector<int>{0});
    EXPECT_EQ(connections.GetItem(0)->SchemaName, QStringLiteral("OUTRO"));
    EXPECT_FALSE(QFileInfo::exists(connections.FileName()));
}

TEST_F(ConnectionWindowTest, DeletingNeedsNoConfirmation)
{
    window->cboConnections->setCurrentIndex(1);
    window->btnDeleteClick();
    EXPECT_EQ(connections.Count(), 0);
    EXPECT_EQ(window->cboConnections->count(), 1);
    EXPECT_FALSE(window->btnDelete->isEnabled());
    EXPECT_TRUE(boxes.handler->shown.empty());
    EXPECT_FALSE(fileText(connections.FileName()).contains(QStringLiteral("Loja")));
}

TEST_F(ConnectionWindowTest, DriverWindowNeedsAllThreeFields)
{
    TFrmConDrivers d(drivers);
    QString name;
    d.AskName = [&](QWidget*, const QString&, const QString&, QString& out) {
        out = name;
        return !name.isEmpty();
    };
    d.edtDriverFunc->setText(QStringLiteral("f"));
    d.edtLibraryName->setText(QStringLiteral("l"));
    d.btnSaveClick();
    EXPECT_EQ(boxes.texts().back(),
              QStringLiteral("Ambas \"Função do Driver\", \"Biblioteca Interna\" e \"Biblioteca Cliente\" devem ser especificadas."));
    EXPECT_EQ(boxes.handler->shown.back().caption, QStringLiteral("Atenção"));
    EXPECT_FALSE(QFileInfo::exists(drivers.FileName()));

    d.edtVendorLib->setText(QStringLiteral("v"));
    name = QStringLiteral("SQLite");
    d.btnSaveClick();
    ASSERT_EQ(drivers.Count(), 2);
    EXPECT_EQ(d.cboDrivers->currentText(), QStringLiteral("SQLite"));
    EXPECT_TRUE(d.btnDelete->isEnabled());
    EXPECT_TRUE(fileText(drivers.FileName()).contains(QStringLiteral("[SQLite]")));
    d.btnDeleteClick();
    EXPECT_EQ(drivers.Count(), 1);
    EXPECT_EQ(d.cboDrivers->currentIndex(), 0);
    EXPECT_TRUE(d.edtVendorLib->text().isEmpty());
}

namespace {

// "&Salvar" in the driver window on "< novo >" with all three edits filled.
void saveNewDriver(TFrmConDrivers& d, const QString& name)
{
    d.AskName = [name](QWidget*, const QString&, const QString&, QString& out) {
        out = name;
        return true;
    };
    d.cboDrivers->setCurrentIndex(0);
    d.edtDriverFunc->setText(QStringLiteral("getSQLDriverSQLITE"));
    d.edtLibraryName->setText(QStringLiteral("libqsqlite.so"));
    d.edtVendorLib->setText(QStringLiteral("libsqlite3.so.0"));
    d.btnSaveClick();
}

} // namespace

TEST_F(ConnectionWindowTest, EveryShowingListsTheDriversAsTheyAreNow)
{
    // The driver window works on the same list; the connection window was
    // built before either change.
    TFrmConDrivers d(drivers);
    saveNewDriver(d, QStringLiteral("SQLite"));
    ASSERT_EQ(drivers.Count(), 2);

    window->show();
    ASSERT_EQ(window->cboSelDriver->count(), 2);
    EXPECT_EQ(window->cboSelDriver->itemText(1), QStringLiteral("SQLite"));
    window->cboSelDriver->setCurrentIndex(1);
    window->hide();

    d.cboDrivers->setCurrentIndex(2);
    d.btnDeleteClick(); // frees the driver the connection window had chosen
    window->show();
    ASSERT_EQ(window->cboSelDriver->count(), 1);
    EXPECT_EQ(window->cboSelDriver->currentIndex(), -1);
    window->vleParams->SetLines({QStringLiteral("Kept=1")});
    window->cboSelDriver->setCurrentIndex(0);
    emit window->cboSelDriver->activated(0);
    EXPECT_EQ(window->vleParams->Lines(), QStringList{QStringLiteral("Dialect=3")});
    window->hide();
}

TEST_F(ConnectionWindowTest, ARefusedNameAddsNothing)
{
    window->edtDatabase->setText(QStringLiteral("/dados/outra.fdb"));
    for (const QString& name : {QStringLiteral("loja"), QStringLiteral("[x]")}) {
        nextName = name;
        window->btnSaveClick();
        EXPECT_EQ(connections.Count(), 1) << name.toStdString();
        EXPECT_EQ(window->cboConnections->count(), 2);
        EXPECT_EQ(window->edtDatabase->text(), QStringLiteral("/dados/outra.fdb")); // still there to retry
    }
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("Nome de conexão repetido: \"loja\"."));
    EXPECT_EQ(boxes.texts().size(), 2);

    // The next save of a saved connection writes the file again.
    window->cboConnections->setCurrentIndex(1);
    window->btnSaveClick();
    EXPECT_TRUE(fileText(connections.FileName()).contains(QStringLiteral("[Loja]")));
    EXPECT_EQ(boxes.texts().size(), 2);

    TFrmConDrivers d(drivers);
    saveNewDriver(d, QStringLiteral("FIREBIRD"));
    EXPECT_EQ(drivers.Count(), 1);
    EXPECT_EQ(d.cboDrivers->count(), 2);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("Nome de driver repetido: \"FIREBIRD\"."));
}

namespace {

// Six 100 x 50 mm pages in the preview window, shown.
class PreviewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPreviewPageSink& sink = window.PageSink();
        sink.SetPageFormat(96, 50.0, 100.0);
        for (int i = 0; i < 6; ++i)
            sink.AddPage();
        sink.Publish();
        window.resize(900, 640);
        window.ShowPages();
    }
    int scrolled() const { return window.findChild<QScrollArea*>()->horizontalScrollBar()->value(); }

    TFrmPrintPreview window{nullptr};
};

} // namespace

TEST_F(PreviewWindowTest, RefusesToCloseWhileAPrintPaintsIntoItsPages)
{
    bool printing = true;
    window.Printing = [&] { return printing; };
    TPreviewPageSink* sink = &window.PageSink();
    QImage& painted = sink->AddPage(); // the running target's next page
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Model().PageCount(), 6);
    painted.fill(Qt::black); // still there

    printing = false;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(window.Model().PageCount(), 0);
    EXPECT_EQ(&window.PageSink(), sink); // emptied in place, never replaced
    EXPECT_EQ(static_cast<TPreviewPageList*>(sink)->PendingCount(), 0);
}

TEST_F(PreviewWindowTest, AScaleChangeKeepsTheShownPage)
{
    window.GoTo(3);
    const int before = scrolled();
    ASSERT_GT(before, 0);
    for (TPreviewScaleMode mode : {smFullPage, smPageWidth, smAutomatic, smFreeScale}) {
        window.SetScaleMode(mode);
        EXPECT_EQ(window.Model().TopRow(), 3) << mode;
        EXPECT_EQ(window.edtCurrentPage->text(), QStringLiteral("4")) << mode;
        EXPECT_EQ(window.cboZoom->currentText(), QString::number(window.Model().Scale())) << mode;
    }
    window.btnZoomInClick();
    EXPECT_EQ(window.Model().TopRow(), 3);
    EXPECT_GT(scrolled(), before); // the same page, further along at a larger scale
}

TEST_F(PreviewWindowTest, TheZoomBoxShowsTheZoomInUse)
{
    // Typing is applied once it ends, and then shows what was taken.
    for (const auto& [typed, used] : {std::pair{"5", "25"}, {"999", "800"}, {"150", "150"}, {"x", "150"}}) {
        window.cboZoom->setEditText(QString::fromLatin1(typed));
        EXPECT_EQ(window.cboZoom->currentText(), QString::fromLatin1(typed)); // not yet while typing
        emit window.cboZoom->lineEdit()->editingFinished();
        EXPECT_EQ(window.Model().Scale(), QString::fromLatin1(used).toInt()) << typed;
        EXPECT_EQ(window.cboZoom->currentText(), QString::fromLatin1(used)) << typed;
    }
    // The page edits fit four digits and the count.
    const QFontMetrics fm = window.edtCurrentPage->fontMetrics();
    EXPECT_GE(window.edtCurrentPage->width(), fm.horizontalAdvance(QStringLiteral("9999")) + 8);
    EXPECT_EQ(window.edtCurrentPage->maxLength(), 4);
    EXPECT_GE(window.edtPageCount->width(), fm.horizontalAdvance(QStringLiteral("/ 9999")) + 8);
}

namespace {

// The module's screen without windows, keeping what was started.
class RecordingUi : public THeadlessDesignerUi {
public:
    bool RunPageSettings(TPage&) override { return true; }
    void StartDetached(const QString& program, const QStringList& arguments) override
    {
        started << program;
        startedArgs = arguments;
    }
    QStringList started;
    QStringList startedArgs;
};

class GeneralSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterObjectClasses(); }
    TempDir dir;
    TSettings settings{dir.file(QStringLiteral("settings.ini"))};
    RecordingUi ui;
    TMainDataModule module{&settings, &ui};
    ScriptedBoxes boxes;
};

} // namespace

TEST_F(GeneralSettingsTest, CancelWritesNothingAndOkWritesTheForm)
{
    TFrmGeneralSettings w(settings, module);
    w.show();
    w.spnGridX->setValue(7.5);
    w.jspedtUndoSteps->setValue(40);
    w.reject();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("settings.ini"))));

    w.show();
    EXPECT_DOUBLE_EQ(w.spnGridX->value(), 3.0); // showing again reloads
    w.spnGridX->setValue(7.5);
    w.chkDontConnectOnOpen->setChecked(true);
    w.btnOkClick();
    TGeneralSettingsForm f;
    f.Load(settings);
    EXPECT_DOUBLE_EQ(f.GridX, 7.5);
    EXPECT_TRUE(f.NoOpenConnect);
}

TEST_F(GeneralSettingsTest, OkRaisesTheUndoMaximumWithoutDroppingSteps)
{
    module.NewFile();
    TUIHandler* s = module.Surface();
    ASSERT_NE(s, nullptr);
    s->UndoSteps().SetMaxSteps(20);
    for (int i = 0; i < 25; ++i)
        s->UndoSteps().SaveStep(module.Label()->Body());
    ASSERT_EQ(s->UndoSteps().Count(), 20);
    TFrmGeneralSettings w(settings, module);
    w.show();
    EXPECT_TRUE(w.btnClearRedoUndo->isEnabled());
    w.jspedtUndoSteps->setValue(40);
    w.chkDesignPrintResults->setChecked(true);
    w.btnOkClick();
    EXPECT_EQ(s->UndoSteps().Count(), 20);
    EXPECT_EQ(s->UndoSteps().MaxSteps(), 40);
    EXPECT_TRUE(s->DesignPrintRes());

    w.show();
    w.btnClearRedoUndoClick();
    EXPECT_EQ(s->UndoSteps().Count(), 0);
    ASSERT_FALSE(boxes.handler->shown.empty());
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("Liberados 20 passo(s) de desfazer (")));
    EXPECT_TRUE(boxes.texts().back().endsWith(QStringLiteral(" KB).")));
    EXPECT_FALSE(w.btnClearRedoUndo->isEnabled());
    module.SetModified(false);
    module.CloseFile();
}

TEST_F(GeneralSettingsTest, ClearRecentAndTheFileAssociation)
{
    settings.AddRecentFile(dir.file(QStringLiteral("a.lfx")));
    settings.SaveRecentFiles();
    TFrmGeneralSettings w(settings, module);
    int cleared = 0;
    w.RecentCleared = [&] { ++cleared; };
    w.show();
    EXPECT_FALSE(w.btnClearRedoUndo->isEnabled()); // no label
    ASSERT_TRUE(w.btnClearRecent->isEnabled());
    w.btnClearRecentClick();
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("Lista de arquivos recentes removida."));
    EXPECT_EQ(cleared, 1);
    settings.LoadRecentFiles();
    EXPECT_TRUE(settings.RecentFiles.isEmpty());
    EXPECT_FALSE(w.btnClearRecent->isEnabled());

    w.btnLirselFilesClick();
    ASSERT_EQ(ui.started.size(), 1);
    EXPECT_TRUE(ui.started[0].endsWith(QStringLiteral("/lirsel")));
    EXPECT_EQ(ui.startedArgs, (QStringList{QStringLiteral("-do"), QCoreApplication::applicationFilePath()}));
}

TEST(StartPage, ShowsAtMostTheStoredRowsAndNeverDuplicatesThem)
{
    TempDir dir;
    TSettings settings(dir.file(QStringLiteral("settings.ini")));
    for (int i = 0; i < 12; ++i) {
        const QString p = dir.file(QStringLiteral("etiqueta%1.lfx").arg(i));
        testsupport::writeAll(p, "x");
        settings.AddRecentFile(p);
    }
    settings.SaveRecentFiles();
    QAction n(QStringLiteral("&Nova etiqueta"));
    TFraSplash page({&n}, &settings);
    page.resize(887, 540);
    QStringList opened;
    page.OpenFile = [&](const QString& path) {
        opened << path;
        return true;
    };
    page.show();
    EXPECT_EQ(page.LinkCount(), 9);
    page.hide();
    EXPECT_EQ(page.LinkCount(), 0);
    EXPECT_TRUE(page.RecentLabels().empty());
    page.show();
    const std::vector<QLabel*> rows = page.RecentLabels();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("etiqueta11.lfx")); // newest first
    EXPECT_EQ(rows[0]->geometry().topLeft(), QPoint(887 - 230, 215));
    EXPECT_EQ(rows[8]->geometry().top(), 215 + 8 * 22);
    EXPECT_EQ(rows[0]->toolTip(), dir.file(QStringLiteral("etiqueta11.lfx")));

    page.RecentFileClick(rows[0]->toolTip());
    EXPECT_EQ(opened, QStringList{dir.file(QStringLiteral("etiqueta11.lfx"))});

    // A vanished file is reported and the list stays as it was.
    ScriptedBoxes boxes;
    QFile::remove(dir.file(QStringLiteral("etiqueta10.lfx")));
    page.RecentFileClick(dir.file(QStringLiteral("etiqueta10.lfx")));
    ASSERT_EQ(boxes.handler->shown.size(), 1u);
    EXPECT_EQ(boxes.handler->shown[0].text, QStringLiteral("Falha ao abrir arquivo!"));
    EXPECT_EQ(boxes.handler->shown[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(opened.size(), 1);
    settings.LoadRecentFiles();
    EXPECT_EQ(settings.RecentFiles.size(), 9);
    EXPECT_EQ(page.RecentLabels().size(), 9u);
}
