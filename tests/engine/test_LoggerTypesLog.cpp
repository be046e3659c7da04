#include "Logger.Types.Log.h"

#include <gtest/gtest.h>

namespace {

QByteArray wire(std::initializer_list<const char*> parts)
{
    // parts alternate name, value
    QByteArray out("\x1D");
    int i = 0;
    for (const char* p : parts) {
        if (i > 0)
            out += (i % 2) ? '\x1F' : '\x1E';
        out += p;
        ++i;
    }
    return out + '\x1D';
}

} // namespace

TEST(Log, WireText)
{
    TLog log;
    EXPECT_EQ(log.ToText(), QByteArray());
    log.SetField(QStringLiteral("ID"), QStringLiteral("5"));
    log.SetField(QStringLiteral("MSG"), QStringLiteral("x"));
    EXPECT_EQ(log.ToText(), QByteArray("\x1D" "ID\x1F" "5\x1E" "MSG\x1F" "x\x1D"));

    // Single-byte code page 1252 on the wire.
    log.SetMsg(QStringLiteral("Impressão"));
    EXPECT_EQ(log.ToText(), QByteArray("\x1D" "ID\x1F" "5\x1E" "MSG\x1F" "Impress\xE3o\x1D"));
}

TEST(Log, SetFieldMatchesNamesWithoutCaseAndAppendsUpperCase)
{
    TLog log;
    log.SetMsg(QStringLiteral("a"));
    log.SetField(QStringLiteral("msg"), QStringLiteral("b"));
    log.SetField(QStringLiteral("extra"), QStringLiteral("c"));
    log.SetField(QString(), QStringLiteral("ignored"));
    ASSERT_EQ(log.FieldCount(), 2);
    EXPECT_EQ(log.GetFieldName(0), "MSG");
    EXPECT_EQ(log.GetField(QStringLiteral("Msg")), "b");
    EXPECT_EQ(log.GetFieldName(1), "EXTRA");
    EXPECT_EQ(log.GetField(QStringLiteral("EXTRA")), "c");
    EXPECT_EQ(log.GetField(QStringLiteral("missing")), "");
    EXPECT_EQ(log.GetField(QString()), "");
    EXPECT_EQ(log.GetFieldName(2), "");
    EXPECT_EQ(log.GetFieldName(-1), "");
    log.Clear();
    EXPECT_EQ(log.FieldCount(), 0);
}

TEST(Log, DateTimeFormat)
{
    const QDate d(2024, 3, 5);
    const std::pair<QTime, const char*> cases[] = {
        {QTime(14, 7, 9, 45), "2024-03-05 14:07:09.045"},
        {QTime(0, 0, 0, 1), "2024-03-05 00:00:00.001"},
        {QTime(23, 59, 59, 999), "2024-03-05 23:59:59.999"},
        {QTime(0, 0, 0, 0), "2024-03-05"},  // midnight shows the date alone
    };
    for (const auto& [t, text] : cases)
        EXPECT_EQ(FormatLogDateTime(QDateTime(d, t)), text);
    TLog log;
    log.SetDateTime(QDateTime(d, QTime(8, 0)));
    EXPECT_EQ(log.GetField(QStringLiteral("DATETIME")), "2024-03-05 08:00:00.000");
}

TEST(Log, SeparatorBytesInsideValuesCannotBreakTheFraming)
{
    TLog log;
    log.SetId(7);
    log.SetMsg(QString::fromLatin1("a\x1D" "b\x1E" "c\x1F" "d", 7) + QChar(0) + QStringLiteral("e"));
    log.SetField(QString::fromLatin1("N\x1F" "AME"), QStringLiteral("v"));
    const QByteArray text = log.ToText();
    EXPECT_EQ(text, QByteArray("\x1D" "ID\x1F" "7\x1E" "MSG\x1F" "a b c d e\x1E" "N AME\x1F" "v\x1D"));
    const std::optional<TLog> back = TLog::FromText(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->FieldCount(), 3);
    EXPECT_EQ(back->GetField(QStringLiteral("MSG")), "a b c d e");
}

TEST(Log, FromTextAcceptsOnlyWholeRecords)
{
    const std::optional<TLog> ok = TLog::FromText(wire({"SENDER", "ravuna", "ID", "12", "SUBMSG", ""}));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->FieldCount(), 3);
    EXPECT_EQ(ok->GetField(QStringLiteral("id")), "12");
    EXPECT_EQ(ok->GetFieldName(2), "SUBMSG");
    EXPECT_EQ(ok->GetField(QStringLiteral("SUBMSG")), "");

    const QByteArray bad[] = {
        "", "\x1D", "ID\x1F" "5", "\x1D" "ID\x1F" "5", "\x1D" "ID5\x1D", "\x1D" "ID\x1F" "5\x1E\x1D",
        "\x1D" "A\x1F" "1\x1D\x1D" "B\x1F" "2\x1D",
    };
    for (const QByteArray& b : bad)
        EXPECT_FALSE(TLog::FromText(b).has_value()) << b.toHex().toStdString();
}

TEST(LogWireAssembler, RebuildsRecordsFromChunks)
{
    TLog big;
    big.SetSender(QStringLiteral("ravuna"));
    big.SetMsg(QString(2500, QLatin1Char('m')));
    const QByteArray text = big.ToText();

    TLogWireAssembler a;
    for (qsizetype pos = 0; pos < text.size(); pos += 1024) {
        const std::optional<TLog> got = a.Feed(QByteArrayView(text).sliced(pos, std::min<qsizetype>(1024, text.size() - pos)));
        if (pos + 1024 < text.size()) {
            EXPECT_FALSE(got.has_value());
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(got->GetField(QStringLiteral("MSG")).size(), 2500);
        }
    }
    EXPECT_FALSE(a.HasPending());

    // A record whose closing byte lands alone in the last chunk.
    const QByteArray exact = wire({"MSG", QByteArray(1024 - 5, 'x').constData()});
    ASSERT_EQ(exact.size(), 1025);
    EXPECT_FALSE(a.Feed(QByteArrayView(exact).first(1024)).has_value());
    EXPECT_TRUE(a.Feed("\x1D").has_value());

    // An abandoned record never merges with the next one.
    EXPECT_FALSE(a.Feed(QByteArrayView(text).first(1024)).has_value());
    const std::optional<TLog> next = a.Feed(wire({"ID", "9"}));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->FieldCount(), 1);
    EXPECT_EQ(next->GetField(QStringLiteral("ID")), "9");

    // Stray bytes outside a record are dropped.
    EXPECT_FALSE(a.Feed("garbage").has_value());
    EXPECT_FALSE(a.HasPending());
}
