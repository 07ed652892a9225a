/*
 * Keeps both image paths behind one lock, with setters that wait and getters that try once; a
 * getter's fallback is not stored.
 */
#include "qtui/dialogs/AssetInformation.h"

#include <QMutexLocker>

namespace kelGA {

QString AssetInformation::GetThumbnailPath() const
{
    if (!m_Lock.tryLock()) {
        return QStringLiteral(":/default_model.png");
    }
    // Copied while locked, since a setter may change the member right after the unlock.
    const QString sPath = m_sThumbnailPath;
    m_Lock.unlock();
    return sPath;
}

QString AssetInformation::GetArtistAvatarPath() const
{
    if (!m_Lock.tryLock()) {
        return QStringLiteral(":/default_avatar.png");
    }
    const QString sPath = m_sArtistAvatarPath;
    m_Lock.unlock();
    return sPath;
}

// QMutex is not recursive by default: a thread holding GetLock() must not call this.
void AssetInformation::SetThumbnailPath(const QString& sPath)
{
    const QMutexLocker lock(&m_Lock);
    m_sThumbnailPath = sPath;
}

void AssetInformation::SetArtistAvatarPath(const QString& sPath)
{
    const QMutexLocker lock(&m_Lock);
    m_sArtistAvatarPath = sPath;
}

}  // namespace kelGA
