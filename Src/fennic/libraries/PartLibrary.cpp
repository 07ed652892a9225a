/*
 * Keeps a library's parts in memory and moves them to and from their files on disk. Initialize
 * only lists folders and queues requests; LoadPart turns each request into a Part on the loader
 * thread, and ProcessLoadedParts later appends the finished ones to m_Parts on the UI thread.
 * Parts made by the user take the other way: AddPart writes the files itself and puts the part at
 * the front of the list. Both ways rest on the static helpers, ReadPartFiles with
 * ReadPartDescription and WritePartFiles with BuildPartDescription, whose record keys have to
 * match. The root path set by Initialize and the current folder decide where AddPart writes, and
 * the current folder also decides which loaded parts are announced.
 */
#include "libraries/PartLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <sstream>

#include "base/DebugAssert.h"
#include "base/Serializer.h"
#include "core/ImageReadWrite.h"
#include "image/Image.h"
#include "image/ImageIO.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryLoader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"
#include "sys/AbstractUI.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// Identity channel order: MakeIcon hands its bytes on in the order in which it read them.
const uint32_t s_pRGBA[4] = {0, 1, 2, 3};

// Folder-name order: letter case ignored, a prefix first.
bool FolderNameLess(const QString& a, const QString& b)
{
    // Both names are lowered first, so "Gear" and "gear" compare equal and a stable sort keeps
    // them in the order they were listed.
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive) < 0;
}

// "a", "B", "c" becomes "c", "B", "a". The reversal also turns round names that differ only in
// letter case.
void SortDescending(QStringList& vNames)
{
    std::stable_sort(vNames.begin(), vNames.end(), FolderNameLess);
    std::reverse(vNames.begin(), vNames.end());
}

// Gives exactly one more slash only where none is there: "parts" and "parts/" both give "parts/".
// An empty path becomes "/".
QString WithSlash(const QString& sPath)
{
    return sPath.endsWith(QLatin1Char('/')) ? sPath : sPath + QLatin1Char('/');
}

// Room for a list whose text has nChars characters: every element takes at
// least nMinChars of them, so a count beyond that cannot be in the text.
size_t ListRoom(const xgm::SerializerRecord& record, const char* pKey, uint32_t nSize, size_t nMinChars)
{
    // A missing key gives no room at all. The result is only a reservation hint, so a low value
    // costs reallocations, not entries.
    std::string sText;
    if (!record.GetString(pKey, sText)) {
        return 0;
    }
    // The extra one covers the last element, which has no separator after it. With nMinChars 2,
    // the text "1 2 3 4 5" has 9 characters and gives 9 / 2 + 1 = 5, even if nSize claims four
    // billion; without this bound a damaged file could ask for a huge allocation.
    return std::min<size_t>(nSize, sText.size() / nMinChars + 1);
}

// The boundary is usable only when it indexes the mesh and its per-vertex
// lists match the loop (or are absent).
bool IsBoundaryConsistent(const xgm::PartBoundary& boundary, const xgm::VFTriangleMesh& mesh)
{
    // A loop of 4 passes with 4 UVs and no normals, and fails with 3 UVs. The empty loop is
    // refused first, since empty lists would otherwise match it.
    const size_t nLoop = boundary.m_vLoop.size();
    if (nLoop == 0) {
        return false;
    }
    if (!boundary.AreLoopVerticesValid(mesh)) {
        return false;
    }
    const bool bUVs = boundary.m_vUVs.empty() || boundary.m_vUVs.size() == nLoop;
    const bool bNormals = boundary.m_vNormals.empty() || boundary.m_vNormals.size() == nLoop;
    return bUVs && bNormals;
}

}  // namespace

// Both callbacks capture this and use other members, so the thread is started in the body, when
// every member has been constructed, and not while the initializers still run.
PartLibrary::PartLibrary()
    : m_pLoader(new Loader(
          "PartLibraryLoader", [this](const std::pair<QString, QString>& request) { return LoadPart(request); },
          [this]() { ProcessLoadedParts(); })),
      m_Clock([]() { return static_cast<int32_t>(QDateTime::currentSecsSinceEpoch()); })
{
    m_pLoader->start(QThread::InheritPriority);
}

// The loader has to stop before the members go: m_Parts is declared after m_pLoader and so is
// destroyed before it, while the callbacks still refer to this object.
PartLibrary::~PartLibrary()
{
    m_pLoader->Stop();
}

