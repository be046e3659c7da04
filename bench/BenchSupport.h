#pragma once

// What the benchmarks share: a table of generated rows behind a result-set
// manager (and a print manager for the print jobs), and a main for the
// benchmarks that draw.

#include "UConst.h"
#include "UPrintManQuorvel.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USqlConnection.h"

#include "PeakRss.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>
#include <memory>

namespace bench {

// Rows made by SQL in a database of a temporary folder, read through a
// result-set manager.
struct DataSource {
    QTemporaryDir dir;
    TSqlConnection conn;
    TSqlDataSet ds{&conn, {}};
    TScripting script;
    std::unique_ptr<TResultSetManager> rs;

    // Opens the database, runs the statements that build the table and
    // gives the result set its query. A failure ends the benchmark.
    void Open(const QString& driver, const QString& database, std::initializer_list<QString> statements,
              const QString& select)
    {
        conn.DriverName = driver;
        conn.Params = {QStringLiteral("Database=") + database};
        conn.Open();
        QSqlQuery q(conn.Database());
        for (const QString& statement : statements)
            if (!q.exec(statement))
                qFatal("%s", qPrintable(q.lastError().text()));
        rs = std::make_unique<TResultSetManager>(&ds, &script);
        rs->SQLText = select;
    }
};

// An embedded Firebird table ITENS of `rows` generated rows (ID, CODIGO,
// DESCRICAO, PRECO, QUANTIDADE) in a copy of the empty database that lies
// beside the benchmark, read by a SELECT of all five columns.
struct FirebirdItems : DataSource {
    QString path;

    explicit FirebirdItems(int rows)
    {
        path = dir.filePath(QStringLiteral("bench.fdb"));
        if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/local.bakempty"), path))
            qFatal("no local.bakempty beside the benchmark");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        Open(QStringLiteral("Firebird"), path,
             {QStringLiteral("CREATE TABLE ITENS (ID INTEGER NOT NULL, CODIGO VARCHAR(20), DESCRICAO "
                             "VARCHAR(60), PRECO NUMERIC(10,2), QUANTIDADE INTEGER)"),
              QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                             "INSERT INTO ITENS VALUES (:I, 'P' || :I, 'Produto de teste número ' || :I, :I / 100.0, "
                             "MOD(:I, 7)); I = I + 1; END END")
                  .arg(rows)},
             QStringLiteral("SELECT ID, CODIGO, DESCRICAO, PRECO, QUANTIDADE FROM ITENS"));
    }
};

// An SQLite table of `rows` generated rows (`columns` computes them from i,
// 1 to rows) for print jobs: the per-user folder inside the temporary
// folder, and a print manager that reads no stored settings.
struct PrintSource : DataSource {
    std::unique_ptr<TPrintManager> pm;

    PrintSource(const QString& create, int rows, const QString& columns, const QString& select)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
        InitializeProgramValues();
        Open(QStringLiteral("SQLite"), dir.filePath(QStringLiteral("bench.sqlite")),
             {create, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO ITENS SELECT %2 FROM n")
                          .arg(rows)
                          .arg(columns)},
             select);
        pm = std::make_unique<TPrintManager>(script);
        pm->SetSettingsReader([](const QString&, bool) { return false; });
    }
};

// Keeps each benchmark's time, so that a main can print the ratio of two.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints "ratio <what>: <over / under> (<target>)" when both ran.
    void PrintRatio(const std::string& over, const std::string& under, const char* what, const char* target) const
    {
        const auto a = times.find(over);
        const auto b = times.find(under);
        if (a != times.end() && b != times.end() && b->second > 0)
            std::printf("ratio %s: %.2f (%s)\n", what, a->second / b->second, target);
    }
    std::map<std::string, double> times;
};

// Runs the benchmarks inside a QApplication, on the offscreen platform
// unless another one is asked for.
inline int RunWithApplication(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
