// Walking a 100,000-row embedded Firebird table through the result-set
// manager (open, First/Next, three fields per record by name) beside a bare
// forward-only QSqlQuery loop over the same rows reading the same three
// fields as text. The pair runs in turns, timed in CPU time of the whole
// process (the embedded engine's threads included, time off the core left
// out), and the best turn of each counts; the end of the run prints the
// ratio against its target.

#include "../BenchSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

namespace {

constexpr int kRows = 100000;
constexpr double kTarget = 1.1;

struct Fixture : bench::FirebirdItems {
    Fixture() : FirebirdItems(kRows) {}
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double processNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// One walk of the rows with a bare query; the characters read.
qsizetype bareWalk(benchmark::State& state, Fixture& f)
{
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
    return chars;
}

// One walk through the manager, fields by name as labels read them.
qsizetype managerWalk(benchmark::State& state, Fixture& f)
{
    static const QString codigo = QStringLiteral("CODIGO"), descricao = QStringLiteral("DESCRICAO"),
                         preco = QStringLiteral("PRECO");
    f.rs->Open();
    qsizetype chars = 0;
    int rows = 0;
    for (f.rs->First(); !f.rs->Eof(); f.rs->Next()) {
        chars += f.rs->FieldText(codigo)->size() + f.rs->FieldText(descricao)->size() + f.rs->FieldText(preco)->size();
        ++rows;
    }
    f.rs->Close();
    if (rows != kRows)
        state.SkipWithError("wrong row count");
    return chars;
}

void BM_BareQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareWalk(state, f));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ResultSetManager(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(managerWalk(state, f));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Ratio(benchmark::State& state)
{
    Fixture& f = fixture();
    double bestBare = 1e300, bestManager = 1e300;
    for (auto _ : state) {
        const double t0 = processNs();
        benchmark::DoNotOptimize(bareWalk(state, f));
        const double t1 = processNs();
        benchmark::DoNotOptimize(managerWalk(state, f));
        const double t2 = processNs();
        bestBare = std::min(bestBare, t1 - t0);
        bestManager = std::min(bestManager, t2 - t1);
    }
    state.counters["bare_ms"] = bestBare / 1e6;
    state.counters["manager_ms"] = bestManager / 1e6;
    state.counters["ratio"] = bestManager / bestBare;
}

BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ResultSetManager)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->Iterations(9);

class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred && r.counters.count("ratio"))
                std::snprintf(line, sizeof line,
                              "ratio result-set manager / bare query: %.0f ms / %.0f ms = %.2f (target <= %.1f)\n",
                              r.counters.at("manager_ms").value, r.counters.at("bare_ms").value,
                              r.counters.at("ratio").value, kTarget);
        ConsoleReporter::ReportRuns(runs);
    }
    char line[160] = {};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fputs(reporter.line, stdout);
    benchmark::Shutdown();
    return 0;
}
