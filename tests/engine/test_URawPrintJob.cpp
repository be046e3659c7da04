#include "URawPrintJob.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

struct MemoryJob {
    std::shared_ptr<TRawCapture> capture = std::make_shared<TRawCapture>();
    std::unique_ptr<TRawPrintJob> job =
        std::make_unique<TRawPrintJob>(std::make_unique<TMemoryRawTransport>(capture));
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace

TEST(CommandTokens, ConversionPerLanguage)
{
    using L = TRawLanguage;
    struct Case { L lang; QByteArray in; QByteArray out; };
    const Case cases[] = {
        // A real break is dropped; only the token makes the line end.
        {L::EPL2, "N<LF>\n", "N\x0A"},
        {L::EPL2, "A\r\nB\rC", "ABC"},
        {L::EPL2, "<SOH><STX><CR><LF><ESC>", bytes({0x01, 0x02, 0x0D, 0x0A, 0x1B})},
        {L::PPLA, "<STX>L<CR>", bytes({0x02, 'L', 0x0D})},
        {L::PPLA, "x<LF>y", "x<LF>y"},
        {L::PPLA, "<ESC>\n<SOH>", bytes({0x1B, 0x01})},
        // Matching is case-sensitive and tokens never form from parts.
        {L::EPL2, "<cr><Lf><stx>", "<cr><Lf><stx>"},
        {L::EPL2, "<<STX>>", bytes({'<', 0x02, '>'})},
        {L::EPL2, "<S<SOH>OH>", bytes({'<', 'S', 0x01, 'O', 'H', '>'})},
        {L::EPL2, "<CR", "<CR"},
        // Line ends go first, so a token split by one still counts.
        {L::EPL2, "<C\r\nR>", bytes({0x0D})},
        // ZPL II text is written as it is.
        {L::ZPL2, "^XA<CR>\r\n^XZ\r\n", "^XA<CR>\r\n^XZ\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertCommandTokens(c.in, c.lang), c.out) << c.in.toStdString();
}

TEST(RawPrintJob, WritesBytesPerLanguageAndNamesTheDocument)
{
    const QByteArray image = bytes({0x0A, '<', 'C', 'R', '>', 0x0D, 0x00, 0xFF, 0x1B});
    struct Case { TRawLanguage lang; const char* doc; QByteArray expected; };
    const Case cases[] = {
        {TRawLanguage::EPL2, "Ravuna Etiquetas", "N\x0A" "GW" + image + "\x0A"},
        {TRawLanguage::PPLA, "Ravuna Etiquetas", "N<LF>GW" + image + "<LF>"},
        {TRawLanguage::ZPL2, "PelmoricEtiquetas", "N<LF>\nGW" + image + "<LF>"},
    };
    for (const Case& c : cases) {
        MemoryJob m;
        m.job->Open(QStringLiteral("cap"), c.lang);
        m.job->StartPage();
        m.job->Write(QStringLiteral("N<LF>\n"));
        m.job->WriteBytes("GW", true);
        m.job->WriteBytes(image, false);
        m.job->Write(QString());  // writes nothing
        m.job->Write(QStringLiteral("<LF>"), true);
        m.job->Close();
        EXPECT_EQ(m.capture->printer, "cap");
        EXPECT_EQ(m.capture->docName, c.doc);
        EXPECT_EQ(m.capture->data, c.expected);
        EXPECT_EQ(m.capture->finished, 1);
        EXPECT_EQ(m.capture->cancelled, 0);
        EXPECT_FALSE(m.job->IsOpen());
    }
}

TEST(RawPrintJob, TextGoesOutAsCodePage1252)
{
    MemoryJob m;
    m.job->Open(QStringLiteral("p"), TRawLanguage::ZPL2);
    m.job->Write(QStringLiteral("^FDAção €^FS"));
    m.job->Close();
    EXPECT_EQ(m.capture->data, QByteArray("^FDA\xE7\xE3o \x80^FS"));
}

TEST(RawPrintJob, EachPageIsHandedOverAsOneRow)
{
    MemoryJob m;
    m.job->Open(QStringLiteral("p"), TRawLanguage::EPL2);
    m.job->Write(QStringLiteral("header<LF>"));
    for (int row = 0; row < 3; ++row) {
        m.job->StartPage();
        m.job->Write(QStringLiteral("N<LF>"));
        m.job->Write(QStringLiteral("P1<LF>"));
        m.job->EndPage();
    }
    m.job->Close();
    ASSERT_EQ(m.capture->pages.size(), 3);
    for (const QByteArray& page : m.capture->pages)
        EXPECT_EQ(page, "N\nP1\n");
    EXPECT_EQ(m.capture->data, "header\n" + QByteArray("N\nP1\n").repeated(3));
    EXPECT_EQ(m.job->BytesWritten(), m.capture->data.size());
}

TEST(RawPrintJob, FailuresCancelTheJobAndCarryTheMessage)
{
    using Step = TRawCapture::Step;
    for (const Step step : {Step::Open, Step::Write, Step::Finish}) {
        MemoryJob m;
        m.capture->failAt = step;
        m.capture->failMessage = QStringLiteral("The printer or class does not exist.");
        try {
            m.job->Open(QStringLiteral("p"), TRawLanguage::EPL2);
            m.job->StartPage();
            m.job->Write(QStringLiteral("N<LF>"));
            m.job->EndPage();
            m.job->Close();
            ADD_FAILURE() << "no error for step " << static_cast<int>(step);
        } catch (const ERawPrintError& e) {
            EXPECT_EQ(e.message(), m.capture->failMessage);
        }
        EXPECT_FALSE(m.job->IsOpen());
        EXPECT_FALSE(m.capture->open);
        EXPECT_EQ(m.capture->finished, 0);
        EXPECT_EQ(m.capture->cancelled, step == Step::Open ? 0 : 1);
        // A failed job writes nothing more.
        EXPECT_THROW(m.job->Write(QStringLiteral("x")), std::logic_error);
    }
}

TEST(RawPrintJob, DestroyingAnOpenJobCancelsIt)
{
    MemoryJob m;
    m.job->Open(QStringLiteral("p"), TRawLanguage::ZPL2);
    m.job->StartPage();
    m.job->Write(QStringLiteral("^XA"));
    m.job.reset();
    EXPECT_EQ(m.capture->cancelled, 1);
    EXPECT_EQ(m.capture->finished, 0);
    EXPECT_TRUE(m.capture->data.isEmpty());  // the unfinished row never left
}

TEST(RawPrintJob, JobCanBeReopenedAfterClose)
{
    MemoryJob m;
    for (int i = 0; i < 2; ++i) {
        m.job->Open(QStringLiteral("p"), TRawLanguage::PPLA);
        m.job->Write(QStringLiteral("<STX>Q<CR>"));
        m.job->Close();
    }
    EXPECT_EQ(m.capture->opened, 2);
    EXPECT_EQ(m.capture->finished, 2);
    EXPECT_EQ(m.capture->data, bytes({0x02, 'Q', 0x0D, 0x02, 'Q', 0x0D}));
}

TEST(RawPrintJob, DebugCopyHoldsTheConvertedBytes)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("ppla-prog.txt"));
    testsupport::writeAll(path, "older job");

    MemoryJob m;
    m.job->Open(QStringLiteral("p"), TRawLanguage::PPLA, path);
    m.job->Write(QStringLiteral("<STX>L<CR>"));
    m.job->WriteBytes(bytes({0x0A, 0x00}), false);
    EXPECT_EQ(testsupport::readAll(path), "older job");  // replaced only at the end
    m.job->Close();
    EXPECT_EQ(testsupport::readAll(path), m.capture->data);

    // A debug copy that cannot be created never fails the job.
    MemoryJob m2;
    m2.job->Open(QStringLiteral("p"), TRawLanguage::PPLA, dir.file(QStringLiteral("missing/dir/ppla-prog.txt")));
    m2.job->Write(QStringLiteral("<STX>Q<CR>"));
    m2.job->Close();
    EXPECT_EQ(m2.capture->finished, 1);
}

TEST(RawPrinterList, StoredIndexFallsBackToTheDefault)
{
    const TRawPrinterList list{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 1};
    EXPECT_EQ(PrinterNameAt(list, 0), "a");
    EXPECT_EQ(PrinterNameAt(list, 2), "c");
    EXPECT_EQ(PrinterNameAt(list, 3), "b");
    EXPECT_EQ(PrinterNameAt(list, -1), "b");
    EXPECT_EQ(PrinterNameAt({{QStringLiteral("a")}, -1}, 5), "");
    EXPECT_EQ(PrinterNameAt({}, 0), "");
}
