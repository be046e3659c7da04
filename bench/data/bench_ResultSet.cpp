// Walking a 100,000-row embedded Firebird table through the result-set
// manager (open, First/Next, three fields per record by name) beside a bare
// forward-only QSqlQuery loop over the same rows. Prints the ratio.

#include "../BenchSupport.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kRows = 100000;

struct Fixture : bench::FirebirdItems {
    Fixture() : FirebirdItems(kRows) {}
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_BareQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QSqlQuery q(f.conn.Database());
        q.setForwardOnly(true);
        q.exec(f.rs->SQLText);
        qsizetype chars = 0;
        int rows = 0;
        while (q.next()) {
            chars += q.value(1).toString().size() + q.value(2).toString().size() + q.value(3).toString().size();
            ++rows;
        }
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ResultSetManager(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString codigo = QStringLiteral("CODIGO"), descricao = QStringLiteral("DESCRICAO"),
                  preco = QStringLiteral("PRECO");
    for (auto _ : state) {
        f.rs->Open();
        qsizetype chars = 0;
        int rows = 0;
        for (f.rs->First(); !f.rs->Eof(); f.rs->Next()) {
            chars += f.rs->FieldText(codigo)->size() + f.rs->FieldText(descricao)->size()
                + f.rs->FieldText(preco)->size();
            ++rows;
        }
        f.rs->Close();
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ResultSetManager)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("BM_ResultSetManager/min_time:2.000", "BM_BareQuery/min_time:2.000",
                        "result-set manager / bare query", "target <= 1.5");
    benchmark::Shutdown();
    return 0;
}
