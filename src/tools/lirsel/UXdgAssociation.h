#pragma once

// A file type and the program that opens it, in the user's freedesktop
// folders: a shared-mime-info package (type, comment, glob, icon), a
// hicolor icon for the type, a desktop entry for the program and the
// default in mimeapps.list. The desktop caches are then rebuilt when
// their tools are installed.

#include "Error.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace lirsel {

class EXdgAssociationError : public plat::Error {
public:
    using plat::Error::Error;
};

struct TXdgFileType {
    QString Extension;   // ".lfx"
    QString ProgId;      // names our files: "<ProgId>.xml", "<ProgId>.desktop"
    QString MimeType;    // "application/..."
    QString Description; // the type's comment
    QString AppName;     // the desktop entry's Name
};

// $XDG_DATA_HOME and $XDG_CONFIG_HOME, or their defaults when unset or
// not absolute.
QString XdgDataHome();
QString XdgConfigHome();

QString MimePackagePath(const TXdgFileType& t);
QString MimeIconPath(const TXdgFileType& t);
QString DesktopFileId(const TXdgFileType& t);
QString DesktopFilePath(const TXdgFileType& t);
QString MimeAppsListPath();

// One argument of a desktop entry's Exec value: quoted, with the quoting
// and string escapes, and "%" doubled so it is no field code.
QString DesktopExecArgument(const QString& arg);

// mimeapps.list texts: the default for `mime` set to `desktopId`; and
// `desktopId` taken out of the default and added lists for `mime`,
// leaving other programs' entries and every other line as they were.
QString SetDefaultApplication(const QString& text, const QString& mime, const QString& desktopId);
QString RemoveApplication(const QString& text, const QString& mime, const QString& desktopId);

// Writes every file (each replaced whole) and rebuilds the caches.
// `appPath` must be an executable file whose path holds no "%". An
// existing mimeapps.list that can't be read fails the call before any
// file is written. Throws EXdgAssociationError.
void RegisterXdgFileType(const TXdgFileType& t, const QString& appPath);
// Removes our own files and our mimeapps.list entries; never fails.
void UnregisterXdgFileType(const TXdgFileType& t);

} // namespace lirsel
