#pragma once

// The backup tool's command line and the texts its window shows, apart
// from any window.

#include <QString>
#include <QStringList>

#include <optional>

namespace bokzan {

enum class TBokzanMode { Backup = 0, BackupUpdate = 1, Extract = 2 };

struct TBokzanCommand {
    TBokzanMode Mode = TBokzanMode::Backup;
    QString SourceArg; // second argument
    QString TargetArg; // third argument

    // "Cancelar" stops the work except when an outside program asked for
    // the backup before an update.
    bool CanCancel() const { return Mode != TBokzanMode::BackupUpdate; }
};

struct TBokzanParse {
    std::optional<TBokzanCommand> Command;
    QString Usage; // the text to show when there is no command
};

// `args` without the program name. The first argument is compared with
// case.
TBokzanParse ParseBokzanArgs(const QStringList& args);

// Elapsed time as minutes:seconds, two digits each; whole hours drop out.
QString FormatElapsed(qint64 seconds);

} // namespace bokzan
