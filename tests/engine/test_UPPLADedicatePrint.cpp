#include "UPPLADedicatePrint.h"

#include "ThermalFixture.h"
#include "UFuncs.h"
#include "UPictureObj.h"

#include "TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using thermaltest::count;

namespace {

struct PplaJob : thermaltest::Job {
    PplaJob()
    {
        static testsupport::TempDir home;
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
    int print(int labels, std::function<void(TPPLAPrintSettings&)> change = {})
    {
        label.doc.RepeatPrintTimes = labels;
        onDialog = [change](QDialog& d) {
            auto& dlg = static_cast<TFrmPPLAPrintDialog&>(d);
            TPPLAPrintSettings v = dlg.Values();
            v.ModeIndex = 2; // automatic unless changed
            v.HeatIndex = 10;
            v.SpeedIndex = 2;
            v.OptXorChecked = true;
            v.EndFeed = true;
            if (change)
                change(v);
            dlg.SetValues(v);
            return dlg.TryAccept();
        };
        auto target = std::make_unique<TPPLADedicatePrint>(services());
        last = target.get();
        const int r = pm.PrintStatic(label.doc, std::move(target));
        return r;
    }
    TPPLADedicatePrint* last = nullptr;
};

void setBlackPicture(TPictureObject& p)
{
    QImage img(20, 20, QImage::Format_RGB888);
    img.fill(Qt::black);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    TPicture pic;
    pic.LoadFromBytes(bytes, TGraphicType::gtBitmap);
    p.SetPicture(pic);
}

const QByteArray kJobHeader = "\x02n\r\x02O0220\r\x02V0\r\x02" "f220\r\x01" "D\r\x02" "e\r\x02m\r\x02M0500\r\x02KI<2\r";
const QByteArray kFormatHeader = "\x02L\rPC\rA1\rH10\rD11\rC0000\r";

} // namespace

TEST(PplaTarget, FixedPictureIsStoredOnceAndPlacedOnEveryLabel)
{
    PplaJob job;
    auto& text = job.label.add<TTextObject>();
    text.SetBounds({5, 5, 50, 12});
    auto& box = job.label.add<TShapeObject>();
    box.SetBounds({1, 1, 40, 20});
    auto& pic = job.label.add<TPictureObject>();
    pic.SetBounds({60, 10, 70, 20});
    setBlackPicture(pic);
    ASSERT_EQ(job.print(2), 1);
    EXPECT_EQ(job.last->JobMode(), 0);
    job.pm.Finish();
    const QByteArray& out = job.cap->data;
    EXPECT_TRUE(out.startsWith(kJobHeader + "\x02ICFGRAP1\r")) << out.left(90).toStdString();
    EXPECT_EQ(count(out, "\x02ICF"), 1);
    // Rows are measured from the label's lower edge: 50 - 10 - 10 = 30 mm.
    EXPECT_EQ(count(out, "1Y1100003000600GRAP1\r"), 2);
    EXPECT_EQ(count(out, kFormatHeader), 2);
    EXPECT_EQ(count(out, "Q0001\rE\r"), 2);
    EXPECT_TRUE(out.endsWith("Q0001\rE\r\x02xCGGRAP1\r\x02Q\r\x02" "F\r"));
}

TEST(PplaTarget, ClassificationOfShapes)
{
    objtest::Label l;
    auto& ellipse = l.add<TShapeObject>();
    ellipse.Shape = TShapeType::stEllipse;
    auto& round = l.add<TShapeObject>();
    round.Shape = TShapeType::stRoundRect;
    auto& rect = l.add<TShapeObject>();
    EXPECT_TRUE(PplaPrefersImageMode(ellipse));
    EXPECT_FALSE(PplaPrefersImageMode(round));
    EXPECT_TRUE(PplaNeedsImage(round));
    EXPECT_FALSE(PplaNeedsImage(rect));
    auto& t = l.add<TTextObject>();
    for (const char* s : {"{$A}", "[[x", "]]", "x"}) {
        t.Text = QString::fromLatin1(s);
        EXPECT_EQ(PplaIsVariable(t), std::string(s) != "x") << s;
    }
}

TEST(PplaTarget, ImageModeTwoAcrossHasAHeaderAndTemplatePerLabel)
{
    PplaJob job;
    job.label.doc.Page().LabelsAcross = 2;
    auto& ellipse = job.label.add<TShapeObject>();
    ellipse.Shape = TShapeType::stEllipse;
    ellipse.SetBounds({1, 1, 20, 20});
    auto& t = job.label.add<TTextObject>();
    t.SetBounds({1, 25, 40, 35});
    t.Text = QStringLiteral("[[++(\"n\")]][[Var(\"n\")]]");
    ASSERT_EQ(job.print(2, [](TPPLAPrintSettings& v) { v.HeatIndex = 5; v.OptXorChecked = false; v.EndFeed = false; }), 1);
    EXPECT_EQ(job.last->JobMode(), 1);
    job.pm.Finish();
    const QByteArray& out = job.cap->data;
    const QByteArray header = "\x02L\rPC\rA2\rH05\rD11\rC0000\r";
    EXPECT_EQ(count(out, "\x02ICFTMPL\r"), 1);
    EXPECT_EQ(count(out, header + "1Y1100000000000TMPL\r1Y11000"), 1);
    EXPECT_EQ(count(out, header + "1Y1100000000500TMPL\r1Y11000"), 1);
    EXPECT_EQ(count(out, "VARG"), 2 * 3); // stored, placed and deleted
    EXPECT_TRUE(out.endsWith("Q0001\rE\r\x02xCGVARG1\r\x02xCGVARG2\r\x02xCGTMPL\r\x02Q\r"));
}

TEST(PplaTarget, ColumnsAreMeasuredFromTheMarginWithoutDrift)
{
    PplaJob job;
    TPage& page = job.label.doc.Page();
    page.Width = 201.6;
    page.LabelsAcross = 4; // a pitch of 50.4 mm
    job.label.add<TShapeObject>().SetBounds({0, 0, 10, 10});
    ASSERT_EQ(job.print(4, [](TPPLAPrintSettings& v) { v.ModeIndex = 0; }), 1);
    job.pm.Finish();
    const QByteArray& out = job.cap->data;
    for (const char* column : {"0000", "0500", "1010", "1510"})
        EXPECT_EQ(count(out, QByteArray("1X110000400") + column + "b"), 1) << column;
}

TEST(PplaTarget, SettingsCodesAndFile)
{
    TPPLAPrintSettings v;
    v.SpeedIndex = 0;
    EXPECT_EQ(v.SpeedCode(), QLatin1Char('A'));
    v.SpeedIndex = 11;
    EXPECT_EQ(v.SpeedCode(), QLatin1Char('L'));
    v.SpeedIndex = 12;
    EXPECT_EQ(v.SpeedCode(), QLatin1Char('M'));
    v.SpeedIndex = -1;
    EXPECT_EQ(v.SpeedCode(), QLatin1Char('C'));
    v.HeatIndex = 5;
    EXPECT_EQ(v.HeatText(), QStringLiteral("05"));
    v.HeatIndex = -1;
    EXPECT_EQ(v.HeatText(), QStringLiteral("10"));

    thermaltest::ScriptedBoxes boxes;
    testsupport::TempDir dir;
    const QString ini = dir.path() + QStringLiteral("/ppla.ini");
    TFrmPPLAPrintDialog dlg(ini, {{QStringLiteral("p")}, 0});
    TPPLAPrintSettings w = dlg.Values();
    w.DpiText = QStringLiteral("x1");
    dlg.SetValues(w);
    // A refused value is not stored.
    EXPECT_FALSE(dlg.TryAccept());
    EXPECT_FALSE(QFile::exists(ini));
    w.DpiText = QStringLiteral("300");
    w.EndFeed = false;
    dlg.SetValues(w);
    EXPECT_TRUE(dlg.TryAccept());
    TFrmPPLAPrintDialog again(ini, {{QStringLiteral("p")}, 0});
    EXPECT_EQ(again.Values().DpiText, QStringLiteral("300"));
    EXPECT_FALSE(again.Values().EndFeed);
}
