#include "USettingsForms.h"

#include "DataProtection.h"
#include "UConst.h"
#include "UFuncs.h"
#include "USettings.h"

#include <algorithm>

namespace {
QString key(const char* k) { return QString::fromLatin1(k); }

// Selects a section for the scope, then "MAIN" again.
class TSection {
public:
    TSection(TSettings& s, const char* name) : FSettings(s) { FSettings.SelectSection(QString::fromLatin1(name)); }
    ~TSection() { FSettings.SelectSection(); }
    TSection(const TSection&) = delete;
    TSection& operator=(const TSection&) = delete;

private:
    TSettings& FSettings;
};
} // namespace

void TGeneralSettingsForm::Load(TSettings& s)
{
    {
        TSection grid(s, kSectionGrid);
        GridX = std::clamp(s.ReadFloat(key(kKeyGridX), kDefaultGridStep), 1.0, 300.0);
        GridY = std::clamp(s.ReadFloat(key(kKeyGridY), kDefaultGridStep), 1.0, 300.0);
        GridAlwaysEnabled = s.ReadBool(key(kKeyGridAlwaysEnabled), false);
        GridDefaultNoLines = s.ReadBool(key(kKeyGridDefaultNoLines), false);
    }
    TSection main(s, kSectionMain);
    MaxUndoSteps = std::clamp(s.ReadInteger(key(kKeyMaxUndoSteps), kDefaultUndoMax), 1, 100);
    DesignPrintRes = s.ReadBool(key(kKeyDesignPrintRes), false);
    NoOpenConnect = s.ReadBool(key(kKeyNoOpenConnect), false);
    DesignPrevOnConnect = s.ReadBool(key(kKeyDesignPrevOnConnect), false);
    LogPrint = s.ReadBool(key(kKeyLogPrint), false);
    DebugBufferImages = s.ReadBool(key(kKeyDebugBufferImages), false);
}

void TGeneralSettingsForm::Save(TSettings& s) const
{
    {
        TSection grid(s, kSectionGrid);
        s.WriteFloat(key(kKeyGridX), GridX);
        s.WriteFloat(key(kKeyGridY), GridY);
        s.WriteBool(key(kKeyGridAlwaysEnabled), GridAlwaysEnabled);
        s.WriteBool(key(kKeyGridDefaultNoLines), GridDefaultNoLines);
    }
    TSection main(s, kSectionMain);
    s.WriteInteger(key(kKeyMaxUndoSteps), MaxUndoSteps);
    s.WriteBool(key(kKeyDesignPrintRes), DesignPrintRes);
    s.WriteBool(key(kKeyNoOpenConnect), NoOpenConnect);
    s.WriteBool(key(kKeyDesignPrevOnConnect), DesignPrevOnConnect);
    s.WriteBool(key(kKeyLogPrint), LogPrint);
    s.WriteBool(key(kKeyDebugBufferImages), DebugBufferImages);
}

void TUpdateIntervalForm::Load(TSettings& s)
{
    TSection update(s, kSectionUpdate);
    const int days = s.ReadInteger(key(kKeyUpdateInterval), 7);
    AutoUpdate = days != 0;
    Days = std::clamp(days, 1, 30);
}

void TUpdateIntervalForm::Save(TSettings& s) const
{
    TSection update(s, kSectionUpdate);
    s.WriteInteger(key(kKeyUpdateInterval), AutoUpdate ? std::clamp(Days, 1, 30) : 0);
}

void TProxyForm::Load(TSettings& s)
{
    TSection proxy(s, kSectionProxy);
    UseProxy = s.ReadBool(key(kKeyProxyUsarProxy), false);
    UseAuth = s.ReadBool(key(kKeyProxyUsarAuth), false);
    Server = s.ReadString(key(kKeyProxyServer));
    Port = QString::number(s.ReadInteger(key(kKeyProxyPorta), 8080));
    User = s.ReadString(key(kKeyProxyUsername));
    Password = s.ReadProxyPassword();
    // Nothing came out of a value that is there: it was protected with a
    // key this user does not have. Kept, so an OK does not erase it.
    const QString stored = s.ReadString(key(kKeyProxyPassword));
    UnopenedPassword = Password.isEmpty() && !stored.isEmpty() && plat::isProtected(stored) ? stored : QString();
    if (!UnopenedPassword.isEmpty())
        ShowMessageBox(QStringLiteral("Não foi possível ler a senha protegida do proxy: a chave de proteção está "
                                      "ausente ou danificada. A senha gravada será mantida; informe-a novamente "
                                      "para substituí-la."),
                       QString(), plat::MB_ICONWARNING);
}

void TProxyForm::Save(TSettings& s) const
{
    TSection proxy(s, kSectionProxy);
    s.WriteString(key(kKeyProxyServer), Server);
    s.WriteProxyPort(Port);
    s.WriteString(key(kKeyProxyUsername), User);
    if (Password.isEmpty() && !UnopenedPassword.isEmpty())
        s.WriteString(key(kKeyProxyPassword), UnopenedPassword);
    else
        s.WriteProxyPassword(Password);
    s.WriteBool(key(kKeyProxyUsarProxy), UseProxy);
    s.WriteBool(key(kKeyProxyUsarAuth), UseAuth);
}

TProxyEnabling ProxyEnabling(bool useProxy, bool useAuth) { return {useProxy, useProxy, useProxy && useAuth}; }

QStringList AssociationArguments(const QString& designerPath) { return {QStringLiteral("-do"), designerPath}; }
