/*
 * Builds and edits one list of shading entries that is fed from two sides. Initialize, AddShader
 * and Import put entries at the front at once, while the folder's files go to the loader as paths,
 * are decoded by the callback given in the constructor and reach the end of the list through
 * MergeLoaded. LoadLightImage is the decoding step shared by the loader, Import, FindAndLoadItem
 * and the built-in light image. Handles are iterators into the list, so a handle lasts only until
 * its entry is removed or Initialize clears the list.
 */
#include "libraries/ShaderLibrary.h"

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

QString Tr(const char* pText)
{
    return QCoreApplication::translate("ShaderLibrary", pText);
}

// The built-in programs, added in this order (each at the front).
struct BuiltInProgram
{
    const char* pName;
    const char* pIcon;
    const char* pFile;
};
const BuiltInProgram s_vPrograms[] = {
    {"//OVERHANG", ":/overhang_icon.png", "overhang.vert"},
    {"//UVCHECKER", ":/uvchecker_icon.png", "uvchecker.vert"},
    {"//XRAY", ":/xray_icon.png", "xray.vert"},
    {"//TEXTURED", ":/textured_icon.png", "textured.vert"},
    {"//TEXTURED_UNLIT", ":/textured_unlit_icon.png", "textured_unlit.vert"},
    {"//PHONG", ":/phong_icon.png", "phong.vert"},
};

