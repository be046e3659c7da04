// The main window driven as the user would: modal windows answered by
// timers, message boxes by script, on a real embedded database.

#include "UFrmMain.h"

#include "DbfFiles.h"
#include "DobrunDbFixture.h"
#include "UFraField.h"
#include "UFrmAddEditTable.h"
#include "UFrmCSVSettings.h"
#include "UFrmConexao.h"
#include "UFrmProgress.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dobrun;

namespace {

QPushButton* button(QWidget* w, const char* text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

// Runs `f` once the next modal window is up.
void whenModal(std::function<void()> f)
{
    QTimer::singleShot(50, [f] { f(); });
}

} // namespace

class MainWindow : public dobruntest::DobrunDb {
protected:
    void SetUp() override
    {
        DobrunDb::SetUp();
        exec("CREATE TABLE CLIENTES (NOME VARCHAR(100), CIDADE VARCHAR(100))");
        exec("INSERT INTO CLIENTES VALUES ('Ana Maria de Souza Albuquerque Figueira', 'Curitiba')");
        exec("CREATE TABLE ALFA (A INTEGER)");
        exec("CREATE TABLE BETA (B INTEGER)");
        dm->Close();
        dm->WriteSettings({dbPath, QStringLiteral("SYSDBA"), QString(), true, {}});
        w = std::make_unique<TFrmMain>(*dm);
        connectWindow();
    }

    void connectWindow()
    {
        whenModal([this] { w->frmConexao->btnOKClick(); });
        w->btnConectarClick();
        ASSERT_TRUE(dm->Connected());
    }

    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < w->lstTables->count(); ++i)
            out << w->lstTables->item(i)->text();
        return out;
    }

    void select(std::initializer_list<const char*> names)
    {
        w->lstTables->clearSelection();
        for (const char* n : names)
            for (auto* it : w->lstTables->findItems(QString::fromLatin1(n), Qt::MatchExactly))
                it->setSelected(true);
    }

    void openClientesWithAnEdit()
    {
        select({"CLIENTES"});
        w->OpenSelectedTable();
        ASSERT_EQ(w->CurrentTable(), QStringLiteral("CLIENTES"));
        auto& m = dm->ClientDataSet();
        m.setData(m.index(0, 1), QStringLiteral("Recife"));
        ASSERT_TRUE(dm->PendingChanges());
    }

    std::unique_ptr<TFrmMain> w;
};

TEST_F(MainWindow, ConnectListsSortedTablesAndOpensWithCappedColumns)
{
    EXPECT_EQ(w->btnConectar->text(), QStringLiteral("&Desconectar"));
    EXPECT_TRUE(w->grbTools->isEnabled());
    EXPECT_EQ(listed(), (QStringList{"ALFA", "BETA", "CLIENTES"}));
    EXPECT_TRUE(w->TableExists(QStringLiteral("clientes")));

    select({"CLIENTES"});
    w->OpenSelectedTable();
    EXPECT_EQ(w->DBGridTable->model(), &dm->ClientDataSet());
    EXPECT_TRUE(w->btnCommit->isEnabled());
    for (int i = 0; i < w->DBGridTable->horizontalHeader()->count(); ++i)
        EXPECT_LE(w->DBGridTable->horizontalHeader()->sectionSize(i), 80);

    w->btnConectarClick();
    EXPECT_FALSE(dm->Connected());
    EXPECT_EQ(w->btnConectar->text(), QStringLiteral("&Conectar"));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(w->grbTools->isEnabled());
    EXPECT_EQ(w->DBGridTable->model(), nullptr);
}

