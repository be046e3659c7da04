#pragma once

// Encoders from a label bitmap to the raster forms of the three thermal
// printer languages. Pure functions: no job state, nothing to set up.
//
// A 1-bit bitmap here is TMonoBitmap, always packed most significant bit
// first with 1 = white and 0 = black, so no caller ever depends on the
// colour table of a QImage::Format_Mono image. Inputs of any QImage format
// are read as RGB888.

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <vector>

// One repeat letter of the ZPL II graphic compression alphabet.
struct TZebraCompressEntry {
    char letter;
    int count;
};

// "G".."Y" for 1..19, then "g".."z" for 20..400 in steps of 20.
using TZebraCompressTable = std::vector<TZebraCompressEntry>;

TZebraCompressTable BuildZebraCompressTable();

// The program-wide table, built on first use and never changed.
const TZebraCompressTable& ZebraCompressTable();

// A packed 1-bit bitmap. Every row keeps all of its dot columns: bytes per
// row round up, and the unused low bits of a row's last byte are white, so
// encoders that send whole bytes never print dots that are not in the
// picture.
struct TMonoBitmap {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> bits;  // height * bytesPerRow bytes

    TMonoBitmap() = default;
    TMonoBitmap(int w, int h);  // all white

    std::uint8_t* row(int y) { return bits.data() + static_cast<std::size_t>(y) * bytesPerRow; }
    const std::uint8_t* row(int y) const { return bits.data() + static_cast<std::size_t>(y) * bytesPerRow; }
    bool isWhite(int x, int y) const { return (row(y)[x >> 3] >> (7 - (x & 7))) & 1; }
};

// 24-bit to 1-bit with the fixed threshold: a pixel is white when the mean of
// red, green and blue is above 127 (r + g + b > 381), else black.
TMonoBitmap Bitmap24To1(const QImage& image);

// Repeat letters for a run of n (empty for n <= 1); 450 gives "zhP".
QByteArray ZebraRepeatCode(int n);

// Run-length codes a row of hex digits: "FFFFFF00" gives "LFH0".
QByteArray ZplHexRow(QByteArrayView hexDigits);

struct TZplGraphic {
    QByteArray data;      // the text after "~DGname,total,bytesPerRow,"
    int bytesPerRow = 0;
    int totalBytes = 0;
};

// ZPL II graphic data: rows top to bottom, every byte inverted (a black dot
// is a 1 bit) as two upper-case hex digits. With compression each row is
// run-length coded, a trailing run of "00" or "FF" pairs becomes "," or "!",
// and a row equal to the previous one becomes ":". With line ends every row
// is followed by "\n".
TZplGraphic ZplCompressedHex(const TMonoBitmap& bitmap, bool compress, bool lineEnds);

struct TMonoRows {
    QByteArray data;      // rows top to bottom, 1 = white, no separators
    int bytesPerRow = 0;
    int rows = 0;
};

// EPL2 "GW" data: the picture padded on white to multiples of 8 in both
// directions.
TMonoRows BitmapToMonoRows(const QImage& image);

// The widest PPLA image row: its byte count travels as two hex digits.
inline constexpr int kPplaMaxBytesPerRow = 255;

// PPLA image records: rows bottom first, each "80" + bytes per row (2 hex
// digits) + inverted row hex + CR; with compression runs of equal rows use
// "0000FF" repeat records; the data ends with "FFFF" CR. Returns false, with
// empty data, when the picture is entirely white. Rows wider than
// kPplaMaxBytesPerRow bytes are cropped on the right (and *cropped is set),
// because a longer row cannot be described to the printer.
bool PplaImageData(const QImage& image, bool compress, QByteArray& data, bool* cropped = nullptr);

// Writes a run of `count` identical rows given by their row record.
void PplaFlushRepeat(QByteArray& out, QByteArrayView rowRecord, int count);
