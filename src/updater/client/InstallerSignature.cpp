#include "InstallerSignature.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace zut {

namespace {

// Ours, a real file or folder (no link), and not writable by group or others.
bool privateEntry(const QString& path, bool folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

struct PkeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxDeleter {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

} // namespace

QString SignatureCheckText(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Ok:
        return QStringLiteral("assinatura válida");
    case SignatureCheck::NoKey:
        return QStringLiteral("nenhuma chave pública configurada para verificar a assinatura");
    case SignatureCheck::BadKey:
        return QStringLiteral("a chave pública configurada é inválida");
    case SignatureCheck::UnsafeLocation:
        return QStringLiteral("o arquivo ou sua pasta pode ser alterado por outros usuários");
    case SignatureCheck::NoSignature:
        return QStringLiteral("assinatura ausente ou inválida");
    case SignatureCheck::Unreadable:
        return QStringLiteral("não foi possível ler o arquivo");
    case SignatureCheck::Mismatch:
        return QStringLiteral("a assinatura não confere");
    }
    return {};
}

SignatureCheck VerifyInstaller(const QString& installerPath, const QString& publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return SignatureCheck::NoKey;
    const auto decoded = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return SignatureCheck::BadKey;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(decoded.decoded.constData()), 32));
    if (!key)
        return SignatureCheck::BadKey;

    const QString sigPath = installerPath + QStringLiteral(".sig");
    const QString folder = QFileInfo(installerPath).absolutePath();
    if (!privateEntry(folder, true) || !privateEntry(installerPath, false))
        return SignatureCheck::UnsafeLocation;

    QFile sigFile(sigPath);
    if (!privateEntry(sigPath, false) || !sigFile.open(QIODevice::ReadOnly))
        return SignatureCheck::NoSignature;
    const QByteArray signature = sigFile.read(65);
    if (signature.size() != 64)
        return SignatureCheck::NoSignature;

    // Ed25519 signs the whole message at once; mapping the file keeps even a
    // large installer out of the heap.
    QFile file(installerPath);
    if (!file.open(QIODevice::ReadOnly))
        return SignatureCheck::Unreadable;
    const qint64 size = file.size();
    static const unsigned char empty = 0;
    const unsigned char* data = &empty;
    if (size > 0) {
        data = file.map(0, size);
        if (!data)
            return SignatureCheck::Unreadable;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return SignatureCheck::BadKey;
    const int ok = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                    size_t(signature.size()), data, size_t(size));
    return ok == 1 ? SignatureCheck::Ok : SignatureCheck::Mismatch;
}

} // namespace zut
