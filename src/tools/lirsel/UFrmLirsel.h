#pragma once

// The file-type association tool: "-do <program>" makes label files open
// in the designer, "-undo" takes that away again. It has no window of its
// own; the outcome of "-do" and the usage text are shown in message boxes.

#include <QString>
#include <QStringList>

namespace lirsel {

class TFrmLirsel {
public:
    // `args` without the program name; returns the exit code.
    int Run(const QStringList& args);

    QString AppLocation;

    void RegisterFileType(const QString& extension, const QString& typeName, const QString& description);
    // Shows the outcome; true when the association was made.
    bool RegisterAssociation();
    void UnregisterAssociation();

private:
    void ShowUsage();
};

inline constexpr const char kLirselCaption[] = "Ravuna Etiquetas";
inline constexpr const char kLirselUsage[] = "Use: [-do <app_location>|-undo]";
inline constexpr const char kLirselSuccess[] = "Associação de arquivos criada com sucesso.";
inline constexpr const char kLirselFailure[] =
    "Falha ao associar arquivos.\r\nCertifique-se de você possui os privilégios necessários.";

} // namespace lirsel