QImage FilledPicture(QRgb color)
{
    QImage picture(ShaderLibrary::IconSize, ShaderLibrary::IconSize, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// The icon resource as a 64 x 64 ARGB picture; opaque blue when it cannot be read.
QImage ProgramIcon(const char* pResource)
{
    QImage picture(QString::fromLatin1(pResource));
    // The fallback has the icon size too, so a missing resource still passes the size check in
    // AddShader.
    if (picture.isNull()) {
        return FilledPicture(qRgba(0, 0, 255, 255));
    }
    if (picture.width() != ShaderLibrary::IconSize || picture.height() != ShaderLibrary::IconSize) {
        picture = ScaledIconPicture(picture, ShaderLibrary::IconSize);
    }
    // Converting last gives one pixel format, whatever the resource held or the scaling returned.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

ShaderLibrary::ShaderLibrary()
    : m_pLoader(new ShaderLibraryLoader(
          "ShaderLibraryLoader",
          [](const QString& sPath) -> std::shared_ptr<ShaderLibraryItem> {
              auto pItem = std::make_shared<ShaderLibraryItem>();
              pItem->SetImage(QString(), sPath, nullptr);
              // A file that cannot be decoded gives null instead of a half-filled entry.
              if (!LoadLightImage(sPath, *pItem)) {
                  return nullptr;
              }
              xgm::DebugPrintf("[ShaderLibraryLoader] loaded LightImage Shader %s\n", sPath.toUtf8().constData());
              return pItem;
          },
          [this]() { MergeLoaded(); }))
{
    // The thread starts in the body because the merge callback uses m_Items, which is declared
    // after m_pLoader and so is constructed after it.
    m_pLoader->start(QThread::InheritPriority);
}

ShaderLibrary::~ShaderLibrary()
{
    // Members are destroyed in reverse order, m_Items before m_pLoader, so the thread has to end
    // here, while the list it delivers to still exists.
    m_pLoader->Stop();
}

bool ShaderLibrary::Initialize(const QString& sFolder)
{
    // Handles obtained before this call become invalid here; callers must fetch new ones
    // afterwards.
    m_Items.clear();
    if (!xgm::AbstractUI::DirectoryExists(sFolder)) {
        return false;
    }
    QStringList vFiles;
    if (!xgm::AbstractUI::ListFolderContents(sFolder, vFiles, QString(), false)) {
        xgm::AbstractUI::ShowMessageBox(false, Tr("Cannot read Shader library folder ") + sFolder,
                                        Tr("Folder Read Error"));
        return false;
    }
    SortLibraryNamesDescending(vFiles);
    m_sFolder = WithTrailingSlash(sFolder);

    // The icons and the glossy picture are read from ":/" resource paths, so registration has to
    // come before the loop; an icon that cannot be read turns into a blue square.
    xgm::AbstractUI::RegisterCompiledResources();
    // Each entry goes in front of the one before, so the table ends up reversed: "//OVERHANG",
    // added first, is pushed back by five programs, the glossy image and the placeholder to index
    // 7.
    for (const BuiltInProgram& program : s_vPrograms) {
        AddShader(QString::fromLatin1(program.pName), m_sFolder + QString::fromLatin1(program.pFile),
                  ImageFromPicture(ProgramIcon(program.pIcon)));
    }
    const QString sGlossy = QStringLiteral(":/KEL_GLOSSY.png");
    auto pGlossy = std::make_shared<ShaderLibraryItem>();
    pGlossy->SetImage(QString(), sGlossy, nullptr);
    if (LoadLightImage(sGlossy, *pGlossy)) {
        // LoadLightImage has named the entry "KEL_GLOSSY" after its file; this second call puts
        // the keyword form in its place and keeps the decoded image.
        pGlossy->SetImage(QStringLiteral("//KEL_GLOSSY"), sGlossy, pGlossy->GetImage());
        PushFront(pGlossy);
    }
    // This has to be the last entry added here, because the front place is the placeholder's. It
    // shares its name with the overhang program, and FindShader, searching from the front, meets
    // this one first.
    AddShader(QStringLiteral("//OVERHANG"), m_sFolder + QStringLiteral("this_is_an_invalid_filename.vert"),
              ImageFromPicture(FilledPicture(qRgba(255, 255, 255, 255))));

    for (const QString& sName : vFiles) {
        m_pLoader->AddRequest(m_sFolder + sName);
    }
    // The count covers the entries added above; the queued files join later, when MergeLoaded
    // runs.
    xgm::DebugPrintf("[ShaderLibrary] Read %d Shaders\n", static_cast<int>(m_Items.size()));
    return true;
}

void ShaderLibrary::PushFront(std::shared_ptr<ShaderLibraryItem> pItem)
{
    m_Items.push_front(std::move(pItem));
    // The entry is already in the list when the signal goes out, so receivers can use the handle
    // at once.
    ItemAdded(m_Items.cbegin(), 1);
}

ShaderLibrary::ItemHandle ShaderLibrary::AddShader(const QString& sName, const QString& sPath,
                                                   std::shared_ptr<xgm::Image> pIcon)
{
    auto pItem = std::make_shared<ShaderLibraryItem>();
    pItem->SetShader(sName, sPath);
    // The check reads pIcon and therefore has to stand before the move below, which empties it.
    lgASSERT_AS(pIcon != nullptr && pIcon->Width() == IconSize && pIcon->Height() == IconSize,
                "pIcon->Width() == 64 && pIcon->Height() == 64");
    pItem->SetIcon(std::move(pIcon));
    PushFront(std::move(pItem));
    return m_Items.cbegin();
}

void ShaderLibrary::MergeLoaded()
{
    AppendLoadedItems(m_Items, m_pLoader->TakeLoaded(), ItemAdded);
}

void ShaderLibrary::Import(const QString& sPathArgument)
{
    const QString sTarget =
        CopyIntoLibraryFolder(m_sFolder, sPathArgument, Tr("Open Image"), Tr("Image Files (*.png *.xpm *.jpg)"));
    if (sTarget.isEmpty()) {
        return;
    }
    auto pItem = std::make_shared<ShaderLibraryItem>();
    pItem->SetImage(QString(), sTarget, nullptr);
    // Decoding happens right here and not on the loader thread, so that a failure can be shown to
    // the user at once and the entry can go to the front instead of the end.
    if (!LoadLightImage(sTarget, *pItem)) {
        xgm::AbstractUI::ShowMessageBox(true,
                                        Tr("Sorry, this file could not be imported. Perhaps it is not the right "
                                           "format? Try opening and re-saving in an image editor"),
                                        Tr("Import Failed"));
        return;
    }
    PushFront(std::move(pItem));
}

void ShaderLibrary::Discard(ItemHandle hItem)
{
    if (hItem == m_Items.end()) {
        return;
    }
    // A copy of the pointer, not a reference into the list, keeps the entry alive until the
    // function returns.
    const std::shared_ptr<ShaderLibraryItem> pItem = *hItem;
    // A leading ":" marks a compiled resource such as ":/KEL_GLOSSY.png", which is no file on
    // disk. Program entries are dropped from the list without touching the file their path names.
    if (pItem->GetKind() == ShaderLibraryItem::LightImage && !pItem->GetPath().startsWith(QLatin1Char(':'))) {
        QFile::remove(pItem->GetPath());
    }
    RemoveLibraryItem(m_Items, pItem, ItemRemoved);
}

ShaderLibrary::ItemHandle ShaderLibrary::FindShader(const QString& sName) const
{
    return FindLibraryItem(m_Items, sName);
}

std::shared_ptr<ShaderLibraryItem> ShaderLibrary::GetShader(ItemHandle hItem) const
{
    return LibraryItemAt(m_Items, hItem);
}

std::vector<ShaderLibrary::ItemHandle> ShaderLibrary::GetHandles() const
{
    return LibraryHandles(m_Items);
}

std::shared_ptr<xgm::Image> ShaderLibrary::GetIcon(ItemHandle hItem) const
{
    return LibraryIconAt(m_Items, hItem);
}

std::shared_ptr<ShaderLibraryItem> ShaderLibrary::FindAndLoadItem(const QString& sText) const
{
    // The folder is empty until an Initialize has managed to list one.
    if (m_sFolder.isEmpty()) {
        return nullptr;
    }
    QStringList vFiles;
    xgm::AbstractUI::ListFolderContents(m_sFolder, vFiles, QString(), false);
    for (const QString& sName : vFiles) {
        // The match is a case-sensitive substring test: "gloss" finds "red_gloss.png" but not
        // "Gloss.png". A matching file that does not decode is passed over and the search goes on.
        if (!sName.contains(sText, Qt::CaseSensitive)) {
            continue;
        }
        auto pItem = std::make_shared<ShaderLibraryItem>();
        pItem->SetImage(QString(), m_sFolder + sName, nullptr);
        if (LoadLightImage(m_sFolder + sName, *pItem)) {
            return pItem;
        }
    }
    return nullptr;
}

// Works only on its arguments and no library state, which is what lets the loader thread call it
// while the UI thread uses the list.
bool ShaderLibrary::LoadLightImage(const QString& sPath, ShaderLibraryItem& item)
{
    QImage picture;
    if (!ReadLibraryPicture(sPath, picture)) {
        return false;
    }
    std::shared_ptr<xgm::Image> pImage = ImageFromPicture(picture);
    pImage->Flip(false, true);
    item.SetImage(QFileInfo(sPath).baseName(), sPath, pImage);
    item.SetIcon(ImageFromPicture(ScaledIconPicture(picture, IconSize)));
    return true;
}

}  // namespace fc
