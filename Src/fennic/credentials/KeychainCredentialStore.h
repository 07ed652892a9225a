#pragma once
// The system keyring (Secret Service or KWallet over D-Bus) through
// QtKeychain. Each call runs one keyring job to its end in a local event loop
// bounded by a time limit, so it needs a running Qt application object; without
// one, or without a keyring service, every call fails. QtKeychain's fallback
// that would keep secrets as plain settings is never enabled.

#include "credentials/CredentialStore.h"

namespace fc {

class KeychainCredentialStore : public ICredentialStore
{
public:
    // sService names this program's entries in the keyring.
    explicit KeychainCredentialStore(const QString& sService, int nTimeoutMs = 10000);

    Result Read(const QString& sKey, QString& sValue) override;
    Result Write(const QString& sKey, const QString& sValue) override;
    Result Remove(const QString& sKey) override;

private:
    QString m_sService;
    int m_nTimeoutMs;
};

}  // namespace fc
