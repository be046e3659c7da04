#pragma once

// A picture as the label keeps it: the graphic's own file bytes and its type
// code, with the decoded image beside them for drawing. The bytes are never
// re-encoded, so a saved label holds exactly the picture it was given (a
// JPEG stays the JPEG it was).

#include "Error.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <stdexcept>

// Type codes stored in label files.
enum class TGraphicType : int { gtNone = 0, gtBitmap = 1, gtIcon = 2, gtMetafile = 3, gtJPEG = 4, gtGIF = 5, gtPNG = 6 };

// A graphic that cannot be loaded (damaged data, an unknown file type, a
// refused file); the message is the platform's English text.
class EInvalidGraphic : public plat::Error {
public:
    using plat::Error::Error;
};

class TPicture {
public:
    // Limits for pictures from outside (label files, database paths): larger
    // files or images are refused before they are decoded.
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
    static constexpr int kAllocationLimitMb = 512;

    bool HasGraphic() const { return FType != TGraphicType::gtNone; }
    TGraphicType Type() const { return FType; }
    const QByteArray& Bytes() const { return FBytes; }
    // The decoded image; null for a metafile, which this system cannot draw.
    const QImage& Image() const { return FImage; }
    // Pixel size of the decoded image (0 for a metafile or no graphic).
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }

    void Clear();
    // A stored graphic: bytes as saved under `type`. Throws EInvalidGraphic
    // when the bytes do not decode; nothing changes then. A type outside
    // 1..6 loads nothing.
    void LoadFromBytes(const QByteArray& bytes, TGraphicType type);
    // A picture file: regular files only, the type chosen by the file's
    // extension. Throws EInvalidGraphic; nothing changes then.
    void LoadFromFile(const QString& path);

    // The graphic type of a file extension (without the dot, any case);
    // gtNone for an extension no graphic class claims.
    static TGraphicType TypeForExtension(const QString& suffix);

    bool operator==(const TPicture& other) const { return FType == other.FType && FBytes == other.FBytes; }

private:
    static QImage decode(const QByteArray& bytes, TGraphicType type);

    TGraphicType FType = TGraphicType::gtNone;
    QByteArray FBytes;
    QImage FImage;
};