TEST_F(MainWindow, CancelInTheGuardLeavesEverythingAsItWas)
{
    openClientesWithAnEdit();
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"close", [&] { w->CloseTable(); }},
        {"open", [&] { w->OpenSelectedTable(); }},
        {"drop", [&] { w->DropSelectedTables(false); }},
        {"new table", [&] { w->tbtnNewTableClick(); }},
        {"alter", [&] { w->tbtnAlterTableClick(); }},
        {"csv", [&] { w->tbtnImportarCSVClick(); }},
        {"dbf", [&] { w->tbtnImportarDBFClick(); }},
        {"disconnect", [&] { w->btnConectarClick(); }},
        {"close window", [&] { EXPECT_FALSE(w->close()); }},
    };
    for (const auto& [name, run] : commands) {
        boxes->shown.clear();
        boxes->answers = {plat::IDCANCEL};
        select({"CLIENTES"});
        run();
        ASSERT_EQ(boxes->shown.size(), 1u) << name;
        EXPECT_TRUE(boxes->shown[0].text.startsWith(QStringLiteral("Existem campos editados"))) << name;
        EXPECT_TRUE(dm->Connected()) << name;
        EXPECT_EQ(w->CurrentTable(), QStringLiteral("CLIENTES")) << name;
        EXPECT_EQ(dm->ClientDataSet().data(dm->ClientDataSet().index(0, 1)).toString(), QStringLiteral("Recife"))
            << name;
        EXPECT_EQ(listed().size(), 3) << name;
    }
    EXPECT_EQ(rows("SELECT CIDADE FROM CLIENTES"), QStringList{"Curitiba"});

    // Clearing the table drops the edits without the question; the flag
    // stays, so the next guarded command asks again.
    boxes->shown.clear();
    boxes->answers = {plat::IDYES};
    w->tbtnTruncTableClick();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_TRUE(boxes->shown[0].text.startsWith(QStringLiteral("Deseja realmente apagar todos os registros")));
    EXPECT_TRUE(rows("SELECT * FROM CLIENTES").isEmpty());
    EXPECT_TRUE(dm->PendingChanges());
    boxes->shown.clear();
    boxes->answers = {plat::IDYES};
    EXPECT_FALSE(w->CloseTable());
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_FALSE(dm->PendingChanges()) << "nothing was left to write";
}

TEST_F(MainWindow, DeleteAsksShiftDeleteDoesNot)
{
    select({"ALFA"});
    QTest::keyRelease(w->lstTables, Qt::Key_Delete);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text,
              QStringLiteral("Deseja realmente apagar a tabela selecionada? Isto não poderá ser desfeito."));
    EXPECT_EQ(boxes->shown[0].flags & 0xF0F, plat::MB_YESNO | plat::MB_DEFBUTTON2);
    EXPECT_EQ(listed(), (QStringList{"ALFA", "BETA", "CLIENTES"})) << "No is the default";

    select({"ALFA", "BETA"});
    QTest::keyRelease(w->lstTables, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(listed(), QStringList{"CLIENTES"});
    QStringList names;
    dm->GetTableNames(names);
    EXPECT_EQ(names, QStringList{"CLIENTES"});

    // A right click below the last item clears the selection.
    select({"CLIENTES"});
    QTest::mousePress(w->lstTables->viewport(), Qt::RightButton, {}, QPoint(5, 300));
    EXPECT_TRUE(w->lstTables->selectedItems().isEmpty());
}

TEST_F(MainWindow, AFailedMultiDropShowsWhatIsLeft)
{
    dm->ExecuteSql(QStringLiteral("CREATE VIEW V_BETA AS SELECT B FROM BETA"));
    w->btnConectarClick();
    connectWindow();
    // ALFA goes, BETA is refused (a view uses it), CLIENTES is not reached.
    select({"ALFA", "BETA", "CLIENTES"});
    w->DropSelectedTables(false);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(listed(), (QStringList{"BETA", "CLIENTES", "V_BETA"}));
}

TEST_F(MainWindow, NewTableIsNormalisedUpperCasedAndOpened)
{
    whenModal([this] {
        TFrmAddEditTable* d = w->frmAddEditTable;
        d->ledtNTName->setText(QStringLiteral("meus dados"));
        TFraField* r = d->AddFieldRow();
        r->SetFieldState(fsAdded);
        r->ledtFieldName->setText(QStringLiteral("preço"));
        button(d, "&OK")->click();
    });
    w->tbtnNewTableClick();
    EXPECT_TRUE(listed().contains(QStringLiteral("MEUS_DADOS")));
    EXPECT_EQ(w->CurrentTable(), QStringLiteral("MEUS_DADOS"));
    QStringList cols;
    dm->GetTableColumns(QStringLiteral("MEUS_DADOS"), cols, true);
    EXPECT_EQ(cols, QStringList{"PRE_O=VARCHAR 100"});

    // Alter: a refused script shows the error and the dialog again with the
    // user's rows; Cancel then reopens the table.
    int shown = 0;
    std::function<void()> step = [&] {
        TFrmAddEditTable* d = w->frmAddEditTable;
        ++shown;
        if (shown == 1) {
            TFraField* r = d->AddFieldRow();
            r->SetFieldState(fsAdded);
            r->ledtFieldName->setText(QStringLiteral("1x")); // the database refuses it
            button(d, "&OK")->click();
            whenModal(step);
        } else {
            EXPECT_EQ(d->Rows().size(), 2u) << "the user's rows are kept";
            d->reject();
        }
    };
    whenModal(step);
    w->tbtnAlterTableClick();
    EXPECT_EQ(shown, 2);
    ASSERT_FALSE(boxes->shown.empty());
    EXPECT_TRUE(boxes->shown.back().text.startsWith(QStringLiteral("Erro:\r\n ")));
    EXPECT_EQ(w->CurrentTable(), QStringLiteral("MEUS_DADOS"));
}