// Runs in three steps: settle the root folder, register its direct sub-folders, then queue the
// mesh files. When it returns true the parts are only requested; they reach m_Parts later through
// ProcessLoadedParts.
bool PartLibrary::Initialize(int nLibraryType, const QString& sPartsPath)
{
    m_nLibraryType = nLibraryType;
    m_Parts.clear();

    const QString sParts = WithSlash(sPartsPath.isEmpty() ? xgm::AbstractUI::GetPartsPath() : sPartsPath);
    const QString sFolderName = nLibraryType != 0 ? QStringLiteral("user") : QStringLiteral("default");
    const QString sLibrary = sParts + sFolderName;
    QDir libsDir(sLibrary);
    if (!libsDir.exists()) {
        lgASSERT_AS(false, "libsDir.exists()");
        // Any type but 0 uses the "user" folder, but only type 1 creates it. For other types a
        // missing folder is left as it is and the listing below decides the outcome.
        if (nLibraryType == 1) {
            const bool bOK = QDir(sParts).mkpath(sFolderName);
            if (!bOK || !libsDir.exists()) {
                lgASSERT_AS(false, "bOK && libsDir.exists()");
                return false;
            }
        }
    }
    // Ends in a slash from here on. AddPart builds its target folder from this path, so it needs a
    // library whose folder was settled here.
    m_sRootPath = WithSlash(sLibrary);

    QStringList vSubfolders;
    // The last argument selects folders (true) or files (false). The result is not looked at here,
    // because the same folder is listed again below, where a failure is reported. Only one level
    // is listed; deeper folders are not scanned.
    xgm::AbstractUI::ListFolderContents(sLibrary, vSubfolders, QString(), true);
    std::stable_sort(vSubfolders.begin(), vSubfolders.end(), FolderNameLess);
    // The root itself comes first, so meshes lying directly in it are queued too, though it gets
    // no PartFolder entry.
    QStringList vScan{sLibrary};
    for (const QString& sName : vSubfolders) {
        const QString sPath = sLibrary + QLatin1Char('/') + sName;
        AppendFolder(sName, sPath);
        vScan.append(sPath);
    }

    for (const QString& sFolder : vScan) {
        QStringList vFiles;
        // A failure ends the scan, but the requests already queued for earlier folders stay
        // queued.
        if (!xgm::AbstractUI::ListFolderContents(sFolder, vFiles, QString(), false)) {
            xgm::AbstractUI::ShowMessageBox(
                false, QCoreApplication::translate("PartLibrary", "Cannot read part library folder ") + sFolder,
                QCoreApplication::translate("PartLibrary", "Folder Read Error"));
            return false;
        }
        SortDescending(vFiles);
        for (const QString& sFile : vFiles) {
            // The text after the last dot must be exactly "obj": "gear.obj" passes,
            // "gear.obj.png", "gear.obj.prt" and "gear.OBJ" do not. The second test drops a file
            // named just "obj", for which section returns the whole name.
            if (sFile.section(QLatin1Char('.'), -1) == QLatin1String("obj") && sFile.contains(QLatin1Char('.'))) {
                m_pLoader->AddRequest({sFolder, WithSlash(sFolder) + sFile});
            }
        }
    }
    xgm::DebugPrintf("[PARTLIBRARY] Read %d parts\n", static_cast<int>(m_Parts.size()));
    return true;
}

// Inserts at the front and announces row 0, so folders appended as A, B, C stand in the list as C,
// B, A. The handle is a list iterator and stays valid when other folders are added.
PartLibrary::FolderHandle PartLibrary::AppendFolder(const QString& sName, const QString& sPath)
{
    xgm::DebugPrintf("Append Folder Name = %s\n", sName.toUtf8().constData());
    xgm::DebugPrintf("Append Folder  Path = %s\n", sPath.toUtf8().constData());
    auto pFolder = std::make_shared<PartFolder>();
    pFolder->m_sName = sName;
    pFolder->m_sPath = sPath;
    m_Folders.push_front(pFolder);
    m_FolderAdded(m_Folders.begin(), 0);
    return m_Folders.begin();
}

