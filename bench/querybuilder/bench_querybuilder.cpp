// The query builder's whole cycle while the user works: 20 table windows
// joined by 19 relations with 40 condition rows, the SQL generated, the
// layout written and restored. Target: at most 5 ms per cycle.

#include "UDBClasses2.h"
#include "UQueryBuilderModel.h"
#include "UResultsetMan.h"
#include "USQLBuilder.h"
#include "UScript.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kTables = 20;

// The connection's catalogue without a connection: 20 tables of 6 columns.
void fillCatalogue(TDBStructure& s)
{
    for (int t = 0; t < kTables; ++t) {
        TDBTable* table = s.Tables.Add(QStringLiteral("TABELA_%1").arg(t, 2, 10, QLatin1Char('0')));
        for (const char* c : {"CODIGO", "ANTERIOR", "NOME", "VALOR", "DATA", "OBS"})
            table->Columns.Add(QString::fromLatin1(c));
    }
}

void build(TQueryBuilderModel& m)
{
    for (int t = 0; t < kTables; ++t)
        m.AddTableWindow(QStringLiteral("TABELA_%1").arg(t, 2, 10, QLatin1Char('0')), 180 * (t % 5), 140 * (t / 5));
    // A chain: each table's ANTERIOR dropped onto the previous one's CODIGO.
    for (int t = 1; t < kTables; ++t)
        m.DropColumn(t, QStringLiteral("ANTERIOR"), t - 1, QStringLiteral("CODIGO"));
    // Two more fields per table: 38 rows from the relations plus 2 per table
    // would be more than 40, so only the first table's NOME and VALOR.
    m.SetTicked(0, QStringLiteral("NOME"), true);
    m.SetTicked(0, QStringLiteral("VALOR"), true);
}

void BM_BuildGenerateSaveRestore(benchmark::State& state)
{
    TScripting scripting;
    TResultSetManager manager(nullptr, &scripting);
    manager.SetBuilder(std::make_unique<TSqlBuilder>());
    fillCatalogue(manager.Structure());
    for (auto _ : state) {
        TQueryBuilderModel m(&manager);
        build(m);
        if (m.RowCount() != 40 || manager.Structure().Relations.Count() != 19) {
            state.SkipWithError("unexpected builder state");
            break;
        }
        m.GenerateSql();
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("label");
        m.WriteXml(root);
        // Restore into a fresh builder, as a reopened label does.
        m.ClearTables();
        TQueryBuilderModel back(&manager);
        back.ReadXml(root);
        back.ApplyPendingLayout();
        benchmark::DoNotOptimize(back.GetSqlText());
        manager.Structure().Relations.Clear();
        manager.Structure().Conditions.Clear();
        manager.Structure().CacheTables.Clear();
    }
}
BENCHMARK(BM_BuildGenerateSaveRestore)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
