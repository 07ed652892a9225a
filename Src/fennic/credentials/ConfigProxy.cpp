// The proxy user name and password. They live in the system keyring, never
// in the settings file: earlier versions kept them in group "ProxySettings",
// scrambled with a fixed key that the program carries, which is as good as
// plain text. Such values are read once with the scrambler, moved to the
// keyring and removed from the file. Where no keyring service runs, a value
// set during the run is kept in memory only and the user is told once; an old
// scrambled value then stays where it was, so nothing is lost.

#include "sys/Config.h"

#include "credentials/CredentialStore.h"
#include "credentials/StringScrambler.h"
#include "sys/detail/ConfigData.h"

namespace {

const char kProxyGroup[] = "ProxySettings";
const char kUserIdKey[] = "ProxyUserId";
const char kPasswordKey[] = "ProxyUserPwd";

QString SettingsKey(const char* pKey)
{
    return QLatin1String(kProxyGroup) + QLatin1Char('/') + QLatin1String(pKey);
}

// The value for one key: an old scrambled value from the file (moved to the
// keyring when the keyring takes it), else what the keyring holds.
QString RestoreCredential(QSettings& settings, const char* pKey)
{
    fc::ICredentialStore& store = fc::GetCredentialStore();
    const QString sSettingsKey = SettingsKey(pKey);
    if (settings.contains(sSettingsKey)) {
        StringScrambler scrambler(fc::detail::kLegacyProxyScramblerKey);
        const QString sValue = scrambler.UnscrambleToString(settings.value(sSettingsKey).toString());
        // A value the scrambler cannot read stays in the file untouched.
        if (!sValue.isEmpty() && store.Write(QLatin1String(pKey), sValue) == fc::ICredentialStore::Result::Ok) {
            settings.remove(sSettingsKey);
        }
        return sValue;
    }
    QString sValue;
    if (store.Read(QLatin1String(pKey), sValue) != fc::ICredentialStore::Result::Ok) {
        sValue.clear();
    }
    return sValue;
}

}  // namespace

void Config::RestoreProxyCredentials(QSettings& settings)
{
    m_pData->sProxyUserId = RestoreCredential(settings, kUserIdKey);
    m_pData->sProxyUserPassword = RestoreCredential(settings, kPasswordKey);
}

// Saves one credential in the keyring. A value from an earlier version left in
// the file is dropped: the user has replaced it.
void Config::SaveProxyCredential(const QString& sKey, const QString& sValue)
{
    fc::ICredentialStore& store = fc::GetCredentialStore();
    const fc::ICredentialStore::Result eResult = sValue.isEmpty() ? store.Remove(sKey) : store.Write(sKey, sValue);
    if (eResult != fc::ICredentialStore::Result::Ok && !sValue.isEmpty()) {
        fc::NotifyCredentialsNotSaved();
    }
    const std::unique_ptr<QSettings> pSettings = fc::detail::OpenSettings();
    const QString sSettingsKey = QLatin1String(kProxyGroup) + QLatin1Char('/') + sKey;
    if (pSettings->contains(sSettingsKey)) {
        pSettings->remove(sSettingsKey);
        pSettings->sync();
    }
}

QString Config::GetProxyUserId() const
{
    return m_pData->sProxyUserId;
}

QString Config::GetProxyUserPassword() const
{
    return m_pData->sProxyUserPassword;
}

void Config::SetProxyUserId(const QString& sUserId)
{
    m_pData->sProxyUserId = sUserId;
    SaveProxyCredential(QLatin1String(kUserIdKey), sUserId);
    StoreConfig();
}

void Config::SetProxyUserPassword(const QString& sPassword)
{
    m_pData->sProxyUserPassword = sPassword;
    SaveProxyCredential(QLatin1String(kPasswordKey), sPassword);
    StoreConfig();
}
