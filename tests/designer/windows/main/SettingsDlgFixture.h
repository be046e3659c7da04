#pragma once

// The data module with the real dialogs behind its UI interface, and a
// way to act on the modal window a command opens.

#include "EngineStart.h"
#include "MessageBox.h"
#include "TestSupport.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "UFileStreamer.h"
#include "ULabel.h"
#include "UMainDataModule.h"
#include "UDesignerDialogs.h"
#include "UUIHandler.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace settingsdlgtest {

class TForwardingUi : public THeadlessDesignerUi {
public:
    TDesignerDialogs* Dialogs = nullptr;
    bool RunPageSettings(TPage& page) override { return Dialogs->RunPageSettings(page); }
    bool RunLabelSettings(TLabelSettingsValues& v) override { return Dialogs->RunLabelSettings(v); }
    bool RunSingleTableSelect(const QStringList& t, QString& chosen) override
    {
        return Dialogs->RunSingleTableSelect(t, chosen);
    }
    bool ChoosePictureCheck(bool& advanced) override { return Dialogs->ChoosePictureCheck(advanced); }
    void ShowPictureCheckResult(const QStringList& lines) override { Dialogs->ShowPictureCheckResult(lines); }
    void ShowObjectList() override { Dialogs->ShowObjectList(); }
};

// Runs `act` on the modal dialog once it shows; the dialog must end in
// `act` or the test fails when it times out.
inline void whenModal(std::function<void(QDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, tries] {
        QWidget* w = QApplication::activeModalWidget();
        auto* d = qobject_cast<QDialog*>(w);
        if (d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*d);
            return;
        }
        if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog showed";
        }
    });
    timer->start();
}

class SettingsDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::startEngine();
    }
    void SetUp() override
    {
        boxes = std::make_shared<plat::ScriptedMessageBoxHandler>();
        previousBoxes = plat::setMessageBoxHandler(boxes);
        parent = std::make_unique<QWidget>();
        dm = std::make_unique<TMainDataModule>(nullptr, &ui);
        dialogs = std::make_unique<TDesignerDialogs>(*dm, parent.get(), dir.file(QStringLiteral("pages.ini")));
        dialogs->AttachCommands();
        ui.Dialogs = dialogs.get();
    }
    void TearDown() override
    {
        dialogs.reset();
        dm.reset();
        parent.reset();
        GetFileStreamer().Close();
        plat::setMessageBoxHandler(previousBoxes);
    }
    // A new label through the page dialog, left with OK.
    void newLabel()
    {
        whenModal([](QDialog& d) { d.accept(); });
        dm->NewFile();
        ASSERT_NE(dm->Label(), nullptr);
        dm->SetModified(false);
    }
    template <class T = TShapeObject>
    T* add(double x, double y)
    {
        TLabelBody& b = dm->Label()->Body();
        auto* o = static_cast<T*>(b.Add(std::make_unique<T>(b)));
        o->SetBounds({x, y, x + 10, y + 10});
        return o;
    }

    testsupport::TempDir dir;
    std::shared_ptr<plat::ScriptedMessageBoxHandler> boxes;
    std::shared_ptr<plat::MessageBoxHandler> previousBoxes;
    TForwardingUi ui;
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<TMainDataModule> dm;
    std::unique_ptr<TDesignerDialogs> dialogs;
};

} // namespace settingsdlgtest
