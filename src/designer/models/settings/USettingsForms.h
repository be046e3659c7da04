#pragma once

// The settings windows' forms without widgets: what each window shows,
// read from and written to "settings.ini", and the proxy frame's
// enabling rule.

#include <QString>
#include <QStringList>

class TSettings;

struct TGeneralSettingsForm {
    double GridX = 3.0;
    double GridY = 3.0;
    bool GridAlwaysEnabled = false;
    bool GridDefaultNoLines = false;
    int MaxUndoSteps = 15;
    bool DesignPrintRes = false;
    bool NoOpenConnect = false;
    bool DesignPrevOnConnect = false;
    bool LogPrint = false;
    bool DebugBufferImages = false;

    // GRID keys first, then MAIN; values outside the controls' ranges are
    // brought into them.
    void Load(TSettings& settings);
    void Save(TSettings& settings) const;
};

// The update-check frame's configuration panel.
struct TUpdateIntervalForm {
    bool AutoUpdate = false;
    int Days = 7; // 1..30
    // 0 in the file means off, with the spin at 1.
    void Load(TSettings& settings);
    // The spin's days when on, 0 when off.
    void Save(TSettings& settings) const;
};

struct TProxyForm {
    bool UseProxy = false;
    bool UseAuth = false;
    QString Server;
    QString Port = QStringLiteral("8080"); // as typed
    QString User;
    QString Password;
    // The stored protected password when this user's key cannot open it
    // (key missing, damaged or another user's); Password is empty then and
    // a save writes it back unchanged until Password gets a value.
    QString UnopenedPassword;

    // A stored password that cannot be opened is told about once here.
    void Load(TSettings& settings);
    // The password is stored only protected; a port that is no number is
    // written as 8080.
    void Save(TSettings& settings) const;
};

struct TProxyEnabling {
    bool ServerAndPort;
    bool AuthCheck;
    bool UserAndPassword;
};
TProxyEnabling ProxyEnabling(bool useProxy, bool useAuth);

// The file association tool's arguments for the running designer.
QStringList AssociationArguments(const QString& designerPath);

inline constexpr char kClearUndoFormat[] = "Liberados %d passo(s) de desfazer (%.2f KB).";
inline constexpr char kRecentCleared[] = "Lista de arquivos recentes removida.";
