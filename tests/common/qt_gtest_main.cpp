#include "MessageBox.h"
#include "TerminationSignals.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests never need a real display; a developer can still override it.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // A box nobody answers takes its default button; tests that look at
    // their boxes install a scripted handler of their own.
    plat::setMessageBoxHandler(std::make_shared<plat::ScriptedMessageBoxHandler>());
    const int result = RUN_ALL_TESTS();
    // The embedded engine's threads would still run during the exit-time
    // leak scan, which cannot walk them safely.
    plat::shutDownFirebird();
    return result;
}
