#pragma once

// Opens a file for reading only when it is a regular file. A FIFO, a
// device or a socket picked as an import file would block the program on
// open or on read forever; they are refused with a message instead.

#include <QFile>
#include <QString>

namespace dobrun {

// Opens `path` read-only into `file`. Throws EDbError naming the path when
// it is missing, unreadable or not a regular file.
void OpenRegularFile(QFile& file, const QString& path);

} // namespace dobrun
