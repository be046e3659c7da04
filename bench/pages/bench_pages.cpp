// A page-printer job to PDF: 10,000 labels (a field text and a Code 128
// barcode from a field) on A4 sheets of 3 x 7 labels, from an SQLite table.
// The PDF goes to $RAVUNA_BENCH_PDF when set (run-bench.sh compares it with
// the peer's), else into a temporary folder. Reports labels per second and
// the PDF's size.

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "UConst.h"
#include "ULabel.h"
#include "UPrintManQuorvel.h"
#include "UPrinterDedicatePrint.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USqlConnection.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kLabels = 10000;

class PdfOutput : public TPrintDialogLink {
public:
    explicit PdfOutput(QString file)
        : file_(std::move(file))
    {
    }
    bool Execute(QPrinter& printer, TPrintDialogState&) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file_);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return true;
    }

private:
    QString file_;
};

struct Fixture {
    QTemporaryDir dir;
    TSqlConnection conn;
    TSqlDataSet ds{&conn, {}};
    TScripting script;
    std::unique_ptr<TResultSetManager> rs;
    std::unique_ptr<TPrintManager> pm;
    std::unique_ptr<TGLabel> label;

    Fixture()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        InitializeProgramValues();
        RegisterObjectClasses();
        conn.DriverName = QStringLiteral("SQLite");
        conn.Params = {QStringLiteral("Database=") + dir.filePath(QStringLiteral("bench.sqlite"))};
        conn.Open();
        QSqlQuery q(conn.Database());
        if (!q.exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, CODE VARCHAR(20), NAME VARCHAR(40))")) ||
            !q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "INSERT INTO ITENS SELECT i, printf('C%06d', i), 'Item ' || i FROM n")
                        .arg(kLabels)))
            qFatal("%s", qPrintable(q.lastError().text()));
        rs = std::make_unique<TResultSetManager>(&ds, &script);
        rs->SQLText = QStringLiteral("SELECT ID, CODE, NAME FROM ITENS ORDER BY ID");
        pm = std::make_unique<TPrintManager>(script);
        pm->SetSettingsReader([](const QString&, bool) { return false; });

        TGLabel::SetResultSetManagerHooks([this] { return rs.get(); }, [](TResultSetManager*) {});
        label = std::make_unique<TGLabel>();
        TGLabel::SetResultSetManagerHooks({}, {});
        TPage& p = label->Page();
        p.Width = 210;
        p.Height = 297;
        p.LabelsAcross = 3;
        p.LabelsDown = 7;
        p.Margins = {10, 10, 12, 12};
        p.SpacingHorz = 5;
        p.SpacingVert = 3;
        TLabelBody& body = label->Body();
        auto* text = static_cast<TFieldObject*>(body.Add(std::make_unique<TFieldObject>(body)));
        text->SetFieldName(QStringLiteral("NAME"));
        text->FillStyle = TBrushStyle::bsClear;
        text->BorderStyle = TPenStyle::psClear;
        text->FontSize = 10;
        text->SetBounds({10, 1, 55, 8});
        auto* bc = static_cast<TBarcodeObject2*>(body.Add(std::make_unique<TBarcodeObject2>(body)));
        bc->SetKind(bkCode128B);
        bc->SetModule(0.33f);
        bc->SetShowText(false);
        bc->InputKind = TBarcodeInputKind::ikDB;
        bc->Input = QStringLiteral("CODE");
        bc->SetBounds({2, 10, 58, 30});
    }
};

void BM_PrintA4Sheets_10000Labels(benchmark::State& state)
{
    static Fixture f;
    const QByteArray out = qgetenv("RAVUNA_BENCH_PDF");
    const QString pdf = out.isEmpty() ? f.dir.filePath(QStringLiteral("out.pdf")) : QString::fromLocal8Bit(out);
    PdfOutput dialog(pdf);
    for (auto _ : state) {
        f.pm->Print(*f.label, std::make_unique<TPrinterDedicatePrint>(&dialog));
        f.pm->Finish();
    }
    state.counters["labels/s"] =
        benchmark::Counter(double(kLabels) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes"] = double(QFileInfo(pdf).size());
}

} // namespace

BENCHMARK(BM_PrintA4Sheets_10000Labels)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
