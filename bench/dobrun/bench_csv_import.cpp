// CSV import into the embedded database, side by side with the engine's
// own command-line tool loading the same rows two ways: as an INSERT script
// in one transaction, and through the engine's bulk path (an external
// table over a fixed-width file and one INSERT ... SELECT). Rows per second
// for each, and the ratio of our time to the bulk path's; peak memory of
// our import for a file a tenth as long and for the whole file, to show it
// does not grow with the file. RAVUNA_BENCH_ROWS sets the row count
// (default 1,000,000).

#include "UCsvToFdbConverter.h"
#include "UMainDataModule.h"

#include "MessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kColumns = 10;

int rowCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("RAVUNA_BENCH_ROWS", &ok);
    return ok && n > 0 ? n : 1000000;
}

QString binFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QByteArray field(int row, int col)
{
    return "r" + QByteArray::number(row) + "c" + QByteArray::number(col) + (col % 3 == 0 ? " texto" : "");
}

void writeCsv(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray line;
    for (int c = 0; c < kColumns; ++c)
        line += (c ? ";" : "") + QByteArray("COL") + QByteArray::number(c);
    f.write(line + "\r\n");
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 0; c < kColumns; ++c)
            line += (c ? ";" : "") + field(r, c);
        f.write(line + "\r\n");
    }
}

void writeScript(const QString& path, const QString& db, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray cols;
    for (int c = 0; c < kColumns; ++c)
        cols += (c ? ", " : "") + QByteArray("COL") + QByteArray::number(c) + " VARCHAR(200)";
    f.write("CONNECT '" + QFile::encodeName(db) + "' USER 'SYSDBA';\n");
    f.write("CREATE TABLE PEER (" + cols + ");\nCOMMIT;\nSET AUTODDL OFF;\n");
    QByteArray line;
    for (int r = 0; r < rows; ++r) {
        line = "INSERT INTO PEER VALUES (";
        for (int c = 0; c < kColumns; ++c)
            line += (c ? ",'" : "'") + field(r, c) + "'";
        f.write(line + ");\n");
    }
    f.write("COMMIT;\n");
}

// The external file: every value blank-padded to a fixed width, one line
// feed per record.
constexpr int kExternalWidth = 24;

void writeExternalFile(const QString& path, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 0; c < kColumns; ++c)
            line += field(r, c).leftJustified(kExternalWidth, ' ', true);
        f.write(line + "\n");
    }
}

void writeExternalScript(const QString& path, const QString& db, const QString& external)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray ext, cols, sel;
    for (int c = 0; c < kColumns; ++c) {
        const QByteArray n = "COL" + QByteArray::number(c);
        ext += n + " CHAR(" + QByteArray::number(kExternalWidth) + ") CHARACTER SET NONE, ";
        cols += (c ? ", " : "") + n + " VARCHAR(200)";
        sel += (c ? ", " : "") + QByteArray("TRIM(") + n + ")";
    }
    f.write("CONNECT '" + QFile::encodeName(db) + "' USER 'SYSDBA';\n");
    f.write("CREATE TABLE EXT EXTERNAL FILE '" + QFile::encodeName(external) + "' (" + ext +
            "EOL CHAR(1) CHARACTER SET NONE);\n");
    f.write("CREATE TABLE PEER (" + cols + ");\nCOMMIT;\n");
    f.write("INSERT INTO PEER SELECT " + sel + " FROM EXT;\nCOMMIT;\n");
}

QString freshDatabase(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(binFolder() + QStringLiteral("local.bakempty"), path))
        qFatal("the empty database template is missing");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

long peakKb(int who)
{
    rusage ru{};
    getrusage(who, &ru);
    return ru.ru_maxrss;
}

