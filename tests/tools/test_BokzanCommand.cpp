#include "UBokzanCommand.h"

#include <gtest/gtest.h>

using namespace bokzan;

namespace {
const QString kUsageTail = QStringLiteral("Uso: bokzan.exe /backup <dirOrigem> <zipDestino>\r\n"
                                          "     bokzan.exe /extract <arqOrigem> <dirDestino>");
}

TEST(BokzanCommand, UsageTexts)
{
    const std::pair<QStringList, QString> cases[] = {
        {{}, "*" + kUsageTail},
        {{"/backup", "a"}, "*" + kUsageTail},
        {{"/BACKUP", "a", "b"}, "#" + kUsageTail}, // compared with case
        {{"/Extract", "a", "b"}, "#" + kUsageTail},
        {{"backup", "a", "b"}, "#" + kUsageTail},
    };
    for (const auto& [args, usage] : cases) {
        const TBokzanParse p = ParseBokzanArgs(args);
        EXPECT_FALSE(p.Command) << args.join(' ').toStdString();
        EXPECT_EQ(p.Usage, usage) << args.join(' ').toStdString();
    }
}

TEST(BokzanCommand, Modes)
{
    const std::tuple<QString, TBokzanMode, bool> cases[] = {
        {"/backup", TBokzanMode::Backup, true},
        {"/backupUpdate", TBokzanMode::BackupUpdate, false},
        {"/extract", TBokzanMode::Extract, true},
    };
    for (const auto& [first, mode, cancel] : cases) {
        const TBokzanParse p = ParseBokzanArgs({first, "origem", "destino", "extra"});
        ASSERT_TRUE(p.Command) << first.toStdString();
        EXPECT_EQ(p.Command->Mode, mode);
        EXPECT_EQ(p.Command->CanCancel(), cancel);
        EXPECT_EQ(p.Command->SourceArg, "origem");
        EXPECT_EQ(p.Command->TargetArg, "destino");
    }
}

TEST(BokzanCommand, ElapsedTimeDropsWholeHours)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"}, {9, "00:09"}, {61, "01:01"}, {59 * 60 + 59, "59:59"}, {3600, "00:00"}, {75 * 60, "15:00"},
        {-5, "00:00"},
    };
    for (const auto& [s, text] : cases)
        EXPECT_EQ(FormatElapsed(s), QString::fromLatin1(text)) << s;
}
