#include "UPrintManQuorvel.h"

#include "UBasicObjs.h"

#include "DbFixture.h"
#include "EngineStart.h"
#include "FakeLogViewer.h"
#include "Logger.Types.Log.h"
#include "UConst.h"
#include "UResultsetMan.h"
#include "UScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testsupport::TempDatabase;

namespace {

// ---------------------------------------------------------------- stand-ins

// What a target saw, kept outside the target so it outlives Finish.
struct Journal {
    std::vector<std::string> events;
    std::vector<std::string> labels; // the first object's text at each label
    int endJobs = 0;
    bool failedAtEnd = false;
    int destroyed = 0;
    std::string str(size_t from = 0) const
    {
        std::string s;
        for (size_t i = from; i < events.size(); ++i)
            s += (s.empty() ? "" : " ") + events[i];
        return s;
    }
};

class RecordingTarget : public TBaseDedicatePrint {
public:
    explicit RecordingTarget(Journal& j)
        : j_(j)
    {
    }
    ~RecordingTarget() override { ++j_.destroyed; }
    QString ClassName() const override { return QStringLiteral("TRecordingPrint"); }
    void SetManager(TPrintManager* m) override
    {
        TBaseDedicatePrint::SetManager(m);
        j_.events.push_back("manager");
    }
    void Prepare() override { j_.events.push_back("prepare"); }
    bool Setup() override
    {
        j_.events.push_back("setup");
        if (copies > 1)
            Manager()->SetCopies(copies);
        return setupResult;
    }
    void StartJob() override { j_.events.push_back("start"); }
    void EndJob() override
    {
        j_.events.push_back("end");
        ++j_.endJobs;
        j_.failedAtEnd = Manager()->JobFailed();
    }
    bool NewCopy() override
    {
        j_.events.push_back("newcopy");
        printedInCopy = 0;
        if (onNewCopy)
            onNewCopy();
        return newCopyResult;
    }
    void PrintLabel(TLabelBody& body) override
    {
        TBaseDedicatePrint::PrintLabel(body);
        ++printedInCopy;
        ++printed;
        auto* first = body.Count() ? dynamic_cast<TTextObject*>(body.GetObject(0)) : nullptr;
        std::string text = first ? first->ParsedText.toStdString() : std::string("-");
        j_.events.push_back("L" + text);
        j_.labels.push_back(text);
        if (failAt == printed)
            throw std::runtime_error("device failed");
    }
    int LabelDone() override
    {
        j_.events.push_back("done");
        return 0;
    }
    int GetProgress() override { return int(printed % 101); }
    bool MustStop(bool abort) override { return MaxPrintReached(abort, printedInCopy); }
    bool UsesCells() const override { return cells; }
    void NextCell() override { j_.events.push_back("skip"); }

