// The barcode objects' share of a ZPL II print run: resolving each label's
// value from a record and writing the barcode command, over an in-memory
// set of records.

#include "UBarCodeObjs.h"
#include "UScript.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <vector>

namespace {

struct Records : IScriptDataSource {
    std::vector<QString> codes;
    size_t current = 0;
    std::optional<QString> FieldText(const QString&) override { return codes[current]; }
    std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
};

void BM_BarcodeObjectsZpl(benchmark::State& state)
{
    RegisterObjectClasses();
    TGLabel doc;
    auto* older = dynamic_cast<TBarcodeObject*>(doc.Body().CreateObject("TBarcodeObject", false, 5, 5, false));
    auto* mm = dynamic_cast<TBarcodeObject2*>(doc.Body().CreateObject("TBarcodeObject2", false, 5, 30, false));
    older->TextFromDB = true;
    older->Text = QStringLiteral("codigo");
    older->SetBarcodeType(bcCode128B);
    mm->InputKind = TBarcodeInputKind::ikDB;
    mm->Input = QStringLiteral("ean");
    Records records;
    for (int i = 0; i < 100000; ++i)
        records.codes.push_back(QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0')));
    TScripting scripting;
    scripting.SetDataSource(&records);
    size_t labels = 0;
    for (auto _ : state) {
        records.current = labels % records.codes.size();
        older->PrepareForPrint(scripting, nullptr);
        mm->PrepareForPrint(scripting, nullptr);
        QString out = older->GetZPL2Commands({203, {}, 1});
        out += mm->GetZPL2Commands({203, {}, 1});
        benchmark::DoNotOptimize(out);
        ++labels;
    }
    state.counters["labels/s"] = benchmark::Counter(double(labels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarcodeObjectsZpl);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
