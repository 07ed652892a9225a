#pragma once
// The signed-in user of the online asset library, one record per process:
// the online commands fill it after a sign-in and clear it on sign-out; the
// account menu shows the display name and whether the user is premium.
// UI thread only.

#include <QObject>
#include <QString>

namespace fc {

class fcUserData : public QObject
{
    Q_OBJECT
public:
    // The record, made empty on first use; it lives until the process ends.
    static fcUserData* GetInstance();

    // Empty strings, zero counts, not premium (as a fresh record).
    void Reset();

    QString GetUserId() const { return m_sUserId; }
    void SetUserId(const QString& sId) { m_sUserId = sId; }
    QString GetEmail() const { return m_sEmail; }
    void SetEmail(const QString& sEmail) { m_sEmail = sEmail; }
    QString GetDisplayName() const { return m_sDisplayName; }
    void SetDisplayName(const QString& sName) { m_sDisplayName = sName; }
    int GetAssetCount() const { return m_nAssetCount; }
    void SetAssetCount(int nCount) { m_nAssetCount = nCount; }
    int GetFavouritesCount() const { return m_nFavouritesCount; }
    void SetFavouritesCount(int nCount) { m_nFavouritesCount = nCount; }
    int GetFollowingCount() const { return m_nFollowingCount; }
    void SetFollowingCount(int nCount) { m_nFollowingCount = nCount; }
    bool IsPremium() const { return m_bPremium; }
    void SetPremium(bool bPremium) { m_bPremium = bPremium; }

private:
    fcUserData() = default;

    QString m_sUserId;
    QString m_sEmail;
    QString m_sDisplayName;
    int m_nAssetCount = 0;
    int m_nFavouritesCount = 0;
    int m_nFollowingCount = 0;
    bool m_bPremium = false;
};

}  // namespace fc
