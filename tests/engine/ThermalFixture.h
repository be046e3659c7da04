#pragma once

// A label, a print manager and a memory "printer" for the thermal targets.

#include "ObjectTestFixture.h"
#include "UPrintManQuorvel.h"
#include "UScript.h"
#include "UThermalPrint.h"

#include "MessageBox.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace thermaltest {

struct Job {
    Job()
    {
        pm.SetSettingsReader([](const QString&, bool) { return false; });
        label.doc.RepeatPrintTimes = 1;
    }

    // The dialog is "shown" by `onDialog`, which may change its values and
    // then presses OK (false: Cancel).
    TThermalPrintServices services()
    {
        TThermalPrintServices s;
        s.Printers = [this] { return printers; };
        auto c = cap;
        s.NewTransport = [c]() -> std::unique_ptr<IRawTransport> { return std::make_unique<TMemoryRawTransport>(c); };
        s.RunDialog = [this](QDialog& d) { return onDialog ? onDialog(d) : true; };
        return s;
    }

    objtest::Label label;
    TPrintManager pm{GetScripting()};
    TRawPrinterList printers{{QStringLiteral("termica"), QStringLiteral("outra")}, 0};
    std::shared_ptr<TRawCapture> cap = std::make_shared<TRawCapture>();
    std::function<bool(QDialog&)> onDialog;
};

// Message boxes are recorded instead of shown.
struct ScriptedBoxes {
    ScriptedBoxes() : handler(std::make_shared<plat::ScriptedMessageBoxHandler>()) { previous = plat::setMessageBoxHandler(handler); }
    ~ScriptedBoxes() { plat::setMessageBoxHandler(previous); }
    std::shared_ptr<plat::ScriptedMessageBoxHandler> handler;
    std::shared_ptr<plat::MessageBoxHandler> previous;
};

inline int count(const QByteArray& hay, const QByteArray& needle)
{
    int n = 0;
    for (qsizetype i = hay.indexOf(needle); i >= 0; i = hay.indexOf(needle, i + 1))
        ++n;
    return n;
}

} // namespace thermaltest
