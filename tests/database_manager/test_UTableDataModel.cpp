// The table browser's rows keep exact numerics and sub-millisecond times:
// shown without binary noise, written back digit for digit, and rows that
// hold them can be edited and deleted. Run on the embedded engine and on a
// Firebird server on loopback, whose drivers pass values the same way.

#include "UMainDataModule.h"

#include "DobrunDbFixture.h"
#include "FirebirdServerFixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace dobrun;
using dobruntest::DobrunDb;

namespace {

void exec(TMainDataModule& dm, const QString& sql)
{
    QSqlQuery q(dm.Database());
    if (!q.exec(sql))
        FAIL() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

// Every row of X, in the database's own text.
QStringList stored(TMainDataModule& dm)
{
    QSqlQuery q(dm.Database());
    QStringList out;
    if (!q.exec(QStringLiteral("SELECT ID, CAST(V AS VARCHAR(40)), CAST(B AS VARCHAR(40)), CAST(T AS VARCHAR(40)), "
                               "CAST(H AS VARCHAR(40)) FROM X ORDER BY ID"))) {
        ADD_FAILURE() << q.lastError().text().toStdString();
        return out;
    }
    while (q.next()) {
        QStringList vals;
        for (int i = 0; i < 5; ++i)
            vals << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << vals.join(u'|');
    }
    return out;
}

void exactValuesRoundTrip(TMainDataModule& dm)
{
    exec(dm, "CREATE TABLE X (ID INTEGER, V NUMERIC(9,4), B NUMERIC(18,4), T TIMESTAMP, H TIME, D DOUBLE PRECISION)");
    exec(dm, "INSERT INTO X VALUES (1, 1.2345, 12345678901234.5678, '2024-01-02 03:04:05.1234', '03:04:05.1234', 0.1)");
    exec(dm, "INSERT INTO X VALUES (2, -0.0001, -922337203685477.5807, '1999-12-31 23:59:59.9999', '23:59:59.9999', "
             "NULL)");
    exec(dm, "INSERT INTO X VALUES (3, 7, 1, '2000-01-01 00:00:00.0001', '00:00:00.0001', 2)");
    dm.OpenTable(QStringLiteral("X"));
    TTableDataModel& m = dm.ClientDataSet();
    ASSERT_EQ(m.rowCount(), 3);

    const auto shown = [&](int row, int col) { return m.data(m.index(row, col)).toString(); };
    EXPECT_EQ(shown(0, 1), QStringLiteral("1.2345"));
    EXPECT_EQ(shown(0, 2), QStringLiteral("12345678901234.5678"));
    EXPECT_EQ(shown(1, 1), QStringLiteral("-0.0001"));
    EXPECT_EQ(shown(1, 2), QStringLiteral("-922337203685477.5807"));
    EXPECT_EQ(shown(0, 5), QStringLiteral("0.1"));

    // Rows located through every kind of value: an edit of another column,
    // an edit of the exact value itself, a deletion.
    m.setData(m.index(0, 0), 10);
    m.setData(m.index(1, 2), QStringLiteral("98765432109876.5432"));
    m.removeRows(2, 1);
    ASSERT_NO_THROW(dm.ApplyPendingChanges());
    EXPECT_EQ(stored(dm), (QStringList{"2|-0.0001|98765432109876.5432|1999-12-31 23:59:59.9999|23:59:59.9999",
                                       "10|1.2345|12345678901234.5678|2024-01-02 03:04:05.1234|03:04:05.1234"}));

    // The row is found again by what the user typed, and an emptied decimal
    // cell is no value at all.
    m.setData(m.index(1, 2), QString());
    m.setData(m.index(1, 1), QStringLiteral("0.5"));
    ASSERT_NO_THROW(dm.ApplyPendingChanges());
    m.removeRows(0, 1);
    ASSERT_NO_THROW(dm.ApplyPendingChanges());
    m.insertRows(1, 1);
    m.setData(m.index(1, 0), 4);
    m.setData(m.index(1, 2), QStringLiteral("-12345678901234.5678"));
    ASSERT_NO_THROW(dm.ApplyPendingChanges());
    m.setData(m.index(1, 0), 5);
    ASSERT_NO_THROW(dm.ApplyPendingChanges());
    EXPECT_EQ(stored(dm), (QStringList{"2|0.5000|<null>|1999-12-31 23:59:59.9999|23:59:59.9999",
                                       "5|<null>|-12345678901234.5678|<null>|<null>"}));
    EXPECT_FALSE(dm.PendingChanges());
}

} // namespace

TEST_F(DobrunDb, ExactNumericsAndTimesRoundTripEmbedded)
{
    exactValuesRoundTrip(*dm);
}

TEST(DobrunTableData, ExactNumericsAndTimesRoundTripThroughTheServer)
{
    auto& fb = testsupport::FirebirdServer::shared();
    if (!fb.ok())
        GTEST_SKIP() << "no Firebird server could be started on loopback: " << fb.error().toStdString();
    dobruntest::ServerDatabase server(fb, QStringLiteral("dobrun-exact.gdb"));
    ASSERT_TRUE(server.created) << server.boxes.lastText().toStdString();
    server.dm.SetConnectionParams(server.path, fb.user(), false, fb.password());
    ASSERT_NO_THROW(server.dm.Open());
    exactValuesRoundTrip(server.dm);
}
