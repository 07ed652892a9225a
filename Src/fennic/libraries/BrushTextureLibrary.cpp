#include "libraries/BrushTextureLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

#include "base/DebugAssert.h"
#include "image/Image.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryLoader.h"
#include "platform/DebugOutput.h"
#include "sys/AbstractUI.h"
#include "sys/FileDialogs.h"

namespace fc {

namespace {

std::shared_ptr<xgm::Image> ToImage(const QImage& picture)
{
    return ImageFromPicture(picture);
}

QImage IconPicture(const QImage& picture)
{
    return ScaledIconPicture(picture, BrushTextureLibrary::IconSize);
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
    return CompareLibraryNames(a, b);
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
    SortLibraryNamesDescending(vFiles);
    m_sFolder = WithTrailingSlash(sFolder);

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
    // Without a folder the copy would land in the working directory; a pipe
    // or device would block the copy.
    if (m_sFolder.isEmpty() || !QFileInfo(sPath).isFile()) {
        return;
    }
    const QString sTarget = FreeImportTarget(m_sFolder, sPath);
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
        ItemRemoved(it);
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
    QImage picture;
    if (!ReadLibraryPicture(sPath, picture)) {
        return false;
    }
    std::shared_ptr<xgm::Image> pImage = ToImage(picture);
    pImage->Flip(false, true);
    entry.SetImage(QFileInfo(sPath).baseName(), sPath, pImage);
    entry.SetIcon(ToImage(IconPicture(picture)));
    return true;
}

}  // namespace fc
