/*
 * Maintains a list of flat polygon parts and keeps it in step with a folder of OBJ files.
 * Initialize sets the folder and queues its files; the loader thread runs LoadPart on each, and
 * MergeLoaded appends the results to the list. LoadPart also checks the built-in disc and imports,
 * whereas AddPart and AddGeneratedPart take their mesh unchecked. New entries from the user go
 * through PushFront, which announces them. Import and AddGeneratedPart depend on the folder, so
 * Initialize has to succeed first.
 */
#include "libraries/PolygonLibrary.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "image/Image.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryLoader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/DebugOutput.h"
#include "sys/AbstractUI.h"

namespace fc {

namespace {

// The message constants below hold untranslated text; translation happens here at the moment of
// use.
QString Tr(const char* pText)
{
    return QCoreApplication::translate("PolygonLibrary", pText);
}

const char* const s_pNotAMesh = "Could not read file. Perhaps it is not an OBJ mesh?";
const char* const s_pNoBoundary = "Mesh has no boundary edges, so it must not be a polygon";
const char* const s_pManyLoops =
    "Mesh has more than one boundary loop. Currently only simply-connected polygons are supported (1 boundary loop)";
const char* const s_pNotPlanar = "Mesh does not appear to be planar. Currently only planar polygons are supported";

// Moves the box centre to the origin and scales about it to a largest side of 1.
void CentreAndScaleToUnit(xgm::VFTriangleMesh& mesh)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const Wm4::Vector3f vCentre = xgm::BoxCenter(box);
    const float fMax = xgm::BoxMaxDimension(box);
    // Moving comes first because the scaling is about the origin. A box with x from 2 to 6 and y
    // from 0 to 2 moves to -2..2 and -1..1, then shrinks by 1/4 to -0.5..0.5 and -0.25..0.25.
    MeshUtils::Translate(mesh, -vCentre);
    // A mesh without extent is only centred, which avoids dividing by zero.
    if (fMax > 0.0f) {
        const float fScale = 1.0f / fMax;
        MeshUtils::Scale(mesh, Wm4::Vector3f(fScale, fScale, fScale), Wm4::Vector3f(0, 0, 0));
    }
}

// Reads the first mesh of the file; a ":/" resource goes through a temporary
// copy, because the mesh reader reads files by path.
bool ReadFirstMesh(const QString& sPath, xgm::VFTriangleMesh& mesh)
{
    QString sReadPath = sPath;
    // No file is created until open() is called, so ordinary paths leave nothing behind. The
    // object lives to the end of the function because its destructor deletes the copy, which the
    // reader still needs.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/fennic_polygon_XXXXXX.obj"));
    if (sPath.startsWith(QLatin1Char(':'))) {
        xgm::AbstractUI::RegisterCompiledResources();
        QFile resource(sPath);
        if (!resource.open(QIODevice::ReadOnly) || !copy.open()) {
            return false;
        }
        const QByteArray bytes = resource.readAll();
        // Without the flush the reader could open the copy by name before all bytes had reached
        // it.
        if (copy.write(bytes) != bytes.size() || !copy.flush()) {
            return false;
        }
        sReadPath = copy.fileName();
        copy.close();
    } else if (!QFileInfo(sPath).isFile()) {
        // Folders, pipes and devices are no mesh files (a pipe would block the reader).
        return false;
    }
    try {
        xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sReadPath));
        if (!reader.Read() || reader.GetMeshCount() == 0 || reader.GetMesh(0) == nullptr) {
            return false;
        }
        // Takes a copy, since the reader goes out of scope here. Further meshes in the file are
        // ignored.
        mesh = *reader.GetMesh(0)->GetMesh();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The hint's file name up to its first dot; both separators split folders.
QString HintBaseName(const std::string& sNameHint)
{
    QString sName = QString::fromUtf8(sNameHint.c_str());
    // With no separator both searches give -1, and mid(0) keeps the whole name.
    // "shapes/star.v2.obj" gives "star".
    const int nSlash = std::max(sName.lastIndexOf(QLatin1Char('/')), sName.lastIndexOf(QLatin1Char('\\')));
    sName = sName.mid(nSlash + 1);
    return sName.section(QLatin1Char('.'), 0, 0);
}

}  // namespace

