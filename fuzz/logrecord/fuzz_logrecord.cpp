// The log viewer's side of the log wire: arbitrary bytes arrive as chunks
// (each cut at its first zero byte, as on the socket) and go through the
// record assembler and parser. Every record rebuilt must serialise to a
// text that parses again, and from then on the text must be stable (the
// first round may merge names that differ only in bytes sent as blanks).

#include "Logger.Types.Log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    auto check = [](const TLog& log) {
        const QByteArray text = log.ToText();
        if (log.FieldCount() == 0) {
            if (!text.isEmpty())
                std::abort();
            return;
        }
        const std::optional<TLog> again = TLog::FromText(text);
        if (!again || again->FieldCount() == 0 || again->FieldCount() > log.FieldCount())
            std::abort();
        const QByteArray stable = again->ToText();
        const std::optional<TLog> third = TLog::FromText(stable);
        if (!third || third->ToText() != stable)
            std::abort();
    };

    if (std::optional<TLog> whole = TLog::FromText(QByteArrayView(bytes, static_cast<qsizetype>(size))))
        check(*whole);

    // The first byte chooses the chunk length, so short chunks get exercised too.
    const std::size_t chunk = size ? 1 + data[0] % 64 * 16 : 1024;
    TLogWireAssembler assembler;
    for (std::size_t pos = size ? 1 : 0; pos < size; pos += chunk) {
        const std::size_t n = std::min(chunk, size - pos);
        const void* zero = std::memchr(bytes + pos, 0, n);
        const std::size_t len = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - (bytes + pos)) : n;
        if (std::optional<TLog> log = assembler.Feed(QByteArrayView(bytes + pos, static_cast<qsizetype>(len))))
            check(*log);
    }
    return 0;
}
