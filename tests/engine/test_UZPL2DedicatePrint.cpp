#include "UZPL2DedicatePrint.h"

#include "ThermalFixture.h"
#include "UConst.h"
#include "UFuncs.h"
#include "UPage.h"
#include "UPictureObj.h"

#include <gtest/gtest.h>

#include <limits>

using thermaltest::count;

namespace {

struct ZplJob : thermaltest::Job {
    // Native or images mode through the dialog.
    int print(bool native, int labels)
    {
        label.doc.RepeatPrintTimes = labels;
        onDialog = [native](QDialog& d) {
            auto& dlg = static_cast<TFrmZPL2PrintDialog&>(d);
            TZPL2PrintSettings v = dlg.Values();
            v.PrintAsImages = !native;
            dlg.SetValues(v);
            return dlg.TryAccept();
        };
        const int r = pm.PrintStatic(label.doc, std::make_unique<TZPL2DedicatePrint>(services()));
        pm.Finish();
        return r;
    }
    QByteArray out() const { return cap->data; }
};

TTextObject& counterText(objtest::Label& l)
{
    auto& t = l.add<TTextObject>();
    t.SetBounds({5, 20, 60, 30});
    t.Text = QStringLiteral("[[++(\"n\")]][[Var(\"n\")]]");
    return t;
}

} // namespace

TEST(ZplTarget, NativeJobStoresTheStaticLayerOnceAndSendsRowsOfLabels)
{
    ZplJob job;
    job.label.doc.Page().LabelsAcross = 2;
    auto& box = job.label.add<TShapeObject>();
    box.SetBounds({1, 1, 40, 10});
    auto& text = counterText(job.label);
    ASSERT_EQ(job.print(true, 3), 1);
    const QByteArray out = job.out();

    // Setup block with the label length as the first parameter of ^LL.
    EXPECT_TRUE(out.startsWith("^XA\r\n^LL400\r\n^PR2,2\r\n^XZ\r\n~DGtemplate,"));
    EXPECT_EQ(count(out, "~DGtemplate,"), 1);
    EXPECT_EQ(count(out, "~DGpgtmplt,"), 1);
    // Two labels of 50 mm across: 400 dots wide, 50 bytes a row, 400 rows.
    EXPECT_TRUE(out.contains("~DGtemplate,20000,50,"));

    const QByteArray body = out.mid(out.indexOf("^XA\r\n^LH0,0"));
    text.ParsedText = QStringLiteral("3");
    const QByteArray third = text.GetZPL2Commands({203, {}, 1}).trimmed().toLatin1();
    const QByteArray home2 = "^LH" + QByteArray::number(2 + PenWidthPixels(203, 50.0) + 2) + ",2\r\n";
    EXPECT_TRUE(body.startsWith("^XA\r\n^LH0,0\r\n^FO0,0^XGpgtmplt,1,1^FS^LH2,2\r\n")) << body.left(80).toStdString();
    EXPECT_EQ(count(body, home2), 1);
    EXPECT_EQ(count(body, "^XZ\r\n^XA\r\n^LH0,0"), 1); // the first row closes, the second opens
    // The job ends mid-row: the row is closed before the deletions.
    EXPECT_TRUE(out.endsWith(third + "\r\n^XZ^XA\r\n^IDR:template^FS\r\n^IDR:pgtmplt^FS\r\n^XZ\r\n"))
        << out.right(200).toStdString();
    EXPECT_EQ(job.cap->finished, 1);
}

TEST(ZplTarget, WhatMakesAnObjectDynamic)
{
    objtest::Label l;
    auto& script = l.add<TTextObject>();
    script.Text = QStringLiteral("a [[Var(x)]]");
    auto& constant = l.add<TTextObject>();
    constant.Text = QStringLiteral("{$EMPRESA}");
    auto& picture = l.add<TPictureObject>();
    auto& fieldPicture = l.add<TPictureObject>();
    fieldPicture.PictureFromDB = true;
    EXPECT_TRUE(IsZpl2DynamicObject(script));
    EXPECT_FALSE(IsZpl2DynamicObject(constant));
    EXPECT_FALSE(IsZpl2DynamicObject(picture));
    EXPECT_TRUE(IsZpl2DynamicObject(fieldPicture));
    EXPECT_FALSE(IsZpl2DynamicObject(l.add<TShapeObject>()));
}

