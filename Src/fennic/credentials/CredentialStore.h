#pragma once
// Credentials (proxy user name and password, later service logins) live in the
// system keyring, never in the settings file, the log or standard error.
//
// The program reaches the keyring through the one installed store: by default
// the system keyring (KeychainCredentialStore); tests install the in-memory
// MemoryCredentialStore. Where no keyring service runs, credentials are not
// saved, and the user is told so once per run through the notice handler.
// Used on the UI thread.

#include <QString>

#include <functional>
#include <map>

namespace fc {

class ICredentialStore
{
public:
    enum class Result
    {
        Ok,
        NotFound,  // the keyring works but holds nothing under the key
        Failed     // no keyring service, or it refused
    };

    virtual ~ICredentialStore() = default;
    virtual Result Read(const QString& sKey, QString& sValue) = 0;
    // Replaces what is stored under the key.
    virtual Result Write(const QString& sKey, const QString& sValue) = 0;
    // Removing a key that holds nothing is Ok.
    virtual Result Remove(const QString& sKey) = 0;
};

// The installed store (the system keyring unless another one was installed).
ICredentialStore& GetCredentialStore();
// Installs a store (not owned; null restores the system keyring) and returns
// the one installed before (null for the system keyring).
ICredentialStore* SetCredentialStore(ICredentialStore* pStore);

// Receives the text telling the user that credentials could not be saved.
// The default handler writes it to the log.
using CredentialNoticeHandler = std::function<void(const QString& sText)>;
void SetCredentialNoticeHandler(CredentialNoticeHandler handler);
// Tells the user, through the handler, that credentials are kept for this run
// only; only the first call of a run says it.
void NotifyCredentialsNotSaved();
// Makes the next NotifyCredentialsNotSaved speak again (for tests).
void ResetCredentialNotice();

// A keyring in memory, for tests: it can be switched to behave as if no
// keyring service ran.
class MemoryCredentialStore : public ICredentialStore
{
public:
    Result Read(const QString& sKey, QString& sValue) override;
    Result Write(const QString& sKey, const QString& sValue) override;
    Result Remove(const QString& sKey) override;

    void SetAvailable(bool bAvailable) { m_bAvailable = bAvailable; }
    const std::map<QString, QString>& Entries() const { return m_Entries; }

private:
    bool m_bAvailable = true;
    std::map<QString, QString> m_Entries;
};

}  // namespace fc
