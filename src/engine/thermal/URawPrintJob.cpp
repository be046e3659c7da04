#include "URawPrintJob.h"

#include "Cp1252.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>

// ---------------------------------------------------------------------------
// Errors

namespace {

QString cupsMessage(const char* fallback = nullptr)
{
    const char* text = cupsLastErrorString();
    if (text && *text)
        return QString::fromUtf8(text);
    return QString::fromUtf8(fallback ? fallback : "");
}

QString httpMessage(http_status_t status)
{
    // The IPP message is the more precise one when the server sent one.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return cupsMessage();
    return cupsMessage(httpStatus(status));
}

} // namespace

// ---------------------------------------------------------------------------
// Destinations

namespace {

struct ServerAddress {
    QByteArray host;
    int port = 0;
};

ServerAddress serverAddress(const QString& server)
{
    if (server.isEmpty())
        return {QByteArray(cupsServer()), ippPort()};
    if (server.startsWith(QLatin1Char('/')))
        return {server.toLocal8Bit(), 0};
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? server.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0 && port < 65536)
        return {server.left(colon).toLocal8Bit(), port};
    return {server.toLocal8Bit(), ippPort()};
}

http_t* openConnection(const QString& server, QString* error)
{
    const ServerAddress addr = serverAddress(server);
    http_t* http = httpConnect2(addr.host.constData(), addr.port, nullptr, AF_UNSPEC,
                                cupsEncryption(), 1, 30000, nullptr);
    if (!http && error) {
        const int err = errno;
        *error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(addr.host),
                                              QString::fromLocal8Bit(std::strerror(err ? err : ECONNREFUSED)));
    }
    return http;
}

} // namespace

