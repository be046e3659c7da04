// The designer windows' models: stored tool-bar positions, the palette,
// the preview's state, the settings forms and the connection rules.

#include "MessageBox.h"
#include "TestSupport.h"
#include "UCoClasses.h"
#include "UConnectionsModel.h"
#include "UEditorModel.h"
#include "UFraSplash.h"
#include "UFrameConfigProxy.h"
#include "UPreviewModel.h"
#include "USettings.h"
#include "USettingsForms.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using testsupport::TempDir;

namespace {
std::vector<QPoint> pts(std::initializer_list<std::pair<int, int>> l)
{
    std::vector<QPoint> out;
    for (auto [x, y] : l)
        out.emplace_back(x, y);
    return out;
}
} // namespace

TEST(ToolbarPositions, ParsesEachEntryAsLeftBlankTop)
{
    const struct {
        const char* stored;
        std::vector<QPoint> want;
    } cases[] = {
        {"11 2;150 2;299 2", pts({{11, 2}, {150, 2}, {299, 2}})},
        {"25", pts({{0, 25}})},           // no blank: all of it is the top
        {"  7 30  ", pts({{7, 30}})},     // the whole text is trimmed
        {"x 4;5 y", pts({{0, 4}, {5, 0}})}, // a part that is no number is 0
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseToolbarPositions(QString::fromLatin1(c.stored)), c.want) << c.stored;
}

