#include "UEPLDedicatePrint.h"

#include "ThermalFixture.h"
#include "UFuncs.h"
#include "UPictureObj.h"

#include "Cp1252.h"

#include "IniFile.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using thermaltest::count;

namespace {

struct EplJob : thermaltest::Job {
    int print(int labels, int modeIndex = 0, int jump = 0)
    {
        label.doc.RepeatPrintTimes = labels;
        label.doc.JumpLabels = jump;
        onDialog = [modeIndex](QDialog& d) {
            auto& dlg = static_cast<TFrmEPLPrintDialog&>(d);
            TEPLPrintSettings v = dlg.Values();
            v.ModeIndex = modeIndex;
            dlg.SetValues(v);
            return dlg.TryAccept();
        };
        const int r = pm.PrintStatic(label.doc, std::make_unique<TEPLDedicatePrint>(services()));
        pm.Finish();
        return r;
    }
    EplJob()
    {
        // One per-user folder for the whole run: it is fixed at first use.
        static testsupport::TempDir home;
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
};

TPrintOrigin at(int x, int y)
{
    TPrintOrigin o;
    o.X = x;
    o.Y = y;
    return o;
}

} // namespace

TEST(EplTarget, RowsOfLabelsAreOneClearedBufferEach)
{
    EplJob job;
    job.label.doc.Page().LabelsAcross = 2;
    auto& box = job.label.add<TShapeObject>();
    box.SetBounds({1, 1, 11, 6});
    ASSERT_EQ(job.print(3), 1);
    const QByteArray l1 = box.GetEPL2Commands({203, at(2, 2), 0}).toLatin1();
    const QByteArray l2 = box.GetEPL2Commands({203, at(2 + PenWidthPixels(203, 50), 2), 0}).toLatin1();
    const QByteArray header = "I8,A\nq799\nS2\nD7\nJF\nZB\nR0,0\nQ400,2\n";
    EXPECT_EQ(job.cap->data, header + "N\n" + l1 + l2 + "P1\nN\n" + l1 + "P1\n");
}

TEST(EplTarget, JumpLabelsAreClearedFirstAndCrossRows)
{
    EplJob job;
    job.label.doc.Page().LabelsAcross = 2;
    job.label.doc.Page().LabelsDown = 2;
    auto& box = job.label.add<TShapeObject>();
    box.SetBounds({1, 1, 11, 6});
    ASSERT_EQ(job.print(1, 0, 3), 1);
    const QByteArray header = "I8,A\nq799\nS2\nD7\nJF\nZB\nR0,0\nQ200,2\n";
    const QByteArray cell2 = box.GetEPL2Commands({203, at(2 + PenWidthPixels(203, 50), 2), 0}).toLatin1();
    // The skipped row prints a cleared buffer, never the previous job's.
    EXPECT_EQ(job.cap->data, header + "N\nP1\nN\n" + cell2 + "P1\nN\n") << job.cap->data.toStdString();

    // On a one-row roll the same jump leaves a row empty and then the
    // first cell of the next.
    EplJob roll;
    roll.label.doc.Page().LabelsAcross = 2;
    auto& rollBox = roll.label.add<TShapeObject>();
    rollBox.SetBounds({1, 1, 11, 6});
    ASSERT_EQ(roll.print(1, 0, 3), 1);
    const QByteArray rollHeader = "I8,A\nq799\nS2\nD7\nJF\nZB\nR0,0\nQ400,2\n";
    EXPECT_EQ(roll.cap->data, rollHeader + "N\nP1\nN\n" + cell2 + "P1\nN\n") << roll.cap->data.toStdString();

    // Only what no job can mean is held back: a million becomes the most
    // empty cells a jump may leave.
    EplJob huge;
    huge.label.doc.Page().LabelsAcross = 2;
    huge.label.add<TShapeObject>().SetBounds({1, 1, 11, 6});
    ASSERT_EQ(huge.print(1, 0, 1000000), 1);
    EXPECT_EQ(count(huge.cap->data, "P1\n"), TGLabel::MaxJumpLabels / 2 + 1);
}

TEST(EplTarget, AutomaticModeSendsTextsAsGraphicsAndCommandsOtherwise)
{
    EplJob text;
    auto& t = text.label.add<TTextObject>();
    t.SetBounds({2, 3, 30, 13}); // 10 mm high: 80 dots
    ASSERT_EQ(text.print(1, 2), 1);
    const QByteArray& out = text.cap->data;
    const qsizetype gw = out.indexOf("GW");
    ASSERT_GE(gw, 0);
    const QByteArray head = out.mid(gw, out.indexOf(',', out.indexOf(',', out.indexOf(',', out.indexOf(',', gw) + 1) + 1) + 1) - gw + 1);
    const int bpr = (MmToDevice(203, 1, 28) + 7) / 8;
    EXPECT_EQ(head, "GW" + QByteArray::number(PenWidthPixels(203, 2) + 2) + "," +
                        QByteArray::number(PenWidthPixels(203, 3) + 2) + "," + QByteArray::number(bpr) + ",80,");
    EXPECT_EQ(out.mid(gw + head.size() + bpr * 80, 1), "\n");

    EplJob shapes;
    shapes.label.add<TShapeObject>().SetBounds({1, 1, 11, 6});
    ASSERT_EQ(shapes.print(1, 2), 1);
    EXPECT_FALSE(shapes.cap->data.contains("GW"));
    EXPECT_TRUE(shapes.cap->data.contains("\nX"));
}

TEST(EplTarget, SettingsFileRoundTripAndCodes)
{
    testsupport::TempDir dir;
    const QString ini = dir.path() + QStringLiteral("/epl.ini");
    const TRawPrinterList printers{{QStringLiteral("a"), QStringLiteral("b")}, 1};
    {
        plat::IniFile f(ini);
        f.WriteInteger(QStringLiteral("EPL2"), QStringLiteral("printer"), 7); // no longer there
    }
    TFrmEPLPrintDialog dlg(ini, printers);
    TEPLPrintSettings v = dlg.Values();
    EXPECT_EQ(v.PrinterIndex, 1); // the default printer
    EXPECT_EQ(v.SpeedIndex, 2);
    EXPECT_EQ(v.HeatIndex, 7);
    v.PrinterIndex = 0;
    v.SpeedIndex = 0;
    v.HeatIndex = 15;
    v.ModeIndex = 1;
    v.Copies = 4;
    dlg.SetValues(v);
    ASSERT_TRUE(dlg.TryAccept());
    TFrmEPLPrintDialog again(ini, printers);
    const TEPLPrintSettings w = again.Values();
    EXPECT_EQ(w.PrinterIndex, 0);
    EXPECT_EQ(w.SpeedChar(), QLatin1Char('0'));
    EXPECT_EQ(w.HeatText(), QStringLiteral("15"));
    EXPECT_EQ(w.Mode(), 1);
    EXPECT_EQ(w.Copies, 4);
    TEPLPrintSettings none;
    none.SpeedIndex = -1;
    none.HeatIndex = -1;
    EXPECT_EQ(none.SpeedChar(), QLatin1Char('2'));
    EXPECT_EQ(none.HeatText(), QStringLiteral("7"));
}

TEST(EplTarget, AFixedPictureIsConvertedOnceAndPlacedInEveryCell)
{
    EplJob job;
    job.label.doc.Page().LabelsAcross = 2;
    auto& pic = job.label.add<TPictureObject>();
    pic.SetBounds({3, 2, 23, 17});
    // A busy pattern: graphic data of many byte values.
    QImage img(64, 40, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, ((x * 7 + y * 13) ^ (x * y)) % 3 ? 0xFFFFFF : 0);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "BMP"));
    TPicture picture;
    picture.LoadFromBytes(bytes, TGraphicType::gtBitmap);
    pic.SetPicture(picture);
    ASSERT_EQ(job.print(3), 1);

    const auto cell = [&](int x) { return plat::toCp1252(pic.GetEPL2Commands({203, at(x, 2), 0})); };
    const QByteArray l1 = cell(2), l2 = cell(2 + PenWidthPixels(203, 50));
    ASSERT_TRUE(l1.startsWith("GW"));
    const QByteArray header = "I8,A\nq799\nS2\nD7\nJF\nZB\nR0,0\nQ400,2\n";
    EXPECT_EQ(job.cap->data, header + "N\n" + l1 + l2 + "P1\nN\n" + l1 + "P1\n");

    // The next job converts the picture afresh: a resized object is sent
    // at its new size.
    pic.SetBounds({3, 2, 13, 7});
    ASSERT_EQ(job.print(1), 1);
    EXPECT_TRUE(job.cap->data.endsWith("N\n" + cell(2) + "P1\n"));
}