// Finds a free name, writes the files, then updates the lists and announces the part last, so that
// a listener finds the part and its folder already in place. The mesh must be compact on entry.
PartLibrary::PartHandle PartLibrary::AddPart(const xgm::MeshPart& part, const std::string& sName)
{
    lgASSERT_AS(part.Mesh().IsCompact(), "part.Mesh().IsCompact()");
    // baseName cuts at the first dot, so "gear.v2" becomes "gear". With the clock at 5000 and the
    // first number free, the file is "5000_00001_gear.obj".
    const QString sBase = QFileInfo(QString::fromUtf8(sName.c_str())).baseName();
    const QString sFolder = m_sRootPath + QLatin1Char('/') + m_sCurrentFolder;

    QString sCandidate;
    for (int i = 1; i <= 999; ++i) {
        // The clock is asked again on each turn, so the seconds in the name can move on during the
        // search.
        const QString sPrefix = QString::asprintf("%d_%05d_", m_Clock(), i);
        if (!QDir(sFolder).exists()) {
            // With no current folder set, "." makes the root folder itself.
            const bool bOK = QDir(m_sRootPath).mkpath(m_sCurrentFolder.isEmpty() ? QStringLiteral(".")
                                                                                   : m_sCurrentFolder);
            if (!bOK || !QDir(sFolder).exists()) {
                return m_Parts.end();
            }
        }
        const QString sPath = QDir(sFolder).filePath(sPrefix + sBase + QStringLiteral(".obj"));
        if (!QFileInfo::exists(sPath)) {
            sCandidate = sPath;
            break;
        }
    }
    if (sCandidate.isEmpty()) {
        return m_Parts.end();
    }

    auto pPart = std::make_shared<Part>();
    pPart->m_Part = part;
    pPart->m_Bounds = pPart->m_Part.Mesh().GetBounds();
    pPart->m_bBoundaryValid = true;
    const bool bOK = WritePartFiles(*pPart, sCandidate);
    lgASSERT_AS(bOK, "bOK");
    // absolutePath removes the doubled slash that comes from joining the root, which already ends
    // in one, with the folder name. GetParts and ProcessLoadedParts match the current folder
    // against this path.
    pPart->m_sFolderPath = QDir(sFolder).absolutePath();
    pPart->m_sPath = sCandidate;
    m_Parts.push_front(pPart);

    const bool bKnown = std::any_of(m_Folders.begin(), m_Folders.end(), [this](const auto& pFolder) {
        return pFolder->m_sName.contains(m_sCurrentFolder, Qt::CaseSensitive);
    });
    if (!bKnown) {
        auto pFolder = std::make_shared<PartFolder>();
        pFolder->m_sName = m_sCurrentFolder;
        pFolder->m_sPath = pPart->m_sFolderPath;
        m_Folders.push_front(pFolder);
    }
    m_PartAdded(m_Parts.begin(), 0);
    return m_Parts.begin();
}

// Only the mesh part read from the files is passed on; AddPart works out the bounds again and
// writes a new set of files, leaving the source files alone. An unreadable mesh gives the end
// handle.
PartLibrary::PartHandle PartLibrary::ImportPart(const QString& sMeshPath)
{
    xgm::MeshPart part;
    Wm4::AxisAlignedBox3f bounds;
    bool bBoundaryValid = false;
    if (!ReadPartFiles(sMeshPath, part, bounds, bBoundaryValid)) {
        return m_Parts.end();
    }
    return AddPart(part, "importedPart");
}

// The shared pointer taken here keeps the Part alive through the signal and the erase. Results of
// the file removals are ignored, so a part without an icon or description file is removed just the
// same. Only this handle becomes invalid; those of other parts remain good.
void PartLibrary::RemovePart(PartHandle hPart)
{
    if (hPart == m_Parts.end()) {
        return;
    }
    const std::shared_ptr<Part> pPart = *hPart;
    QFile::remove(pPart->m_sPath);
    QFile::remove(pPart->m_sPath + QStringLiteral(".prt"));
    QFile::remove(pPart->m_sPath + QStringLiteral(".png"));
    // Has to come before the erase, because listeners receive the handle and may still dereference
    // it. The files are already deleted at this point.
    m_PartRemoved(hPart);
    m_Parts.erase(hPart);
}

// Linear search by exact, case-sensitive text. The path must be spelled as it was stored; another
// spelling of the same file gives the end handle.
PartLibrary::PartHandle PartLibrary::FindPart(const QString& sMeshPath)
{
    return std::find_if(m_Parts.begin(), m_Parts.end(),
                        [&sMeshPath](const auto& pPart) { return pPart->m_sPath == sMeshPath; });
}