TEST_F(MainWindow, CsvImportShowsTheWizardAgainAfterAFailure)
{
    const QString csv = dir.file(QStringLiteral("pedidos.csv"));
    testsupport::writeAll(csv, "order;nome\r\n1;Ana\r\n");
    w->ChooseImportFile = [&](const QString& filter) {
        EXPECT_EQ(filter, QStringLiteral("Arquivos CSV (*.csv *.txt *.CSV *.TXT);;Todos os arquivos (*)"));
        return csv;
    };
    int shown = 0;
    std::function<void()> step = [&] {
        TFrmCSVSettings* wiz = w->frmCSVSettings;
        ++shown;
        if (shown == 1) {
            EXPECT_EQ(wiz->ledtTableName->text(), QStringLiteral("pedidos"));
            button(wiz, "&OK")->click();
            whenModal(step);
        } else if (shown == 2) {
            // Same settings as the failed run; now with typed names.
            EXPECT_EQ(wiz->ledtTableName->text(), QStringLiteral("pedidos"));
            wiz->SetFirstLineNames(false);
            wiz->edtNomesCampos->setText(QStringLiteral("NUMERO,NOME"));
            button(wiz, "&OK")->click();
        }
    };
    whenModal(step);
    w->tbtnImportarCSVClick();
    EXPECT_EQ(shown, 2);
    ASSERT_GE(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("Erro:\r\n Nome do campo 0 (order) inválido: \r\n Palavra é um "
                                                   "identificador SQL.\r\nCSVLineNum=1"));
    EXPECT_EQ(boxes->shown.back().text, QStringLiteral("Importação concluída com sucesso."));
    EXPECT_TRUE(listed().contains(QStringLiteral("PEDIDOS")));
    EXPECT_EQ(rows("SELECT NUMERO, NOME FROM PEDIDOS"), (QStringList{"order|nome", "1|Ana"}));
    EXPECT_TRUE(w->grbTableEdit->isEnabled());
}

TEST_F(MainWindow, AbortStopsADbfImportAndKeepsTheOldTable)
{
    std::vector<std::vector<QString>> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back({QStringLiteral("nome %1").arg(i)});
    const QString dbf = dir.file(QStringLiteral("clientes.dbf"));
    dobruntest::writeDbf(dbf, {{"NOME", 'C', 20}}, records);
    w->ChooseImportFile = [&](const QString&) { return dbf; };
    boxes->shown.clear();
    boxes->answers = {plat::IDYES}; // replace CLIENTES
    // "Abortar" as soon as the progress window takes input.
    bool clicked = false;
    std::function<void()> abort = [&] {
        if (w->frmProgress->isVisible()) {
            w->frmProgress->btnAbort->click();
            clicked = true;
        } else {
            QTimer::singleShot(1, abort);
        }
    };
    QTimer::singleShot(0, abort);
    w->tbtnImportarDBFClick();
    EXPECT_TRUE(clicked);
    ASSERT_EQ(boxes->shown.size(), 2u);
    EXPECT_EQ(boxes->shown[1].text, QStringLiteral("Erro:\r\n Importação abortada."));
    EXPECT_FALSE(w->frmProgress->isVisible());
    EXPECT_EQ(rows("SELECT NOME FROM CLIENTES"), QStringList{"Ana Maria de Souza Albuquerque Figueira"});
    EXPECT_EQ(listed(), (QStringList{"ALFA", "BETA", "CLIENTES"}));
}