    bool setupResult = true;
    bool newCopyResult = true;
    bool cells = false;
    int copies = 1;
    int failAt = -1;
    int printedInCopy = 0;
    int printed = 0;
    std::function<void()> onNewCopy;

private:
    Journal& j_;
};

// ---------------------------------------------------------------- fixture

class PrintManager : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::startEngine();
    }

    void SetUp() override
    {
        qputenv("RAVUNA_LOG_SOCKET", QFile::encodeName(tmp.file(QStringLiteral("viewer.sock"))));
        db = std::make_unique<TempDatabase>(TempDatabase::SQLite);
        db->exec(QStringLiteral("CREATE TABLE ITENS (ID INTEGER, QTD VARCHAR(5), VALOR INTEGER)"));
        ds.Connection = &db->conn;
        rs = std::make_unique<TResultSetManager>(&ds, &script);
        rs->SQLText = QStringLiteral("SELECT ID, QTD, VALOR FROM ITENS ORDER BY ID");
        TGLabel::SetResultSetManagerHooks([this] { return rs.get(); }, [](TResultSetManager*) {});
        doc = std::make_unique<TGLabel>();
        TGLabel::SetResultSetManagerHooks({}, {});
        text(QStringLiteral("[[FieldValue(\"ID\")]]"));
        pm = std::make_unique<TPrintManager>(script);
        pm->SetSettingsReader([this](const QString& key, bool def) {
            auto it = settings.find(key.toStdString());
            return it == settings.end() ? def : it->second;
        });
    }

    TTextObject* text(const QString& t)
    {
        auto* o = static_cast<TTextObject*>(doc->Body().Add(std::make_unique<TTextObject>(doc->Body())));
        o->Text = t;
        return o;
    }
    TShapeObject* shape()
    {
        return static_cast<TShapeObject*>(doc->Body().Add(std::make_unique<TShapeObject>(doc->Body())));
    }

    // Rows with ids 1..n; QTD holds the given texts, VALOR the id times 10.
    void rows(std::vector<const char*> qtd)
    {
        for (const char* q : qtd)
            addRow(q);
    }
    void addRow(const char* qtd)
    {
        ++nextId;
        db->exec(QStringLiteral("INSERT INTO ITENS VALUES (%1, '%2', %3)")
                     .arg(nextId)
                     .arg(QString::fromUtf8(qtd))
                     .arg(nextId * 10));
    }
    void rowCount(int n)
    {
        for (int i = 0; i < n; ++i)
            addRow("1");
    }

    std::unique_ptr<RecordingTarget> target()
    {
        auto t = std::make_unique<RecordingTarget>(journal);
        return t;
    }
    int print(std::unique_ptr<RecordingTarget> t)
    {
        const int r = pm->Print(*doc, std::move(t));
        return r;
    }
    std::string labels() const
    {
        std::string s;
        for (const auto& l : journal.labels)
            s += (s.empty() ? "" : ",") + l;
        return s;
    }

    testsupport::TempDir tmp;
    std::unique_ptr<TempDatabase> db;
    TSqlDataSet ds;
    TScripting script;
    std::unique_ptr<TResultSetManager> rs;
    std::unique_ptr<TGLabel> doc;
    std::unique_ptr<TPrintManager> pm;
    std::map<std::string, bool> settings;
    Journal journal;
    int nextId = 0;
};

} // namespace

// ---------------------------------------------------------------- data jobs

TEST_F(PrintManager, WalksRecordsWithTheirCopiesInTargetProtocolOrder)
{
    // "abc" and a missing field count as one copy; 0 and negative counts
    // print nothing.
    rows({"2", "abc", "0", "-3", "1"});
    doc->RepeatPrintByField = true;
    doc->RepeatPrintFieldName = QStringLiteral("qtd");
    std::vector<int> progress;
    pm->OnProgress = [&](TPrintManager& sender, bool& abort, int percent) {
        EXPECT_EQ(&sender, pm.get());
        EXPECT_FALSE(abort);
        progress.push_back(percent);
    };

    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(journal.str(), "manager prepare setup start L1 L1 done L2 done L5 done end");
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4, 100}));
    EXPECT_EQ(journal.endJobs, 1);
    EXPECT_FALSE(journal.failedAtEnd);
    // The whole query's counts, selection ignored.
    EXPECT_EQ(rs->RecordCount(), 5);

    doc->RepeatPrintFieldName = QStringLiteral("NOPE");
    journal = {};
    pm->Finish();
    EXPECT_EQ(journal.destroyed, 1);
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(labels(), "1,2,3,4,5");
}

TEST_F(PrintManager, EmptyQueryStillOpensAndClosesTheJob)
{
    std::vector<int> progress;
    pm->OnProgress = [&](TPrintManager&, bool&, int percent) { progress.push_back(percent); };
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(journal.str(), "manager prepare setup start end");
    EXPECT_EQ(progress, std::vector<int>{100});
}

TEST_F(PrintManager, CancelledSetupPrintsNothing)
{
    rows({"1", "1"});
    auto t = target();
    t->setupResult = false;
    EXPECT_EQ(print(std::move(t)), 0);
    EXPECT_EQ(journal.str(), "manager prepare setup");
    EXPECT_EQ(journal.endJobs, 0);
}

