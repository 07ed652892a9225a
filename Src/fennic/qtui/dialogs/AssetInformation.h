#pragma once
// One asset of the online library as the gallery and the open dialog show
// it. Always held through AssetInformationPtr: a thumbnail worker may still
// hold the record while the gallery shows it. The two image paths are
// guarded by the record's lock; their getters never wait for it, so painting
// never blocks on a download.

#include <QMutex>
#include <QString>

#include <memory>

namespace kelGA {

class AssetInformation
{
public:
    explicit AssetInformation(int nAssetId) : m_nAssetId(nAssetId) {}

    int GetAssetId() const { return m_nAssetId; }
    const QString& GetName() const { return m_sName; }
    void SetName(const QString& sName) { m_sName = sName; }
    const QString& GetArtistName() const { return m_sArtistName; }
    void SetArtistName(const QString& sName) { m_sArtistName = sName; }
    const QString& GetFavoriteCount() const { return m_sFavoriteCount; }
    void SetFavoriteCount(const QString& sCount) { m_sFavoriteCount = sCount; }
    const QString& GetDownloadCount() const { return m_sDownloadCount; }
    void SetDownloadCount(const QString& sCount) { m_sDownloadCount = sCount; }
    const QString& GetCommentCount() const { return m_sCommentCount; }
    void SetCommentCount(const QString& sCount) { m_sCommentCount = sCount; }
    int GetFromMemberAssets() const { return m_nFromMemberAssets; }
    void SetFromMemberAssets(int nValue) { m_nFromMemberAssets = nValue; }
    bool IsGalleryAsset() const { return m_bGalleryAsset; }
    void SetGalleryAsset(bool bGallery) { m_bGalleryAsset = bGallery; }
    bool IsFeatured() const { return m_bFeatured; }
    void SetFeatured(bool bFeatured) { m_bFeatured = bFeatured; }
    bool IsPremium() const { return m_bPremium; }
    void SetPremium(bool bPremium) { m_bPremium = bPremium; }
    int GetArtistId() const { return m_nArtistId; }
    void SetArtistId(int nId) { m_nArtistId = nId; }

    // The stored path, or ":/default_model.png" at once while a worker holds
    // the lock.
    QString GetThumbnailPath() const;
    // The stored path, or ":/default_avatar.png" at once while the lock is
    // held.
    QString GetArtistAvatarPath() const;
    // Wait for the lock.
    void SetThumbnailPath(const QString& sPath);
    void SetArtistAvatarPath(const QString& sPath);
    // The lock that guards the two image paths.
    QMutex& GetLock() const { return m_Lock; }

private:
    QString m_sArtistAvatarPath = QStringLiteral(":/default_avatar.png");
    int m_nAssetId = 0;
    QString m_sName;
    QString m_sThumbnailPath = QStringLiteral(":/default_model.png");
    int m_nFromMemberAssets = 0;
    bool m_bGalleryAsset = true;
    bool m_bFeatured = false;
    bool m_bPremium = false;
    int m_nArtistId = 0;
    QString m_sArtistName;
    QString m_sFavoriteCount = QStringLiteral("0");
    QString m_sDownloadCount = QStringLiteral("0");
    QString m_sCommentCount = QStringLiteral("0");
    mutable QMutex m_Lock;
};

using AssetInformationPtr = std::shared_ptr<AssetInformation>;

}  // namespace kelGA
