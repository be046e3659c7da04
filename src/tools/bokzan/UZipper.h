#pragma once

// The archive work of the backup tool: a folder into a zip archive, a zip
// archive into a folder. Headless; the window follows the work through the
// progress callbacks and stops it through the cancel test.
//
// Backup rules: every regular file below the folder whose name and folders
// do not start with "." (hidden on Linux) is stored under its path relative
// to the folder, with "/" separators. Names are stored as the bytes the
// file system gives, flagged UTF-8 when they are UTF-8, with the file's
// permission bits and its modification time to the second. Symbolic links
// are never followed, other special files are skipped, and the archive
// itself is never stored when it lies inside the folder. A name that could
// not be stored or restored as it is fails the run before anything is
// written. Entries of an existing archive with the same path are replaced;
// its other entries stay. The new archive is written under a temporary name
// beside it (one a run killed half-way leaves behind is removed by the next
// run) and replaces the old one in a single rename, only after it was
// written completely; a cancelled or failed run leaves the old one as it
// was.
//
// Restore rules: every entry is written below the folder with its stored
// path, creating folders and replacing existing files, several entries at
// a time. Names of archives made on Unix are taken as they are stored;
// archives made elsewhere may use "\" between folders, and their names
// without the UTF-8 flag are read as code page 850 unless they are valid
// UTF-8. Permission bits stored by Unix tools are restored without the
// set-user, set-group and sticky bits. Entries that would land outside the
// folder (".." parts, absolute paths, drive letters) and symbolic link
// entries are not written, and no symbolic link in the folder is followed;
// the run then fails after the other entries, naming the refused ones.
// Archives whose entries share bytes are refused, no entry is written past
// the size it declares, and nothing is written when the declared sizes do
// not fit in the free space of the folder's file system.

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace bokzan {

class EZipError : public plat::Error {
public:
    using plat::Error::Error;
};

// Thrown when the cancel test asked to stop.
class EZipCancelled : public EZipError {
public:
    EZipCancelled();
};

class TZipper {
public:
    // Entry being processed (its stored name) and the percent done of it.
    std::function<void(const QString& entry, int percent)> OnArchiveItemProgress;
    // Percent done of the whole archive.
    std::function<void(int percent)> OnArchiveProgress;
    // Asked often while working; true stops the work (EZipCancelled).
    std::function<bool()> Cancelled;

    // Throws EZipError with the reason.
    void AddFolder(const QString& archivePath, const QString& folder);
    void ExtractAll(const QString& archivePath, const QString& folder);

    // The path below the folder for a zip entry's name (the bytes a Linux
    // file system takes), "." and empty parts dropped; "\" is a separator
    // and drive letters are refused only in names of archives not made on
    // Unix. Empty when the entry must not be written (".." part, absolute
    // path, drive letter).
    static QByteArray RestoredPath(const QByteArray& storedName, bool madeOnUnix);
};

} // namespace bokzan
