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

struct Fixture : bench::DataSource {
    Fixture()
    {
        const QString path = dir.filePath(QStringLiteral("bench.fdb"));
        if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/local.bakempty"), path))
            qFatal("no local.bakempty beside the benchmark");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Open(QStringLiteral("Firebird"), path,
             {QStringLiteral("CREATE TABLE ITENS (ID INTEGER NOT NULL, CODIGO VARCHAR(20), DESCRICAO "
                             "VARCHAR(60), PRECO NUMERIC(10,2), QUANTIDADE INTEGER)"),
              QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                             "INSERT INTO ITENS VALUES (:I, 'P' || :I, 'Produto de teste número ' || :I, :I / 100.0, "
                             "MOD(:I, 7)); I = I + 1; END END")
                  .arg(kRows)},
             QStringLiteral("SELECT ID, CODIGO, DESCRICAO, PRECO, QUANTIDADE FROM ITENS"));
    }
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto bare = reporter.times.find("BM_BareQuery/min_time:2.000");
    const auto mgr = reporter.times.find("BM_ResultSetManager/min_time:2.000");
    if (bare != reporter.times.end() && mgr != reporter.times.end() && bare->second > 0)
        std::printf("ratio result-set manager / bare query: %.2f (target <= 1.5)\n", mgr->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
