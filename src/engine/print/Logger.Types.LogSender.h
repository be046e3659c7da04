#pragma once

// Sends diagnostic log records to an outside log viewer, best effort.
//
// The viewer listens on a local SOCK_SEQPACKET socket. One packet is one
// chunk: the 4-byte message id kLogCopyDataId (little-endian) followed by a
// buffer of kLogChunkBytes bytes that holds up to kLogChunkTextBytes bytes of
// the record's wire text and zeros after it. The viewer answers each packet
// with a 4-byte little-endian integer; 1 means accepted. Sending and waiting
// for the answer get kLogTimeoutMs per chunk. Without a viewer nothing waits:
// the send fails at once and the next record looks for the viewer again. A
// viewer that lets a chunk time out is stalled: nothing more is sent (each
// send fails at once) until ResumeSending(), which a chain's new root (the
// start of a print job) does, so a hung viewer costs one time-out per job.

#include "Logger.Types.Log.h"

#include <QString>

#include <cstdint>
#include <random>

inline constexpr std::uint32_t kLogCopyDataId = 0x000B0923;
inline constexpr int kLogChunkBytes = 1028;
inline constexpr int kLogChunkTextBytes = 1024;
inline constexpr int kLogPacketBytes = 4 + kLogChunkBytes;
inline constexpr int kLogTimeoutMs = 1500;

// The viewer's socket: $RAVUNA_LOG_SOCKET when set, else
// "PLogger.LogMsgReceiverWindow" in $XDG_RUNTIME_DIR, else in the per-user
// folder LogFallbackFolder().
QString LogReceiverSocketPath();
QString LogFallbackFolder();

// True when a folder may hold the viewer's socket: owned by this user and
// writable by nobody else, so no other user can stand in for the viewer.
bool IsPrivateFolder(const QString& path);

struct TLogChainItem {
    QString sender;
    std::uint32_t id = 0;
    std::uint32_t parentId = 0;
};

// For callers that log outside a chain.
const TLogChainItem& EmptyLogChainItem();

class TLogSender {
public:
    // socketPath: empty to look it up with LogReceiverSocketPath() at each
    // connection attempt.
    explicit TLogSender(QString socketPath = {});
    virtual ~TLogSender();
    TLogSender(const TLogSender&) = delete;
    TLogSender& operator=(const TLogSender&) = delete;

    // Builds the record SENDER, ID, PARENTID, MSG, SUBMSG, DATETIME (now) and
    // sends it.
    int SendToWindow(std::uint32_t id, std::uint32_t parentId, const QString& sender, const QString& subMsg,
                     const QString& msg);
    // 1 without a record, else SendCopyData of its text.
    int SendRecordToWindow(const TLog* record);
    // 0 when every chunk was accepted; 1 without a viewer, for an empty text
    // or when the first chunk was refused; 2 when a later chunk was refused.
    // A time-out counts as a refusal.
    int SendCopyData(QByteArrayView text);

    int Timeout() const { return timeoutMs_; }
    // Tries the viewer again after a time-out.
    void ResumeSending() { stalled_ = false; }

private:
    bool ensureConnected();
    void disconnect();
    // The viewer's answer to one chunk; 0 on time-out or a broken link.
    std::int32_t sendChunk(const char* packet);

    QString socketPath_;
    TLog record_;
    int fd_ = -1;
    int timeoutMs_ = kLogTimeoutMs;
    bool stalled_ = false;
};

class TLogChainSender : public TLogSender {
public:
    explicit TLogChainSender(QString socketPath = {});
    TLogChainSender(QString socketPath, std::uint64_t seed);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Ids are drawn and items filled even while disabled, so callers can
    // always chain further entries. Ids are never 0, which marks a root's
    // parent. A root begins a new job and resumes sending to a viewer that
    // stalled in the last one.
    TLogChainItem LogRoot(const QString& msg, const QString& subMsg, const QString& sender);
    TLogChainItem LogChild(const TLogChainItem& parent, const QString& msg, const QString& subMsg);

private:
    std::uint32_t nextId();

    std::mt19937 random_;
    bool enabled_ = false;
};
