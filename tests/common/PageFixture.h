#pragma once

// Shared set-up for the page target tests: a query over an SQLite table, a
// label on a sheet of cells, the print manager, a print dialog stand-in that
// prints to a PDF file, and helpers that rasterise and read printed pages.

#include "DbFixture.h"

#include "TestSupport.h"
#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "ULabel.h"
#include "UPrintManQuorvel.h"
#include "UPrinterDedicatePrint.h"
#include "UResultsetMan.h"
#include "UScript.h"

// zbar's C++ wrappers use a name that ZXing defines as a macro: zbar first.
#include <zbar.h>
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace pagetest {

// One per-user folder for the whole run: it is fixed at first use.
inline const testsupport::TempDir& home()
{
    static testsupport::TempDir dir;
    return dir;
}

// The print dialog as a user would leave it, printing into a PDF file.
class PdfDialog : public TPrintDialogLink {
public:
    explicit PdfDialog(QString file)
        : file(std::move(file))
    {
    }
    bool Execute(QPrinter& printer, TPrintDialogState& state) override
    {
        ++calls;
        seen = state;
        if (onExecute)
            onExecute();
        if (cancel)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setResolution(resolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(printerMargins, QPageLayout::Millimeter);
        // What a user typed into the copies box stays on the printer.
        printer.setCopyCount(copies);
        state.Copies = copies;
        state.PageRange = range;
        if (range) {
            state.FromPage = from;
            state.ToPage = to;
        }
        return true;
    }

    QString file;
    bool cancel = false;
    int copies = 1;
    bool range = false;
    int from = 1;
    int to = 1;
    int resolution = 300;
    QMarginsF printerMargins{5, 5, 5, 5};
    int calls = 0;
    TPrintDialogState seen;
    // Runs while the dialog is open, after the job was counted.
    std::function<void()> onExecute;
};

inline std::string zxingText(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::ImageView view(g.constBits(), g.width(), g.height(), ZXing::ImageFormat::Lum, int(g.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    return r.isValid() ? r.text() : std::string("<none>");
}

inline std::string zbarText(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    std::string lum;
    lum.reserve(size_t(g.width() * g.height()));
    for (int y = 0; y < g.height(); ++y)
        lum.append(reinterpret_cast<const char*>(g.constScanLine(y)), size_t(g.width()));
    zbar::ImageScanner scanner;
    scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    scanner.set_config(zbar::ZBAR_CODE128, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::Image img(unsigned(g.width()), unsigned(g.height()), "Y800", lum.data(), static_cast<unsigned long>(lum.size()));
    if (scanner.scan(img) <= 0)
        return "<none>";
    return img.symbol_begin()->get_data();
}

// Both decoders must read the same text; "<none>" when neither can.
inline std::string decode(const QImage& image)
{
    const std::string a = zxingText(image);
    const std::string b = zbarText(image);
    if (a != b)
        return "zxing:" + a + " zbar:" + b;
    return a;
}

inline bool dark(QRgb c) { return qGray(c) < 128; }

// Box of dark pixels inside `area`; empty when none.
inline QRect inkBox(const QImage& img, QRect area)
{
    area &= img.rect();
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(img.pixel(x, y))) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Every page of a PDF as an image at `dpi`.
inline std::vector<QImage> rasterise(const QString& pdf, int dpi)
{
    testsupport::TempDir out;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, out.file(QStringLiteral("p"))});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    std::vector<QImage> pages;
    const QStringList files = QDir(out.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString& f : files)
        pages.emplace_back(out.file(f));
    return pages;
}

inline int pdfPageCount(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

class PageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home().path()));
        InitializeProgramValues();
        RegisterObjectClasses();
    }

    void SetUp() override
    {
        db = std::make_unique<testsupport::TempDatabase>(testsupport::TempDatabase::SQLite);
        db->exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, CODE VARCHAR(40), NAME VARCHAR(40), IMG VARCHAR(200))"));
        ds.Connection = &db->conn;
        rs = std::make_unique<TResultSetManager>(&ds, &script);
        rs->SQLText = QStringLiteral("SELECT ID, CODE, NAME, IMG FROM ITENS ORDER BY ID");
        TGLabel::SetResultSetManagerHooks([this] { return rs.get(); }, [](TResultSetManager*) {});
        doc = std::make_unique<TGLabel>();
        TGLabel::SetResultSetManagerHooks({}, {});
        pm = std::make_unique<TPrintManager>(script);
        pm->SetSettingsReader([this](const QString& key, bool def) {
            auto it = settings.find(key.toStdString());
            return it == settings.end() ? def : it->second;
        });
        pm->OnProgress = [this](TPrintManager&, bool& abort, int percent) {
            progress.push_back(percent);
            if (onProgress)
                onProgress(abort);
        };
    }

    void TearDown() override
    {
        pm->Finish();
        doc.reset();
    }

    // A sheet of `across` x `down` cells with the given margins and gaps.
    void sheet(int across, int down, TMargins margins, double gapH, double gapV)
    {
        TPage& p = doc->Page();
        p.Width = 210;
        p.Height = 297;
        p.LabelsAcross = across;
        p.LabelsDown = down;
        p.Margins = margins;
        p.SpacingHorz = gapH;
        p.SpacingVert = gapV;
    }

    // Records with ids 1..n: CODE "C<id>", NAME "N<id>".
    void records(int n)
    {
        for (int i = 0; i < n; ++i)
            addRecord();
    }
    void addRecord(const QString& img = QString())
    {
        ++nextId;
        db->exec(QStringLiteral("INSERT INTO ITENS VALUES (%1, 'C%1', 'N%1', '%2')").arg(nextId).arg(img));
    }

    // A filled black square: where it prints shows where its cell is.
    TShapeObject* marker(double x, double y, double side)
    {
        auto* s = static_cast<TShapeObject*>(doc->Body().Add(std::make_unique<TShapeObject>(doc->Body())));
        s->FillColor = clBlack;
        s->SetBounds({x, y, x + side, y + side});
        return s;
    }
    TFieldObject* field(const QString& name, TFloatRect bounds, int size = 10)
    {
        auto* f = static_cast<TFieldObject*>(doc->Body().Add(std::make_unique<TFieldObject>(doc->Body())));
        f->SetFieldName(name);
        f->FillStyle = TBrushStyle::bsClear;
        f->BorderStyle = TPenStyle::psClear;
        f->FontSize = size;
        f->SetBounds(bounds);
        return f;
    }
    TBarcodeObject2* code128(const QString& fieldName, TFloatRect bounds)
    {
        auto* b = static_cast<TBarcodeObject2*>(doc->Body().Add(std::make_unique<TBarcodeObject2>(doc->Body())));
        b->SetKind(bkCode128B);
        b->SetModule(0.33f);
        b->SetShowText(false);
        b->InputKind = TBarcodeInputKind::ikDB;
        b->Input = fieldName;
        b->SetBounds(bounds);
        return b;
    }

    std::unique_ptr<testsupport::TempDatabase> db;
    TSqlDataSet ds;
    TScripting script;
    std::unique_ptr<TResultSetManager> rs;
    std::unique_ptr<TGLabel> doc;
    std::unique_ptr<TPrintManager> pm;
    std::map<std::string, bool> settings;
    std::vector<int> progress;
    std::function<void(bool& abort)> onProgress;
    testsupport::TempDir tmp;
    int nextId = 0;
};

// Millimetres to pixels at `dpi`.
inline int px(double mm, int dpi) { return int(std::lround(mm * dpi / 25.4)); }

} // namespace pagetest
