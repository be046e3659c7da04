#include "pelmZebraUtils.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstring>

namespace {

// A picture drawn from text rows: '#' is black, anything else white.
QImage picture(std::initializer_list<const char*> rows)
{
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(std::strlen(*rows.begin()));
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::white);
    int y = 0;
    for (const char* r : rows) {
        for (int x = 0; x < w; ++x)
            if (r[x] == '#')
                img.setPixelColor(x, y, Qt::black);
        ++y;
    }
    return img;
}

QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

QByteArray zpl(const QImage& img, bool compress, bool lineEnds)
{
    return ZplCompressedHex(Bitmap24To1(img), compress, lineEnds).data;
}

} // namespace

TEST(Bitmap24To1, ThresholdIsMeanAbove127)
{
    struct Case { int r, g, b; bool white; };
    const Case cases[] = {
        {127, 127, 128, true},   // mean 127.33
        {127, 127, 127, false},  // mean exactly 127
        {254, 0, 128, true},
        {254, 0, 127, false},
        {0, 0, 0, false},
        {255, 255, 255, true},
        {255, 0, 0, false},
    };
    for (const Case& c : cases) {
        const TMonoBitmap mono = Bitmap24To1(filled(1, 1, QColor(c.r, c.g, c.b)));
        EXPECT_EQ(mono.isWhite(0, 0), c.white) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(Bitmap24To1, PacksMsbFirstAndPadsRowTailWhite)
{
    // 10 columns: bytes per row round up to 2; the six unused bits are white.
    const TMonoBitmap mono = Bitmap24To1(picture({"#.#.......", "........##"}));
    ASSERT_EQ(mono.bytesPerRow, 2);
    EXPECT_EQ(mono.row(0)[0], 0x5F);
    EXPECT_EQ(mono.row(0)[1], 0xFF);
    EXPECT_EQ(mono.row(1)[0], 0xFF);
    EXPECT_EQ(mono.row(1)[1], 0x3F);
}

TEST(Bitmap24To1, TransparentPixelsAreWhiteAndOtherFormatsAreRead)
{
    QImage argb(2, 1, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(0, 0, 0, 0));    // fully transparent black
    argb.setPixel(1, 0, qRgba(0, 0, 0, 255));  // opaque black
    const TMonoBitmap mono = Bitmap24To1(argb);
    EXPECT_TRUE(mono.isWhite(0, 0));
    EXPECT_FALSE(mono.isWhite(1, 0));

    const TMonoBitmap gray = Bitmap24To1(filled(3, 1, QColor(200, 200, 200)).convertToFormat(QImage::Format_Grayscale8));
    EXPECT_TRUE(gray.isWhite(2, 0));
}

TEST(ZebraCompress, TableAndRepeatCodes)
{
    const TZebraCompressTable& t = ZebraCompressTable();
    ASSERT_EQ(t.size(), 39u);
    EXPECT_EQ(t.front().letter, 'G');
    EXPECT_EQ(t.front().count, 1);
    EXPECT_EQ(t[18].letter, 'Y');
    EXPECT_EQ(t[18].count, 19);
    EXPECT_EQ(t[19].letter, 'g');
    EXPECT_EQ(t[19].count, 20);
    EXPECT_EQ(t.back().letter, 'z');
    EXPECT_EQ(t.back().count, 400);

    const std::pair<int, const char*> codes[] = {
        {-3, ""}, {0, ""}, {1, ""}, {2, "H"}, {19, "Y"}, {20, "g"}, {39, "gY"},
        {400, "z"}, {401, "zG"}, {450, "zhP"}, {800, "zz"}, {821, "zzgG"},
    };
    for (const auto& [n, code] : codes)
        EXPECT_EQ(ZebraRepeatCode(n), QByteArray(code)) << n;

    EXPECT_EQ(ZplHexRow("FFFFFF00"), "LFH0");
    EXPECT_EQ(ZplHexRow("A"), "A");
    EXPECT_EQ(ZplHexRow(""), "");
}

TEST(ZplCompressedHex, CompressedRowsUseRunMarksAndRepeatRow)
{
    const QImage img = picture({
        "................",  // 0000 -> ","
        "################",  // FFFF -> "!"
        "####....####....",  // F0F0
        "####....####....",  // same row -> ":"
        "########........",  // FF00 -> "HF,"
        "........########",  // 00FF -> "0H0!" ... trailing FF pair cut
        "................",
        "................",  // repeated run mark -> ":"
    });
    const TZplGraphic g = ZplCompressedHex(Bitmap24To1(img), true, false);
    EXPECT_EQ(g.data, ",!F0F0:HF,H0!,:");
    EXPECT_EQ(g.bytesPerRow, 2);
    EXPECT_EQ(g.totalBytes, 16);

    // The line-end flag adds one "\n" per row in either mode.
    EXPECT_EQ(zpl(picture({"####....####....", "####....####...."}), true, true), "F0F0\n:\n");
}

TEST(ZplCompressedHex, UncompressedRowsAreInvertedHex)
{
    const QImage img = picture({"................", "#######.......##"});
    EXPECT_EQ(zpl(img, false, true), "0000\nFE03\n");
    EXPECT_EQ(zpl(img, false, false), "0000FE03");
}

TEST(ZplCompressedHex, NarrowRowsKeepEveryDotColumn)
{
    // 12 dots: two bytes per row, the last dot column is sent and the four
    // padding columns stay white (0 bits once inverted).
    const QImage img = picture({"###########.", "...........#"});
    const TZplGraphic g = ZplCompressedHex(Bitmap24To1(img), false, false);
    EXPECT_EQ(g.bytesPerRow, 2);
    EXPECT_EQ(g.totalBytes, 4);
    EXPECT_EQ(g.data, "FFE00010");

    // Fully black 12-dot rows must not turn into a full "!" row.
    EXPECT_EQ(zpl(filled(12, 1, Qt::black), true, false), "IF0");
}

TEST(BitmapToMonoRows, PadsBothDirectionsWithWhite)
{
    const TMonoRows rows = BitmapToMonoRows(filled(10, 10, Qt::black));
    EXPECT_EQ(rows.bytesPerRow, 2);
    EXPECT_EQ(rows.rows, 16);
    ASSERT_EQ(rows.data.size(), 32);
    for (int y = 0; y < 16; ++y) {
        const auto b0 = static_cast<unsigned char>(rows.data[2 * y]);
        const auto b1 = static_cast<unsigned char>(rows.data[2 * y + 1]);
        if (y < 10) {
            EXPECT_EQ(b0, 0x00) << y;
            EXPECT_EQ(b1, 0x3F) << y;
        } else {
            EXPECT_EQ(b0, 0xFF) << y;
            EXPECT_EQ(b1, 0xFF) << y;
        }
    }
    // Already padded: bytes as they are, 1 = white, no inversion.
    EXPECT_EQ(BitmapToMonoRows(picture({"#.......", "........", "........", "........",
                                        "........", "........", "........", ".......#"})).data,
              QByteArray("\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8));
}

TEST(PplaImageData, WhitePictureGivesNoData)
{
    QByteArray data = "stale";
    EXPECT_FALSE(PplaImageData(filled(16, 8, Qt::white), true, data));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(PplaImageData(filled(16, 8, Qt::white), false, data));
    EXPECT_TRUE(data.isEmpty());
}

TEST(PplaImageData, RowsGoBottomFirst)
{
    QImage img = filled(16, 8, Qt::white);
    img.setPixelColor(0, 0, Qt::black);
    QByteArray data;
    ASSERT_TRUE(PplaImageData(img, false, data));
    EXPECT_EQ(data, QByteArray("80020000\r").repeated(7) + "80028000\rFFFF\r");

    ASSERT_TRUE(PplaImageData(img, true, data));
    EXPECT_EQ(data, "0000FF07\r80020000\r80028000\rFFFF\r");

    // A 3-row picture is padded to 8 rows; the padding rows come first.
    ASSERT_TRUE(PplaImageData(filled(8, 3, Qt::black), false, data));
    EXPECT_EQ(data, QByteArray("800100\r").repeated(5) + QByteArray("8001FF\r").repeated(3) + "FFFF\r");
}

TEST(PplaImageData, RepeatRecordsCoverEveryRowOnce)
{
    const QByteArray rec = "8001FF\r";
    const std::pair<int, QByteArray> cases[] = {
        {8, "0000FF08\r" + rec},
        {255, "800100\r0000FFFF\r" + rec},  // one white padding row first
        {256, "0000FFFF\r" + rec + rec},
        {264, "0000FFFF\r" + rec + "0000FF09\r" + rec},
        {304, "0000FFFF\r" + rec + "0000FF31\r" + rec},
        {512, "0000FFFF\r" + rec + "0000FFFF\r" + rec + "0000FF02\r" + rec},
    };
    for (const auto& [rows, records] : cases) {
        QByteArray data;
        ASSERT_TRUE(PplaImageData(filled(8, rows, Qt::black), true, data)) << rows;
        EXPECT_EQ(data, records + "FFFF\r") << rows;
    }
}

TEST(PplaImageData, OverwideRowsAreCroppedToTheLargestRecord)
{
    QImage img = filled(256 * 8, 8, Qt::white);
    img.setPixelColor(0, 7, Qt::black);
    img.setPixelColor(256 * 8 - 1, 7, Qt::black);  // beyond byte 255: lost
    QByteArray data;
    bool cropped = false;
    ASSERT_TRUE(PplaImageData(img, false, data, &cropped));
    EXPECT_TRUE(cropped);
    const QByteArray firstRecord = data.left(data.indexOf('\r'));
    EXPECT_EQ(firstRecord, "80FF80" + QByteArray(254 * 2, '0'));

    ASSERT_TRUE(PplaImageData(filled(255 * 8, 8, Qt::black), true, data, &cropped));
    EXPECT_FALSE(cropped);
}
