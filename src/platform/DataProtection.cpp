#include "DataProtection.h"

#include "AppFolders.h"

#include <QByteArray>
#include <QDir>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
// Binds the ciphertext to the format version.
constexpr unsigned char kAad[] = {'p', 'r', 'o', 't', '1'};

// The key stays only as long as one call needs it and is wiped after.
struct Key {
    std::array<unsigned char, kKeyLen> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

enum class KeyFile { Read, Missing, Refused };

// Reads the key, accepting only a regular file of this user. The open
// never blocks (a FIFO in its place would hang every caller) and never
// follows a link. A key of ours that others may read is narrowed to 0600
// rather than refused: it was ours all along, only its mode was widened.
KeyFile readKey(const std::string& path, Key& key, const char** why = nullptr)
{
    const char* reason = "the protection key file is damaged or unreadable";
    auto refuse = [&](const char* r) {
        if (why)
            *why = r;
        return KeyFile::Refused;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? KeyFile::Missing : refuse(reason);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        reason = "the protection key file cannot be examined";
    else if (!S_ISREG(st.st_mode))
        reason = "the protection key file is not a regular file";
    else if (st.st_uid != ::geteuid())
        reason = "the protection key file belongs to another user";
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)
        reason = "the protection key file is open to other users and cannot be made private";
    else {
        unsigned char extra = 0;
        const ssize_t n = ::read(fd, key.bytes.data(), kKeyLen);
        const ssize_t more = ::read(fd, &extra, 1);
        ::close(fd);
        return n == kKeyLen && more == 0 ? KeyFile::Read : refuse(reason);
    }
    ::close(fd);
    return refuse(reason);
}

bool writeAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Makes the key file when it does not exist yet. The key is written to a
// private temporary file and linked into place, so no reader ever sees a
// half key and two programs starting together end up with the same key.
void loadOrCreateKey(const QString& folder, Key& key)
{
    const std::string path = QDir(folder).filePath(QStringLiteral("protection.key")).toStdString();
    const char* why = nullptr;
    switch (readKey(path, key, &why)) {
    case KeyFile::Read:
        return;
    case KeyFile::Refused:
        // Never replace an existing key: every value sealed with it would
        // be lost.
        throw ProtectionError(why);
    case KeyFile::Missing:
        break;
    }
    if (!makeUserFolder(folder))
        throw ProtectionError("cannot create the folder of the protection key");
    if (RAND_bytes(key.bytes.data(), kKeyLen) != 1)
        throw ProtectionError("no random numbers for a protection key");
    std::string tmpl = path + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw ProtectionError("cannot create the protection key file");
    ::fchmod(fd, 0600);
    const bool written = writeAll(fd, key.bytes.data(), kKeyLen) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(tmpl.c_str(), path.c_str()) == 0;
    const int linkErr = errno;
    ::unlink(tmpl.c_str());
    if (linked)
        return;
    if (written && linkErr == EEXIST && readKey(path, key) == KeyFile::Read)
        return; // another program made it first
    throw ProtectionError("cannot create the protection key file");
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

} // namespace

bool isProtected(const QString& stored)
{
    return stored.startsWith(QLatin1String(kProtectedPrefix));
}

DataProtector::DataProtector(QString keyFolder)
    : folder_(std::move(keyFolder))
{
}

QString DataProtector::keyFile() const
{
    return QDir(folder_).filePath(QStringLiteral("protection.key"));
}

QString DataProtector::protect(const QString& clear) const
{
    if (clear.isEmpty())
        return {};
    Key key;
    loadOrCreateKey(folder_, key);
    const QByteArray plain = clear.toUtf8();
    QByteArray out(kNonceLen + plain.size() + kTagLen, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(o, kNonceLen) != 1)
        throw ProtectionError("no random numbers for a nonce");
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    bool good = ctx
        && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), o) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, kAad, sizeof kAad) == 1
        && EVP_EncryptUpdate(ctx.get(), o + kNonceLen, &len,
                             reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(ctx.get(), o + kNonceLen + len, &len) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, o + kNonceLen + plain.size()) == 1;
    if (!good)
        throw ProtectionError("encryption failed");
    return QLatin1String(kProtectedPrefix) + QString::fromLatin1(out.toBase64());
}

QString DataProtector::unprotect(const QString& stored, bool* ok) const
{
    if (ok)
        *ok = true;
    if (!isProtected(stored))
        return stored;
    if (ok)
        *ok = false;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(int(sizeof kProtectedPrefix) - 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceLen + kTagLen)
        return {};
    const QByteArray& in = decoded.decoded;
    const auto* p = reinterpret_cast<const unsigned char*>(in.constData());
    const int clen = int(in.size()) - kNonceLen - kTagLen;
    // Reading never makes a key: without one, nothing sealed can open.
    Key key;
    if (readKey(keyFile().toStdString(), key) != KeyFile::Read)
        return {};
    QByteArray plain(clen, '\0');
    auto* o = reinterpret_cast<unsigned char*>(plain.data());
    std::array<unsigned char, kTagLen> tag{};
    std::copy(p + kNonceLen + clen, p + kNonceLen + clen + kTagLen, tag.begin());
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    const bool good = ctx
        && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), p) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, kAad, sizeof kAad) == 1
        && EVP_DecryptUpdate(ctx.get(), o, &len, p + kNonceLen, clen) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), o + len, &len) == 1;
    if (!good) {
        OPENSSL_cleanse(o, size_t(clen));
        return {};
    }
    if (ok)
        *ok = true;
    QString result = QString::fromUtf8(plain);
    OPENSSL_cleanse(o, size_t(clen));
    return result;
}

QString protect(const QString& clear)
{
    return DataProtector(perUserDataFolder()).protect(clear);
}

QString unprotect(const QString& stored, bool* ok)
{
    return DataProtector(perUserDataFolder()).unprotect(stored, ok);
}

} // namespace plat
