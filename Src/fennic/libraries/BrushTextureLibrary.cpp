#include "libraries/BrushTextureLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>

#include "base/DebugAssert.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "libraries/LibraryLoader.h"
#include "platform/DebugOutput.h"
#include "sys/AbstractUI.h"
#include "sys/FileDialogs.h"

namespace fc {

namespace {

// QImage's 32-bit ARGB pixels are B, G, R, A in memory (little-endian).
const uint32_t s_pARGBToRGBA[4] = {2, 1, 0, 3};

// The 32-bit ARGB picture as a four-channel R, G, B, A image, rows as Qt
// holds them (top-down).
std::shared_ptr<xgm::Image> ToImage(const QImage& picture)
{
    const uint32_t nWidth = static_cast<uint32_t>(picture.width());
    const uint32_t nHeight = static_cast<uint32_t>(picture.height());
    std::vector<unsigned char> vPacked(static_cast<size_t>(nWidth) * nHeight * 4);
    for (uint32_t y = 0; y < nHeight; ++y) {
        std::copy_n(picture.constScanLine(static_cast<int>(y)), nWidth * 4,
                    vPacked.data() + static_cast<size_t>(y) * nWidth * 4);
    }
    auto pImage = std::make_shared<xgm::Image>(0, 0, 4);
    pImage->InitializeFromBuffer(nWidth, nHeight, 4, vPacked.data(), s_pARGBToRGBA, false);
    return pImage;
}

QImage IconPicture(const QImage& picture)
{
    return picture.scaled(BrushTextureLibrary::IconSize, BrushTextureLibrary::IconSize, Qt::IgnoreAspectRatio,
                          Qt::FastTransformation);
}

QImage FilledPicture(QRgb color)
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

}  // namespace

BrushTextureLibrary::BrushTextureLibrary()
    : m_pLoader(new BrushTextureLibraryLoader(
          "BrushTextureLibraryLoader",
          [](const QString& sPath) -> std::shared_ptr<BrushTexture> {
              auto pEntry = std::make_shared<BrushTexture>();
              pEntry->SetImage(QString(), sPath, nullptr);
              if (!LoadBrushTexture(sPath, *pEntry)) {
                  return nullptr;
              }
              xgm::DebugPrintf("[BrushTextureLibraryLoader] loaded LightImage BrushTexture %s\n",
                               sPath.toUtf8().constData());
              return pEntry;
          },
          [this]() { MergeLoaded(); }))
{
    m_pLoader->start(QThread::InheritPriority);
}

BrushTextureLibrary::~BrushTextureLibrary()
{
    m_pLoader->Stop();
}

bool BrushTextureLibrary::CompareNamesNoCase(const QString& a, const QString& b)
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

bool BrushTextureLibrary::Initialize(const QString& sFolder)
{
    m_Entries.clear();
    if (!xgm::AbstractUI::DirectoryExists(sFolder)) {
        return false;
    }
    QStringList vFiles;
    if (!xgm::AbstractUI::ListFolderContents(sFolder, vFiles, QString(), false)) {
        xgm::AbstractUI::ShowMessageBox(
            false, QCoreApplication::translate("BrushTextureLibrary", "Cannot read BrushTexture library folder ") + sFolder,
            QCoreApplication::translate("BrushTextureLibrary", "Folder Read Error"));
        return false;
    }
    std::sort(vFiles.begin(), vFiles.end(), CompareNamesNoCase);
    std::reverse(vFiles.begin(), vFiles.end());
    m_sFolder = sFolder.endsWith(QLatin1Char('/')) ? sFolder : sFolder + QLatin1Char('/');

    xgm::AbstractUI::RegisterCompiledResources();
    QImage solid(QStringLiteral(":/brushTex_default.png"));
    if (solid.isNull()) {
        solid = FilledPicture(qRgba(0, 0, 255, 255));
    }
    AddBuiltIn(QStringLiteral("//SOLID"), solid);
    AddBuiltIn(QStringLiteral("//DUMMY"), FilledPicture(qRgba(255, 255, 255, 255)));

    for (const QString& sName : vFiles) {
        m_pLoader->AddRequest(m_sFolder + sName);
    }
    xgm::DebugPrintf("[BrushTextureLibrary] Read %d BrushTextures\n", static_cast<int>(m_Entries.size()));
    return true;
}

void BrushTextureLibrary::AddBuiltIn(const QString& sName, const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    AddTexture(sName, m_sFolder + QStringLiteral("this_is_an_invalid_filename.png"), ToImage(argb),
               ToImage(IconPicture(argb)));
}

BrushTextureLibrary::TextureHandle BrushTextureLibrary::AddTexture(const QString& sName, const QString& sPath,
                                                                   std::shared_ptr<xgm::Image> pImage,
                                                                   std::shared_ptr<xgm::Image> pIcon)
{
    auto pEntry = std::make_shared<BrushTexture>();
    pEntry->SetImage(sName, sPath, std::move(pImage));
    lgASSERT_AS(pIcon != nullptr && pIcon->Width() == 64 && pIcon->Height() == 64,
                "pIcon->Width() == 64 && pIcon->Height() == 64");
    pEntry->SetIcon(std::move(pIcon));
    m_Entries.push_front(pEntry);
    ItemAdded(m_Entries.cbegin(), 1);
    return m_Entries.cbegin();
}

void BrushTextureLibrary::MergeLoaded()
{
    for (std::shared_ptr<BrushTexture>& pEntry : m_pLoader->TakeLoaded()) {
        m_Entries.push_back(std::move(pEntry));
        ItemAdded(std::prev(m_Entries.cend()), static_cast<int>(m_Entries.size()) - 1);
    }
}

void BrushTextureLibrary::ImportTexture(const QString& sPathArgument)
{
    QString sPath = sPathArgument;
    if (sPath.isEmpty()) {
        sPath = ChooseOpenFileName(nullptr, QCoreApplication::translate("BrushTextureLibrary", "Open Image"), QString(),
                                   QCoreApplication::translate("BrushTextureLibrary", "Image Files (*.png *.xpm *.jpg)"));
        if (sPath.isEmpty()) {
            return;
        }
        sPath = QFileInfo(sPath).absoluteFilePath();
    }
    // Without a folder the copy would land in the working directory.
    if (m_sFolder.isEmpty() || !xgm::AbstractUI::FileExists(sPath)) {
        return;
    }
    const QFileInfo source(sPath);
    QString sTarget = m_sFolder + source.fileName();
    for (int n = 1; xgm::AbstractUI::FileExists(sTarget); ++n) {
        sTarget = m_sFolder + QStringLiteral("%1_%2.%3").arg(source.baseName()).arg(n).arg(source.suffix());
    }
    if (!QFile::copy(sPath, sTarget)) {
        return;
    }
    auto pEntry = std::make_shared<BrushTexture>();
    pEntry->SetImage(QString(), sTarget, nullptr);
    if (!LoadBrushTexture(sTarget, *pEntry)) {
        xgm::AbstractUI::ShowMessageBox(
            true,
            QCoreApplication::translate("BrushTextureLibrary",
                                        "Sorry, this file could not be imported. Perhaps it is not the right format? "
                                        "Try opening and re-saving in an image editor"),
            QCoreApplication::translate("BrushTextureLibrary", "Import Failed"));
        return;
    }
    m_Entries.push_front(pEntry);
    ItemAdded(m_Entries.cbegin(), 1);
}

void BrushTextureLibrary::DiscardTexture(TextureHandle hTexture)
{
    if (hTexture == m_Entries.end()) {
        return;
    }
    const std::shared_ptr<BrushTexture> pEntry = *hTexture;
    QFile::remove(pEntry->GetPath());
    const auto it = std::find(m_Entries.begin(), m_Entries.end(), pEntry);
    if (it != m_Entries.end()) {
        m_Entries.erase(it);
    }
}

BrushTextureLibrary::TextureHandle BrushTextureLibrary::FindTexture(const QString& sName) const
{
    return std::find_if(m_Entries.cbegin(), m_Entries.cend(),
                        [&sName](const auto& pEntry) { return pEntry->GetName() == sName; });
}

std::shared_ptr<BrushTexture> BrushTextureLibrary::GetTexture(TextureHandle hTexture) const
{
    return hTexture == m_Entries.end() ? nullptr : *hTexture;
}

std::vector<BrushTextureLibrary::TextureHandle> BrushTextureLibrary::GetHandles() const
{
    std::vector<TextureHandle> vHandles;
    for (auto it = m_Entries.cbegin(); it != m_Entries.cend(); ++it) {
        vHandles.push_back(it);
    }
    return vHandles;
}

std::shared_ptr<xgm::Image> BrushTextureLibrary::GetIcon(TextureHandle hTexture) const
{
    if (hTexture == m_Entries.end()) {
        return nullptr;
    }
    lgASSERT_AS((*hTexture)->GetIcon() != nullptr, "(*handle)->GetIcon() != NULL");
    return (*hTexture)->GetIcon();
}

std::shared_ptr<BrushTexture> BrushTextureLibrary::FindAndLoadTexture(const QString& sText) const
{
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(m_sFolder, vFiles, QString(), false);
    for (const QString& sName : vFiles) {
        if (!sName.contains(sText, Qt::CaseSensitive)) {
            continue;
        }
        auto pEntry = std::make_shared<BrushTexture>();
        if (LoadBrushTexture(m_sFolder + sName, *pEntry)) {
            return pEntry;
        }
    }
    return nullptr;
}

bool BrushTextureLibrary::LoadBrushTexture(const QString& sPath, BrushTexture& entry)
{
    QImageReader reader(sPath);
    const QSize claimed = reader.size();
    const auto tooLarge = [](const QSize& size) {
        return size.width() > xgm::QtImageReadWriteImpl::MaxSide || size.height() > xgm::QtImageReadWriteImpl::MaxSide ||
               static_cast<long long>(size.width()) * size.height() > xgm::QtImageReadWriteImpl::MaxPixels;
    };
    if (claimed.isValid() && tooLarge(claimed)) {
        return false;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull() || tooLarge(picture.size())) {
        return false;
    }
    if (picture.format() != QImage::Format_ARGB32) {
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    }
    std::shared_ptr<xgm::Image> pImage = ToImage(picture);
    pImage->Flip(false, true);
    entry.SetImage(QFileInfo(sPath).baseName(), sPath, pImage);
    entry.SetIcon(ToImage(IconPicture(picture)));
    return true;
}

}  // namespace fc
