// A label-like mix of texts evaluated over and over, as the print loop does
// for every label: constant references, a field shown in upper case and a
// zero-padded counter.

#include "UScript.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

class Record : public IScriptDataSource {
public:
    std::optional<QString> FieldText(const QString& name) override
    {
        const auto it = fields.constFind(foldAsciiCase(name));
        return it == fields.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<TScriptFieldTotals> FieldTotals(const QString&) override { return std::nullopt; }
    QHash<QString, QString> fields{{"nome", "Maria da Silva"}};
};

void run(benchmark::State& state, bool cached)
{
    TScripting s;
    Record rec;
    s.SetDataSource(&rec);
    s.SetCacheEnabled(cached);
    for (auto [n, v] : {std::pair{"LOTE", "L-2024-031"}, {"CLIENTE", "Loja Centro"}, {"COPIAS", "2"}}) {
        TConst* c = s.Constants().AddNew();
        c->SetName(n);
        c->SetValue(v);
    }
    const QString texts[] = {
        QStringLiteral("Lote {$LOTE} - {$Cliente}"),
        QStringLiteral("[[UpperCase(FieldValue(\"NOME\"))]]"),
        QStringLiteral("[[PadLeft(++(\"n\"),\"0\",6)]]"),
    };
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.Evaluate(texts[i]));
        if (++i == 3)
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TemplateMixCached(benchmark::State& state) { run(state, true); }
void BM_TemplateMixUncached(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_TemplateMixCached)->Iterations(1000000);
BENCHMARK(BM_TemplateMixUncached)->Iterations(1000000);

} // namespace

BENCHMARK_MAIN();
