// The print loop's own cost per label: one job of 1,000,000 labels on a
// target that does nothing, over rows held in memory (an SQLite table read
// into the result set at every copy). Reports labels per second.

#include "../BenchSupport.h"

#include "ULabel.h"

#include <memory>

namespace {

constexpr int kLabels = 1000000;

class NullTarget : public TBaseDedicatePrint {
public:
    QString ClassName() const override { return QStringLiteral("TNullPrint"); }
    void Prepare() override {}
    void PrintLabel(TLabelBody&) override { ++printed; }
    void StartJob() override {}
    void EndJob() override {}
    int LabelDone() override { return 0; }
    bool NewCopy() override { return true; }
    std::int64_t printed = 0;
};

struct Fixture : bench::PrintSource {
    explicit Fixture(int rows)
        : PrintSource(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, NOME VARCHAR(20))"), rows,
                      QStringLiteral("i, 'P' || i"), QStringLiteral("SELECT ID, NOME FROM ITENS"))
    {
    }
};

void runJob(benchmark::State& state, int rows, bool group)
{
    Fixture f(rows);
    TGLabel::SetResultSetManagerHooks([&] { return f.rs.get(); }, [](TResultSetManager*) {});
    TGLabel label;
    TGLabel::SetResultSetManagerHooks({}, {});
    label.RepeatPrintTimes = kLabels / rows;
    label.GroupLabels = group;
    label.Page().LabelsAcross = group ? 4 : 1;
    label.Page().LabelsDown = group ? 5 : 1;
    std::int64_t labels = 0;
    for (auto _ : state) {
        auto target = std::make_unique<NullTarget>();
        NullTarget* raw = target.get();
        f.pm->Print(label, std::move(target));
        labels += raw->printed;
        f.pm->Finish();
    }
    state.counters["labels/s"] = benchmark::Counter(double(labels), benchmark::Counter::kIsRate);
}

// 1,000 records of 1,000 copies each.
void BM_Job_1000x1000(benchmark::State& state) { runJob(state, 1000, false); }
// 1,000,000 records of one copy: the query's rows dominate.
void BM_Job_1000000x1(benchmark::State& state) { runJob(state, 1000000, false); }
// Grouped by rows on a 4 x 5 page.
void BM_Job_Grouped_1000x1000(benchmark::State& state) { runJob(state, 1000, true); }

} // namespace

BENCHMARK(BM_Job_1000x1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Job_1000000x1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Job_Grouped_1000x1000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
