// The thermal targets in a program without a widget application, as the
// command-line compiler runs them: settings from plain values, no dialog,
// no settings file. Any widget made here would end the process.

#include "../ThermalFixture.h"
#include "UEPLDedicatePrint.h"
#include "UPPLADedicatePrint.h"
#include "UZPL2DedicatePrint.h"

#include <QApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

template <class Target, class Settings>
std::unique_ptr<TBaseDedicatePrint> withValues(TThermalPrintServices services, Settings values)
{
    auto target = std::make_unique<Target>(std::move(services));
    target->SetSettingsSource(std::make_unique<TFixedThermalSettings<Settings>>(std::move(values)));
    return target;
}

template <class Settings>
Settings onSecondPrinter(const TRawPrinterList& printers)
{
    Settings v;
    v.Printers = printers;
    v.PrinterIndex = 1;
    v.Copies = 2;
    return v;
}

} // namespace

TEST(ThermalHeadless, TargetsPrintFromPlainValuesWithoutDialogOrSettingsFile)
{
    ASSERT_EQ(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TBaseDedicatePrint>(thermaltest::Job&)> make;
        QByteArray perLabel; // what each printed label ends with
    };
    const Case cases[] = {
        {"EPL2",
         [](thermaltest::Job& j) {
             return withValues<TEPLDedicatePrint>(j.services(), onSecondPrinter<TEPLPrintSettings>(j.printers));
         },
         "P1\n"},
        {"PPLA",
         [](thermaltest::Job& j) {
             return withValues<TPPLADedicatePrint>(j.services(), onSecondPrinter<TPPLAPrintSettings>(j.printers));
         },
         "Q0001\rE\r"},
        {"ZPL II",
         [](thermaltest::Job& j) {
             return withValues<TZPL2DedicatePrint>(j.services(), onSecondPrinter<TZPL2PrintSettings>(j.printers));
         },
         "^XGpgtmplt,1,1^FS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        thermaltest::Job job;
        job.onDialog = [](QDialog&) {
            ADD_FAILURE() << "no dialog may be shown";
            return false;
        };
        job.label.add<TShapeObject>().SetBounds({1, 1, 20, 10});
        ASSERT_EQ(job.pm.PrintStatic(job.label.doc, c.make(job)), 1);
        job.pm.Finish();
        EXPECT_EQ(job.cap->printer, QStringLiteral("outra"));
        EXPECT_EQ(thermaltest::count(job.cap->data, c.perLabel), 2) << job.cap->data.toStdString(); // two copies
    }
    EXPECT_FALSE(QFileInfo::exists(UserDataFolder() + QStringLiteral("epl.ini")));
    EXPECT_FALSE(QFileInfo::exists(UserDataFolder() + QStringLiteral("ppla.ini")));
}