TEST(ZplTarget, ImagesModeResendsAGraphicOnlyWhenItsBytesChange)
{
    ZplJob job;
    auto& t = job.label.add<TTextObject>();
    t.SetBounds({-3, 5, 40, 15});
    t.Text = QStringLiteral("xxxxxxxx[[++(\"n\")]][[Var(\"n\")]]");
    job.label.doc.RepeatPrintTimes = 3;
    job.onDialog = [](QDialog& d) { return static_cast<TFrmZPL2PrintDialog&>(d).TryAccept(); };
    TZPL2DedicatePrint* target = nullptr;
    {
        auto owned = std::make_unique<TZPL2DedicatePrint>(job.services());
        target = owned.get();
        ASSERT_EQ(job.pm.PrintStatic(job.label.doc, std::move(owned)), 1);
    }
    (void)target;
    job.pm.Finish();
    const QByteArray out = job.out();
    // No static object: nothing stored up front, rows open with ^XA and ^LH.
    EXPECT_FALSE(out.contains("~DGtemplate"));
    EXPECT_TRUE(out.startsWith("^XA\r\n^LL400\r\n^PR2,2\r\n^XZ\r\n~DG1,"));
    // Three different texts: three sends; a negative left edge is placed at 0.
    EXPECT_EQ(count(out, "~DG1,"), 3);
    EXPECT_EQ(count(out, "^FO0,"), 3);
    EXPECT_FALSE(out.contains("^FO-"));
    EXPECT_TRUE(out.endsWith("^XA\r\n^IDR:1^FS\r\n^XZ\r\n"));
}

TEST(ZplTarget, IdenticalGraphicIsRecalledWithoutResending)
{
    ZplJob job;
    auto& t = job.label.add<TTextObject>();
    t.SetBounds({5, 5, 40, 15});
    t.Text = QStringLiteral("[[Var(fixo)]]igual");
    job.label.doc.RepeatPrintTimes = 4;
    ASSERT_EQ(job.print(false, 4), 1);
    EXPECT_EQ(count(job.out(), "~DG1,"), 1);
    EXPECT_EQ(count(job.out(), "^XG1,1,1^FS"), 4);
}

TEST(ZplTarget, DialogRefusesBadValuesAndCancelStartsNoJob)
{
    thermaltest::ScriptedBoxes boxes;
    TFrmZPL2PrintDialog dlg;
    TZPL2PrintSettings v = dlg.Values();
    v.Printers = {{QStringLiteral("p")}, 0};
    v.PrinterIndex = 0;
    struct Case {
        const char* dpi;
        bool ok;
    };
    for (const Case c : {Case{"203", true}, Case{"abc", false}, Case{"0", false}, Case{"9999999", false},
                         Case{"99", false}, Case{"601", false}, Case{"600", true}}) {
        v.DpiText = QString::fromLatin1(c.dpi);
        dlg.SetValues(v);
        boxes.handler->shown.clear();
        EXPECT_EQ(dlg.TryAccept(), c.ok) << c.dpi;
        if (!c.ok) {
            ASSERT_EQ(boxes.handler->shown.size(), 1u);
            EXPECT_EQ(boxes.handler->shown[0].text, QString::fromUtf8(kMsgInvalidResolution));
        }
    }
    v.Printers = {};
    v.PrinterIndex = -1;
    v.DpiText = QStringLiteral("203");
    dlg.SetValues(v);
    boxes.handler->shown.clear();
    EXPECT_FALSE(dlg.TryAccept());
    ASSERT_EQ(boxes.handler->shown.size(), 1u);
    EXPECT_EQ(boxes.handler->shown[0].text, QString::fromUtf8(kMsgSelectPrinter));

    ZplJob job;
    job.label.add<TShapeObject>();
    job.onDialog = [](QDialog&) { return false; };
    EXPECT_EQ(job.pm.PrintStatic(job.label.doc, std::make_unique<TZPL2DedicatePrint>(job.services())), 0);
    job.pm.Finish();
    EXPECT_EQ(job.cap->opened, 0);
}

