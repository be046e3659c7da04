#pragma once

// Protection of saved passwords, readable only by the same user.
//
// A value is sealed with AES-256-GCM under a random 32-byte key that lives
// in the file "protection.key" (mode 0600) in the per-user data folder; the
// key is made on first use. Only a regular file owned by this user is
// taken as the key (never a link, FIFO or device, which could hang or
// redirect the read); our own key file found with a wider mode is narrowed
// back to 0600. The stored text is
//     "prot1:" + base64(12-byte nonce | ciphertext | 16-byte tag)
// so a reader can tell it from a clear value. This guards against other
// users of the machine and against a copied ini file, not against the
// user's own programs.
//
// Neither the key nor clear values are ever logged or put in messages.
//
// Typical use:
//     ini.WriteString("PROXY", "proxyPassword", plat::protect(password));
//     bool ok = false;
//     QString password = plat::unprotect(ini.ReadString("PROXY", "proxyPassword"), &ok);

#include "Error.h"

#include <QString>

#include <stdexcept>

namespace plat {

class ProtectionError : public Error {
public:
    using Error::Error;
};

inline constexpr const char kProtectedPrefix[] = "prot1:";

// True for a text in the protected form (it may still fail to open).
bool isProtected(const QString& stored);

// Seals values with the key kept in one folder. The folder is created
// (mode 0700) when the first key is made.
class DataProtector {
public:
    explicit DataProtector(QString keyFolder);

    // The protected form of `clear`; an empty text stays empty. Throws
    // ProtectionError when no key can be read or made.
    QString protect(const QString& clear) const;

    // A protected value opened, or a clear value unchanged (*ok true). A
    // protected value that cannot be opened (another user's key, damaged
    // text) gives an empty text and *ok false.
    QString unprotect(const QString& stored, bool* ok = nullptr) const;

    QString keyFile() const;

private:
    QString folder_;
};

// The same with the key in the per-user data folder.
QString protect(const QString& clear);
QString unprotect(const QString& stored, bool* ok = nullptr);

} // namespace plat
