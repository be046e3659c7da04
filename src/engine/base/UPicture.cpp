#include "UPicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcPicture, "ravuna.picture")

const char* readerFormat(TGraphicType type)
{
    switch (type) {
    case TGraphicType::gtBitmap: return "bmp";
    case TGraphicType::gtIcon: return "ico";
    case TGraphicType::gtJPEG: return "jpeg";
    case TGraphicType::gtGIF: return "gif";
    case TGraphicType::gtPNG: return "png";
    default: return "";
    }
}

const char kTooManyPixels[] = "A imagem tem pontos demais para ser usada em uma etiqueta.";

// Why a file could not be opened or read, as a user reads it.
std::string whyNot(int err)
{
    switch (err) {
    case ENOENT:
        return "o arquivo não existe.";
    case EACCES:
    case EPERM:
        return "permissão negada.";
    case EISDIR:
        return "o caminho é uma pasta.";
    default:
        return "erro " + std::to_string(err) + " do sistema.";
    }
}

// Reads a whole regular file. Opened without blocking, so a FIFO never
// hangs the print, and checked on the open descriptor, so the file cannot
// be swapped for a device between the check and the read.
QByteArray readRegularFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw EInvalidGraphic("Não foi possível abrir o arquivo de imagem \"" + path.toStdString() + "\": " + whyNot(errno));
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EInvalidGraphic("O caminho da imagem não é um arquivo comum: \"" + path.toStdString() + "\".");
    if (st.st_size > TPicture::kMaxFileBytes)
        throw EInvalidGraphic("O arquivo de imagem \"" + path.toStdString() + "\" excede o tamanho máximo de " +
                              std::to_string(TPicture::kMaxFileBytes / (1024 * 1024)) + " MiB.");
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EInvalidGraphic("Não foi possível ler o arquivo de imagem \"" + path.toStdString() + "\": " + whyNot(errno));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

} // namespace

void TPicture::Clear()
{
    FType = TGraphicType::gtNone;
    FBytes.clear();
    FImage = QImage();
}

TGraphicType TPicture::TypeForExtension(const QString& suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("bmp") || s == QLatin1String("dib"))
        return TGraphicType::gtBitmap;
    if (s == QLatin1String("ico"))
        return TGraphicType::gtIcon;
    if (s == QLatin1String("wmf") || s == QLatin1String("emf"))
        return TGraphicType::gtMetafile;
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("jpe") || s == QLatin1String("jfif"))
        return TGraphicType::gtJPEG;
    if (s == QLatin1String("gif"))
        return TGraphicType::gtGIF;
    if (s == QLatin1String("png"))
        return TGraphicType::gtPNG;
    return TGraphicType::gtNone;
}

QImage TPicture::decode(const QByteArray& bytes, TGraphicType type)
{
    if (type == TGraphicType::gtMetafile) {
        // Kept as it is so the label saves it unchanged; nothing here can
        // draw it.
        qCWarning(lcPicture) << "metafile picture kept but not drawn:" << bytes.size() << "bytes";
        return {};
    }
    QByteArray data = bytes; // shared, not copied
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, readerFormat(type));
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        throw EInvalidGraphic(kTooManyPixels);
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("A imagem não é válida ou está danificada.");
    if (qint64(image.width()) * image.height() > kMaxPixels)
        throw EInvalidGraphic(kTooManyPixels);
    return image;
}

void TPicture::LoadFromBytes(const QByteArray& bytes, TGraphicType type)
{
    const int code = int(type);
    if (code < 1 || code > 6)
        return;
    QImage image = decode(bytes, type);
    FType = type;
    FBytes = bytes;
    FImage = std::move(image);
}

void TPicture::LoadFromFile(const QString& path)
{
    const TGraphicType type = TypeForExtension(QFileInfo(path).suffix());
    if (type == TGraphicType::gtNone)
        throw EInvalidGraphic("Tipo de arquivo de imagem desconhecido (." + QFileInfo(path).suffix().toStdString() + ").");
    const QByteArray bytes = readRegularFile(path);
    QImage image = decode(bytes, type);
    FType = type;
    FBytes = bytes;
    FImage = std::move(image);
}