TRawPrinterList CupsPrinterList(const QString& server)
{
    TRawPrinterList list;
    QString error;
    http_t* http = openConnection(server, &error);
    if (!http)
        return list;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    for (int i = 0; i < count; ++i) {
        // Instances only carry other default options for the same queue.
        if (dests[i].instance)
            continue;
        if (dests[i].is_default)
            list.defaultIndex = static_cast<int>(list.names.size());
        list.names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    httpClose(http);
    return list;
}

QString PrinterNameAt(const TRawPrinterList& list, int index)
{
    if (index >= 0 && index < list.names.size())
        return list.names.at(index);
    if (list.defaultIndex >= 0 && list.defaultIndex < list.names.size())
        return list.names.at(list.defaultIndex);
    return {};
}

// ---------------------------------------------------------------------------
// CUPS transport

void TCupsTransport::HttpClose::operator()(_http_s* http) const
{
    httpClose(http);
}

TCupsTransport::TCupsTransport(QString server) : server_(std::move(server)) {}

TCupsTransport::~TCupsTransport()
{
    Cancel();
}

TCupsTransport::HttpPtr TCupsTransport::connect() const
{
    QString error;
    HttpPtr http(openConnection(server_, &error));
    if (!http)
        throw ERawPrintError(error);
    return http;
}

void TCupsTransport::fail(const QString& message)
{
    Cancel();
    throw ERawPrintError(withPrinter(message));
}

// The print system's message alone can be as vague as "No such file or
// directory" (an unknown queue); naming the printer makes it actionable.
QString TCupsTransport::withPrinter(const QString& message) const
{
    return QString::fromUtf8(printer_) + QStringLiteral(": ") + message;
}

void TCupsTransport::Open(const QString& printer, const QString& docName)
{
    Cancel();
    http_ = connect();
    printer_ = printer.toUtf8();
    const QByteArray title = docName.toUtf8();
    jobId_ = cupsCreateJob(http_.get(), printer_.constData(), title.constData(), 0, nullptr);
    if (jobId_ <= 0) {
        jobId_ = 0;
        const QString message = withPrinter(cupsMessage("cupsCreateJob"));
        http_.reset();
        throw ERawPrintError(message);
    }
    lastJobId_ = jobId_;
    const http_status_t status = cupsStartDocument(http_.get(), printer_.constData(), jobId_, title.constData(),
                                                   CUPS_FORMAT_RAW, 1);
    if (status != HTTP_STATUS_CONTINUE)
        fail(httpMessage(status));
}

void TCupsTransport::Write(QByteArrayView data)
{
    if (!jobId_)
        throw ERawPrintError(QStringLiteral("no open print job"));
    if (data.isEmpty())
        return;
    const http_status_t status = cupsWriteRequestData(http_.get(), data.data(), static_cast<size_t>(data.size()));
    if (status != HTTP_STATUS_CONTINUE)
        fail(httpMessage(status));
}

void TCupsTransport::Finish()
{
    if (!jobId_)
        throw ERawPrintError(QStringLiteral("no open print job"));
    const ipp_status_t status = cupsFinishDocument(http_.get(), printer_.constData());
    if (status > IPP_STATUS_OK_CONFLICTING)
        fail(cupsMessage(ippErrorString(status)));
    jobId_ = 0;
    http_.reset();
}

void TCupsTransport::Cancel() noexcept
{
    if (!jobId_) {
        http_.reset();
        return;
    }
    // The streaming connection is in the middle of a request: drop it, which
    // aborts the document, and cancel the job on a fresh connection.
    http_.reset();
    const int job = jobId_;
    jobId_ = 0;
    if (http_t* http = openConnection(server_, nullptr)) {
        cupsCancelJob2(http, printer_.constData(), job, 0);
        httpClose(http);
    }
}

// ---------------------------------------------------------------------------
// Memory transport

TMemoryRawTransport::TMemoryRawTransport(std::shared_ptr<TRawCapture> capture) : capture_(std::move(capture)) {}

void TMemoryRawTransport::maybeFail(TRawCapture::Step step, int& calls)
{
    if (capture_->failAt == step && calls++ >= capture_->failAfter) {
        Cancel();
        throw ERawPrintError(capture_->failMessage);
    }
}

void TMemoryRawTransport::Open(const QString& printer, const QString& docName)
{
    maybeFail(TRawCapture::Step::Open, opens_);
    capture_->printer = printer;
    capture_->docName = docName;
    capture_->open = true;
    ++capture_->opened;
}

void TMemoryRawTransport::StartPage()
{
    capture_->pages.append(QByteArray());
    inPage_ = true;
}

void TMemoryRawTransport::EndPage()
{
    inPage_ = false;
}

void TMemoryRawTransport::Write(QByteArrayView data)
{
    if (!capture_->open)
        throw ERawPrintError(QStringLiteral("no open print job"));
    maybeFail(TRawCapture::Step::Write, writes_);
    capture_->data.append(data);
    if (inPage_)
        capture_->pages.last().append(data);
}

void TMemoryRawTransport::Finish()
{
    if (!capture_->open)
        throw ERawPrintError(QStringLiteral("no open print job"));
    maybeFail(TRawCapture::Step::Finish, finishes_);
    capture_->open = false;
    ++capture_->finished;
}

void TMemoryRawTransport::Cancel() noexcept
{
    inPage_ = false;
    if (capture_->open) {
        capture_->open = false;
        ++capture_->cancelled;
    }
}

// ---------------------------------------------------------------------------
// Tokens

QString RawDocumentName(TRawLanguage language)
{
    switch (language) {
    case TRawLanguage::EPL2:
    case TRawLanguage::PPLA:
        return QStringLiteral("Ravuna Etiquetas");
    case TRawLanguage::ZPL2:
        break;
    }
    return QStringLiteral("PelmoricEtiquetas");
}

QByteArray ConvertCommandTokens(QByteArrayView text, TRawLanguage language)
{
    if (language == TRawLanguage::ZPL2)
        return text.toByteArray();
    const bool lineFeedToken = language == TRawLanguage::EPL2;
    QByteArray out;
    out.reserve(text.size());
    // Real line ends are dropped first; a token is recognised when its ">"
    // arrives, looking back over what was kept. Tokens cannot overlap and
    // their bytes cannot form new tokens, so one pass gives the same result
    // as replacing each token in turn.
    for (const char c : text) {
        if (c == '\n' || c == '\r')
            continue;
        out += c;
        if (c != '>')
            continue;
        const qsizetype n = out.size();
        auto endsWith = [&](const char* token, qsizetype len) {
            return n >= len && std::memcmp(out.constData() + n - len, token, static_cast<size_t>(len)) == 0;
        };
        char byte = 0;
        qsizetype len = 0;
        if (endsWith("<SOH>", 5)) {
            byte = 0x01, len = 5;
        } else if (endsWith("<STX>", 5)) {
            byte = 0x02, len = 5;
        } else if (endsWith("<ESC>", 5)) {
            byte = 0x1B, len = 5;
        } else if (endsWith("<CR>", 4)) {
            byte = 0x0D, len = 4;
        } else if (lineFeedToken && endsWith("<LF>", 4)) {
            byte = 0x0A, len = 4;
        }
        if (len) {
            out.chop(len);
            out += byte;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Job

namespace {
// Pages are normally one row of labels; a very large row still goes out in
// pieces of this size instead of growing one buffer without bound.
constexpr qsizetype kFlushThreshold = 1 << 20;
} // namespace

TRawPrintJob::TRawPrintJob(std::unique_ptr<IRawTransport> transport) : transport_(std::move(transport))
{
    if (!transport_)
        throw std::invalid_argument("TRawPrintJob needs a transport");
}

TRawPrintJob::~TRawPrintJob()
{
    Cancel();
}

template <typename F> void TRawPrintJob::guarded(F&& call)
{
    try {
        call();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TRawPrintJob::requireOpen() const
{
    if (!open_)
        throw std::logic_error("raw print job is not open");
}

void TRawPrintJob::Open(const QString& printer, TRawLanguage language, const QString& debugCopyPath)
{
    Cancel();
    language_ = language;
    bytesWritten_ = 0;
    buffer_.clear();
    transport_->Open(printer, RawDocumentName(language));
    open_ = true;
    if (!debugCopyPath.isEmpty()) {
        debugCopy_ = std::make_unique<plat::AtomicFile>(debugCopyPath);
        if (!debugCopy_->open())
            debugCopy_.reset();
    }
}

void TRawPrintJob::StartPage()
{
    requireOpen();
    if (pageOpen_)
        EndPage();
    // Bytes written between pages belong to no page; send them first.
    flush();
    guarded([&] { transport_->StartPage(); });
    pageOpen_ = true;
}

void TRawPrintJob::EndPage()
{
    requireOpen();
    if (!pageOpen_)
        return;
    flush();
    guarded([&] { transport_->EndPage(); });
    pageOpen_ = false;
}

void TRawPrintJob::Write(const QString& text, bool convert)
{
    if (text.isEmpty())
        return;
    WriteBytes(plat::toCp1252(text), convert);
}

void TRawPrintJob::WriteBytes(QByteArrayView bytes, bool convert)
{
    requireOpen();
    if (bytes.isEmpty())
        return;
    const qsizetype before = buffer_.size();
    if (convert && language_ != TRawLanguage::ZPL2)
        buffer_ += ConvertCommandTokens(bytes, language_);
    else
        buffer_ += bytes;
    const qsizetype added = buffer_.size() - before;
    bytesWritten_ += added;
    if (debugCopy_)
        debugCopy_->write(buffer_.constData() + before, added);
    if (buffer_.size() >= kFlushThreshold)
        flush();
}

void TRawPrintJob::flush()
{
    if (buffer_.isEmpty())
        return;
    guarded([&] { transport_->Write(buffer_); });
    buffer_.clear();
}

void TRawPrintJob::Close()
{
    requireOpen();
    if (pageOpen_)
        EndPage();
    flush();
    guarded([&] { transport_->Finish(); });
    open_ = false;
    closeDebugCopy();
}

void TRawPrintJob::Cancel() noexcept
{
    if (open_)
        transport_->Cancel();
    open_ = false;
    pageOpen_ = false;
    buffer_.clear();
    closeDebugCopy();
}

void TRawPrintJob::closeDebugCopy() noexcept
{
    if (!debugCopy_)
        return;
    // The copy is a diagnostic: it is kept for failed jobs too, and a copy
    // that cannot be stored is dropped silently.
    debugCopy_->commit();
    debugCopy_.reset();
}
