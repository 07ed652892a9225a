#pragma once
// What the folder-backed asset libraries share: the order in which a folder's
// files are queued, the free name an imported file is copied to, and the
// pictures they read and keep (QImage only, so any thread may use them).

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QImage;

namespace xgm {
class Image;
}

namespace fc {

/// Holds the calling thread's numeric locale at "C" for its lifetime, so that
/// the numbers of text files are written the same in every user locale.
class ScopedCNumericLocale
{
public:
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

private:
    std::string m_sPrevious;
};

/// True when a comes before b: the names are compared one UTF-16 unit at a
/// time, each lower-cased, and the first differing unit decides; a name that
/// is a prefix of the other comes first.
bool CompareLibraryNames(const QString& a, const QString& b);
/// Sorts the names ascending by CompareLibraryNames (stable), then reverses
/// them, so that they are queued in descending order.
void SortLibraryNamesDescending(QStringList& vNames);
/// sPath with "/" appended unless it already ends in one.
QString WithTrailingSlash(const QString& sPath);
/// The target an imported file is copied to: folder + the source's file name,
/// or while that exists folder + "<base>_<n>.<suffix>" (base up to the first
/// dot, suffix after the last) for n = 1, 2, ...
QString FreeImportTarget(const QString& sFolder, const QString& sSourcePath);

/// Decodes the picture file (a ":/" resource as well) as 32-bit ARGB. False,
/// picture untouched, when it cannot be decoded or claims a size beyond the
/// image reader's limits.
bool ReadLibraryPicture(const QString& sPath, QImage& picture);
/// The 32-bit ARGB picture as a four-channel R, G, B, A image, rows in Qt's
/// order (top-down); Image::Flip makes them bottom-up.
std::shared_ptr<xgm::Image> ImageFromPicture(const QImage& picture);
/// The picture scaled to nSize x nSize, aspect ratio ignored, fast transform.
QImage ScaledIconPicture(const QImage& picture, int nSize);

}  // namespace fc