PolygonLibrary::PolygonLibrary()
    : m_pLoader(new PolygonLibraryLoader(
          "PolygonLibraryLoader",
          [](const QString& sPath) -> std::shared_ptr<PolygonLibraryPart> {
              auto pPart = std::make_shared<PolygonLibraryPart>();
              // Gives the part its path up front; LoadPart initialises it again with name and mesh
              // once the file passes.
              pPart->Initialize(QString(), sPath, xgm::VFTriangleMesh());
              QString sError;
              if (!LoadPart(sPath, *pPart, sError)) {
                  xgm::DebugPrintf("[PolygonLibraryLoader] Failed to load PolygonPart %s - error %s\n",
                                   sPath.toUtf8().constData(), sError.toUtf8().constData());
                  // Failures on this thread go to the debug log only, unlike Import, which shows
                  // the reason in a message box.
                  return nullptr;
              }
              xgm::DebugPrintf("[PolygonLibraryLoader] loaded PolygonPart %s\n", sPath.toUtf8().constData());
              return pPart;
          },
          [this]() { MergeLoaded(); })),
      m_Clock([]() { return static_cast<int32_t>(QDateTime::currentSecsSinceEpoch()); })
{
    // Started in the body, when all members exist, because the loader's callback uses m_Parts.
    m_pLoader->start(QThread::InheritPriority);
}

PolygonLibrary::~PolygonLibrary()
{
    // Must come first: m_Parts is declared after m_pLoader and so is destroyed before it, and a
    // loader still running could call back into a list that is gone.
    m_pLoader->Stop();
}

bool PolygonLibrary::Initialize(const QString& sFolder)
{
    // Clears without sending ItemRemoved, so handles given out earlier are invalid from here on.
    m_Parts.clear();
    if (!xgm::AbstractUI::DirectoryExists(sFolder)) {
        return false;
    }
    QStringList vFiles;
    if (!xgm::AbstractUI::ListFolderContents(sFolder, vFiles, QString(), false)) {
        xgm::AbstractUI::ShowMessageBox(false, Tr("Cannot read PolygonPart library folder ") + sFolder,
                                        Tr("Folder Read Error"));
        return false;
    }
    // Requests are queued in this order. Generated names begin with their seconds, so newer shapes
    // come before older ones.
    SortLibraryNamesDescending(vFiles);
    m_sFolder = WithTrailingSlash(sFolder);

    PolygonLibraryPart disc;
    QString sError;
    if (LoadPart(QStringLiteral(":/polygon_disc64.obj"), disc, sError)) {
        // Only the mesh and icon of the local part are reused; the entry gets a fixed name and a
        // path that stands for no real file. If the disc cannot be loaded, the library still opens
        // without it.
        AddPart(QStringLiteral("//DISC64"), m_sFolder + QStringLiteral("this_is_an_invalid_filename.obj"),
                disc.GetMesh(), disc.GetIcon());
    } else {
        xgm::DebugPrintf("[ERROR READING DEFAULT POLYGON PART] %s\n", sError.toUtf8().constData());
    }

    for (const QString& sName : vFiles) {
        // The dot test is needed because section() returns the whole text when there is no
        // separator, so a file called just "obj" would pass. "a.b.obj" is queued, "star.OBJ" is
        // not.
        if (sName.contains(QLatin1Char('.')) && sName.section(QLatin1Char('.'), -1) == QLatin1String("obj")) {
            m_pLoader->AddRequest(m_sFolder + sName);
        }
    }
    // Counts what is in the list now; the queued files arrive later through MergeLoaded.
    xgm::DebugPrintf("[PolygonLibrary] Read %d PolygonParts\n", static_cast<int>(m_Parts.size()));
    return true;
}

bool PolygonLibrary::LoadPart(const QString& sPath, PolygonLibraryPart& part, QString& sError)
{
    xgm::VFTriangleMesh mesh;
    if (!ReadFirstMesh(sPath, mesh)) {
        sError = Tr(s_pNotAMesh);
        return false;
    }

    std::vector<std::vector<unsigned>> vLoops;
    // A closed surface has no boundary loop and a flat ring has two, so exactly one loop means a
    // single outline without holes.
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    if (vLoops.empty()) {
        sError = Tr(s_pNoBoundary);
        return false;
    }
    if (vLoops.size() > 1) {
        sError = Tr(s_pManyLoops);
        return false;
    }

    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    const Wm4::Vector3f vSides = xgm::BoxDimensions(box);
    const float fMax = xgm::BoxMaxDimension(box);
    // Flatness is judged on the axis-aligned box: sides 4, 2 and 0.3 pass because 0.3 is within
    // the limit of 0.4, while 0.5 would fail. A flat shape tilted 45 degrees has no thin side and
    // is refused.
    const float fMin = xgm::BoxMinDimension(box);
    // A shape without extent (or with coordinates that are not numbers)
    // cannot be scaled to unit size.
    if (!std::isfinite(fMax) || !std::isfinite(fMin) || !(fMax > 0.0f) || fMin > 0.1f * fMax) {
        sError = Tr(s_pNotPlanar);
        return false;
    }

    // Swaps the thin axis with Z, so sides (0, 3, 2) become (2, 3, 0). On a tie X wins over Y, and
    // a mesh already thin along Z is left as it is.
    if (fMin == vSides.X()) {
        mesh.PermuteVertexCoordinates(2, 1, 0);
    } else if (fMin == vSides.Y()) {
        mesh.PermuteVertexCoordinates(0, 2, 1);
    }
    CentreAndScaleToUnit(mesh);

    // The part is written only after the checks have passed, which is what keeps it unchanged on
    // failure.
    part.Initialize(QFileInfo(sPath).baseName(), sPath, mesh);
    part.SetIcon(MakePolygonIcon(mesh));
    return true;
}

