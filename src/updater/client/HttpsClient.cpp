#include "HttpsClient.h"

#include <curl/curl.h>

#include <exception>
#include <memory>

namespace zut {

namespace {

void globalInit()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool isTlsFailure(CURLcode code)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return true;
    default:
        return false;
    }
}

} // namespace

struct HttpsClient::Transfer {
    const Sink* sink = nullptr;
    const std::function<void(int64_t)>* begin = nullptr;
    const std::function<void(int64_t)>* work = nullptr;
    CURL* curl = nullptr;
    QByteArray body;       // the reply when there is no sink, or an error body
    QByteArray statusLine; // of the last reply (redirects have their own)
    long status = 0;
    int64_t received = 0;
    bool begun = false;
    bool sinkFailed = false;
    bool overflow = false; // a body kept in memory reached its limit
    std::exception_ptr sinkError;
    const std::atomic<bool>* cancelled = nullptr;

    bool isError() const { return status >= 300; }

    static size_t onHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
        if (line.startsWith("HTTP/")) {
            // Each reply of a redirect chain starts afresh.
            t->body.clear();
            t->statusLine = line;
            t->status = line.split(' ').value(1).toLong();
        }
        return n;
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* user)
    {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->cancelled->load())
            return 0;
        // An error page is kept for the log, never written to the sink.
        if (!t->sink || t->isError()) {
            const qsizetype limit = t->isError() ? MaxErrorBodyBytes : MaxReplyBytes;
            if (t->body.size() + qsizetype(n) > limit) {
                t->body.append(data, limit - t->body.size());
                t->overflow = true;
                return 0;
            }
            t->body.append(data, qsizetype(n));
            return n;
        }
        // Nothing may unwind through the library's frames: a handler's
        // failure is kept and raised once the transfer has stopped.
        try {
            if (!t->begun) {
                t->begun = true;
                curl_off_t length = -1;
                curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                if (*t->begin)
                    (*t->begin)(length);
            }
            if (!(*t->sink)(data, n)) {
                t->sinkFailed = true;
                return 0;
            }
            t->received += int64_t(n);
            if (*t->work)
                (*t->work)(t->received);
        } catch (...) {
            t->sinkError = std::current_exception();
            return 0;
        }
        return n;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Transfer*>(user)->cancelled->load() ? 1 : 0;
    }
};

HttpsClient::HttpsClient(QByteArray userAgent, QString caFile)
    : userAgent_(std::move(userAgent)), caFile_(std::move(caFile))
{
    globalInit();
}

void HttpsClient::Perform(Transfer& t, const QByteArray& method, const QString& url,
                          const QList<HttpHeader>& headers, const QByteArray& body, long timeLimitSeconds)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw ENetworkError(QStringLiteral("curl_easy_init falhou"));
    CURL* c = curl.get();
    t.curl = c;
    t.cancelled = &cancelled_;
    if (cancelled_.load())
        throw ECancelled(QStringLiteral("Transferência cancelada"));

    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Credentials in our own headers stay with the host they were meant for.
    curl_easy_setopt(c, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray caBytes = caFile_.toLocal8Bit();
    if (!caFile_.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caBytes.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent_.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server is given up after a minute without a byte.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // A server that trickles bytes is given up when the whole transfer
    // has taken too long.
    if (timeLimitSeconds > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT, timeLimitSeconds);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::onWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);

    std::unique_ptr<curl_slist, SlistDeleter> list;
    for (const HttpHeader& h : headers) {
        const QByteArray line = h.name + ": " + h.value;
        curl_slist* grown = curl_slist_append(list.get(), line.constData());
        if (!grown)
            throw ENetworkError(QStringLiteral("curl_slist_append falhou"));
        (void)list.release();
        list.reset(grown);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());

    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    } else if (method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const QString detail = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc)).trimmed();
        if (cancelled_.load())
            throw ECancelled(QStringLiteral("Transferência cancelada"));
        if (t.sinkError)
            std::rethrow_exception(t.sinkError);
        if (t.overflow && t.isError())
            throw EHttpProtocolException(t.status, QString::fromLatin1(t.statusLine), t.body);
        if (t.overflow)
            throw EReplyTooLarge(QStringLiteral("A resposta do servidor excede o limite de %1 MB.")
                                     .arg(MaxReplyBytes / (1024 * 1024)));
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            if (detail.startsWith(QLatin1String("Operation too slow")))
                throw ETimeoutError(QStringLiteral("O servidor parou de enviar dados."));
            if (timeLimitSeconds > 0 && detail.startsWith(QLatin1String("Operation timed out")))
                throw ETimeoutError(
                    QStringLiteral("A transferência excedeu o tempo limite de %1 s.").arg(timeLimitSeconds));
            throw ETimeoutError(detail);
        }
        if (t.sinkFailed)
            throw EWriteError(QStringLiteral("Falha ao gravar os dados recebidos"));
        if (isTlsFailure(rc))
            throw ETlsError(detail);
        throw ENetworkError(detail);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        const QString line = t.statusLine.isEmpty() ? QStringLiteral("HTTP %1").arg(status)
                                                    : QString::fromLatin1(t.statusLine);
        throw EHttpProtocolException(status, line, t.body);
    }
}

QByteArray HttpsClient::Request(const QByteArray& method, const QString& url, const QList<HttpHeader>& headers,
                                const QByteArray& body)
{
    Transfer t;
    Perform(t, method, url, headers, body, requestSeconds_);
    return t.body;
}

void HttpsClient::Download(const QString& url, const Sink& sink, const std::function<void(int64_t)>& begin,
                           const std::function<void(int64_t)>& work)
{
    Transfer t;
    t.sink = &sink;
    t.begin = &begin;
    t.work = &work;
    Perform(t, "GET", url, {}, {}, downloadSeconds_);
}

} // namespace zut
