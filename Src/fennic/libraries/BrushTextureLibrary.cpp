/*
 * Fills a list of brush textures from three sources: built-in pictures made in memory, folder
 * files decoded on the loader thread, and single files imported on request. Initialize queues the
 * folder's paths, the loader thread runs LoadBrushTexture on each, and MergeLoaded later moves the
 * finished entries to the end of the list on the UI thread. Imports and AddTexture work at the
 * front instead, without the loader. The list is touched on the UI thread only, so it has no lock;
 * the loader's own queues are what the two threads share.
 */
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
    // A new QImage has undefined pixels until it is filled. The side equals IconSize, so scaling
    // this picture to an icon keeps its size.
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

}  // namespace

BrushTextureLibrary::BrushTextureLibrary()
    : m_pLoader(new BrushTextureLibraryLoader(
          "BrushTextureLibraryLoader",
          [](const QString& sPath) -> std::shared_ptr<BrushTexture> {
              // Runs on the loader thread, so it captures nothing of the library and works on an
              // entry no other thread knows yet. A null result makes the loader skip the file
              // without posting a merge job.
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
    // Started in the body, when all members are constructed, because the thread may call the load
    // function at any time from here on.
    m_pLoader->start(QThread::InheritPriority);
}

BrushTextureLibrary::~BrushTextureLibrary()
{
    // Must come before the members are destroyed: Stop waits for the thread to end and drops the
    // live token, so merge jobs still queued no longer call MergeLoaded on a library that is gone.
    m_pLoader->Stop();
}

bool BrushTextureLibrary::CompareNamesNoCase(const QString& a, const QString& b)
{
    return CompareLibraryNames(a, b);
}

bool BrushTextureLibrary::Initialize(const QString& sFolder)
{
    // Cleared before the folder is checked, so both failure returns leave the library empty.
    // Handles taken earlier are invalid from here on.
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
    // Has to be set before the built-in entries are added, since AddBuiltIn builds their path from
    // it. File names are appended directly, hence the slash.
    m_sFolder = WithTrailingSlash(sFolder);

    // The compiled resources have to be registered before a ":/" path can be opened. If the
    // picture still cannot be read, an opaque blue one takes its place, so the entry exists in
    // either case.
    xgm::AbstractUI::RegisterCompiledResources();
    QImage solid(QStringLiteral(":/brushTex_default.png"));
    if (solid.isNull()) {
        solid = FilledPicture(qRgba(0, 0, 255, 255));
    }
    // Each call pushes to the front, so the entry added last, "//DUMMY", ends up first and
    // "//SOLID" second.
    AddBuiltIn(QStringLiteral("//SOLID"), solid);
    AddBuiltIn(QStringLiteral("//DUMMY"), FilledPicture(qRgba(255, 255, 255, 255)));

    // Only queues the paths; decoding happens on the loader thread. The loader works in queue
    // order, so the sorted order of the names becomes the order of the entries.
    for (const QString& sName : vFiles) {
        m_pLoader->AddRequest(m_sFolder + sName);
    }
    xgm::DebugPrintf("[BrushTextureLibrary] Read %d BrushTextures\n", static_cast<int>(m_Entries.size()));
    return true;
}

// The path names a file that is not expected to exist, so DiscardTexture on a built-in entry finds
// nothing to delete on disk.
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
    // The icon is moved only after the assertion has read it, as the move leaves pIcon null. The
    // returned handle stays valid while other entries come and go, because the entries are in a
    // std::list.
    pEntry->SetIcon(std::move(pIcon));
    m_Entries.push_front(pEntry);
    ItemAdded(m_Entries.cbegin(), 1);
    return m_Entries.cbegin();
}

// There is one job per finished item, but each run takes everything that is ready. If three items
// finish before the first job runs, that job appends all three and the other two find nothing.
// With two entries in the list, the first loaded one is announced with row 2.
void BrushTextureLibrary::MergeLoaded()
{
    AppendLoadedItems(m_Entries, m_pLoader->TakeLoaded(), ItemAdded);
}

void BrushTextureLibrary::ImportTexture(const QString& sPathArgument)
{
    // The copy is made before decoding, so the entry's path names the library's own file and not
    // the user's. An empty target, whether from a cancelled dialog or a failed copy, ends the
    // import without a message.
    const QString sTarget = CopyIntoLibraryFolder(
        m_sFolder, sPathArgument, QCoreApplication::translate("BrushTextureLibrary", "Open Image"),
        QCoreApplication::translate("BrushTextureLibrary", "Image Files (*.png *.xpm *.jpg)"));
    if (sTarget.isEmpty()) {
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
    // Holds its own reference, since the erase destroys the list node that hTexture points into.
    // RemoveLibraryItem then searches by this pointer and sends ItemRemoved while the handle is
    // still valid.
    const std::shared_ptr<BrushTexture> pEntry = *hTexture;
    QFile::remove(pEntry->GetPath());
    RemoveLibraryItem(m_Entries, pEntry, ItemRemoved);
}

// The name must match exactly, letter case included. Among entries of the same name the one
// nearest the front wins, so a later import hides an earlier one.
BrushTextureLibrary::TextureHandle BrushTextureLibrary::FindTexture(const QString& sName) const
{
    return FindLibraryItem(m_Entries, sName);
}

std::shared_ptr<BrushTexture> BrushTextureLibrary::GetTexture(TextureHandle hTexture) const
{
    return LibraryItemAt(m_Entries, hTexture);
}

// A snapshot: entries added later are missing from it, and the handle of an entry removed later
// must not be used any more.
std::vector<BrushTextureLibrary::TextureHandle> BrushTextureLibrary::GetHandles() const
{
    return LibraryHandles(m_Entries);
}

std::shared_ptr<xgm::Image> BrushTextureLibrary::GetIcon(TextureHandle hTexture) const
{
    return LibraryIconAt(m_Entries, hTexture);
}

std::shared_ptr<BrushTexture> BrushTextureLibrary::FindAndLoadTexture(const QString& sText) const
{
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(m_sFolder, vFiles, QString(), false);
    for (const QString& sName : vFiles) {
        // Matches any part of the file name, extension included, and letter case counts: "rock"
        // finds "old_rock.png" but not "Rock.png". A match that cannot be decoded is passed over
        // and the search goes on.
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
    // ToImage has packed a copy of the pixels, so this flip leaves picture as it was and the icon
    // made from it below stays top-down.
    pImage->Flip(false, true);
    entry.SetImage(QFileInfo(sPath).baseName(), sPath, pImage);
    entry.SetIcon(ToImage(IconPicture(picture)));
    return true;
}

}  // namespace fc