TEST(ToolbarPositions, ShortListsPlaceTheFirstBarsAndLongOnesAreCut)
{
    const std::vector<QPoint> design = pts({{2, 2}, {100, 2}, {200, 2}});
    EXPECT_EQ(ApplyToolbarPositions(design, QStringLiteral("5 30")), pts({{5, 30}, {100, 2}, {200, 2}}));
    EXPECT_EQ(ApplyToolbarPositions(design, QStringLiteral("1 1;2 2;3 3;4 4")), pts({{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(ApplyToolbarPositions(design, QString()), design);
    // What is saved reads back the same.
    EXPECT_EQ(FormatToolbarPositions(pts({{11, 2}, {150, 2}, {299, 28}})), QStringLiteral("11 2;150 2;299 28"));
    EXPECT_EQ(ParseToolbarPositions(FormatToolbarPositions(design)), design);
}

TEST(Palette, FixedCategoriesThenOneFieldCategoryThatStaysWhenEmptied)
{
    TPaletteModel m;
    m.FillFixed();
    ASSERT_EQ(m.Categories().size(), 2u);
    EXPECT_EQ(m.Categories()[0].Caption, QStringLiteral("Objetos Básicos"));
    QStringList classes;
    for (const auto& i : m.Categories()[0].Items)
        classes << i.ClassName;
    EXPECT_EQ(classes.join(u','), QStringLiteral("TShapeObject,TTextObject,TPictureObject,TLineObject,TFreeHandObject"));
    EXPECT_EQ(m.Categories()[1].Items[0].Caption, QStringLiteral("Código de Barras (Antigo)"));
    EXPECT_EQ(m.Categories()[1].Items[1].ClassName, QStringLiteral("TBarcodeObject2"));

    m.RefreshFields({QStringLiteral("ID"), QStringLiteral("NOME")});
    m.RefreshFields({QStringLiteral("ID"), QStringLiteral("NOME")}); // a second run replaces, not adds
    const TPaletteCategory* fields = m.Find(QString::fromUtf8(kFieldCategory));
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->Items.size(), 2u);
    EXPECT_EQ(fields->Items[1].Caption, QStringLiteral("NOME"));
    EXPECT_EQ(fields->Items[1].ClassName, QStringLiteral("TFieldObject"));
    EXPECT_EQ(fields->Items[1].Image, 13);

    m.RefreshFields({});
    ASSERT_EQ(m.Categories().size(), 3u);
    EXPECT_TRUE(m.Find(QString::fromUtf8(kFieldCategory))->Items.empty());
}

TEST(PreviewModel, ZoomStaysWithinItsLimits)
{
    TPreviewModel m;
    EXPECT_EQ(m.ScaleMode(), smFreeScale);
    EXPECT_EQ(m.Scale(), 100);
    m.SetScale(25);
    m.ZoomBy(-25);
    EXPECT_EQ(m.Scale(), 25);
    m.SetScale(800);
    m.ZoomBy(25);
    EXPECT_EQ(m.Scale(), 800);
    // Free scale takes the zoom box, the fitting modes what fits.
    m.SetScaleMode(smFreeScale, 150, 999);
    EXPECT_EQ(m.Scale(), 150);
    m.SetScaleMode(smPageWidth, 150, 62);
    EXPECT_EQ(m.Scale(), 62);
    EXPECT_EQ(TPreviewModel::ScaleFromText(QStringLiteral("abc"), 100), 100);
    EXPECT_EQ(TPreviewModel::ScaleFromText(QStringLiteral("75"), 100), 75);
}

TEST(PreviewModel, ANewPageCountStartsAtTheFirstPage)
{
    TPreviewModel m;
    m.SetPages(std::vector<QImage>(3));
    EXPECT_EQ(m.PageCountText(), QStringLiteral("/ 3"));
    m.Last();
    EXPECT_EQ(m.CurrentPageText(), QStringLiteral("3"));
    m.Next(); // past the last stays there
    EXPECT_EQ(m.TopRow(), 2);
    m.SetPages(std::vector<QImage>(3)); // same count: the page stays
    EXPECT_EQ(m.TopRow(), 2);
    m.SetPages(std::vector<QImage>(5));
    EXPECT_EQ(m.TopRow(), 0);
    m.SetCurrentPageText(QStringLiteral("4"));
    EXPECT_EQ(m.TopRow(), 3);
    m.SetCurrentPageText(QStringLiteral("x"));
    EXPECT_EQ(m.TopRow(), 0);
    m.Clear();
    EXPECT_EQ(m.PageCountText(), QStringLiteral("/ 0"));
}

TEST(PreviewModel, PageSizeInDotsUsesTheLabelRule)
{
    TPreviewModel m;
    m.SetPageSizeMM(203, 100.0, 50.0);
    EXPECT_EQ(m.Dpi(), 203);
    EXPECT_EQ(m.PageDots().width(), 799);
    EXPECT_EQ(m.PageDots().height(), 400);
}

class SettingsFormsTest : public ::testing::Test {
protected:
    TempDir dir;
    TSettings settings{dir.file(QStringLiteral("settings.ini"))};
    QString file() const { return QString::fromLatin1(testsupport::readAll(dir.file(QStringLiteral("settings.ini")))); }
};

TEST_F(SettingsFormsTest, GeneralSettingsRoundTripAndClampIntoTheControls)
{
    TGeneralSettingsForm f;
    f.Load(settings);
    EXPECT_DOUBLE_EQ(f.GridX, 3.0);
    EXPECT_EQ(f.MaxUndoSteps, 15);
    EXPECT_FALSE(f.NoOpenConnect);
    f.GridX = 2.5;
    f.GridY = 4;
    f.GridAlwaysEnabled = true;
    f.MaxUndoSteps = 40;
    f.NoOpenConnect = true;
    f.DebugBufferImages = true;
    f.Save(settings);
    EXPECT_TRUE(file().contains(QStringLiteral("[GRID]")));
    EXPECT_TRUE(file().contains(QStringLiteral("max-undo-steps=40")));
    TGeneralSettingsForm back;
    back.Load(settings);
    EXPECT_DOUBLE_EQ(back.GridX, 2.5);
    EXPECT_TRUE(back.GridAlwaysEnabled);
    EXPECT_TRUE(back.NoOpenConnect);
    EXPECT_TRUE(back.DebugBufferImages);
    EXPECT_EQ(back.MaxUndoSteps, 40);
    EXPECT_EQ(settings.CurrentSection(), QStringLiteral("MAIN"));

    settings.WriteInteger(QStringLiteral("max-undo-steps"), 5000);
    back.Load(settings);
    EXPECT_EQ(back.MaxUndoSteps, 100);
}

TEST_F(SettingsFormsTest, UpdateIntervalZeroIsOffWithTheSpinAtOne)
{
    TUpdateIntervalForm f;
    f.Load(settings);
    EXPECT_TRUE(f.AutoUpdate); // nothing stored: every 7 days
    EXPECT_EQ(f.Days, 7);
    settings.SelectSection(QStringLiteral("UPDATE"));
    settings.WriteInteger(QStringLiteral("updateInterval"), 0);
    f.Load(settings);
    EXPECT_FALSE(f.AutoUpdate);
    EXPECT_EQ(f.Days, 1);
    f.Days = 12;
    f.Save(settings); // off writes 0 whatever the spin shows
    settings.SelectSection(QStringLiteral("UPDATE"));
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("updateInterval"), -1), 0);
    f.AutoUpdate = true;
    f.Save(settings);
    settings.SelectSection(QStringLiteral("UPDATE"));
    EXPECT_EQ(settings.ReadInteger(QStringLiteral("updateInterval"), -1), 12);
}

TEST_F(SettingsFormsTest, ProxyPasswordIsStoredProtectedAndALegacyClearOneIsRewritten)
{
    settings.SelectSection(QStringLiteral("PROXY"));
    settings.WriteString(QStringLiteral("proxyPassword"), QStringLiteral("segredo antigo"));
    settings.WriteString(QStringLiteral("proxyPorta"), QStringLiteral("3128"));
    TProxyForm f;
    f.Load(settings);
    EXPECT_EQ(f.Password, QStringLiteral("segredo antigo"));
    EXPECT_EQ(f.Port, QStringLiteral("3128"));
    f.Port = QStringLiteral("abc");
    f.UseProxy = true;
    f.Save(settings);
    EXPECT_FALSE(file().contains(QStringLiteral("segredo antigo")));
    EXPECT_TRUE(file().contains(QStringLiteral("proxyPassword=prot1:")));
    EXPECT_TRUE(file().contains(QStringLiteral("proxyPorta=8080")));
    TProxyForm back;
    back.Load(settings);
    EXPECT_EQ(back.Password, QStringLiteral("segredo antigo"));
    EXPECT_TRUE(back.UseProxy);
    EXPECT_EQ(settings.CurrentSection(), QStringLiteral("MAIN"));
}

TEST_F(SettingsFormsTest, AProxyPasswordThatCannotBeOpenedIsKeptAndToldOnce)
{
    auto boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
    const auto previous = plat::setMessageBoxHandler(boxes);
    // Protected with a key this user does not have.
    const QString foreign = QStringLiteral("prot1:") + QString::fromLatin1(QByteArray(40, 'x').toBase64());
    settings.SelectSection(QStringLiteral("PROXY"));
    settings.WriteString(QStringLiteral("proxyPassword"), foreign);
    settings.SelectSection();
    TProxyForm f;
    f.Load(settings);
    EXPECT_TRUE(f.Password.isEmpty());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("senha protegida do proxy")));
    f.Save(settings); // the next OK
    EXPECT_TRUE(file().contains(QStringLiteral("proxyPassword=") + foreign));
    EXPECT_EQ(boxes->shown.size(), 1u); // told once, not again on saving

    // Through the frame as the user sees it: untouched, kept; typed anew,
    // replaced.
    TframeConfigProxy frame;
    frame.LoadProxySettings(settings);
    frame.SaveProxySettings(settings);
    EXPECT_TRUE(file().contains(QStringLiteral("proxyPassword=") + foreign));
    frame.edtProxyPass->setText(QStringLiteral("nova"));
    frame.SaveProxySettings(settings);
    EXPECT_FALSE(file().contains(foreign));
    TProxyForm back;
    back.Load(settings);
    EXPECT_EQ(back.Password, QStringLiteral("nova"));
    EXPECT_EQ(boxes->shown.size(), 2u); // the frame's own load told it once
    plat::setMessageBoxHandler(previous);
}

