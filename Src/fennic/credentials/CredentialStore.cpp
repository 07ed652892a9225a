/*
 * Routes credential access to one store for the whole process and sends out the notice that saving
 * failed. GetCredentialStore reads the installed pointer at each call, so a swap shows at the next
 * call, while a reference fetched earlier still names the old store. The state is plain statics
 * without locks, so calls belong on one thread.
 */
#include "credentials/CredentialStore.h"

#include "credentials/KeychainCredentialStore.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

ICredentialStore* s_pInstalledStore = nullptr;
bool s_bNoticeGiven = false;

CredentialNoticeHandler& NoticeHandler()
{
    static CredentialNoticeHandler s_Handler;
    return s_Handler;
}

ICredentialStore& SystemKeyring()
{
    // Made at first use and never deleted, so it can still be called while other statics are being
    // destroyed.
    static KeychainCredentialStore* s_pKeyring = new KeychainCredentialStore(QStringLiteral("fennic"));
    return *s_pKeyring;
}

}  // namespace

ICredentialStore& GetCredentialStore()
{
    return s_pInstalledStore != nullptr ? *s_pInstalledStore : SystemKeyring();
}

ICredentialStore* SetCredentialStore(ICredentialStore* pStore)
{
    ICredentialStore* pPrevious = s_pInstalledStore;
    s_pInstalledStore = pStore;
    return pPrevious;
}

void SetCredentialNoticeHandler(CredentialNoticeHandler handler)
{
    NoticeHandler() = std::move(handler);
}

void NotifyCredentialsNotSaved()
{
    if (s_bNoticeGiven) {
        return;
    }
    // Set before the handler runs, so a handler that leads back here returns at once.
    s_bNoticeGiven = true;
    const QString sText = QStringLiteral(
        "Your proxy user name and password could not be saved because no system keyring is available. "
        "Fennic keeps them until it closes.");
    // Calling an empty std::function would throw, hence the test.
    if (NoticeHandler()) {
        NoticeHandler()(sText);
    } else {
        fcLog::Printf("[Credentials] %s", sText.toUtf8().constData());
    }
}

void ResetCredentialNotice()
{
    s_bNoticeGiven = false;
}

ICredentialStore::Result MemoryCredentialStore::Read(const QString& sKey, QString& sValue)
{
    if (!m_bAvailable) {
        return Result::Failed;
    }
    const auto it = m_Entries.find(sKey);
    if (it == m_Entries.end()) {
        // sValue keeps what the caller had in it.
        return Result::NotFound;
    }
    sValue = it->second;
    return Result::Ok;
}

ICredentialStore::Result MemoryCredentialStore::Write(const QString& sKey, const QString& sValue)
{
    if (!m_bAvailable) {
        return Result::Failed;
    }
    m_Entries[sKey] = sValue;
    return Result::Ok;
}

ICredentialStore::Result MemoryCredentialStore::Remove(const QString& sKey)
{
    if (!m_bAvailable) {
        return Result::Failed;
    }
    m_Entries.erase(sKey);
    return Result::Ok;
}

}  // namespace fc
