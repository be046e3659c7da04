// The backup tool against the common command-line zip tools on the same
// tree, at the same compression level, and its restore against three
// extractors: 10,000 files, 300 MB of text and random data. The tool runs as the user gets it, window and progress bars
// included (offscreen).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

constexpr int kFiles = 10000;
constexpr qint64 kBytes = 300LL * 1024 * 1024;

struct Tree {
    QTemporaryDir dir;
    QString src() const { return dir.filePath("tree"); }
    QString archive() const { return dir.filePath("tree.zip"); }

    Tree()
    {
        std::mt19937_64 rng(42);
        static const char* words[] = {"etiqueta", "código", "produto", "lote", "validade", "preço", "caixa",
                                      "endereço", "1234567890", "<campo nome=\"x\"/>", "\r\n"};
        const qint64 avg = kBytes / kFiles;
        for (int i = 0; i < kFiles; ++i) {
            const QString folder = QStringLiteral("%1/d%2/e%3").arg(src()).arg(i % 20).arg(i % 7);
            QDir().mkpath(folder);
            const qint64 size = avg / 2 + qint64(rng() % quint64(avg));
            QByteArray data;
            data.reserve(size);
            if (i % 2 == 0) {
                while (data.size() < size) {
                    data += words[rng() % std::size(words)];
                    data += ' ';
                }
                data.truncate(size);
            } else {
                data.resize(size);
                for (qint64 k = 0; k + 8 <= size; k += 8) {
                    const quint64 v = rng();
                    memcpy(data.data() + k, &v, 8);
                }
            }
            QFile f(QStringLiteral("%1/f%2.%3").arg(folder).arg(i).arg(i % 2 ? "bin" : "txt"));
            f.open(QIODevice::WriteOnly);
            f.write(data);
        }
    }
};

Tree& tree()
{
    static Tree t;
    return t;
}

// False (the benchmark then ends with the error) when the program failed.
bool run(benchmark::State& state, const QString& program, const QStringList& args, const QString& cwd = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    p.start(program, args);
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    p.kill();
    p.waitForFinished();
    state.SkipWithError(qPrintable(QStringLiteral("%1 %2 failed (exit %3): %4")
                                       .arg(program, args.join(' '))
                                       .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                                       .arg(QString::fromLocal8Bit(p.readAllStandardError()))));
    return false;
}

QString bokzan()
{
    return QCoreApplication::applicationDirPath() + "/bokzan";
}

void BM_Backup(benchmark::State& state, bool ours)
{
    Tree& t = tree();
    const QString zip = QStandardPaths::findExecutable("zip");
    if (!ours && zip.isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    const QString out = t.dir.filePath(ours ? "ours.zip" : "theirs.zip");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        if (!(ours ? run(state, bokzan(), {"/backup", t.src(), out})
                   : run(state, zip, {"-r", "-6", "-q", out, "."}, t.src())))
            return;
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// Restore against the usual extractors on the same archive (ours), taking
// turns within each iteration; prints each side's median and ours over the
// fastest peer.
void BM_RestoreRatio(benchmark::State& state)
{
    Tree& t = tree();
    if (!QFile::exists(t.archive()) && !run(state, bokzan(), {"/backup", t.src(), t.archive()}))
        return;
    struct Side {
        const char* name;
        QString program;
        std::function<QStringList(const QString& out)> args;
        std::vector<double> ms;
    };
    std::vector<Side> sides = {
        {"bokzan", bokzan(), [&](const QString& out) { return QStringList{"/extract", t.archive(), out}; }, {}},
        {"unzip", QStandardPaths::findExecutable("unzip"),
         [&](const QString& out) { return QStringList{"-q", "-o", t.archive(), "-d", out}; }, {}},
        {"bsdtar", QStandardPaths::findExecutable("bsdtar"),
         [&](const QString& out) { return QStringList{"-x", "-f", t.archive(), "-C", out}; }, {}},
        {"7z", QStandardPaths::findExecutable("7z"),
         [&](const QString& out) { return QStringList{"x", "-y", "-bd", "-bso0", "-o" + out, t.archive()}; }, {}},
    };
    for (const Side& s : sides)
        if (s.program.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps)").arg(s.name)));
            return;
        }
    const QString out = t.dir.filePath("restored");
    for (auto _ : state) {
        for (Side& s : sides) {
            state.PauseTiming();
            QDir(out).removeRecursively();
            QDir().mkpath(out);
            state.ResumeTiming();
            QElapsedTimer timer;
            timer.start();
            if (!run(state, s.program, s.args(out)))
                return;
            s.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double fastestPeer = 0;
    for (const Side& s : sides) {
        const double m = median(s.ms);
        state.counters[std::string(s.name) + "_ms"] = m;
        if (&s != &sides[0] && (fastestPeer == 0 || m < fastestPeer))
            fastestPeer = m;
    }
    // Target: at most 1.0.
    state.counters["ratio"] = fastestPeer > 0 ? median(sides[0].ms) / fastestPeer : 0;
    state.SetBytesProcessed(state.iterations() * sides.size() * kBytes);
}

BENCHMARK_CAPTURE(BM_Backup, bokzan, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_Backup, zip_r, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreRatio)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
