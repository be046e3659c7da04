// What every program with windows runs first: boxes that never answer
// unseen, and Qt's own dialogs in Portuguese.

#include "MessageBox.h"
#include "ProgramStart.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(ProgramStart, QtsOwnTextsArePortuguese)
{
    plat::startWindowedProgram();
    struct Text {
        const char* context;
        const char* english;
    };
    for (const Text& t : {Text{"QFileDialog", "Look in:"}, Text{"QFileDialog", "File &name:"},
                          Text{"QFileDialog", "Open"}, Text{"QPrintDialog", "Print"},
                          Text{"QPlatformTheme", "&Yes"}}) {
        const QString shown = QCoreApplication::translate(t.context, t.english);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_NE(shown, QString::fromLatin1(t.english)) << t.context << ": " << t.english;
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Procurar em:"));
}

TEST(ProgramStart, WithoutAScreenBoxesGoToStandardErrorAndTakeTheirDefault)
{
    plat::startWindowedProgram();
    testing::internal::CaptureStderr();
    const int answer = plat::messageBoxHandler().show(QStringLiteral("Apagar?"), QStringLiteral("Confirmação"),
                                                       plat::MB_YESNO | plat::MB_DEFBUTTON2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, plat::IDNO);
    EXPECT_NE(err.find("Confirmação: Apagar?"), std::string::npos) << err;
}

TEST(ProgramStartDeathTest, ABoxBeforeAnyHandlerAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            plat::setMessageBoxHandler(nullptr);
            plat::messageBoxHandler().show(QStringLiteral("Salvar?"), QStringLiteral("Etiqueta"), plat::MB_YESNO);
        },
        "no handler installed: Etiqueta: Salvar\\?");
}
