#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

#include <dlfcn.h>

namespace testsupport {

TempDir::TempDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

QString dataPath(const QString& sub)
{
    QByteArray src = qgetenv("RAVUNA_SOURCE_DIR");
    if (src.isEmpty())
        src = RAVUNA_TEST_SOURCE_DIR;
    return QDir(QString::fromLocal8Bit(src)).filePath("tests/data/" + sub);
}

QString keepOdbcIniReaderLoaded()
{
    if (dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE))
        return {};
    return QString::fromLocal8Bit(dlerror());
}

} // namespace testsupport
