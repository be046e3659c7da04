#include "UBokzanCommand.h"

namespace bokzan {

namespace {

QString usage(QChar lead)
{
    return QString(lead) + QStringLiteral("Uso: bokzan.exe /backup <dirOrigem> <zipDestino>\r\n"
                                          "     bokzan.exe /extract <arqOrigem> <dirDestino>");
}

} // namespace

TBokzanParse ParseBokzanArgs(const QStringList& args)
{
    if (args.size() < 3)
        return {std::nullopt, usage(QLatin1Char('*'))};
    TBokzanCommand c;
    const QString& first = args[0];
    if (first == QLatin1String("/backup"))
        c.Mode = TBokzanMode::Backup;
    else if (first == QLatin1String("/backupUpdate"))
        c.Mode = TBokzanMode::BackupUpdate;
    else if (first == QLatin1String("/extract"))
        c.Mode = TBokzanMode::Extract;
    else
        return {std::nullopt, usage(QLatin1Char('#'))};
    c.SourceArg = args[1];
    c.TargetArg = args[2];
    return {c, {}};
}

QString FormatElapsed(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace bokzan