void PartLibrary::GetParts(std::vector<PartHandle>& vParts, bool bCurrentFolderOnly)
{
    vParts.clear();
    for (auto it = m_Parts.begin(); it != m_Parts.end(); ++it) {
        // A substring test on the folder path, not a comparison of names. An empty current folder
        // is contained in every path, so all parts are then returned.
        if (!bCurrentFolderOnly || (*it)->m_sFolderPath.contains(m_sCurrentFolder, Qt::CaseInsensitive)) {
            vParts.push_back(it);
        }
    }
}

void PartLibrary::GetFolders(std::vector<FolderHandle>& vFolders)
{
    vFolders.clear();
    for (auto it = m_Folders.begin(); it != m_Folders.end(); ++it) {
        vFolders.push_back(it);
    }
}

bool PartLibrary::GetPart(PartHandle hPart, xgm::MeshPart& part) const
{
    if (hPart == m_Parts.end()) {
        return false;
    }
    part = (*hPart)->m_Part;
    return true;
}

// Fills in the icon on first use. Parts from LoadPart arrive with one, but AddPart leaves it
// empty, so theirs is scaled here and kept. A part without a source image gives null.
std::shared_ptr<xgm::Image> PartLibrary::GetPartIcon(PartHandle hPart)
{
    if (hPart == m_Parts.end()) {
        return nullptr;
    }
    Part& part = **hPart;
    if (part.m_pIcon == nullptr && part.m_Part.m_pIcon != nullptr) {
        part.m_pIcon = MakeIcon(IconSize, part.m_Part.m_pIcon);
    }
    return part.m_pIcon;
}

// Moves the loader's finished batch to the end of m_Parts. Parts outside the current folder are
// stored without a signal and show up through GetParts once their folder is chosen.
void PartLibrary::ProcessLoadedParts()
{
    std::vector<std::shared_ptr<Part>> vLoaded = m_pLoader->TakeLoaded();
    std::vector<PartHandle> vCurrent;
    GetParts(vCurrent, true);
    // Counted before the batch is added and used for the whole batch: with 3 parts in the current
    // folder and two new ones there, both are announced with row 3.
    const int nRow = static_cast<int>(vCurrent.size());
    for (std::shared_ptr<Part>& pPart : vLoaded) {
        m_Parts.push_back(std::move(pPart));
        const PartHandle hPart = std::prev(m_Parts.end());
        if ((*hPart)->m_sFolderPath.contains(m_sCurrentFolder, Qt::CaseSensitive)) {
            m_PartAdded(hPart, nRow);
        }
    }
}

