#pragma once

// Checks a downloaded installer before it is run: a detached Ed25519
// signature over the whole file, made with the maker's key whose public half
// is pinned in the updater's configuration, and a location that only this
// user can change (so the file checked is the file run).

#include <QString>

namespace zut {

enum class SignatureCheck {
    Ok,
    NoKey,          // no public key configured
    BadKey,         // the configured key is not a 32-byte Ed25519 key
    UnsafeLocation, // folder or file writable by others, not ours, or a link
    NoSignature,    // the signature file is missing or not 64 bytes
    Unreadable,     // the installer could not be read
    Mismatch,       // the signature does not verify
};

// The Portuguese text of a failed check, for the log.
QString SignatureCheckText(SignatureCheck check);

// publicKeyBase64: the raw 32-byte public key in base64. The signature is
// read from installerPath + ".sig" (64 raw bytes).
SignatureCheck VerifyInstaller(const QString& installerPath, const QString& publicKeyBase64);

} // namespace zut
