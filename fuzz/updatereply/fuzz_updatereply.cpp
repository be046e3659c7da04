// The update service's reply to "which version is new": any body must
// give a version text or an EZutError, never a crash or another
// exception, and a version the updater accepts must be plain enough to
// become part of a file name.
//
// Input: the reply body as received.

#include "zutCheckUpdates.h"
#include "zutUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString version;
    try {
        version = zut::VersionOfNewVersionReply(reply);
    } catch (const zut::EZutError&) {
        return 0;
    }
    if (!zut::IsAcceptableVersionText(version))
        return 0;
    // What the updater then builds from it.
    const QString installer = QStringLiteral("pacote-update-") + version + QStringLiteral(".exe");
    for (const QChar c : installer)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'.') || c.unicode() > 0x7f)
            std::abort();
    if (zut::IsNewerVersion(version, version))
        std::abort();
    return 0;
}