std::shared_ptr<xgm::Image> PolygonLibrary::MakePolygonIcon(const xgm::VFTriangleMesh& mesh)
{
    xgm::VFTriangleMesh unit(mesh);
    Wm4::AxisAlignedBox3f box;
    unit.GetBounds(box);
    // A mesh within 0.0001 of unit size is taken to be centred too, so a caller passing one has to
    // centre it first. Meshes from LoadPart skip this second scaling.
    if (std::fabs(xgm::BoxMaxDimension(box) - 1.0f) > 1e-4f) {
        CentreAndScaleToUnit(unit);
    }

    QImage picture(IconSize, IconSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is read below.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QColor fill(185, 231, 155, 255);
        painter.setBrush(QBrush(fill, Qt::SolidPattern));
        // Outlining in the fill colour covers the faint antialiased seams between neighbouring
        // triangles.
        painter.setPen(QPen(fill));
        const unsigned nMax = unit.GetMaxTriangleID();
        // Triangle IDs can have gaps, so the loop runs over the whole ID range and skips unused
        // ones.
        for (unsigned tID = 0; tID < nMax; ++tID) {
            if (!unit.IsTriangle(tID)) {
                continue;
            }
            Wm4::Vector3d vTri[3];
            unit.GetTriVertices(tID, vTri);
            QPolygonF triangle;
            for (const Wm4::Vector3d& v : vTri) {
                // Coordinates from -0.5 to 0.5 land on pixels 9 to 91, leaving a 9 pixel margin. Y
                // is not flipped, so positive Y points down in the icon; Z is dropped.
                triangle << QPointF(50.0 + 82.0 * v.X(), 50.0 + 82.0 * v.Y());
            }
            painter.drawPolygon(triangle, Qt::OddEvenFill);
        }
    }
    return ImageFromPicture(picture);
}

bool PolygonLibrary::WritePartMesh(const PolygonLibraryPart& part, const QString& sPath)
{
    // Has to stay in scope until the write is done, or a locale with a decimal comma could spoil
    // the numbers in the file.
    ScopedCNumericLocale locale;
    // The writer takes a non-const mesh pointer, so it gets a copy and the part stays untouched.
    xgm::VFTriangleMesh mesh(part.GetMesh());
    try {
        xgm::MeshFileWriter writer(xgm::AbstractUI::ToWString(sPath));
        writer.AddMesh(&mesh);
        return writer.Write();
    } catch (const std::exception&) {
        return false;
    }
}

void PolygonLibrary::PushFront(std::shared_ptr<PolygonLibraryPart> pPart)
{
    m_Parts.push_front(std::move(pPart));
    // Sent after the insertion, so listeners receive a usable handle. Existing handles stay valid
    // because this is a std::list, but each older entry's row grows by one.
    ItemAdded(m_Parts.cbegin(), 0);
}

PolygonLibrary::PartHandle PolygonLibrary::AddPart(const QString& sName, const QString& sPath,
                                                   const xgm::VFTriangleMesh& mesh, std::shared_ptr<xgm::Image> pIcon)
{
    auto pPart = std::make_shared<PolygonLibraryPart>();
    pPart->Initialize(sName, sPath, mesh);
    lgASSERT_AS(pIcon != nullptr && pIcon->Width() == IconSize && pIcon->Height() == IconSize,
                "pIcon->Width() == 100 && pIcon->Height() == 100");
    // The icon is set before the entry is announced, so listeners see a complete part.
    pPart->SetIcon(std::move(pIcon));
    PushFront(std::move(pPart));
    return m_Parts.cbegin();
}

