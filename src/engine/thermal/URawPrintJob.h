#pragma once

// Raw print jobs of the thermal-printer targets: the printer-language bytes
// go to the print system unchanged, one page per row of labels.
//
// TRawPrintJob is what a target holds. It converts command tokens, buffers a
// page and hands it to an IRawTransport: TCupsTransport for real printers,
// TMemoryRawTransport for tests and benchmarks. Every failure of the print
// system raises ERawPrintError with the print system's message, and the job
// is then cancelled; a job that is destroyed while open is cancelled too.

#include "AtomicFile.h"
#include "Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class ERawPrintError : public plat::Error {
public:
    using plat::Error::Error;
};

// The transport of one job at a time. Open starts a raw document named
// docName on the printer; Write adds bytes to it; Finish completes it so the
// printer receives it; Cancel abandons an open job (and does nothing when no
// job is open). Open, Write and Finish throw ERawPrintError; a transport that
// throws has already cancelled its job.
class IRawTransport {
public:
    virtual ~IRawTransport() = default;
    virtual void Open(const QString& printer, const QString& docName) = 0;
    virtual void StartPage() {}
    virtual void EndPage() {}
    virtual void Write(QByteArrayView data) = 0;
    virtual void Finish() = 0;
    virtual void Cancel() noexcept = 0;
};

// Printers are the print system's destinations.
struct TRawPrinterList {
    QStringList names;
    int defaultIndex = -1;  // -1 when there is no default destination
};

// server: empty for the user's configured server, else a host, "host:port"
// or the path of a local socket.
TRawPrinterList CupsPrinterList(const QString& server = {});

// The printer at a stored index; an index outside the list falls back to the
// default printer (empty when there is none).
QString PrinterNameAt(const TRawPrinterList& list, int index);

struct _http_s;

class TCupsTransport : public IRawTransport {
public:
    explicit TCupsTransport(QString server = {});
    ~TCupsTransport() override;
    TCupsTransport(const TCupsTransport&) = delete;
    TCupsTransport& operator=(const TCupsTransport&) = delete;

    void Open(const QString& printer, const QString& docName) override;
    void Write(QByteArrayView data) override;
    void Finish() override;
    void Cancel() noexcept override;

    int JobId() const { return jobId_; }

private:
    struct HttpClose {
        void operator()(_http_s* http) const;
    };
    using HttpPtr = std::unique_ptr<_http_s, HttpClose>;

    HttpPtr connect() const;
    [[noreturn]] void fail(const QString& message);
    QString withPrinter(const QString& message) const;

    QString server_;
    HttpPtr http_;
    QByteArray printer_;
    int jobId_ = 0;
    int lastJobId_ = 0;
};

// What a TMemoryRawTransport received; shared so that a test can read it
// after the job that owned the transport is gone.
struct TRawCapture {
    enum class Step { None, Open, Write, Finish };

    QString printer;
    QString docName;
    QByteArray data;          // every byte written, in order
    QList<QByteArray> pages;  // the bytes written inside each page
    int opened = 0;
    int finished = 0;
    int cancelled = 0;
    bool open = false;

    // Failure injection: the step that throws, and after how many
    // successful calls of it.
    Step failAt = Step::None;
    int failAfter = 0;
    QString failMessage = QStringLiteral("falha simulada");
};

class TMemoryRawTransport : public IRawTransport {
public:
    explicit TMemoryRawTransport(std::shared_ptr<TRawCapture> capture = std::make_shared<TRawCapture>());

    void Open(const QString& printer, const QString& docName) override;
    void StartPage() override;
    void EndPage() override;
    void Write(QByteArrayView data) override;
    void Finish() override;
    void Cancel() noexcept override;

    const std::shared_ptr<TRawCapture>& capture() const { return capture_; }

private:
    void maybeFail(TRawCapture::Step step, int& calls);

    std::shared_ptr<TRawCapture> capture_;
    int opens_ = 0;
    int writes_ = 0;
    int finishes_ = 0;
    bool inPage_ = false;
};

enum class TRawLanguage { EPL2, PPLA, ZPL2 };

// The name the print system shows for a job of the language.
QString RawDocumentName(TRawLanguage language);

// Command tokens to control bytes: real CR and LF bytes are removed, then
// "<SOH>", "<STX>", "<CR>", "<LF>" and "<ESC>" become 0x01, 0x02, 0x0D,
// 0x0A and 0x1B (case-sensitive). PPLA keeps "<LF>" as text; ZPL II text is
// returned unchanged.
QByteArray ConvertCommandTokens(QByteArrayView text, TRawLanguage language);

class TRawPrintJob {
public:
    explicit TRawPrintJob(std::unique_ptr<IRawTransport> transport);
    ~TRawPrintJob();
    TRawPrintJob(const TRawPrintJob&) = delete;
    TRawPrintJob& operator=(const TRawPrintJob&) = delete;

    // Opens the raw job under the language's document name. With a debug
    // path, every byte written is also copied to that file (replaced as a
    // whole when the job ends); a debug file that cannot be written is
    // skipped and never fails the job.
    void Open(const QString& printer, TRawLanguage language, const QString& debugCopyPath = {});

    // A page brackets one row of labels; its bytes go to the print system
    // in one piece when it ends.
    void StartPage();
    void EndPage();

    // Text goes out in code page 1252. With convert, EPL2 and PPLA command
    // tokens become control bytes; ZPL II text is never converted. Image
    // data is written with convert off. Empty text writes nothing.
    void Write(const QString& text, bool convert = true);
    void WriteBytes(QByteArrayView bytes, bool convert);

    // Ends an open page and completes the job.
    void Close();
    // Abandons an open job; nothing reaches the printer.
    void Cancel() noexcept;

    bool IsOpen() const { return open_; }
    bool PageOpen() const { return pageOpen_; }
    TRawLanguage Language() const { return language_; }
    // Bytes written into the current or last job, buffered ones included.
    qint64 BytesWritten() const { return bytesWritten_; }

private:
    void requireOpen() const;
    void flush();
    void closeDebugCopy() noexcept;
    // Runs a transport call; on failure the job is closed and the error
    // passed on.
    template <typename F> void guarded(F&& call);

    std::unique_ptr<IRawTransport> transport_;
    TRawLanguage language_ = TRawLanguage::ZPL2;
    QByteArray buffer_;
    std::unique_ptr<plat::AtomicFile> debugCopy_;
    qint64 bytesWritten_ = 0;
    bool open_ = false;
    bool pageOpen_ = false;
};
