#include "UFrmLirsel.h"

#include "MessageBox.h"
#include "UXdgAssociation.h"

namespace lirsel {

namespace {

TXdgFileType labelFileType(const QString& extension, const QString& typeName, const QString& description)
{
    return {extension, QStringLiteral("Ravuna.") + typeName, QStringLiteral("application/pelmoric-quorvel"),
            description, QString::fromUtf8(kLirselCaption)};
}

TXdgFileType labelFileType()
{
    return labelFileType(QStringLiteral(".lfx"), QStringLiteral("LabelFile"), QStringLiteral("Arquivo de Etiqueta"));
}

void showBox(const char* text)
{
    plat::messageBoxHandler().show(QString::fromUtf8(text), QString::fromUtf8(kLirselCaption), plat::MB_OK);
}

} // namespace

int TFrmLirsel::Run(const QStringList& args)
{
    if (args.isEmpty()) {
        ShowUsage();
        return 0;
    }
    const QString first = args[0].toLower();
    if (first == QLatin1String("-do")) {
        if (args.size() < 2)
            return 0;
        // Quotes a caller put around the path go; a quote inside it is
        // part of a Linux file name and stays.
        AppLocation = args[1];
        while (AppLocation.size() >= 2 && AppLocation.startsWith(QLatin1Char('"')) &&
               AppLocation.endsWith(QLatin1Char('"')))
            AppLocation = AppLocation.mid(1, AppLocation.size() - 2);
        return RegisterAssociation() ? 0 : 1;
    }
    if (first == QLatin1String("-undo")) {
        UnregisterAssociation();
        return 0;
    }
    // Without a window nothing else would ever end the program.
    ShowUsage();
    return 1;
}

void TFrmLirsel::ShowUsage()
{
    showBox(kLirselUsage);
}

void TFrmLirsel::RegisterFileType(const QString& extension, const QString& typeName, const QString& description)
{
    RegisterXdgFileType(labelFileType(extension, typeName, description), AppLocation);
}

bool TFrmLirsel::RegisterAssociation()
{
    bool ok = true;
    try {
        RegisterFileType(QStringLiteral(".lfx"), QStringLiteral("LabelFile"), QStringLiteral("Arquivo de Etiqueta"));
    } catch (const EXdgAssociationError&) {
        ok = false;
    }
    showBox(ok ? kLirselSuccess : kLirselFailure);
    return ok;
}

void TFrmLirsel::UnregisterAssociation()
{
    UnregisterXdgFileType(labelFileType());
}

} // namespace lirsel