TEST(ProxyEnabling, AuthNeedsTheProxyAndTheEditsNeedBoth)
{
    const struct {
        bool proxy, auth;
        TProxyEnabling want;
    } cases[] = {
        {false, false, {false, false, false}},
        {false, true, {false, false, false}},
        {true, false, {true, true, false}},
        {true, true, {true, true, true}},
    };
    for (const auto& c : cases) {
        const TProxyEnabling e = ProxyEnabling(c.proxy, c.auth);
        EXPECT_EQ(e.ServerAndPort, c.want.ServerAndPort) << c.proxy << c.auth;
        EXPECT_EQ(e.AuthCheck, c.want.AuthCheck) << c.proxy << c.auth;
        EXPECT_EQ(e.UserAndPassword, c.want.UserAndPassword) << c.proxy << c.auth;
    }
}

TEST(AssociationArguments, ThePathIsOneArgumentWhateverItHolds)
{
    const QString path = QStringLiteral("/opt/my \"labels\"/ravuna");
    EXPECT_EQ(AssociationArguments(path), (QStringList{QStringLiteral("-do"), path}));
}

TEST(ConnectionEdits, StoredIntoTheConnectionWithTheChosenDriver)
{
    TRptConnection c;
    c.driver->name = QStringLiteral("Antigo");
    c.driver->LibraryName = QStringLiteral("old.so");
    TConDriver fb;
    fb.name = QStringLiteral("Firebird");
    fb.GetDriverFunc = QStringLiteral("f");
    fb.LibraryName = QStringLiteral("lib.so");
    fb.VendorLib = QStringLiteral("client.so");
    fb.parameters = {QStringLiteral("Dialect=3")};
    const TConnectionEdits e{QStringLiteral("local"), QStringLiteral("SYSDBA"), QStringLiteral("pw"),
                             QStringLiteral("S"), {QStringLiteral("RoleName=R")}};
    StoreConnectionEdits(e, nullptr, c);
    EXPECT_EQ(c.Database, QStringLiteral("local"));
    EXPECT_EQ(c.SchemaName, QStringLiteral("S"));
    EXPECT_EQ(c.driver->name, QStringLiteral("Antigo")); // no driver chosen: the entry keeps its own
    EXPECT_EQ(c.driver->parameters, QStringList{QStringLiteral("RoleName=R")});
    StoreConnectionEdits(e, &fb, c);
    EXPECT_EQ(c.driver->name, QStringLiteral("Firebird"));
    EXPECT_EQ(c.driver->LibraryName, QStringLiteral("lib.so"));
    EXPECT_EQ(c.driver->parameters, QStringList{QStringLiteral("RoleName=R")}); // the grid, not the driver's
    EXPECT_TRUE(c.driver->IsComplete());
    const TConnectionEdits shown = TConnectionEdits::From(c);
    EXPECT_EQ(shown.Password, QStringLiteral("pw"));

    EXPECT_TRUE(TDriverEdits::From(fb).Complete());
    for (int blank = 0; blank < 3; ++blank) {
        TDriverEdits d = TDriverEdits::From(fb);
        (blank == 0 ? d.DriverFunc : blank == 1 ? d.LibraryName : d.VendorLib).clear();
        EXPECT_FALSE(d.Complete()) << blank;
    }
}

TEST(RecentRows, TwentyTwoPixelsApartFromTwoHundredFifteenAtTheRightEdge)
{
    const TRecentRowGeometry first = RecentRowGeometry(887, 0, QSize(16, 16));
    EXPECT_EQ(first.Label, QRect(657, 215, 210, 16));
    EXPECT_EQ(first.Arrow, QRect(887 - 16 - 233, 215, 16, 16));
    const TRecentRowGeometry ninth = RecentRowGeometry(1000, 8, QSize(12, 14));
    EXPECT_EQ(ninth.Label.topLeft(), QPoint(770, 215 + 8 * 22));
    EXPECT_EQ(ninth.Arrow.left(), 1000 - 12 - 233);
}
