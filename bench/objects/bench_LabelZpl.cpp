// The objects' share of a ZPL II print run: every object of a typical
// label prepares its data from the current record and writes its ZPL II
// text, over 100,000 in-memory records.

#include "UBarCodeObjs.h"
#include "UBasicObjs.h"
#include "ULabel.h"
#include "UScript.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <vector>

namespace {

struct Record {
    QString nome, codigo, preco, ean;
};

// The current record, as the result-set manager would answer it.
struct Records : IScriptDataSource {
    std::vector<Record> rows;
    size_t current = 0;
    std::optional<QString> FieldText(const QString& name) override
    {
        const Record& r = rows[current];
        if (name.compare(QLatin1String("NOME"), Qt::CaseInsensitive) == 0)
            return r.nome;
        if (name.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0)
            return r.codigo;
        if (name.compare(QLatin1String("PRECO"), Qt::CaseInsensitive) == 0)
            return r.preco;
        if (name.compare(QLatin1String("EAN"), Qt::CaseInsensitive) == 0)
            return r.ean;
        return std::nullopt;
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
};

template <typename T>
T* make(TGLabel& doc, const char* cls, double x, double y)
{
    auto* o = dynamic_cast<T*>(doc.Body().CreateObject(QString::fromLatin1(cls), false, x, y, false));
    if (!o)
        throw std::runtime_error(cls);
    return o;
}

void BM_TenObjectLabelZpl(benchmark::State& state)
{
    RegisterObjectClasses();
    TGLabel doc;
    // Two shapes, three texts (one with a template), three fields, two barcodes.
    make<TShapeObject>(doc, "TShapeObject", 1, 1);
    make<TShapeObject>(doc, "TShapeObject", 2, 40);
    make<TTextObject>(doc, "TTextObject", 5, 2)->Text = QStringLiteral("Produto");
    make<TTextObject>(doc, "TTextObject", 5, 10)->Text = QStringLiteral("Preço:");
    make<TTextObject>(doc, "TTextObject", 40, 10)->Text = QStringLiteral("Lote [[PadLeft(++(\"n\"),\"0\",6)]]");
    make<TFieldObject>(doc, "TFieldObject", 20, 2)->SetFieldName(QStringLiteral("NOME"));
    make<TFieldObject>(doc, "TFieldObject", 20, 10)->SetFieldName(QStringLiteral("PRECO"));
    make<TFieldObject>(doc, "TFieldObject", 20, 18)->SetFieldName(QStringLiteral("CODIGO"));
    auto* older = make<TBarcodeObject>(doc, "TBarcodeObject", 5, 25);
    older->TextFromDB = true;
    older->Text = QStringLiteral("CODIGO");
    older->SetBarcodeType(bcCode128B);
    auto* mm = make<TBarcodeObject2>(doc, "TBarcodeObject2", 50, 25);
    mm->InputKind = TBarcodeInputKind::ikDB;
    mm->Input = QStringLiteral("EAN");

    Records records;
    for (int i = 0; i < 100000; ++i)
        records.rows.push_back({QStringLiteral("Parafuso sextavado %1").arg(i),
                                QStringLiteral("P%1").arg(i, 8, 10, QLatin1Char('0')),
                                QStringLiteral("%1,%2").arg(i % 1000).arg(i % 100, 2, 10, QLatin1Char('0')),
                                QStringLiteral("789%1").arg(i, 9, 10, QLatin1Char('0'))});
    TScripting scripting;
    scripting.SetDataSource(&records);
    TLabelBody& body = doc.Body();
    size_t labels = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        records.current = labels % records.rows.size();
        QString out;
        for (int i = 0; i < body.Count(); ++i) {
            TBasicObject* o = body.GetObject(i);
            o->PrepareForPrint(scripting, nullptr);
            out += o->GetZPL2Commands({203, {}, 1});
        }
        bytes += size_t(out.size());
        benchmark::DoNotOptimize(out);
        ++labels;
    }
    scripting.SetDataSource(nullptr);
    state.counters["labels/s"] = benchmark::Counter(double(labels), benchmark::Counter::kIsRate);
    state.counters["chars/label"] = labels ? double(bytes) / double(labels) : 0.0;
}
BENCHMARK(BM_TenObjectLabelZpl)->Iterations(100000);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
