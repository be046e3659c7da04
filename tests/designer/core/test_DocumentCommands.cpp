#include "DesignerFixture.h"

#include "UFileStreamer.h"

#include "UScript.h"

#include <QDir>
#include <QFile>

using namespace designertest;

namespace {

// The stored XML of a label file without its "meta" element (which holds
// the save time).
QByteArray storedXml(const QString& path)
{
    TFileStreamer fs;
    fs.FileName = path;
    fs.LoadFromFile();
    fs.Root().remove_child("meta");
    return fs.XmlText();
}

QStringList rootChildren(const QString& path)
{
    TFileStreamer fs;
    fs.FileName = path;
    fs.LoadFromFile();
    QStringList out;
    for (pugi::xml_node c : fs.Root().children())
        out << QString::fromLatin1(c.name());
    return out;
}

} // namespace

class DocumentTest : public DesignerTest {};

TEST_F(DocumentTest, SaveWritesThePartsInOrderAndOpenReadsThemBackUnchanged)
{
    const QString path = savedLabel();
    EXPECT_EQ(rootChildren(path), QStringLiteral("glabel page body UI database sql-builder-wizard scripting meta")
                                      .split(u' '));

    ASSERT_TRUE(dm->OpenLabelFile(path));
    EXPECT_EQ(ui->caption, QStringLiteral("etiqueta.lfx - Ravuna Etiquetas"));
    EXPECT_EQ(settings->RecentFiles.value(0), path);
    EXPECT_FALSE(dm->Modified());
    ASSERT_EQ(dm->Label()->Body().Count(), 2);
    EXPECT_EQ(static_cast<TTextObject*>(dm->Label()->Body().GetObject(0))->Text, QStringLiteral("Olá"));
    EXPECT_EQ(GetFileStreamer().FileName, path);

    const QString again = dir.file(QStringLiteral("copia.lfx"));
    ASSERT_TRUE(dm->SaveLabelFile(again));
    EXPECT_EQ(storedXml(again), storedXml(path));
    EXPECT_EQ(ui->status[0], QStringLiteral("Arquivo salvo"));
    EXPECT_EQ(ui->caption, QStringLiteral("copia.lfx - Ravuna Etiquetas"));
    EXPECT_EQ(settings->RecentFiles.mid(0, 2), (QStringList{again, path}));

    // Reopening after a close puts the path first again without a duplicate.
    ASSERT_TRUE(dm->CloseFile());
    EXPECT_EQ(ui->caption, QStringLiteral("Ravuna Etiquetas"));
    EXPECT_TRUE(GetFileStreamer().FileName.isEmpty());
    ASSERT_TRUE(dm->OpenLabelFile(path));
    EXPECT_EQ(settings->RecentFiles, (QStringList{path, again}));
}

