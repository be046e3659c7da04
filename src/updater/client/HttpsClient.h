#pragma once

// The updater's HTTPS transport on libcurl with OpenSSL.
//
// Every connection accepts TLS 1.2 or newer only and verifies the server's
// chain and host name; plain http is refused, also as a redirect target.
// Redirects are followed, but a header naming credentials is never carried
// to another host. Failures are thrown as EZutError subclasses whose kind
// name goes into the updater's log lines; no header value is ever part of
// a message.

#include "Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace zut {

// A failure with the kind name the log shows before its message.
class EZutError : public plat::Error {
public:
    EZutError(const char* kind, const QString& message) : plat::Error(message), kind_(kind) {}
    const char* kindName() const { return kind_; }

private:
    const char* kind_;
};

// The server answered with an error status; the body is kept for the log.
class EHttpProtocolException : public EZutError {
public:
    EHttpProtocolException(long status, const QString& statusLine, QByteArray body)
        : EZutError("EHttpProtocolException", statusLine), status_(status), body_(std::move(body)) {}
    long status() const { return status_; }
    const QByteArray& body() const { return body_; }

private:
    long status_;
    QByteArray body_;
};

// Connecting, name resolution, a refused redirect or a broken transfer.
class ENetworkError : public EZutError {
public:
    explicit ENetworkError(const QString& message) : EZutError("ENetworkError", message) {}
};

// The TLS handshake failed or the peer did not verify.
class ETlsError : public EZutError {
public:
    explicit ETlsError(const QString& message) : EZutError("ETlsError", message) {}
};

// Cancel() was called while the transfer ran.
class ECancelled : public EZutError {
public:
    explicit ECancelled(const QString& message) : EZutError("ECancelled", message) {}
};

// A transfer took longer than its time limit.
class ETimeoutError : public EZutError {
public:
    explicit ETimeoutError(const QString& message) : EZutError("ETimeoutError", message) {}
};

// A reply kept in memory grew past its limit.
class EReplyTooLarge : public EZutError {
public:
    explicit EReplyTooLarge(const QString& message) : EZutError("EReplyTooLarge", message) {}
};

// Writing the received bytes failed.
class EWriteError : public EZutError {
public:
    explicit EWriteError(const QString& message) : EZutError("EWriteError", message) {}
};

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

class HttpsClient {
public:
    // caFile: extra trust anchors in PEM used instead of the system's roots
    // (empty: the system's roots).
    HttpsClient(QByteArray userAgent, QString caFile);
    HttpsClient(const HttpsClient&) = delete;
    HttpsClient& operator=(const HttpsClient&) = delete;

    // A reply of the service is a short text or a small JSON object; one
    // that grows past this is refused, never held.
    static constexpr qsizetype MaxReplyBytes = 4 * 1024 * 1024;
    // Of an error page, only this much is kept for the log.
    static constexpr qsizetype MaxErrorBodyBytes = 64 * 1024;

    // Whole-transfer time limits in seconds (0: none): Request() and
    // Download() each fail with ETimeoutError once theirs has passed.
    void SetTimeLimits(long requestSeconds, long downloadSeconds)
    {
        requestSeconds_ = requestSeconds;
        downloadSeconds_ = downloadSeconds;
    }

    // Sends one request and returns the body of a 2xx reply; any other
    // status throws EHttpProtocolException with the body (its first
    // MaxErrorBodyBytes). A reply over MaxReplyBytes throws EReplyTooLarge.
    QByteArray Request(const QByteArray& method, const QString& url, const QList<HttpHeader>& headers,
                       const QByteArray& body = {});

    // Streams a GET's body into `sink` (false from the sink: the write
    // failed; the sink may throw an EZutError of its own, which ends the
    // transfer and reaches the caller). `begin` gets the expected size (-1 when unknown) before the
    // first bytes, `work` the running count after each piece.
    using Sink = std::function<bool(const char* data, size_t size)>;
    void Download(const QString& url, const Sink& sink, const std::function<void(int64_t)>& begin,
                  const std::function<void(int64_t)>& work);

    // Makes a running or the next transfer fail at once with ECancelled;
    // callable from any thread.
    void Cancel() { cancelled_.store(true); }
    bool IsCancelled() const { return cancelled_.load(); }

private:
    struct Transfer;
    void Perform(Transfer& t, const QByteArray& method, const QString& url, const QList<HttpHeader>& headers,
                 const QByteArray& body, long timeLimitSeconds);

    QByteArray userAgent_;
    QString caFile_;
    std::atomic<bool> cancelled_{false};
    long requestSeconds_ = 0;
    long downloadSeconds_ = 0;
};

} // namespace zut
