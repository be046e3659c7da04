#include "pelmZebraUtils.h"

#include <QPainter>

#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two upper-case hex digits per byte value, looked up instead of formatted.
struct HexTable {
    char pairs[256][2];
    constexpr HexTable() : pairs{}
    {
        for (int i = 0; i < 256; ++i) {
            pairs[i][0] = kHexDigits[i >> 4];
            pairs[i][1] = kHexDigits[i & 15];
        }
    }
};
constexpr HexTable kHex;

void appendHexByte(QByteArray& out, std::uint8_t byte)
{
    out.append(kHex.pairs[byte], 2);
}

// A transparent picture prints as if drawn on white paper, the same as the
// padded copies below; without this, transparent pixels would read as their
// (usually black) colour values.
QImage toRgb888(const QImage& image)
{
    if (image.format() == QImage::Format_RGB888)
        return image;
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        return flat;
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

// The picture as 1-bit rows padded with white to a height that is a multiple
// of 8; the width padding comes from TMonoBitmap's white tail bits.
TMonoBitmap paddedMono(const QImage& image)
{
    TMonoBitmap mono = Bitmap24To1(image);
    const int paddedHeight = (mono.height + 7) / 8 * 8;
    if (paddedHeight != mono.height) {
        mono.bits.resize(static_cast<std::size_t>(paddedHeight) * mono.bytesPerRow, 0xFF);
        mono.height = paddedHeight;
    }
    mono.width = mono.bytesPerRow * 8;
    return mono;
}

} // namespace

TZebraCompressTable BuildZebraCompressTable()
{
    TZebraCompressTable table;
    table.reserve(39);
    for (int i = 0; i < 19; ++i)
        table.push_back({static_cast<char>('G' + i), i + 1});
    for (int i = 0; i < 20; ++i)
        table.push_back({static_cast<char>('g' + i), (i + 1) * 20});
    return table;
}

const TZebraCompressTable& ZebraCompressTable()
{
    static const TZebraCompressTable table = BuildZebraCompressTable();
    return table;
}

TMonoBitmap::TMonoBitmap(int w, int h)
    : width(w), height(h), bytesPerRow((w + 7) / 8),
      bits(static_cast<std::size_t>(h) * ((w + 7) / 8), 0xFF)
{
}

TMonoBitmap Bitmap24To1(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgb = toRgb888(image);
    TMonoBitmap out(rgb.width(), rgb.height());
    const int w = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* src = rgb.constScanLine(y);
        std::uint8_t* dst = out.row(y);
        int x = 0;
        for (int b = 0; b < out.bytesPerRow; ++b) {
            std::uint8_t byte = 0;
            const int end = std::min(x + 8, w);
            int bit = 7;
            for (; x < end; ++x, --bit, src += 3) {
                // The mean of the three channels above 127, in integers.
                if (src[0] + src[1] + src[2] > 381)
                    byte |= static_cast<std::uint8_t>(1u << bit);
            }
            for (; bit >= 0; --bit)
                byte |= static_cast<std::uint8_t>(1u << bit);  // white tail
            dst[b] = byte;
        }
    }
    return out;
}

QByteArray ZebraRepeatCode(int n)
{
    QByteArray out;
    if (n <= 1)
        return out;
    const TZebraCompressTable& table = ZebraCompressTable();
    for (auto it = table.rbegin(); it != table.rend() && n > 0; ++it) {
        if (n >= it->count) {
            out.append(n / it->count, it->letter);
            n %= it->count;
        }
    }
    return out;
}

QByteArray ZplHexRow(QByteArrayView hexDigits)
{
    QByteArray out;
    const qsizetype len = hexDigits.size();
    qsizetype i = 0;
    while (i < len) {
        const char c = hexDigits[i];
        qsizetype j = i + 1;
        while (j < len && hexDigits[j] == c)
            ++j;
        out += ZebraRepeatCode(static_cast<int>(j - i));
        out += c;
        i = j;
    }
    return out;
}

