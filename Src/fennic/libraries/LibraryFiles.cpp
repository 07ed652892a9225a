/*
 * Does the file and picture work behind the asset libraries: ordering names, picking free import
 * names, copying, decoding and converting pixels. An import runs from CopyIntoLibraryFolder
 * through FreeImportTarget to a copied file, which a library can then decode. Pictures go from
 * ReadLibraryPicture to ImageFromPicture for the full image, and through ScaledIconPicture first
 * for the icon. The functions keep no state between calls, apart from the locale guard, which
 * holds the previous locale until it is destroyed.
 */
#include "libraries/LibraryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <vector>

#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "sys/AbstractUI.h"
#include "sys/FileDialogs.h"

namespace fc {

namespace {

// QImage's 32-bit ARGB pixels are B, G, R, A in memory (little-endian).
const uint32_t s_pARGBToRGBA[4] = {2, 1, 0, 3};

bool TooLarge(const QSize& size)
{
    // One side is widened before multiplying, because the product can exceed an int: 50000 x 50000
    // is 2,500,000,000, above 2,147,483,647.
    return size.width() > xgm::QtImageReadWriteImpl::MaxSide || size.height() > xgm::QtImageReadWriteImpl::MaxSide ||
           static_cast<long long>(size.width()) * size.height() > xgm::QtImageReadWriteImpl::MaxPixels;
}

}  // namespace

// Remembers the locale found at construction, so nested guards must end in reverse order, as
// scoped objects do, for the outermost one to restore the user's locale.
ScopedCNumericLocale::ScopedCNumericLocale() : m_sPrevious(xgm::AbstractUI::SetNumericLocale("C")) {}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    xgm::AbstractUI::RestoreNumericLocale(m_sPrevious);
}

// Digits are compared as characters, not as numbers: "Brush10" comes before "brush2" because "1"
// is below "2". Names differing only in case compare as equal, as a strict ordering for
// std::stable_sort requires.
bool CompareLibraryNames(const QString& a, const QString& b)
{
    const int nCommon = std::min(a.size(), b.size());
    for (int i = 0; i < nCommon; ++i) {
        const ushort ca = a[i].toLower().unicode();
        const ushort cb = b[i].toLower().unicode();
        if (ca != cb) {
            return ca < cb;
        }
    }
    return a.size() < b.size();
}

void SortLibraryNamesDescending(QStringList& vNames)
{
    std::stable_sort(vNames.begin(), vNames.end(), CompareLibraryNames);
    // Turns a, B, c into c, B, a. Names that compare as equal end up in the reverse of the order
    // they came in.
    std::reverse(vNames.begin(), vNames.end());
}

QString WithTrailingSlash(const QString& sPath)
{
    return sPath.endsWith(QLatin1Char('/')) ? sPath : sPath + QLatin1Char('/');
}

QString FreeImportTarget(const QString& sFolder, const QString& sSourcePath)
{
    const QFileInfo source(sSourcePath);
    QString sTarget = sFolder + source.fileName();
    // With "stone.old.png" already in the folder, the next candidates are "stone_1.png" and
    // "stone_2.png": the middle part is dropped, and the first name not in use is returned.
    for (int n = 1; xgm::AbstractUI::FileExists(sTarget); ++n) {
        sTarget = sFolder + QStringLiteral("%1_%2.%3").arg(source.baseName()).arg(n).arg(source.suffix());
    }
    return sTarget;
}

QString CopyIntoLibraryFolder(const QString& sFolder, const QString& sPathArgument, const QString& sDialogTitle,
                              const QString& sFilter)
{
    QString sPath = sPathArgument;
    if (sPath.isEmpty()) {
        sPath = ChooseOpenFileName(nullptr, sDialogTitle, QString(), sFilter);
        if (sPath.isEmpty()) {
            return QString();
        }
        sPath = QFileInfo(sPath).absoluteFilePath();
    }
    // Without a folder the copy would land in the working directory; a pipe
    // or device would block the copy.
    if (sFolder.isEmpty() || !QFileInfo(sPath).isFile()) {
        return QString();
    }
    const QString sTarget = FreeImportTarget(sFolder, sPath);
    // QFile::copy does not overwrite, so a file that appears under the target name after the check
    // above makes the copy fail and stay without effect.
    if (!QFile::copy(sPath, sTarget)) {
        return QString();
    }
    return sTarget;
}

bool ReadLibraryPicture(const QString& sPath, QImage& picture)
{
    QImageReader reader(sPath);
    // The size is asked for before decoding, so an oversized picture is refused before memory is
    // spent on its pixels. Some formats give no size here, which is why the decoded picture is
    // checked again.
    const QSize claimed = reader.size();
    if (claimed.isValid() && TooLarge(claimed)) {
        return false;
    }
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull() || TooLarge(decoded.size())) {
        return false;
    }
    // The caller's picture is assigned only at this point, so every failure above leaves it as it
    // was.
    picture = decoded.format() == QImage::Format_ARGB32 ? decoded : decoded.convertToFormat(QImage::Format_ARGB32);
    return true;
}

std::shared_ptr<xgm::Image> ImageFromPicture(const QImage& picture)
{
    const QImage argb =
        picture.format() == QImage::Format_ARGB32 ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const uint32_t nWidth = static_cast<uint32_t>(argb.width());
    const uint32_t nHeight = static_cast<uint32_t>(argb.height());
    std::vector<unsigned char> vPacked(static_cast<size_t>(nWidth) * nHeight * 4);
    for (uint32_t y = 0; y < nHeight; ++y) {
        // Copies row by row through constScanLine, so the packed buffer has exactly width x 4
        // bytes per row, whatever the row stride of the QImage.
        std::copy_n(argb.constScanLine(static_cast<int>(y)), static_cast<size_t>(nWidth) * 4,
                    vPacked.data() + static_cast<size_t>(y) * nWidth * 4);
    }
    auto pImage = std::make_shared<xgm::Image>(0, 0, 4);
    // The mapping swaps the first and third byte: a pixel stored as 10, 20, 30, 255 (B, G, R, A)
    // becomes 30, 20, 10, 255 (R, G, B, A).
    pImage->InitializeFromBuffer(nWidth, nHeight, 4, vPacked.data(), s_pARGBToRGBA, false);
    return pImage;
}

QImage ScaledIconPicture(const QImage& picture, int nSize)
{
    // A 200 x 50 picture is stretched to fill the square, so the icon has the exact size that
    // AddTexture asserts.
    return picture.scaled(nSize, nSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace fc
