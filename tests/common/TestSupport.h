#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A private temporary folder for one test; removed when it goes out of scope.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// Folder of checked-in test data: tests/data/<sub>.
QString dataPath(const QString& sub);

// The ODBC driver manager loads its ini reader for each connect and unloads
// it again, losing what the reader keeps for the process's life; kept
// loaded, that stays reachable and the leak check stays quiet. Empty on
// success, else why the reader could not be loaded.
QString keepOdbcIniReaderLoaded();

} // namespace testsupport