TEST_F(PrintManager, CopiesReopenTheQueryClearVariablesAndResetTotals)
{
    rows({"1", "1"});
    TTextObject* second = text(QStringLiteral("[[Sum(\"VALOR\")]]/[[Var(\"n\")]]"));
    script.SetVariable(QStringLiteral("n"), QStringLiteral("stale"));
    auto t = target();
    t->copies = 3;
    RecordingTarget* raw = t.get();
    // The third copy is refused.
    t->onNewCopy = [&] { raw->newCopyResult = raw->Manager()->CopyCounter() < 3; };
    std::vector<std::string> seen;
    pm->OnProgress = [&](TPrintManager&, bool&, int percent) {
        if (percent == 100)
            return;
        seen.push_back(second->ParsedText.toStdString());
        script.SetVariable(QStringLiteral("n"), QStringLiteral("set"));
        // The second copy sees a row added during the first.
        if (seen.size() == 2)
            addRow("1");
    };

    EXPECT_EQ(print(std::move(t)), 1);
    EXPECT_EQ(journal.str(), "manager prepare setup start L1 done L2 done newcopy L1 done L2 done L3 done newcopy end");
    // Totals of one pass over each copy's rows; variables gone at each copy.
    EXPECT_EQ(seen, (std::vector<std::string>{"30/", "30/set", "60/", "60/set", "60/set"}));
    EXPECT_EQ(journal.endJobs, 1);
    EXPECT_EQ(rs->RowCount(), 0); // closed at the end
}

TEST_F(PrintManager, LabelRepeatCountAndOneLabelPerRecordWithoutField)
{
    rows({"9", "9"});
    doc->RepeatPrintTimes = 3;
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(journal.str(4), "L1 L1 L1 done L2 L2 L2 done end");

    for (int repeat : {0, -1}) {
        journal = {};
        doc->RepeatPrintTimes = repeat;
        EXPECT_EQ(pm->Print(*doc, target()), 1);
        EXPECT_EQ(journal.str(), "manager prepare setup start end") << repeat;
    }
}

TEST_F(PrintManager, AbortAndMaximumStopAfterTheCurrentLabel)
{
    rowCount(6);
    int calls = 0;
    pm->OnProgress = [&](TPrintManager&, bool& abort, int percent) {
        if (percent != 100 && ++calls == 2)
            abort = true;
    };
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(journal.str(4), "L1 done L2 done end");

    pm->OnProgress = nullptr;
    journal = {};
    doc->UseMaxPrint = true;
    doc->MaxPrint = 4;
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(labels(), "1,2,3,4");
    EXPECT_EQ(journal.endJobs, 1);
}

TEST_F(PrintManager, MaxPrintStopRule)
{
    struct Case {
        bool use;
        int max;
        int printed;
        bool abort;
        bool stop;
    } cases[] = {
        {false, 1, 5, false, false}, {false, 1, 5, true, true}, {true, 5, 4, false, false},
        {true, 5, 5, false, true},   {true, 5, 6, false, true}, {true, 5, 0, true, true},
    };
    rowCount(1);
    auto t = target();
    RecordingTarget* raw = t.get();
    pm->Print(*doc, std::move(t));
    for (const Case& c : cases) {
        doc->UseMaxPrint = c.use;
        doc->MaxPrint = c.max;
        raw->printedInCopy = c.printed;
        EXPECT_EQ(raw->MustStop(c.abort), c.stop) << c.use << " " << c.max << " " << c.printed << " " << c.abort;
    }
}

