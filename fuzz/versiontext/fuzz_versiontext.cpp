// Version texts: the service's plain reply, the installed version from the
// versions file and the pieces they are split into. Parsing never fails,
// an accepted text reads back as its own numbers, and "is newer" is a
// strict order.
//
// Input: two texts separated by the first line break, in UTF-8: the
// service's reply (trimmed as the updater does) and the installed version.

#include "zutCheckUpdates.h"
#include "zutUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkSplit(const QString& text, QChar separator)
{
    zut::TParsedString parsed;
    const QStringList pieces = zut::SplitAtChar(text, separator, parsed);
    if (pieces != parsed.Strings || parsed.Count != pieces.size() || pieces.isEmpty()
        || pieces.join(separator) != text)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* nl = static_cast<const char*>(std::memchr(begin, '\n', size));
    const QString reply = QString::fromUtf8(begin, nl ? nl - begin : static_cast<qsizetype>(size)).trimmed();
    const QString local = nl ? QString::fromUtf8(nl + 1, static_cast<qsizetype>(size) - (nl + 1 - begin)) : QString();

    if (zut::IsAcceptableVersionText(reply)) {
        const QStringList groups = reply.split(u'.');
        const zut::TVersionParts v = zut::ParseVersion(reply);
        const int32_t fields[] = {v.Major, v.Minor, v.Release, v.Build};
        for (int i = 0; i < 4; ++i)
            if (fields[i] != (i < groups.size() ? groups.at(i).toInt() : 0))
                std::abort();
    }

    for (const QString& t : {reply, local}) {
        if (zut::IsNewerVersion(t, t))
            std::abort();
        int32_t a, b, c, d;
        zut::ParseVersionText(t, a, b, c, d);
        const zut::TVersionParts v = zut::ParseVersion(t);
        if (v.Major != a || v.Minor != b || v.Release != c || v.Build != d)
            std::abort();
        checkSplit(t, u'.');
        if (!t.isEmpty())
            checkSplit(t, t.at(t.size() / 2));
    }
    const bool newer = zut::IsNewerVersion(reply, local);
    if (newer && zut::IsNewerVersion(local, reply))
        std::abort();
    if (newer != zut::VersionIsGreater(zut::ParseVersion(reply), zut::ParseVersion(local)))
        std::abort();
    return 0;
}
