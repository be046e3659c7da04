#pragma once

// The archive work of the backup tool: a folder into a zip archive, a zip
// archive into a folder. Headless; the window follows the work through the
// progress callbacks and stops it through the cancel test.
//
// Backup rules: every regular file below the folder whose name and folders
// do not start with "." (hidden on Linux) is stored under its path relative
// to the folder, with "/" separators and UTF-8 names. Symbolic links are
// never followed, other special files are skipped, and the archive itself
// is never stored when it lies inside the folder. Entries of an existing
// archive with the same path are replaced; its other entries stay. The new
// archive replaces the old one in a single rename, only after it was
// written completely; a cancelled or failed run leaves the old one as it
// was.
//
// Restore rules: every entry is written below the folder with its stored
// path ("\" is read as a separator, as older archives wrote it), creating
// folders and replacing existing files. Entries that would land outside
// the folder (".." parts, absolute paths, drive letters) and symbolic link
// entries are not written, and no symbolic link in the folder is followed;
// the run then fails after the other entries, naming the refused ones.

#include "Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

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

    // The stored path of a zip entry made safe to write below a folder:
    // "\" read as "/", "." and empty parts dropped. Empty when the entry
    // must not be written (".." part, absolute path, drive letter).
    static QString SafeRelativePath(const QString& storedName);
};