TEST_F(PrintManager, FailuresCloseTheJobAndPropagate)
{
    rowCount(5);
    auto t = target();
    t->failAt = 3;
    EXPECT_THROW(print(std::move(t)), std::runtime_error);
    EXPECT_EQ(journal.str(4), "L1 done L2 done L3 end");
    EXPECT_TRUE(journal.failedAtEnd);
    EXPECT_EQ(rs->RowCount(), 0);
    EXPECT_EQ(journal.destroyed, 0); // held until Finish
    pm->Finish();
    EXPECT_EQ(journal.destroyed, 1);

    // The query fails when the copy opens it, after the job started.
    journal = {};
    auto t2 = target();
    t2->copies = 2;
    pm->OnProgress = [&](TPrintManager&, bool&, int) { rs->SQLText = QStringLiteral("   "); };
    try {
        print(std::move(t2));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A consulta SQL está vazia. Impossível proseguir."));
    }
    EXPECT_EQ(journal.endJobs, 1);
    EXPECT_TRUE(journal.failedAtEnd);

    // A job handed over without Finish frees the previous target.
    journal = {};
    pm->OnProgress = nullptr;
    rs->SQLText = QStringLiteral("SELECT ID, QTD, VALOR FROM ITENS ORDER BY ID");
    pm->Print(*doc, target());
    EXPECT_EQ(journal.destroyed, 1);
}

TEST_F(PrintManager, SelectionPrintsTheChosenRecordsInTheirOrder)
{
    rows({"2", "1", "1", "3", "1"});
    doc->RepeatPrintByField = true;
    doc->RepeatPrintFieldName = QStringLiteral("QTD");
    rs->SetStoredSelection({4, 2});
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(labels(), "4,4,4,2");
    EXPECT_EQ(journal.str(4), "L4 L4 L4 done L2 done end");

    // One chosen record, as the design preview prints it, with its copies,
    // at every copy of the job.
    journal = {};
    rs->SetStoredSelection({1});
    auto t = target();
    t->copies = 2;
    pm->Print(*doc, std::move(t));
    EXPECT_EQ(labels(), "1,1,1,1");

    // With grouping the selected records still print exactly once each.
    journal = {};
    rs->SetStoredSelection({5, 1, 4});
    doc->GroupLabels = true;
    doc->Page().LabelsAcross = 2;
    doc->Page().LabelsDown = 2;
    pm->Print(*doc, target());
    std::multiset<std::string> got(journal.labels.begin(), journal.labels.end());
    EXPECT_EQ(got, (std::multiset<std::string>{"1", "1", "4", "4", "4", "5"}));
}

// ---------------------------------------------------------------- groups

struct GroupCase {
    const char* name;
    int across, down;
    bool topBottom;
    std::vector<const char*> copies; // one entry per record
    int groupCount, cellsPerGroup;
    std::vector<int64_t> labels, blank;
    std::vector<std::pair<int, int>> starts; // recNo, copyIndex
};