// Runs on the loader thread and so touches no member of the library, only the new Part and static
// helpers. The request holds the folder first and the mesh path second. Null means that the mesh
// could not be used.
std::shared_ptr<PartLibrary::Part> PartLibrary::LoadPart(const std::pair<QString, QString>& request)
{
    auto pPart = std::make_shared<Part>();
    pPart->m_sPath = request.second;
    pPart->m_sFolderPath = request.first;
    bool bBoundaryValid = false;
    if (!ReadPartFiles(pPart->m_sPath, pPart->m_Part, pPart->m_Bounds, bBoundaryValid)) {
        return nullptr;
    }
    pPart->m_bBoundaryValid = bBoundaryValid;
    if (pPart->m_Part.m_pIcon != nullptr) {
        pPart->m_pIcon = MakeIcon(IconSize, pPart->m_Part.m_pIcon);
    }
    // No icon file, or one that MakeIcon refuses, gives a plain red square, so a part loaded here
    // has an icon to show.
    if (pPart->m_pIcon == nullptr) {
        auto pRed = std::make_shared<xgm::Image>(IconSize, IconSize, 4);
        pRed->Fill(Wm4::Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
        pPart->m_pIcon = MakeIcon(IconSize, pRed);
    }
    xgm::DebugPrintf("[PartLibraryLoader] loaded part %s\n", pPart->m_sPath.toUtf8().constData());
    return pPart;
}

// Shrinks but never enlarges. For nSize 100, a 400 x 200 image becomes 200 x 100 by height, then
// 100 x 50 by width, and is drawn at (0, 25). A 60 x 40 image keeps its size and is drawn at (20,
// 30).
std::shared_ptr<xgm::Image> PartLibrary::MakeIcon(int nSize, const std::shared_ptr<xgm::Image>& pImage)
{
    if (pImage == nullptr || pImage->Channels() != 4 || pImage->Width() == 0 || pImage->Height() == 0 ||
        nSize <= 0) {
        return nullptr;
    }
    const QImage view(pImage->Bytes().data(), static_cast<int>(pImage->Width()), static_cast<int>(pImage->Height()),
                      static_cast<int>(pImage->Width() * 4), QImage::Format_ARGB32);
    // The view only borrows the source's bytes; the deep copy gives the rest of the method an
    // image of its own.
    QImage scaled = view.copy();
    if (scaled.height() > nSize) {
        scaled = scaled.scaledToHeight(nSize, Qt::SmoothTransformation);
    }
    if (scaled.width() > nSize) {
        scaled = scaled.scaledToWidth(nSize, Qt::SmoothTransformation);
    }
    if (scaled.width() != nSize || scaled.height() != nSize) {
        QImage framed(nSize, nSize, QImage::Format_ARGB32);
        framed.fill(Qt::transparent);
        QPainter painter(&framed);
        // Source mode copies pixels with their alpha as they are, instead of blending them over
        // the transparent background.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage((nSize - scaled.width()) / 2, (nSize - scaled.height()) / 2, scaled);
        // The painter must let go of framed before the image is shared with scaled.
        painter.end();
        scaled = framed;
    }
    // Smooth scaling may return another format, such as one with premultiplied alpha. The packing
    // below relies on four bytes per pixel in the layout of the source.
    if (scaled.format() != QImage::Format_ARGB32) {
        scaled = scaled.convertToFormat(QImage::Format_ARGB32);
    }
    auto pIcon = std::make_shared<xgm::Image>(0, 0, 4);
    // Rows are copied one at a time into a tightly packed buffer, so any padding between scan
    // lines is left out. At nSize 100 that is 400 bytes a row and 40000 in all.
    std::vector<unsigned char> vPacked(static_cast<size_t>(nSize) * nSize * 4);
    for (int y = 0; y < nSize; ++y) {
        std::copy_n(scaled.constScanLine(y), nSize * 4, vPacked.data() + static_cast<size_t>(y) * nSize * 4);
    }
    pIcon->InitializeFromBuffer(static_cast<uint32_t>(nSize), static_cast<uint32_t>(nSize), 4, vPacked.data(),
                                s_pRGBA, false);
    return pIcon;
}

// Only the mesh is required. A missing or unreadable icon leaves part.m_pIcon untouched, and a
// missing description still returns true but with bBoundaryValid false. The surface must be set
// before the description is applied, which measures and checks against the mesh.
bool PartLibrary::ReadPartFiles(const QString& objPath, xgm::MeshPart& part, Wm4::AxisAlignedBox3f& outBounds,
                                bool& bBoundaryValid)
{
    ScopedCNumericLocale locale;
    bBoundaryValid = false;
    std::shared_ptr<xgm::GSurface> pSurface;
    try {
        xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(objPath));
        reader.SetReadGroupsAsFaceGroups(true);
        if (!reader.Read() || reader.GetMeshCount() == 0 || reader.GetMesh(0) == nullptr) {
            return false;
        }
        // Only the first mesh of the file is used. The shared pointer keeps it alive after the
        // reader goes out of scope.
        pSurface = reader.GetMesh(0);
    } catch (const std::exception& e) {
        fcLog::Printf("[PartLibrary] cannot read part %s: %s", objPath.toUtf8().constData(), e.what());
        return false;
    }
    part.SetSurface(*pSurface);
    if (part.Mesh().GetVertexCount() == 0 || part.Mesh().GetTriangleCount() == 0) {
        return false;
    }
    auto pIO = std::make_shared<xgm::ImageIO>();
    pIO->SetImplementation(std::make_shared<xgm::QtImageReadWriteImpl>());
    if (std::shared_ptr<xgm::MaterialSet> pMaterials = part.Surface().GetMaterialSet()) {
        pMaterials->LoadTextures(pIO, false);
    }
    // Starts as true because ReadPartDescription only ever clears it.
    bBoundaryValid = true;

    const QString sIconPath = objPath + QStringLiteral(".png");
    if (QFileInfo(sIconPath).isFile()) {
        auto pIcon = std::make_shared<xgm::Image>(0, 0, 4);
        if (xgm::QtImageReadWriteImpl().Read(xgm::AbstractUI::ToWString(sIconPath), pIcon.get())) {
            part.m_pIcon = pIcon;
        }
    }

    xgm::Serializer serializer;
    bool bLoaded = false;
    try {
        bLoaded = serializer.Read(xgm::AbstractUI::ToWString(objPath + QStringLiteral(".prt")));
    } catch (const std::exception&) {
        bLoaded = false;
    }
    if (bLoaded) {
        ReadPartDescription(serializer, part, bBoundaryValid);
    } else {
        bBoundaryValid = false;
    }
    outBounds = part.Mesh().GetBounds();
    return true;
}

