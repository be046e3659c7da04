// What a ZPL II printer would print from the target's stream: a data job of
// three records is rendered by an independent ZPL renderer (node, from
// tools/zpl-check) and the barcodes in the pictures are read back with a
// reference decoder. The decoded data must be the records' data, label by
// label, in native mode (printer barcode commands) and images mode (stored
// graphics).

#include "UZPL2DedicatePrint.h"

#include "ObjectTestFixture.h"
#include "UBarCodeObjs.h"

#include "TestSupport.h"
#include "ThermalDataFixture.h"
#include "UConst.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

namespace {

constexpr int kDotsPerMm = 8; // 203 dpi

QString zplCheckDir() { return QDir::cleanPath(testsupport::dataPath(QStringLiteral("../../tools/zpl-check"))); }

// The printer files a graphic named without drive and extension as
// R:NAME.GRF; the renderer only knows the spelled-out name.
QByteArray spellOutGraphicNames(const QByteArray& zpl)
{
    static const QRegularExpression re(QStringLiteral("(~DG|\\^XG)([^,:.^~\\r\\n]+),"));
    QString s = QString::fromLatin1(zpl);
    s.replace(re, QStringLiteral("\\1R:\\2.GRF,"));
    return s.toLatin1();
}

bool blank(const QImage& img)
{
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (row[x] < 128)
                return false;
    }
    return true;
}