TEST_F(DocumentTest, AnOutOfRangeOrDamagedLabelIsRefusedWithAMessageInPortuguese)
{
    const struct { const char* name; QByteArray xml; QString message; } cases[] = {
        {"pagina", "<root><page width=\"-5\" height=\"1e300\"/></root>",
         QStringLiteral("A largura da página (-5 mm) está fora dos limites aceitos: de 10 a 5000 mm.")},
        {"numero", "<root><body><objects><object type=\"TShapeObject\"><left>1,5</left></object></objects></body></root>",
         QStringLiteral("\"1,5\" não é um número válido.")},
        {"texto", "<root><glabel><repeatprint-fieldname><![CDATA[" + QByteArray(70000, 'x')
                      + "]]></repeatprint-fieldname></glabel></root>",
         QStringLiteral("Um texto do arquivo de etiqueta excede o limite de 65535 caracteres.")},
        {"texto simples", "<root><glabel><repeatprint-fieldname>" + QByteArray(70000, 'x')
                      + "</repeatprint-fieldname></glabel></root>",
         QStringLiteral("Um texto do arquivo de etiqueta (elemento \"repeatprint-fieldname\") excede o limite de "
                        "65535 caracteres.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name) + QStringLiteral(".lfx"));
        testsupport::writeAll(path, DeflateLabelData(c.xml));
        ui->messages.clear();
        EXPECT_FALSE(dm->OpenLabelFile(path));
        ASSERT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages[0].text.toStdString(),
                  (QStringLiteral("Falha ao abrir arquivo!\r\n") + c.message).toStdString());
        EXPECT_EQ(dm->Label(), nullptr);
    }
}

TEST_F(DocumentTest, AFailedOpenChangesNothingAndLeavesNoNameToOverwrite)
{
    const QString bad = dir.file(QStringLiteral("quebrado.lfx"));
    testsupport::writeAll(bad, QByteArray("isto não é uma etiqueta"));
    settings->AddRecentFile(QStringLiteral("/outra.lfx"));
    ui->caption = QStringLiteral("antes");

    EXPECT_FALSE(dm->OpenLabelFile(bad));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_TRUE(ui->messages[0].text.startsWith(QStringLiteral("Falha ao abrir arquivo!\r\n")));
    EXPECT_GT(ui->messages[0].text.size(), 25);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Erro"));
    EXPECT_EQ(dm->NeedsState(), 0x005Au);
    EXPECT_EQ(dm->Label(), nullptr);
    EXPECT_EQ(ui->caption, QStringLiteral("antes"));
    EXPECT_EQ(settings->RecentFiles, QStringList{QStringLiteral("/outra.lfx")});
    EXPECT_FALSE(dm->Modified());
    EXPECT_EQ(ui->startPages, 1);
    EXPECT_TRUE(GetFileStreamer().FileName.isEmpty());

    // A new label saved afterwards asks for its name.
    newLabel();
    ui->savePick.clear();
    EXPECT_FALSE(dm->SaveLabelFile(dm->Label()->FileName));
    EXPECT_EQ(ui->savePicks, 1);
    EXPECT_EQ(testsupport::readAll(bad), QByteArray("isto não é uma etiqueta"));

    // A missing file fails the same way.
    ui->answers = {TAskAnswer::No};
    ASSERT_TRUE(dm->CloseFile());
    EXPECT_FALSE(dm->OpenLabelFile(dir.file(QStringLiteral("nada.lfx"))));
    EXPECT_TRUE(ui->messages.back().text.startsWith(QStringLiteral("Falha ao abrir arquivo!\r\n")));
}

TEST_F(DocumentTest, CloseDecisionTable)
{
    enum Name { Named, Unnamed };
    enum Save { Saves, Cancelled, Fails };
    struct Case {
        const char* what;
        bool modified;
        std::optional<TAskAnswer> answer; // none: no question expected
        Name name;
        Save save;
        bool printing;
        bool closes;
        bool fileWritten;
    };
    const Case cases[] = {
        {"unmodified closes at once", false, std::nullopt, Named, Saves, false, true, false},
        {"cancel keeps everything", true, TAskAnswer::Cancel, Named, Saves, false, false, false},
        {"no closes without saving", true, TAskAnswer::No, Named, Saves, false, true, false},
        {"yes saves, then closes", true, TAskAnswer::Yes, Named, Saves, false, true, true},
        {"yes on an unnamed label, dialog cancelled: stays", true, TAskAnswer::Yes, Unnamed, Cancelled, false, false,
         false},
        {"yes on an unnamed label, saved: closes", true, TAskAnswer::Yes, Unnamed, Saves, false, true, true},
        {"yes, save fails: stays", true, TAskAnswer::Yes, Unnamed, Fails, false, false, false},
        {"printing refuses without asking", true, std::nullopt, Named, Saves, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui->asked.clear();
        ui->messages.clear();
        const QString target = dir.file(QStringLiteral("alvo.lfx"));
        QFile::remove(target);
        newLabel();
        add(1, 1, 5, 5);
        if (c.name == Named) {
            ASSERT_TRUE(dm->SaveLabelFile(target));
            QFile::remove(target);
        }
        dm->SetModified(c.modified);
        ui->savePick = c.save == Cancelled ? QString()
            : c.save == Fails              ? dir.file(QStringLiteral("sem/pasta/x.lfx"))
                                           : target;
        if (c.answer)
            ui->answers = {*c.answer};
        if (c.printing)
            dm->SetNeedsState(dm->NeedsState() | anPrinting);

        EXPECT_EQ(dm->CloseFile(), c.closes);
        EXPECT_EQ(dm->Label() == nullptr, c.closes);
        EXPECT_EQ(QFile::exists(target), c.fileWritten);
        if (c.answer) {
            ASSERT_EQ(ui->asked.size(), 1u);
            EXPECT_EQ(ui->asked[0].text,
                      QStringLiteral("Existem modificações não salvas.\r\nSalvar antes de fechar?"));
            EXPECT_EQ(ui->asked[0].caption, QStringLiteral("Salvar"));
            EXPECT_EQ(ui->askedDefault, TAskAnswer::Cancel);
        } else {
            EXPECT_TRUE(ui->asked.empty());
        }
        if (c.save == Fails && c.answer == TAskAnswer::Yes)
            EXPECT_TRUE(ui->texts().value(0).startsWith(QStringLiteral("Falha ao salvar arquivo!\r\n")));
        if (!c.closes) {
            EXPECT_TRUE(dm->HasState(anLabelOpen));
            dm->SetNeedsState(dm->NeedsState() & ~anPrinting);
            dm->SetModified(false);
            ASSERT_TRUE(dm->CloseFile());
        }
    }
}

TEST_F(DocumentTest, ExitPromptFollowsTheSameRules)
{
    const QString prompt = QStringLiteral("Existem modificações não salvas.\r\nSalvar antes de sair?");
    EXPECT_TRUE(dm->QueryCloseProgram(prompt)); // no label
    newLabel();
    ui->answers = {TAskAnswer::Yes};
    ui->savePick.clear();
    EXPECT_FALSE(dm->QueryCloseProgram(prompt)); // save cancelled: keep running
    EXPECT_EQ(ui->asked.back().text, prompt);
    EXPECT_EQ(ui->asked.back().caption, QStringLiteral("Salvar"));
    EXPECT_EQ(ui->askedDefault, TAskAnswer::Cancel);
    ui->answers = {TAskAnswer::No};
    dm->SetNeedsState(dm->NeedsState() | anPrinting);
    EXPECT_FALSE(dm->QueryCloseProgram(prompt)); // printing: refused, bit kept
    EXPECT_TRUE(dm->Printing());
    dm->SetNeedsState(dm->NeedsState() & ~anPrinting);
    EXPECT_TRUE(dm->QueryCloseProgram(prompt));
}

TEST_F(DocumentTest, NewTakesThePageDialogAndTheGridSettings)
{
    ui->onPage = [](TPage&) { return false; };
    dm->NewFile();
    EXPECT_EQ(dm->Label(), nullptr);
    EXPECT_EQ(dm->NeedsState(), 0x005Au);
    EXPECT_EQ(ui->editors, 0);

    settings->SelectSection(QStringLiteral("GRID"));
    settings->WriteBool(QStringLiteral("grid-always-enabled"), true);
    settings->WriteFloat(QStringLiteral("grid-x"), 2.5);
    settings->SelectSection();
    settings->WriteInteger(QStringLiteral("max-undo-steps"), 4);
    newLabel(60, 30);
    EXPECT_DOUBLE_EQ(dm->Label()->Page().Width, 60);
    EXPECT_TRUE(dm->Modified());
    EXPECT_EQ(dm->NeedsState(), 0x1059u);
    EXPECT_DOUBLE_EQ(surface().GridX(), 2.5);
    EXPECT_EQ(GetRedoUndoSteps().MaxSteps(), 4);
    EXPECT_EQ(GetRedoUndoSteps().Count(), 1);
    EXPECT_EQ(ui->editors, 1);
    EXPECT_TRUE(GetFileStreamer().FileName.isEmpty());
}

TEST_F(DocumentTest, TheGridBitFollowsEachOpenedLabel)
{
    const QString plain = savedLabel(QStringLiteral("sem-grade.lfx"));
    newLabel();
    surface().SetGrid({true, 2.5, 2.5, false});
    const QString gridded = dir.file(QStringLiteral("com-grade.lfx"));
    ASSERT_TRUE(dm->SaveLabelFile(gridded));

    // Closed with the grid on, then the other way round; new labels too.
    for (const auto& [path, on] : {std::pair{gridded, true}, {plain, false}, {gridded, true}, {QString(), false}}) {
        ASSERT_TRUE(dm->CloseFile());
        if (path.isEmpty())
            newLabel();
        else
            ASSERT_TRUE(dm->OpenLabelFile(path));
        EXPECT_EQ(surface().GridEnabled(), on) << path.toStdString();
        EXPECT_EQ(dm->HasState(anGridOn), on) << path.toStdString();
        EXPECT_EQ(dm->IsEnabled(TActionId::ActionAlignToGrid), false); // nothing selected
        select({dm->Label()->Body().GetObject(0)});
        EXPECT_EQ(dm->IsEnabled(TActionId::ActionAlignToGrid), on) << path.toStdString();
        dm->SetModified(false);
    }
}

TEST_F(DocumentTest, PageSettingsAlwaysClampsTheSkippedLabels)
{
    newLabel();
    dm->SetModified(false);
    dm->Label()->JumpLabels = -5;
    ui->onPage = [](TPage&) { return false; };
    dm->PageSettings();
    EXPECT_EQ(dm->Label()->JumpLabels, 0);
    EXPECT_FALSE(dm->Modified());

    // Jumps may cross rows (rolls print the empty rows), so a jump larger
    // than one page stays; only what no job could print is cut.
    dm->Label()->JumpLabels = 9;
    ui->onPage = [](TPage& p) {
        p.LabelsAcross = 2;
        p.LabelsDown = 3;
        return true;
    };
    dm->PageSettings();
    EXPECT_EQ(dm->Label()->Page().LabelsDown, 3);
    EXPECT_EQ(dm->Label()->JumpLabels, 9);
    EXPECT_TRUE(dm->Modified());

    dm->Label()->JumpLabels = TGLabel::MaxJumpLabels + 1;
    dm->PageSettings();
    EXPECT_EQ(dm->Label()->JumpLabels, TGLabel::MaxJumpLabels);
}

TEST_F(DocumentTest, LabelSettingsAreFilledAndReadBack)
{
    newLabel();
    TGLabel& l = *dm->Label();
    l.Page().LabelsAcross = 3;
    l.Page().LabelsDown = 4;
    l.RepeatPrintByField = true;
    l.RepeatPrintFieldName = QStringLiteral("QTD");
    l.JumpLabels = 2;
    GetScripting().Constants().AddNew()->SetName(QStringLiteral("LOTE"));
    dm->SetModified(false);

    TLabelSettingsValues seen;
    ui->onLabelSettings = [&seen](TLabelSettingsValues& v) {
        seen = v;
        v.Grid = {true, 1.5, 1.5, true};
        v.RepeatPrintByField = false;
        v.RepeatPrintTimes = 3;
        v.GroupLabels = true;
        v.JumpLabels = 7;
        return true;
    };
    dm->LabelSettings();
    EXPECT_EQ(seen.MaxJumpLabels, 11);
    EXPECT_EQ(seen.JumpLabels, 2);
    EXPECT_FALSE(seen.RepeatFixed);
    EXPECT_EQ(seen.RepeatPrintFieldName, QStringLiteral("QTD"));
    EXPECT_EQ(seen.Constants, QStringList{QStringLiteral("LOTE")});
    EXPECT_FALSE(l.RepeatPrintByField);
    EXPECT_EQ(l.RepeatPrintTimes, 3);
    EXPECT_TRUE(l.GroupLabels);
    EXPECT_EQ(l.JumpLabels, 7);
    EXPECT_TRUE(surface().GridEnabled());
    EXPECT_TRUE(dm->HasState(anGridOn));
    EXPECT_TRUE(dm->Modified());

    // Cancel takes nothing.
    ui->onLabelSettings = [](TLabelSettingsValues& v) {
        v.RepeatPrintTimes = 99;
        return false;
    };
    dm->LabelSettings();
    EXPECT_EQ(l.RepeatPrintTimes, 3);
}

TEST_F(DocumentTest, ScreenShotTakesTheFirstFreeNumber)
{
    const QString pics = dir.file(QStringLiteral("Imagens"));
    const QString config = dir.file(QStringLiteral("config"));
    QDir().mkpath(config);
    testsupport::writeAll(config + QStringLiteral("/user-dirs.dirs"),
                          (QStringLiteral("XDG_PICTURES_DIR=\"") + pics + QStringLiteral("\"\n")).toUtf8());
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    TScopeExit restore([&] { qputenv("XDG_CONFIG_HOME", oldConfig); });

    newLabel();
    add(5, 5, 20, 20);
    // No pictures folder: nothing is saved and nothing is said.
    EXPECT_TRUE(dm->ScreenShot().isEmpty());
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_FALSE(QFileInfo::exists(pics));

    QDir().mkpath(pics);
    testsupport::writeAll(pics + QStringLiteral("/Sem título 2.bmp"), "x");
    const QString first = dm->ScreenShot();
    EXPECT_EQ(first, pics + QStringLiteral("/Sem título 1.bmp"));
    EXPECT_EQ(dm->ScreenShot(), pics + QStringLiteral("/Sem título 3.bmp"));
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("Imagem salva! > ") + first);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("Informação"));
    const QImage shot(first, "BMP");
    EXPECT_EQ(shot.size(), surface().DesignBitmap().size());
    EXPECT_FALSE(shot.isNull());
}

TEST_F(DocumentTest, OpenAndSaveWorkWithoutSettingsOrWindows)
{
    const QString path = savedLabel();
    dm.reset();
    TMainDataModule bare(nullptr, nullptr);
    ASSERT_TRUE(bare.OpenLabelFile(path));
    EXPECT_EQ(bare.NeedsState(), 0x0159u);
    EXPECT_EQ(bare.Label()->Body().Count(), 2);
    ASSERT_TRUE(bare.SaveLabelFile(dir.file(QStringLiteral("b.lfx"))));
    EXPECT_EQ(storedXml(dir.file(QStringLiteral("b.lfx"))), storedXml(path));
    EXPECT_TRUE(bare.CloseFile());
}