// Scalars are overwritten only when their key is found, so absent ones keep what the part already
// had. The boundary is stored even when it fails the checks; callers have to look at
// bBoundaryValid before using it.
void PartLibrary::ReadPartDescription(const xgm::Serializer& serializer, xgm::MeshPart& part, bool& bBoundaryValid)
{
    std::vector<xgm::SerializerRecord*> vInfo;
    if (serializer.FindRecords("PartInfo", vInfo) > 0) {
        const xgm::SerializerRecord& info = *vInfo[0];
        uint32_t nValue = 0;
        if (info.GetUInt("PartType", nValue, 0)) {
            part.m_nPartType = nValue;
        }
        xgm::Frame3<float> frame = part.m_Frame;
        if (info.GetFrame3f("PartFrame", frame, part.m_Frame)) {
            part.m_Frame = frame;
        }
        if (info.GetUInt("PartUnits", nValue, 0)) {
            // Undoes the cast made in BuildPartDescription: -1 is written as 4294967295 and comes
            // back as -1.
            part.m_nUnits = static_cast<int32_t>(nValue);
        }
        if (info.GetUInt("FixedSizeHint", nValue, 0)) {
            part.m_bFixedSizeHint = nValue != 0;
        }
        if (info.GetUInt("AppendOperationPreference", nValue, 0)) {
            part.m_nAppendOperationPreference = static_cast<int32_t>(nValue);
        }
    } else {
        // Without a "PartInfo" record the frame is placed at the centre of the bounding box with
        // its normal along +Y. A box from (0, 0, 0) to (2, 4, 6) gives the origin (1, 2, 3).
        part.m_nPartType = 0;
        const Wm4::AxisAlignedBox3f box = part.Mesh().GetBounds();
        xgm::Frame3<float> frame(Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                                               0.5f * (box.Min[2] + box.Max[2])));
        frame.SetFromNormal(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
        part.m_Frame = frame;
    }

    std::vector<xgm::SerializerRecord*> vBoundaries;
    const uint32_t nBoundaries = serializer.FindRecords("Boundary", vBoundaries);
    // Several "Boundary" records also count as invalid, though the first is still read. With none,
    // the part gets a default-made boundary and nothing more is read.
    if (nBoundaries != 1) {
        bBoundaryValid = false;
    }
    if (nBoundaries == 0) {
        part.m_Boundary = xgm::PartBoundary();
        return;
    }
    const xgm::SerializerRecord& record = *vBoundaries[0];
    xgm::PartBoundary boundary;
    uint32_t nSize = 0;
    record.GetUInt("BoundarySize", nSize, 0);
    if (nSize == 0) {
        bBoundaryValid = false;
    }
    int32_t nLoopIndex = 0;
    record.GetInt("BoundaryLoopIndex", nLoopIndex, 0);
    boundary.m_nLoopIndex = nLoopIndex;

    // Room for BoundarySize entries, but never more than the text can hold.
    boundary.m_vLoop.reserve(ListRoom(record, "BoundaryLoop", nSize, 2));
    // The minimum lengths are one digit and one separator per number: 2 for an index, 4 for a UV
    // pair, 6 for a normal.
    boundary.m_vUVs.reserve(ListRoom(record, "BoundaryUV", nSize, 4));
    boundary.m_vNormals.reserve(ListRoom(record, "BoundaryNormal", nSize, 6));
    uint32_t nCount = 0;
    const bool bLoop = record.GetUIntVector("BoundaryLoop", boundary.m_vLoop, nCount);
    // The reads are chained: when one list fails, the later ones are not tried and stay empty.
    const bool bUVs = bLoop && record.GetVector2fVector("BoundaryUV", boundary.m_vUVs, nCount);
    const bool bNormals = bUVs && record.GetVector3fVector("BoundaryNormal", boundary.m_vNormals, nCount);
    if (!bLoop || !bUVs || !bNormals) {
        bBoundaryValid = false;
    }
    std::string sType;
    if (record.GetString("BoundaryType", sType)) {
        boundary.m_nType = xgm::PartBoundary::TypeFromString(sType);
    }
    // Runs last, since it needs all three lists, and is skipped once the boundary is known to be
    // invalid.
    if (bBoundaryValid && !IsBoundaryConsistent(boundary, part.Mesh())) {
        bBoundaryValid = false;
    }
    part.m_Boundary = std::move(boundary);
}

