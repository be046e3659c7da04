// A page-printer job to PDF: 10,000 labels (a field text and a Code 128
// barcode from a field) on A4 sheets of 3 x 7 labels, from an SQLite table.
// The PDF goes to $RAVUNA_BENCH_PDF when set (run-bench.sh compares it with
// the peer's), else into a temporary folder. Reports labels per second and
// the PDF's size.

#include "../BenchSupport.h"

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "ULabel.h"
#include "UPrinterDedicatePrint.h"

#include <QFileInfo>
#include <QPrinter>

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

struct Fixture : bench::PrintSource {
    std::unique_ptr<TGLabel> label;

    Fixture()
        : PrintSource(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, CODE VARCHAR(20), NAME VARCHAR(40))"), kLabels,
                      QStringLiteral("i, printf('C%06d', i), 'Item ' || i"),
                      QStringLiteral("SELECT ID, CODE, NAME FROM ITENS ORDER BY ID"))
    {
        RegisterObjectClasses();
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

int main(int argc, char** argv) { return bench::RunWithApplication(argc, argv); }
