#pragma once

// What the benchmarks share: a table of generated rows behind a result-set
// manager (and a print manager for the print jobs), and a main for the
// benchmarks that draw.

#include "UConst.h"
#include "UPrintManQuorvel.h"
#include "UResultsetMan.h"
#include "UScript.h"
#include "USqlConnection.h"

#include <QApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <initializer_list>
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