// Counterpart of ReadPartDescription: a key renamed or dropped here is no longer found on reading,
// and files already written keep the old keys. Signed values go through uint32_t and are cast back
// there.
void PartLibrary::BuildPartDescription(const xgm::MeshPart& part, xgm::Serializer& serializer)
{
    xgm::SerializerRecord* pInfo = serializer.AddRecord("PartInfo", "PartInfo");
    pInfo->SetUInt("PartType", part.m_nPartType);
    pInfo->SetFrame3f("PartFrame", part.m_Frame);
    pInfo->SetUInt("PartUnits", static_cast<uint32_t>(part.m_nUnits));
    pInfo->SetUInt("FixedSizeHint", part.m_bFixedSizeHint ? 1u : 0u);
    pInfo->SetUInt("AppendOperationPreference", static_cast<uint32_t>(part.m_nAppendOperationPreference));

    const xgm::PartBoundary& boundary = part.m_Boundary;
    xgm::SerializerRecord* pBoundary = serializer.AddRecord("Boundary", "Boundary");
    pBoundary->SetString("BoundaryType", xgm::PartBoundary::TypeToString(boundary.m_nType));
    pBoundary->SetInt("BoundaryLoopIndex", boundary.m_nLoopIndex);
    pBoundary->SetUInt("BoundarySize", static_cast<uint32_t>(boundary.m_vLoop.size()));
    pBoundary->SetUIntVector("BoundaryLoop", boundary.m_vLoop);
    pBoundary->SetVector2fVector("BoundaryUV", boundary.m_vUVs);
    pBoundary->SetVector3fVector("BoundaryNormal", boundary.m_vNormals);
}

// Writes the icon, the textures, the mesh and the description, in that order. The icon's result is
// not checked. A failed mesh ends the method before the description is written, but files written
// earlier remain.
bool PartLibrary::WritePartFiles(const Part& libraryPart, const QString& objPath)
{
    ScopedCNumericLocale locale;
    const xgm::MeshPart& part = libraryPart.m_Part;
    auto pIO = std::make_shared<xgm::ImageIO>();
    pIO->SetImplementation(std::make_shared<xgm::QtImageReadWriteImpl>());

    if (part.m_pIcon != nullptr) {
        // Write gets a copy, so the part's own image is not handed out for change.
        xgm::Image icon(*part.m_pIcon);
        xgm::QtImageReadWriteImpl().Write(xgm::AbstractUI::ToWString(QDir::cleanPath(objPath + ".png")), &icon);
    }
    // The surface is written through a copy (its material set is a clone):
    // saving textures rewrites the materials' texture paths.
    xgm::GSurface surface(part.Surface());
    if (std::shared_ptr<xgm::MaterialSet> pMaterials = surface.GetMaterialSet()) {
        const QFileInfo info(objPath);
        // Texture names start with the mesh's name up to its first dot: "5000_00001_gear.obj"
        // gives "5000_00001_gear_". This keeps textures of parts in one folder apart. It has to
        // run before the mesh writer, which is given the same surface with the rewritten paths.
        pMaterials->SaveTextures(pIO, xgm::AbstractUI::ToUtf8String(info.absolutePath() + QLatin1Char('/')),
                            xgm::AbstractUI::ToUtf8String(info.fileName().section(QLatin1Char('.'), 0, 0) + "_"),
                            "png");
    }
    xgm::MeshFileWriter writer(xgm::AbstractUI::ToWString(objPath));
    writer.AddObject(&surface);
    writer.m_bWriteGroupTags = true;
    writer.m_bWriteGroupNames = false;
    writer.m_eOBJUVMode =
        surface.GetUVLayerCount() > 0 ? xgm::MeshFileWriter::UVLayer : xgm::MeshFileWriter::SurfaceUVList;
    if (!writer.Write()) {
        return false;
    }
    xgm::Serializer serializer;
    BuildPartDescription(part, serializer);
    return serializer.Write(xgm::AbstractUI::ToWString(objPath + QStringLiteral(".prt")));
}

}  // namespace fc
