#include "USettings.h"

#include "DataProtection.h"
#include "TestSupport.h"
#include "UConst.h"

#include <gtest/gtest.h>

TEST(USettings, SectionsAndTypedValues)
{
    testsupport::TempDir dir;
    const QString path = dir.file("settings.ini");
    TSettings s(path);
    EXPECT_EQ(s.CurrentSection(), "MAIN");
    // A missing file reads as defaults.
    EXPECT_EQ(s.ReadInteger(kKeyMaxUndoSteps, kDefaultUndoMax), 15);
    EXPECT_TRUE(s.ReadBool(kKeySaveConnsPassword, true));

    s.WriteFloat(kKeyMaxUndoSteps, 20);
    s.WriteBool(kKeyDesignPrintRes, true);
    s.SelectSection("grid");
    EXPECT_EQ(s.CurrentSection(), "GRID");
    s.WriteFloat(kKeyGridX, 2.5);
    s.SelectSection();
    EXPECT_EQ(s.CurrentSection(), "MAIN");

    TSettings t(path);
    EXPECT_EQ(t.ReadInteger(kKeyMaxUndoSteps, 15), 20);
    EXPECT_EQ(t.ReadString(kKeyMaxUndoSteps), "20") << "an integral value has no decimals";
    EXPECT_TRUE(t.ReadBool(kKeyDesignPrintRes, false));
    t.SelectSection("GRID");
    EXPECT_DOUBLE_EQ(t.ReadFloat(kKeyGridX, 3.0), 2.5);
    EXPECT_DOUBLE_EQ(t.ReadFloat(kKeyGridY, 3.0), 3.0);
    EXPECT_EQ(testsupport::readAll(path), "[MAIN]\r\nmax-undo-steps=20\r\ndesign-print-res=1\r\n\r\n[GRID]\r\ngrid-x=2.5\r\n");
}

TEST(USettings, ValuesOfTheWrongFormReadAsDefaults)
{
    testsupport::TempDir dir;
    const QString path = dir.file("settings.ini");
    testsupport::writeAll(path, "[MAIN]\nlog-print=sim\nmax-undo-steps=many\n[GRID]\ngrid-x=3,5\ngrid-y=abc\n");
    TSettings s(path);
    EXPECT_TRUE(s.ReadBool(kKeyLogPrint, true));
    EXPECT_EQ(s.ReadInteger(kKeyMaxUndoSteps, 15), 15);
    s.SelectSection("GRID");
    EXPECT_DOUBLE_EQ(s.ReadFloat(kKeyGridX, 3), 3.5) << "written under a comma locale";
    EXPECT_DOUBLE_EQ(s.ReadFloat(kKeyGridY, 3), 3);
}

TEST(USettings, RecentFiles)
{
    testsupport::TempDir dir;
    const QString path = dir.file("settings.ini");
    TSettings s(path);
    for (int i = 1; i <= 10; ++i)
        s.AddRecentFile(QString("/labels/%1.lfx").arg(i));
    ASSERT_EQ(s.RecentFiles.size(), 9);
    EXPECT_EQ(s.RecentFiles.first(), "/labels/10.lfx");
    EXPECT_EQ(s.RecentFiles.last(), "/labels/2.lfx");
    s.AddRecentFile("/labels/5.lfx");
    EXPECT_EQ(s.RecentFiles.size(), 9);
    EXPECT_EQ(s.RecentFiles.first(), "/labels/5.lfx");
    EXPECT_EQ(s.RecentFiles.count("/labels/5.lfx"), 1);

    s.AddRecentFile("/home/ana/Minhas etiquetas/Código de barras.lfx");
    s.SelectSection("GRID");
    s.SaveRecentFiles();
    EXPECT_EQ(s.CurrentSection(), "MAIN");
    EXPECT_TRUE(testsupport::readAll(path).contains("recent-files=|/home/ana/Minhas etiquetas/C\xF3" "digo de barras.lfx|?/labels/5.lfx?"));

    TSettings t(path);
    t.LoadRecentFiles();
    EXPECT_EQ(t.RecentFiles, s.RecentFiles);
    t.SetMaxRecentFiles(3);
    EXPECT_EQ(t.RecentFiles, s.RecentFiles.mid(0, 3));
    t.AddRecentFile("/x.lfx");
    EXPECT_EQ(t.RecentFiles.size(), 3);

    // A list written longer than the maximum is trimmed on load.
    TSettings u(path);
    u.SetMaxRecentFiles(2);
    u.LoadRecentFiles();
    EXPECT_EQ(u.RecentFiles.size(), 2);
    // An emptied list stays empty.
    u.RecentFiles.clear();
    u.SaveRecentFiles();
    TSettings v(path);
    v.LoadRecentFiles();
    EXPECT_TRUE(v.RecentFiles.isEmpty());
}