TZplGraphic ZplCompressedHex(const TMonoBitmap& bitmap, bool compress, bool lineEnds)
{
    TZplGraphic result;
    result.bytesPerRow = bitmap.bytesPerRow;
    result.totalBytes = bitmap.height * bitmap.bytesPerRow;
    const int bpr = bitmap.bytesPerRow;

    if (!compress) {
        result.data.reserve(static_cast<qsizetype>(bitmap.height) * (2 * bpr + (lineEnds ? 1 : 0)));
        for (int y = 0; y < bitmap.height; ++y) {
            const std::uint8_t* row = bitmap.row(y);
            for (int b = 0; b < bpr; ++b)
                appendHexByte(result.data, row[b] ^ 0xFF);
            if (lineEnds)
                result.data += '\n';
        }
        return result;
    }

    QByteArray hex;
    QByteArray coded;
    QByteArray previous;  // the first row is compared with an empty text
    hex.reserve(2 * bpr);
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* row = bitmap.row(y);
        // The inverted last byte decides which run may close the row.
        int keep = bpr;
        char runMark = 0;
        if (bpr > 0) {
            const std::uint8_t last = row[bpr - 1] ^ 0xFF;
            if (last == 0x00 || last == 0xFF) {
                while (keep > 0 && (row[keep - 1] ^ 0xFF) == last)
                    --keep;
                runMark = last == 0x00 ? ',' : '!';
            }
        }
        hex.resize(2 * keep);
        char* h = hex.data();
        for (int b = 0; b < keep; ++b) {
            const std::uint8_t v = row[b] ^ 0xFF;
            h[2 * b] = kHex.pairs[v][0];
            h[2 * b + 1] = kHex.pairs[v][1];
        }
        coded = ZplHexRow(hex);
        if (runMark)
            coded += runMark;
        if (coded == previous) {
            result.data += ':';
        } else {
            result.data += coded;
            previous.swap(coded);
        }
        if (lineEnds)
            result.data += '\n';
    }
    return result;
}

TMonoRows BitmapToMonoRows(const QImage& image)
{
    TMonoRows result;
    if (image.isNull())
        return result;
    const TMonoBitmap mono = paddedMono(image);
    result.bytesPerRow = mono.bytesPerRow;
    result.rows = mono.height;
    result.data = QByteArray(reinterpret_cast<const char*>(mono.bits.data()),
                             static_cast<qsizetype>(mono.bits.size()));
    return result;
}

void PplaFlushRepeat(QByteArray& out, QByteArrayView rowRecord, int count)
{
    while (count > 255) {
        out += "0000FFFF\r";
        out += rowRecord;
        count -= 255;
    }
    if (count >= 2) {
        out += "0000FF";
        appendHexByte(out, static_cast<std::uint8_t>(count));
        out += '\r';
        out += rowRecord;
    } else if (count == 1) {
        out += rowRecord;
    }
}

bool PplaImageData(const QImage& image, bool compress, QByteArray& data, bool* cropped)
{
    data.clear();
    if (cropped)
        *cropped = false;
    if (image.isNull())
        return false;
    const TMonoBitmap mono = paddedMono(image);
    int bpr = mono.bytesPerRow;
    if (bpr > kPplaMaxBytesPerRow) {
        bpr = kPplaMaxBytesPerRow;
        if (cropped)
            *cropped = true;
    }

    bool allWhite = true;
    for (int y = 0; y < mono.height && allWhite; ++y) {
        const std::uint8_t* row = mono.row(y);
        for (int b = 0; b < bpr; ++b) {
            if (row[b] != 0xFF) {
                allWhite = false;
                break;
            }
        }
    }
    if (allWhite)
        return false;

    auto rowRecord = [&](int y) {
        QByteArray rec;
        rec.reserve(5 + 2 * bpr);
        rec += "80";
        appendHexByte(rec, static_cast<std::uint8_t>(bpr));
        const std::uint8_t* row = mono.row(y);
        for (int b = 0; b < bpr; ++b)
            appendHexByte(rec, row[b] ^ 0xFF);
        rec += '\r';
        return rec;
    };

    data.reserve(static_cast<qsizetype>(mono.height) * (5 + 2 * bpr) + 5);
    if (!compress) {
        for (int y = mono.height - 1; y >= 0; --y)
            data += rowRecord(y);
    } else {
        int y = mono.height - 1;
        while (y >= 0) {
            int top = y - 1;
            while (top >= 0 && std::memcmp(mono.row(top), mono.row(y), static_cast<std::size_t>(bpr)) == 0)
                --top;
            PplaFlushRepeat(data, rowRecord(y), y - top);
            y = top;
        }
    }
    data += "FFFF\r";
    return true;
}