PolygonLibrary::PartHandle PolygonLibrary::AddGeneratedPart(const xgm::VFTriangleMesh& polygon,
                                                            const std::string& sNameHint)
{
    // The scaled copy serves the icon alone. The entry and its file keep the polygon's own size
    // and position; LoadPart normalises the shape when the file is next read.
    xgm::VFTriangleMesh unit(polygon);
    CentreAndScaleToUnit(unit);
    std::shared_ptr<xgm::Image> pIcon = MakePolygonIcon(unit);

    const QString sBase = sNameHint.empty() ? QStringLiteral("__generated") : HintBaseName(sNameHint);
    // A name taken already (two shapes of one source within a second) gets a
    // counter, so that no shape overwrites or loses another.
    QString sFile;
    if (!m_sFolder.isEmpty()) {
        // With the clock at 1000 and the hint "star.obj", the tries are "1000_star.obj",
        // "1000_star_1.obj" and so on up to "_98". If all are taken, or there is no folder, sFile
        // stays empty and the save is reported as failed.
        for (int nAttempt = 0; nAttempt < 99 && sFile.isEmpty(); ++nAttempt) {
            QString sCandidate = m_sFolder + QString::number(m_Clock()) + QLatin1Char('_') + sBase;
            if (nAttempt > 0) {
                sCandidate += QLatin1Char('_') + QString::number(nAttempt);
            }
            sCandidate += QStringLiteral(".obj");
            if (!xgm::AbstractUI::FileExists(sCandidate)) {
                sFile = sCandidate;
            }
        }
    }

    auto pPart = std::make_shared<PolygonLibraryPart>();
    pPart->Initialize(QFileInfo(sFile).baseName(), sFile, polygon);
    pPart->SetIcon(pIcon);
    // The file is written before the entry joins the list, so a failed write leaves the list as it
    // was.
    if (sFile.isEmpty() || !WritePartMesh(*pPart, sFile)) {
        // An entry without its file would be gone at the next start.
        xgm::AbstractUI::ShowMessageBox(
            true, Tr("Sorry, this stamp could not be saved in the polygon library folder %1").arg(m_sFolder),
            Tr("Save Failed"));
        return m_Parts.cend();
    }
    PushFront(std::move(pPart));
    return m_Parts.cbegin();
}

void PolygonLibrary::Import(const QString& sPathArgument)
{
    const QString sTarget =
        CopyIntoLibraryFolder(m_sFolder, sPathArgument, Tr("Open Polygon Mesh"), Tr("Mesh Files (*.obj)"));
    if (sTarget.isEmpty()) {
        return;
    }
    auto pPart = std::make_shared<PolygonLibraryPart>();
    // The part refers to the copy in the library folder, not to the file the user picked, so a
    // later Discard deletes only the copy.
    pPart->Initialize(QString(), sTarget, xgm::VFTriangleMesh());
    QString sError;
    if (!LoadPart(sTarget, *pPart, sError)) {
        xgm::AbstractUI::ShowMessageBox(
            true, Tr("Sorry, this mesh could not be imported as Polygon Part. Error message is:<br>%1").arg(sError),
            Tr("Import Failed"));
        // Left in place, the rejected copy would be queued and fail again at each Initialize.
        QFile::remove(sTarget);
        return;
    }
    PushFront(std::move(pPart));
}

void PolygonLibrary::Discard(PartHandle hPart)
{
    if (hPart == m_Parts.end()) {
        return;
    }
    // Holds its own reference, since removing the entry invalidates hPart while the part is still
    // needed.
    const std::shared_ptr<PolygonLibraryPart> pPart = *hPart;
    if (!pPart->GetPath().isEmpty()) {
        QFile::remove(pPart->GetPath());
    }
    // ItemRemoved is handed over so that listeners can drop their rows while the handle is still
    // valid.
    RemoveLibraryItem(m_Parts, pPart, ItemRemoved);
}

void PolygonLibrary::MergeLoaded()
{
    AppendLoadedItems(m_Parts, m_pLoader->TakeLoaded(), ItemAdded);
}

PolygonLibrary::PartHandle PolygonLibrary::FindPart(const QString& sName) const
{
    // Names need not be unique: files "star.obj" and "star.v2.obj" both load as "star", and the
    // one nearer the front is found.
    return FindLibraryItem(m_Parts, sName);
}

std::shared_ptr<PolygonLibraryPart> PolygonLibrary::GetPart(PartHandle hPart) const
{
    return LibraryItemAt(m_Parts, hPart);
}

std::vector<PolygonLibrary::PartHandle> PolygonLibrary::GetHandles() const
{
    // A snapshot: entries added later are not in it, and a handle in it becomes invalid once its
    // entry is discarded.
    return LibraryHandles(m_Parts);
}

std::shared_ptr<xgm::Image> PolygonLibrary::GetIcon(PartHandle hPart) const
{
    return LibraryIconAt(m_Parts, hPart);
}

}  // namespace fc