TEST(USettings, PrintSizeCounters)
{
    testsupport::TempDir dir;
    const QString path = dir.file("settings.ini");
    TSettings s(path);
    s.LoadReport();
    EXPECT_TRUE(s.ReportCounters.isEmpty());
    s.IncReportCounter(100, 50);
    s.IncReportCounter(100, 50);
    s.IncReportCounter(60.5, 40);
    EXPECT_EQ(s.ReportCounters, QStringList({"100.0000000 50.0000000=2", "60.5000000 40.0000000=1"}));

    // Sixteen sizes leave the first fifteen; the sixteenth is dropped at once.
    for (int i = 1; i <= 16; ++i)
        s.IncReportCounter(i, i);
    EXPECT_EQ(s.ReportCounters.size(), 15);
    EXPECT_EQ(s.ReportCounters.last(), "13.0000000 13.0000000=1");
    s.IncReportCounter(1, 1);
    EXPECT_EQ(s.ReportCounters[2], "1.0000000 1.0000000=2");
    s.SaveReport();

    TSettings t(path);
    t.LoadReport();
    EXPECT_EQ(t.ReportCounters, s.ReportCounters);
    // Saving replaces the whole section, so a shorter list leaves no old keys.
    t.ReportCounters = {"10.0000000 10.0000000=x"};
    t.IncReportCounter(10, 10);
    EXPECT_EQ(t.ReportCounters, QStringList({"10.0000000 10.0000000=1"})) << "a counter that is no integer restarts";
    t.SaveReport();
    TSettings u(path);
    u.LoadReport();
    EXPECT_EQ(u.ReportCounters, t.ReportCounters);
}

TEST(USettings, ProxyPasswordAndPort)
{
    testsupport::TempDir dir;
    const QString path = dir.file("settings.ini");
    TSettings s(path);
    s.WriteProxyPassword("s3gredo");
    const QString stored = s.File().ReadString(kSectionProxy, kKeyProxyPassword);
    EXPECT_TRUE(plat::isProtected(stored));
    EXPECT_FALSE(testsupport::readAll(path).contains("s3gredo"));
    EXPECT_EQ(s.ReadProxyPassword(), "s3gredo");

    // A clear value (written by hand) is accepted.
    s.File().WriteString(kSectionProxy, kKeyProxyPassword, "clear");
    EXPECT_EQ(s.ReadProxyPassword(), "clear");
    // One sealed with another user's key reads as empty.
    testsupport::TempDir other;
    s.File().WriteString(kSectionProxy, kKeyProxyPassword, plat::DataProtector(other.path()).protect("theirs"));
    EXPECT_EQ(s.ReadProxyPassword(), "");

    struct { const char* typed; int want; } ports[] = {{"3128", 3128}, {"abc", 8080}, {"", 8080}, {" 81 ", 81}};
    for (auto c : ports) {
        s.WriteProxyPort(c.typed);
        EXPECT_EQ(s.File().ReadInteger(kSectionProxy, kKeyProxyPorta, -1), c.want) << c.typed;
    }
}

TEST(USettings, ProgramWideInstanceLivesInThePerUserFolder)
{
    // The start-up makes the per-user folder; keep it out of the real home.
    testsupport::TempDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    EXPECT_EQ(Settings(), nullptr);
    TSettings& s = InitSettings();
    EXPECT_EQ(&s, &InitSettings());
    EXPECT_EQ(Settings(), &s);
    EXPECT_EQ(s.File().FileName(), UserDataFolder() + "settings.ini");
}