bool inkNear(const QImage& img, QPoint at, int radius = 4)
{
    for (int y = at.y() - radius; y <= at.y() + radius; ++y)
        for (int x = at.x() - radius; x <= at.x() + radius; ++x)
            if (img.valid(x, y) && qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

// Every label the renderer printed from the stream, blank formats (setup,
// deletions) left out.
std::vector<QImage> render(const QString& node, const QByteArray& zpl, const testsupport::TempDir& dir,
                           QString* error)
{
    const QString in = dir.file(QStringLiteral("job.zpl"));
    testsupport::writeAll(in, zpl);
    const QString prefix = dir.file(QStringLiteral("label"));
    QProcess p;
    p.setWorkingDirectory(zplCheckDir());
    p.start(node, {zplCheckDir() + QStringLiteral("/render.cjs"), in, prefix, QStringLiteral("100"),
                   QStringLiteral("50"), QString::number(kDotsPerMm)});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("renderer failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    const int n = p.readAllStandardOutput().trimmed().toInt();
    std::vector<QImage> labels;
    for (int i = 0; i < n; ++i) {
        QImage img(prefix + QStringLiteral("-%1.png").arg(i));
        if (img.isNull()) {
            *error = QStringLiteral("unreadable picture %1").arg(i);
            return {};
        }
        if (!blank(img))
            labels.push_back(std::move(img));
    }
    return labels;
}

// The one symbol of the format inside the object's rectangle (with room
// for its human-readable line and a small shift of the label home).
std::string decodeIn(const QImage& label, const TFloatRect& mm, ZXing::BarcodeFormat format)
{
    const int pad = 2 * kDotsPerMm;
    const QRect r = QRect(QPoint(int(mm.Left * kDotsPerMm) - pad, int(mm.Top * kDotsPerMm) - pad),
                          QPoint(int(mm.Right * kDotsPerMm) + pad, int(mm.Bottom * kDotsPerMm) + pad))
                        .intersected(label.rect());
    const QImage g = label.copy(r).convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum, int(g.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    const ZXing::Result res = ZXing::ReadBarcode(view, hints);
    return res.isValid() ? res.text() : std::string("<none>");
}

class ZplRender : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            GTEST_SKIP() << "node is not on PATH; the ZPL renderer cannot run";
        if (!QFileInfo::exists(zplCheckDir() + QStringLiteral("/node_modules/zpl-renderer-js/package.json")))
            GTEST_SKIP() << "the ZPL renderer is not installed in " << zplCheckDir().toStdString()
                         << " (scripts/install-deps installs it)";
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }

    QString node;
    testsupport::TempDir home;
    testsupport::TempDir work;
};

} // namespace

TEST_P(ZplRender, PrintedBarcodesCarryTheRecordsData)
{
    const bool native = GetParam();
    thermaltest::DataLabel label;
    auto capture = std::make_shared<TRawCapture>();
    auto services = thermaltest::Services(
        QStringLiteral("termica"),
        [capture]() -> std::unique_ptr<IRawTransport> { return std::make_unique<TMemoryRawTransport>(capture); },
        [native](QDialog& d) {
            auto& dlg = static_cast<TFrmZPL2PrintDialog&>(d);
            TZPL2PrintSettings v = dlg.Values();
            v.DpiText = QStringLiteral("203");
            v.PrintAsImages = !native;
            dlg.SetValues(v);
        });
    ASSERT_EQ(label.print(std::make_unique<TZPL2DedicatePrint>(services)), 1);
    ASSERT_EQ(capture->finished, 1);
    // Native mode sends the symbols as printer commands, images mode as
    // graphics: make sure each mode really took its own road.
    EXPECT_EQ(capture->data.contains("^BCN"), native);
    EXPECT_EQ(capture->data.contains("^BEN"), native);

    QString error;
    const std::vector<QImage> labels = render(node, spellOutGraphicNames(capture->data), work, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(labels.size(), thermaltest::kRecords.size());

    const TFloatRect codeBox = label.doc->Body().GetObject(3)->Bounds();
    const TFloatRect eanBox = label.doc->Body().GetObject(4)->Bounds();
    for (size_t i = 0; i < labels.size(); ++i) {
        const thermaltest::Record& rec = thermaltest::kRecords[i];
        EXPECT_EQ(decodeIn(labels[i], codeBox, ZXing::BarcodeFormat::Code128), rec.code) << "label " << i;
        EXPECT_EQ(decodeIn(labels[i], eanBox, ZXing::BarcodeFormat::EAN13), thermaltest::Ean13(rec.ean))
            << "label " << i;
        // The stored static layer is recalled on every label: the frame's
        // top edge is there.
        EXPECT_TRUE(inkNear(labels[i], QPoint(50 * kDotsPerMm, 1 * kDotsPerMm))) << "label " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ZplRender, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Native" : "Images"; });

// Single barcode objects as the printer reads their commands: the data
// scanned back is the object's data, and a turned symbol lies inside its
// object's rectangle.
using ZplRenderObjects = ZplRender;

TEST_F(ZplRenderObjects, BarcodeCommandsPrintTheObjectsDataWhereTheObjectIs)
{
    objtest::Label label;
    struct Case {
        TBarcodeKind kind;
        float angle;
        TFloatRect box;
        const char* data;
        ZXing::BarcodeFormat format;
        const char* reads;
    };
    const Case cases[] = {
        {bkCode128B, 0, {5, 5, 75, 25}, "a>bcd", ZXing::BarcodeFormat::Code128, "a>bcd"},
        {bkCode128B, 0, {5, 5, 75, 25}, ">>x>", ZXing::BarcodeFormat::Code128, ">>x>"},
        {bkCode128A, 0, {5, 5, 75, 25}, "AB-1", ZXing::BarcodeFormat::Code128, "AB-1"},
        {bkCode128B, 90, {10, 2, 30, 48}, "Up", ZXing::BarcodeFormat::Code128, "Up"},
        {bkCode128B, 270, {60, 2, 80, 48}, "Turned", ZXing::BarcodeFormat::Code128, "Turned"},
        {bkCode128B, 180, {5, 10, 75, 30}, "Upside", ZXing::BarcodeFormat::Code128, "Upside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        auto& b = label.add<TBarcodeObject2>();
        b.SetKind(c.kind);
        b.SetAngle(c.angle);
        b.SetBounds(c.box);
        b.SetModule(0.375f); // 3 dots at 203 dpi
        b.SetShowText(false); // the bars alone fill the box's extent across them
        b.ParsedInput = QString::fromLatin1(c.data);
        const QByteArray zpl = "^XA\r\n" + b.GetZPL2Commands({203, {}, 1}).toLatin1() + "\r\n^XZ\r\n";
        QString error;
        const std::vector<QImage> labels = render(node, zpl, work, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(labels.size(), 1u) << zpl.toStdString();
        EXPECT_EQ(decodeIn(labels[0], c.box, c.format), c.reads) << zpl.toStdString();
        const QRect ink = objtest::InkBox(labels[0]);
        const QRect box(QPoint(int(c.box.Left * kDotsPerMm), int(c.box.Top * kDotsPerMm)),
                        QPoint(int(c.box.Right * kDotsPerMm), int(c.box.Bottom * kDotsPerMm)));
        EXPECT_TRUE(box.adjusted(-2, -2, 2, 2).contains(ink))
            << zpl.toStdString() << " ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        label.doc.Body().Clear();
    }
}