TEST(ZplTarget, ChosenResolutionAndSpeedBelongToTheirJobOnly)
{
    ZplJob job;
    job.label.add<TShapeObject>().SetBounds({1, 1, 10, 10});
    job.onDialog = [](QDialog& d) {
        auto& dlg = static_cast<TFrmZPL2PrintDialog&>(d);
        TZPL2PrintSettings v = dlg.Values();
        v.DpiText = QStringLiteral("300");
        v.SpeedIndex = 5;
        v.PrinterIndex = 1;
        dlg.SetValues(v);
        return dlg.TryAccept();
    };
    ASSERT_EQ(job.pm.PrintStatic(job.label.doc, std::make_unique<TZPL2DedicatePrint>(job.services())), 1);
    job.pm.Finish();
    EXPECT_EQ(job.cap->printer, QStringLiteral("outra"));
    EXPECT_TRUE(job.cap->data.startsWith("^XA\r\n^LL" + QByteArray::number(PenWidthPixels(300, 50.0)) +
                                         "\r\n^PR8,8\r\n"));

    // The next job, from plain values, is made at its own resolution.
    ZplJob next;
    next.label.add<TShapeObject>().SetBounds({1, 1, 10, 10});
    auto target = std::make_unique<TZPL2DedicatePrint>(next.services());
    TZPL2PrintSettings plain;
    plain.Printers = next.printers;
    plain.PrinterIndex = 0;
    target->SetSettingsSource(std::make_unique<TFixedThermalSettings<TZPL2PrintSettings>>(plain));
    ASSERT_EQ(next.pm.PrintStatic(next.label.doc, std::move(target)), 1);
    next.pm.Finish();
    EXPECT_TRUE(next.cap->data.startsWith("^XA\r\n^LL" + QByteArray::number(PenWidthPixels(203, 50.0)) +
                                          "\r\n^PR2,2\r\n"))
        << next.cap->data.left(40).toStdString();
}

namespace {
// Fails while writing the text of the second label.
class FailingZpl : public TZPL2DedicatePrint {
public:
    using TZPL2DedicatePrint::TZPL2DedicatePrint;
    void Write(const QString& text) override
    {
        if (text.contains(QLatin1String("^LH2,2")) && ++labels == 2)
            throw std::runtime_error("falhou");
        TZPL2DedicatePrint::Write(text);
    }
    int labels = 0;
};
} // namespace

TEST(ZplTarget, FailedJobDeletesItsGraphicsAndClosesTheJob)
{
    ZplJob job;
    job.label.add<TShapeObject>().SetBounds({1, 1, 10, 10});
    job.label.doc.RepeatPrintTimes = 3;
    EXPECT_THROW(job.pm.PrintStatic(job.label.doc, std::make_unique<FailingZpl>(job.services())),
                 std::runtime_error);
    job.pm.Finish();
    EXPECT_EQ(job.cap->finished, 1);
    EXPECT_FALSE(job.cap->open);
    EXPECT_TRUE(job.cap->data.endsWith("^XA\r\n^IDR:template^FS\r\n^IDR:pgtmplt^FS\r\n^XZ\r\n"));
}

TEST(ZplTarget, ABitmapBeyondItsBoundFailsTheJobBeforeAnythingIsAllocated)
{
    // The largest page a label may have: its whole-page graphic at the
    // printer's resolution would be 39964 × 39964 dots.
    ZplJob job;
    job.label.doc.Page().Width = kMaxPageSize;
    job.label.doc.Page().Height = kMaxPageSize;
    job.label.doc.Page().LabelsAcross = 50;
    job.label.add<TShapeObject>().SetBounds({1, 1, 10, 10});
    try {
        job.print(true, 1);
        FAIL() << "printed";
    } catch (const EPrintError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("A etiqueta é grande demais para esta impressão"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("39964 × 39964"))) << e.what();
    }
    job.pm.Finish();
    EXPECT_FALSE(job.cap->open);

    // A long roll label of the same page still prints.
    ZplJob roll;
    roll.label.doc.Page().Width = 100;
    roll.label.doc.Page().Height = 3000;
    roll.label.add<TShapeObject>().SetBounds({1, 1, 10, 10});
    EXPECT_EQ(roll.print(true, 1), 1);
    EXPECT_TRUE(roll.out().contains("~DGpgtmplt,"));
}

TEST(PrintBitmaps, AreBoundedInPixels)
{
    EXPECT_EQ(NewPrintBitmap(8192, 8192, QImage::Format_RGB888).size(), QSize(8192, 8192));
    EXPECT_THROW(NewPrintBitmap(8193, 8192, QImage::Format_RGB888), EPrintError);
    EXPECT_THROW(NewPrintBitmap(std::numeric_limits<int>::max(), 2, QImage::Format_RGB32), EPrintError);
    // Sizes below one pixel are one pixel, painted white.
    const QImage one = NewPrintBitmap(-3, 0, QImage::Format_RGB32);
    EXPECT_EQ(one.size(), QSize(1, 1));
    EXPECT_EQ(one.pixel(0, 0), qRgb(255, 255, 255));
}