class PrintGroups : public PrintManager, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(PrintGroups, Layout)
{
    const GroupCase& c = GetParam();
    rows(c.copies);
    doc->RepeatPrintByField = true;
    doc->RepeatPrintFieldName = QStringLiteral("QTD");
    doc->GroupLabels = true;
    doc->Page().LabelsAcross = c.across;
    doc->Page().LabelsDown = c.down;
    doc->PrintTopBottom = c.topBottom;
    // Run a job to bind the manager to the label, then lay out a copy.
    pm->Print(*doc, target());
    rs->ResetSelection();
    rs->Open();
    const int64_t total = pm->CountLabels();
    const int64_t pages = (total + c.across * c.down - 1) / (c.across * c.down);
    int groupCount = 0, cellsPerGroup = 0;
    TInfoGroupPrintArray groups;
    pm->CalcPrintGroups(total, pages, groupCount, cellsPerGroup, groups);
    EXPECT_EQ(groupCount, c.groupCount);
    EXPECT_EQ(cellsPerGroup, c.cellsPerGroup);
    ASSERT_EQ(groups.size(), c.labels.size());
    for (size_t g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].labelsLeft, c.labels[g]) << g;
        EXPECT_EQ(groups[g].blankCells, c.blank[g]) << g;
        EXPECT_EQ(groups[g].recNo, c.starts[g].first) << g;
        EXPECT_EQ(groups[g].copyIndex, c.starts[g].second) << g;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PrintGroups,
    ::testing::Values(
        // Ten labels by column on 3 x 4: two full columns, two in the third.
        GroupCase{"Columns", 3, 4, true, {"1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}, 3, 4,
                  {4, 4, 2}, {0, 0, 2}, {{1, 0}, {5, 0}, {9, 0}}},
        // Nine labels by row on 2 x 3 over two pages.
        GroupCase{"Rows", 2, 3, false, {"1", "1", "1", "1", "1", "1", "1", "1", "1"}, 3, 2,
                  {4, 3, 2}, {0, 1, 2}, {{1, 0}, {5, 0}, {8, 0}}},
        // One record of 20 copies over rows of 8: groups start inside it.
        GroupCase{"InsideRecord", 8, 3, false, {"20"}, 3, 8, {8, 8, 4}, {0, 0, 4}, {{1, 0}, {1, 8}, {1, 16}}},
        // A group ends exactly at a record's last copy: the next starts on
        // the next record.
        GroupCase{"RecordBoundary", 2, 2, false, {"3", "2"}, 2, 2, {3, 2}, {1, 2}, {{1, 0}, {2, 0}}},
        GroupCase{"InsideSecondRecord", 2, 2, false, {"2", "3"}, 2, 2, {3, 2}, {1, 2}, {{1, 0}, {2, 1}}},
        // One column: a group per row; one row left to right: a group per
        // cell.
        GroupCase{"OneColumn", 1, 3, true, {"1", "1", "1", "1"}, 3, 1, {2, 2, 0}, {0, 0, 2},
                  {{1, 0}, {3, 0}, {5, 0}}},
        GroupCase{"OneRow", 3, 1, false, {"1", "1", "1", "1"}, 3, 1, {2, 1, 1}, {0, 1, 1},
                  {{1, 0}, {3, 0}, {4, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintManager, GroupedCellsOnAPageTarget)
{
    // Row grouping on 2 x 3 with nine records: rows stay contiguous across
    // both pages; the empty cell of the middle row is passed over.
    rowCount(9);
    doc->GroupLabels = true;
    doc->Page().LabelsAcross = 2;
    doc->Page().LabelsDown = 3;
    auto t = target();
    t->cells = true;
    pm->Print(*doc, std::move(t));
    std::string cells;
    for (size_t i = 4; i < journal.events.size(); ++i)
        if (journal.events[i] != "done")
            cells += journal.events[i] + " ";
    EXPECT_EQ(cells, "L1 L2 L5 L6 L8 L9 L3 L4 L7 end ");

    // Four labels by column on 2 x 3: two per column, the last cell of the
    // first column stays empty.
    journal = {};
    db->exec(QStringLiteral("DELETE FROM ITENS WHERE ID > 4"));
    doc->PrintTopBottom = true;
    auto t2 = target();
    t2->cells = true;
    pm->Print(*doc, std::move(t2));
    cells.clear();
    for (size_t i = 4; i < journal.events.size(); ++i)
        if (journal.events[i] != "done")
            cells += journal.events[i] + " ";
    EXPECT_EQ(cells, "L1 L2 skip L3 L4 end ");
}

// Every layout prints every label exactly once and never asks for more
// cells than the pages hold (records with 0 copies included).
TEST_F(PrintManager, EveryLayoutPrintsEachLabelOnce)
{
    const char* copies[] = {"1", "3", "0", "2", "5", "1", "1", "4", "2", "1", "7", "1"};
    doc->RepeatPrintByField = true;
    doc->RepeatPrintFieldName = QStringLiteral("QTD");
    doc->GroupLabels = true;
    text(QString());
    for (int records = 0; records <= 12; ++records) {
        if (records > 0)
            addRow(copies[records - 1]);
        std::multiset<std::string> want;
        int64_t total = 0;
        for (int r = 0; r < records; ++r)
            for (int k = 0; k < std::atoi(copies[r]); ++k, ++total)
                want.insert(std::to_string(r + 1));
        for (int across = 1; across <= 4; ++across)
            for (int down = 1; down <= 4; ++down)
                for (bool tb : {false, true}) {
                    doc->Page().LabelsAcross = across;
                    doc->Page().LabelsDown = down;
                    doc->PrintTopBottom = tb;
                    journal = {};
                    auto t = target();
                    t->cells = true;
                    ASSERT_EQ(pm->Print(*doc, std::move(t)), 1);
                    std::multiset<std::string> got(journal.labels.begin(), journal.labels.end());
                    const int64_t cellsUsed =
                        int64_t(std::count_if(journal.events.begin(), journal.events.end(), [](const std::string& e) {
                            return e == "skip" || e[0] == 'L';
                        }));
                    const int64_t perPage = across * down;
                    const int64_t pages = (total + perPage - 1) / perPage;
                    EXPECT_EQ(got, want) << records << " " << across << "x" << down << " " << tb;
                    EXPECT_LE(cellsUsed, pages * perPage) << records << " " << across << "x" << down << " " << tb;
                }
    }
}

// ---------------------------------------------------------------- static jobs

TEST_F(PrintManager, StaticJobPrintsTheRepeatCountPerCopy)
{
    static_cast<TTextObject*>(doc->Body().GetObject(0))->Text = QStringLiteral("x");
    doc->RepeatPrintTimes = 2;
    auto t = target();
    t->copies = 3;
    RecordingTarget* raw = t.get();
    t->onNewCopy = [&] { raw->newCopyResult = raw->Manager()->CopyCounter() < 3; };
    EXPECT_EQ(pm->PrintStatic(*doc, std::move(t)), 1);
    EXPECT_EQ(journal.str(), "manager prepare setup start Lx Lx done newcopy Lx Lx done newcopy end");
    EXPECT_EQ(pm->ResultSet(), nullptr);

    journal = {};
    doc->RepeatPrintTimes = 0;
    EXPECT_EQ(pm->PrintStatic(*doc, target()), 1);
    EXPECT_EQ(journal.str(), "manager prepare setup start done end");

    journal = {};
    auto t2 = target();
    t2->setupResult = false;
    EXPECT_EQ(pm->PrintStatic(*doc, std::move(t2)), 0);
    EXPECT_EQ(journal.endJobs, 0);

    journal = {};
    doc->RepeatPrintTimes = 4;
    doc->UseMaxPrint = true;
    doc->MaxPrint = 3;
    auto t3 = target();
    t3->failAt = 99;
    EXPECT_EQ(pm->PrintStatic(*doc, std::move(t3)), 1);
    EXPECT_EQ(journal.str(4), "Lx Lx Lx end");

    journal = {};
    auto t4 = target();
    t4->failAt = 2;
    EXPECT_THROW(pm->PrintStatic(*doc, std::move(t4)), std::runtime_error);
    EXPECT_EQ(journal.endJobs, 1);
    EXPECT_TRUE(journal.failedAtEnd);
}

// ---------------------------------------------------------------- object ids and log

TEST_F(PrintManager, ObjectIdsAreShortUniqueAndStablePerJob)
{
    rowCount(2);
    for (int i = 0; i < 20; ++i)
        text(QString());
    pm->Print(*doc, target());
    std::set<QString> ids;
    TLabelBody& body = doc->Body();
    for (int i = 0; i < body.Count(); ++i) {
        const TBasicObject* o = body.GetObject(i);
        const QString id = pm->ObjectId(o);
        EXPECT_LE(id.size(), 8);
        EXPECT_EQ(id, id.toUpper());
        EXPECT_EQ(pm->ObjectId(o), id);
        ids.insert(id);
    }
    EXPECT_EQ(int(ids.size()), body.Count());
    const QString first = pm->ObjectId(body.GetObject(0));
    const QString last = pm->ObjectId(body.GetObject(body.Count() - 1));
    EXPECT_EQ(first, QStringLiteral("1"));
    EXPECT_EQ(last, QStringLiteral("15")); // 21 in hex

    // The next job over other objects gives out the same ids again.
    pm->Finish();
    body.RemoveObject(body.GetObject(0));
    shape();
    pm->Print(*doc, target());
    EXPECT_EQ(pm->ObjectId(body.GetObject(0)), QStringLiteral("1"));
    EXPECT_EQ(pm->ObjectId(body.GetObject(body.Count() - 1)), QStringLiteral("15"));
}

TEST_F(PrintManager, LogEntriesChainUnderTheirParents)
{
    logtest::FakeViewer viewer(tmp.file(QStringLiteral("viewer.sock")));
    rows({"2", "1"});
    doc->RepeatPrintByField = true;
    doc->RepeatPrintFieldName = QStringLiteral("QTD");
    shape();

    pm->Print(*doc, target()); // logging off
    EXPECT_TRUE(logtest::allRecords(viewer).empty());

    settings["log-print"] = true;
    pm->Print(*doc, target());
    const std::vector<TLog> recs = logtest::allRecords(viewer);
    ASSERT_FALSE(recs.empty());
    std::map<QString, QString> parentOf, msgOf;
    int roots = 0;
    for (const TLog& r : recs) {
        EXPECT_NE(r.GetField(QStringLiteral("ID")), QStringLiteral("0"));
        EXPECT_EQ(r.GetField(QStringLiteral("SENDER")), QStringLiteral("ravuna"));
        parentOf[r.GetField(QStringLiteral("ID"))] = r.GetField(QStringLiteral("PARENTID"));
        msgOf[r.GetField(QStringLiteral("ID"))] = r.GetField(QStringLiteral("MSG"));
        roots += r.GetField(QStringLiteral("PARENTID")) == QStringLiteral("0");
    }
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(recs.front().GetField(QStringLiteral("MSG")), QStringLiteral("Iniciando impressão"));
    EXPECT_EQ(recs.back().GetField(QStringLiteral("MSG")), QStringLiteral("Impressão terminada!"));
    auto parentMsg = [&](const TLog& r) { return msgOf[parentOf[r.GetField(QStringLiteral("ID"))]]; };
    std::vector<std::string> lines;
    for (const TLog& r : recs) {
        const QString msg = r.GetField(QStringLiteral("MSG"));
        // Every child's parent was sent before it.
        if (r.GetField(QStringLiteral("PARENTID")) != QStringLiteral("0")) {
            EXPECT_TRUE(parentOf.count(r.GetField(QStringLiteral("PARENTID")))) << msg.toStdString();
        }
        if (msg == QStringLiteral("DedicatePrinter") || msg.startsWith(u"Total") || msg.startsWith(u"Imprimindo") ||
            msg.startsWith(u"Movido") || msg.startsWith(u"Preparando"))
            lines.push_back((msg + u'|' + r.GetField(QStringLiteral("SUBMSG")) + u'<' + parentMsg(r)).toStdString());
    }
    const std::vector<std::string> want = {
        "DedicatePrinter|TRecordingPrint<Iniciando impressão",
        "Total Linhas|2<Iniciando impressão",
        "Total Etiquetas|3<Iniciando impressão",
        "Imprimindo etiqueta|1 de 3<Iniciando impressão da cópia",
        "Movido para registro|1<Imprimindo etiqueta",
        "Imprimindo cópia da etiqueta|0 de 2<Imprimindo etiqueta",
        "Imprimindo Objetos|<Imprimindo etiqueta",
        "Preparando TTextObject|1<Imprimindo Objetos",
        "Preparando TShapeObject|2<Imprimindo Objetos",
        "Imprimindo etiqueta|2 de 3<Iniciando impressão da cópia",
        "Movido para registro|1<Imprimindo etiqueta",
        "Imprimindo cópia da etiqueta|1 de 2<Imprimindo etiqueta",
        "Imprimindo Objetos|<Imprimindo etiqueta",
        "Preparando TTextObject|1<Imprimindo Objetos",
        "Preparando TShapeObject|2<Imprimindo Objetos",
        "Imprimindo etiqueta|3 de 3<Iniciando impressão da cópia",
        "Movido para registro|2<Imprimindo etiqueta",
        "Imprimindo cópia da etiqueta|0 de 1<Imprimindo etiqueta",
        "Imprimindo Objetos|<Imprimindo etiqueta",
        "Preparando TTextObject|1<Imprimindo Objetos",
        "Preparando TShapeObject|2<Imprimindo Objetos",
    };
    EXPECT_EQ(lines, want);

    // A cancelled setup still ends its log.
    auto t = target();
    t->setupResult = false;
    const size_t before = logtest::allRecords(viewer).size();
    pm->Print(*doc, std::move(t));
    const std::vector<TLog> after = logtest::allRecords(viewer);
    ASSERT_GT(after.size(), before);
    EXPECT_EQ(after.back().GetField(QStringLiteral("MSG")), QStringLiteral("Impressão terminada!"));
}

TEST_F(PrintManager, MissingViewerNeverFailsOrSlowsTheJob)
{
    settings["log-print"] = true;
    rowCount(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(journal.labels.size(), 50u);
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST_F(PrintManager, DebugImagesGoToThePerUserFolder)
{
    rowCount(1);
    const QString folder = UserDataFolder() + QStringLiteral("debug-imgs/");
    QDir(folder).removeRecursively();
    QFile::remove(UserDataFolder() + QStringLiteral("debug-imgs"));

    pm->Print(*doc, target());
    EXPECT_FALSE(pm->DebugImages());
    EXPECT_FALSE(QFileInfo::exists(folder));

    settings["debug-buffer-images"] = true;
    pm->Print(*doc, target());
    EXPECT_TRUE(pm->DebugImages());
    EXPECT_EQ(pm->DebugFolder(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // Debug copies land in the folder, under plain names only.
    QImage img(4, 3, QImage::Format_RGB888);
    img.fill(Qt::black);
    EXPECT_TRUE(pm->SaveDebugImage(img, QStringLiteral("1.bmp")));
    EXPECT_EQ(QImage(folder + QStringLiteral("1.bmp")).size(), QSize(4, 3));
    EXPECT_TRUE(pm->SaveDebugFile(QStringLiteral("ppla-prog.txt"), "abc"));
    EXPECT_EQ(testsupport::readAll(folder + QStringLiteral("ppla-prog.txt")), QByteArray("abc"));
    for (const char* bad : {"../x.bmp", "a/b.bmp", "", ".."})
        EXPECT_FALSE(pm->SaveDebugFile(QString::fromUtf8(bad), "x")) << bad;
    EXPECT_FALSE(QFileInfo::exists(UserDataFolder() + QStringLiteral("x.bmp")));

    // A file in the folder's place: the job prints, without debug images.
    QDir(folder).removeRecursively();
    testsupport::writeAll(UserDataFolder() + QStringLiteral("debug-imgs"), "x");
    journal = {};
    EXPECT_EQ(print(target()), 1);
    EXPECT_EQ(labels(), "1");
    EXPECT_FALSE(pm->DebugImages());
    EXPECT_FALSE(pm->SaveDebugFile(QStringLiteral("y.txt"), "x"));
    QFile::remove(UserDataFolder() + QStringLiteral("debug-imgs"));
}

TEST_F(PrintManager, SettingsComeFromTheSettingsFile)
{
    rowCount(1);
    TPrintManager fresh(script);
    testsupport::writeAll(UserDataFolder() + QStringLiteral("settings.ini"),
                          "[MAIN]\r\nlog-print=1\r\ndebug-buffer-images=0\r\n");
    fresh.Print(*doc, target());
    EXPECT_TRUE(fresh.Logger().Enabled());
    EXPECT_FALSE(fresh.DebugImages());
    testsupport::writeAll(UserDataFolder() + QStringLiteral("settings.ini"), "[MAIN]\r\nlog-print=0\r\n");
    fresh.Print(*doc, target());
    EXPECT_FALSE(fresh.Logger().Enabled());
    QFile::remove(UserDataFolder() + QStringLiteral("settings.ini"));
}