long statusKb(qint64 pid, const char* key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Imports `rows` rows; returns seconds.
double importCsv(const QTemporaryDir& dir, int rows)
{
    const QString csv = dir.filePath(QStringLiteral("dados%1.csv").arg(rows));
    if (!QFile::exists(csv))
        writeCsv(csv, rows);
    dobrun::TMainDataModule dm(dir.filePath(QStringLiteral("user")), binFolder());
    dm.SetConnectionParams(freshDatabase(dir, QStringLiteral("ours%1.fdb").arg(rows)), QStringLiteral("SYSDBA"),
                           true, QString());
    dm.Open();
    double s = 0;
    {
        dobrun::TCSVToFDBConverter conv(dm.Database());
        conv.SetFileName(csv);
        QElapsedTimer t;
        t.start();
        if (!conv.Execute())
            qFatal("import refused");
        s = t.nsecsElapsed() / 1e9;
    }
    dm.Close();
    return s;
}

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Seconds of our import and of the bulk path, for the ratio at the end.
double g_oursSeconds = 0;
double g_bulkSeconds = 0;

void BM_CsvImport(benchmark::State& state)
{
    const int rows = rowCount();
    plat::setMessageBoxHandler(std::make_shared<plat::ScriptedMessageBoxHandler>());
    for (auto _ : state) {
        importCsv(workDir(), qMax(1, rows / 10));
        const long tenthKb = peakKb(RUSAGE_SELF);
        const double s = importCsv(workDir(), rows);
        g_oursSeconds = s;
        const long fullKb = peakKb(RUSAGE_SELF);
        state.SetIterationTime(s);
        state.counters["rows_per_s"] = rows / s;
        state.counters["peak_MB_tenth_file"] = tenthKb / 1024.0;
        state.counters["peak_MB_whole_file"] = fullKb / 1024.0;
    }
}

// Runs isql over a script; returns seconds and the peer's peak memory.
double runIsql(const QString& script, const QString& config, long* hwmKb)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), config);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), workDir().filePath(QStringLiteral("lock")));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                                        QStringLiteral("UTF8"), QStringLiteral("-i"), script});
    // The peer's own high-water mark, read while it runs (the children's
    // rusage would count this process's size at the fork).
    *hwmKb = 0;
    while (!p.waitForFinished(50))
        *hwmKb = qMax(*hwmKb, statusKb(p.processId(), "VmHWM:"));
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !p.readAllStandardError().isEmpty())
        qFatal("isql-fb failed: %s", p.readAllStandardOutput().constData());
    return t.nsecsElapsed() / 1e9;
}

// The engine's configuration with external files allowed, for the bulk path
// only (the programs' own configuration forbids them).
QString externalConfig()
{
    const QString dir = workDir().filePath(QStringLiteral("fbext"));
    if (QFile::exists(dir + QStringLiteral("/firebird.conf")))
        return dir;
    const QString from = binFolder() + QStringLiteral("firebird");
    QDir().mkpath(dir + QStringLiteral("/intl"));
    for (const QString& name : {QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf"),
                                QStringLiteral("intl/libfbintl.so"), QStringLiteral("intl/fbintl.conf")})
        QFile::copy(from + u'/' + name, dir + u'/' + name);
    QFile src(from + QStringLiteral("/firebird.conf"));
    QFile dst(dir + QStringLiteral("/firebird.conf"));
    if (!src.open(QIODevice::ReadOnly) || !dst.open(QIODevice::WriteOnly))
        qFatal("cannot write the bulk path's configuration");
    dst.write(src.readAll() + "\nExternalFileAccess = Full\n");
    return dir;
}

void BM_PeerExternalTable(benchmark::State& state)
{
    const int rows = rowCount();
    for (auto _ : state) {
        const QString db = freshDatabase(workDir(), QStringLiteral("bulk.fdb"));
        const QString external = workDir().filePath(QStringLiteral("bulk.dat"));
        const QString script = workDir().filePath(QStringLiteral("bulk.sql"));
        writeExternalFile(external, rows);
        writeExternalScript(script, db, external);
        long hwmKb = 0;
        const double s = runIsql(script, externalConfig(), &hwmKb);
        g_bulkSeconds = s;
        state.SetIterationTime(s);
        state.counters["rows_per_s"] = rows / s;
        state.counters["peak_MB"] = hwmKb / 1024.0;
        QFile::remove(script);
        QFile::remove(external);
    }
}

void BM_PeerInsertScript(benchmark::State& state)
{
    const int rows = rowCount();
    for (auto _ : state) {
        const QString db = freshDatabase(workDir(), QStringLiteral("peer.fdb"));
        const QString script = workDir().filePath(QStringLiteral("peer.sql"));
        writeScript(script, db, rows);
        long hwmKb = 0;
        const double s = runIsql(script, binFolder() + QStringLiteral("firebird"), &hwmKb);
        state.SetIterationTime(s);
        state.counters["rows_per_s"] = rows / s;
        state.counters["peak_MB"] = hwmKb / 1024.0;
        QFile::remove(script);
    }
}

} // namespace

BENCHMARK(BM_CsvImport)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PeerInsertScript)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PeerExternalTable)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(workDir().filePath(QStringLiteral("lock")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_oursSeconds > 0 && g_bulkSeconds > 0)
        std::printf("CSV import %.2f s, external table + INSERT ... SELECT %.2f s: ratio %.2f (target <= 1.00)\n",
                    g_oursSeconds, g_bulkSeconds, g_oursSeconds / g_bulkSeconds);
    return 0;
}
