#pragma once

// Where the programs find their own files and keep the user's.
//
// Folder texts returned here end with "/" unless said otherwise.

#include <QString>

namespace plat {

// The per-user folder's name, also the product title.
inline constexpr const char kProductFolderName[] = "Pelmoric Ravuna";

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute;
// no trailing "/".
QString userDataHome();

// userDataHome() + "/Pelmoric Ravuna/". Not created here.
QString perUserDataFolder();

// Creates a folder and its missing parents; folders this call creates get
// mode 0700 (the per-user folder holds saved passwords and the key that
// protects them). True when the folder exists afterwards.
bool makeUserFolder(const QString& path);

// The folder of the running program file, with trailing "/".
QString programFolder();

// The seed folder copied into a new per-user folder: "fti" beside the
// program; for an installed program, <prefix>/share/ravuna/fti. Empty when
// neither exists. No trailing "/".
QString seedFolder(const QString& programFolder);

// Seeds the per-user folder: creates it when absent (mode 0700, parents
// too) and copies each regular file directly inside `seed` that the folder
// lacks. A file already there is never replaced, whatever it holds; a
// folder another program made empty still gets its seed files. Sub-folders,
// links and other special files are not copied; each copy appears whole or
// not at all. Failures are silent, as a start must still go on. Returns
// true when this call created the folder or copied a file.
bool copyDataFolderOnFirstRun(const QString& userFolder, const QString& seed);

// Opens a file with the desktop's default program, or a web address
// (http, https) in the browser; nothing waits for it, and no shell sees
// the text. Returns false when nothing could be started.
bool openWithShell(const QString& fileOrUrl);

} // namespace plat
