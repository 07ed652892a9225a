/*
 * Turns scene meshes into mesh files along two routes: all objects into one file, or each region
 * of a mesh into a file of its own. The export command picks the route from the filter text chosen
 * in the save dialog, and the temporary export reuses the one-file route with the whole scene. The
 * one-file route keeps the usable meshes, asks about non-manifold ones, copies the surfaces, sets
 * up a writer and runs it behind a progress window. The region route splits each mesh and writes
 * directly, one writer per region. Scene objects are read but not altered on the way, because the
 * writer works on copies or split pieces.
 */
#include "qtui/files/MeshExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <any>

#include "Brushes/AppendSurface.h"
#include "Core/MeshToolsContext.h"
#include "Operators/SplitNonManifoldSurface.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "core/ImageReadWrite.h"
#include "image/ImageIO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/FileReadWriteProgressMonitor.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/FileDialogs.h"
#include "sys/ModalBoxes.h"
#include "sys/UsageCaptureManager.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// The temporary export's folder inside this run's private folder.
const char* const kTemporaryExportFolder = "Fennic_temp_dump";

// Keeps the order of the list, so the first usable mesh is the one SurfacesToWrite appends the
// others to. Objects that fail the cast or have no surface are dropped; the code after it
// therefore dereferences GetSurface() without testing it again.
std::vector<std::shared_ptr<MeshSO>> MeshObjects(const MeshExporter::ObjectList& vObjects)
{
    std::vector<std::shared_ptr<MeshSO>> vMeshes;
    for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
        if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            if (pMesh->GetSurface() != nullptr) {
                vMeshes.push_back(pMesh);
            }
        }
    }
    return vMeshes;
}

// Needs the list from MeshObjects, since the surface is dereferenced untested. An empty list gives
// false, and the scan stops at the first non-manifold mesh.
bool AnyNonManifold(const std::vector<std::shared_ptr<MeshSO>>& vMeshes)
{
    return std::any_of(vMeshes.begin(), vMeshes.end(), [](const std::shared_ptr<MeshSO>& pMesh) {
        return MeshExporter::HasNonManifoldEdges(*pMesh->GetSurface()->GetMesh());
    });
}

bool ConfirmComplexExport()
{
    // The answer is an index into the button list, so 0 means "Continue" and any other value
    // counts as declining. Reordering the buttons would reverse the meaning of the result.
    const int nChoice = ShowModalChoiceBox(
        QStringLiteral("Complex object in scene"),
        QStringLiteral("One or more objects being exported is complex (non-manifold). The resulting mesh file may "
                       "have errors. Do you wish to continue or cancel exporting?"),
        QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}, false, ModalIconQuestion);
    return nChoice == 0;
}

std::shared_ptr<xgm::GSurface> CompactCopy(const xgm::GSurface& surface)
{
    auto pCopy = std::make_shared<xgm::GSurface>(surface);
    // Compacting is done on the copy, so the element IDs of the scene's own surface are not
    // touched by an export.
    pCopy->Compact(nullptr, nullptr);
    return pCopy;
}

// Copies of the surfaces as the writer takes them: one per mesh for the
// formats that keep objects apart, else one surface with all appended.
std::vector<std::shared_ptr<xgm::GSurface>> SurfacesToWrite(const std::vector<std::shared_ptr<MeshSO>>& vMeshes,
                                                            bool bOnePerMesh)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    for (const std::shared_ptr<MeshSO>& pMesh : vMeshes) {
        // For three meshes, bOnePerMesh gives three copies. Without it the first mesh is copied
        // and the second and third are appended to that copy, giving one surface. Appending always
        // goes to a copy, never to a surface in the scene.
        if (bOnePerMesh || vSurfaces.empty()) {
            vSurfaces.push_back(CompactCopy(*pMesh->GetSurface()));
        } else {
            AppendSurface(*vSurfaces.front(), *pMesh->GetSurface(), nullptr, true, false);
        }
    }
    return vSurfaces;
}

// (x, y, z) becomes (x, -z, y): the scene's +Y goes to the file's +Z.
xgm::XForm3d YUpToZUp()
{
    xgm::XForm3d turn;
    // The matrix is given row by row: (0, 1, 0) becomes (0, 0, 1). It is the inverse of the turn
    // MeshImporter applies, so a mesh imported and exported with the same up direction gets its
    // axes back.
    turn.SetRotation(Wm4::Matrix3d(1, 0, 0, 0, 0, -1, 0, 1, 0));
    return turn;
}

// Writes on a progress window's worker thread; the surfaces are copies, so
// the scene is not read there.
bool WriteWithProgress(xgm::MeshFileWriter& writer, FileCommandHost& host)
{
    ModalOperationGuard modal(host);
    auto* pMonitor = new FileReadWriteProgressMonitor(true, &writer, false, host.GetDialogParent());
    // The writer belongs to the caller and outlives this function, so the monitor is taken off
    // again as soon as the run is over; otherwise the writer would keep a pointer to a window it
    // no longer has any use for.
    writer.SetProgressMonitor(pMonitor);
    const std::any result = pMonitor->Run();
    writer.SetProgressMonitor(nullptr);
    // The pointer form of any_cast gives null for an empty result or one of another type instead
    // of throwing, so a run that brought back no bool counts as not written.
    const bool* pWritten = std::any_cast<bool>(&result);
    return pWritten != nullptr && *pWritten;
}

// The export's diffuse maps as PNG files beside the OBJ file, named
// <base>_<material> and kept inside that folder.
void SaveOBJTextures(xgm::GSurface& surface, const QFileInfo& file)
{
    const std::shared_ptr<xgm::MaterialSet> pMaterials = surface.GetMaterialSet();
    if (pMaterials == nullptr) {
        return;
    }
    auto pImageIO = std::make_shared<xgm::ImageIO>();
    pImageIO->SetImplementation(std::make_shared<xgm::QtImageReadWriteImpl>());
    // For part.v2.obj the prefix is "part.v2_", because completeBaseName drops only the last
    // suffix. A texture that fails is only logged: the mesh export goes on and can still end as
    // Written.
    if (!pMaterials->SaveTextures(pImageIO, file.absolutePath().toStdString(),
                                  (file.completeBaseName() + QLatin1Char('_')).toStdString(), "png")) {
        fcLog::Printf("[MainWindow::ExportObjects] some textures of %s could not be written",
                      file.filePath().toUtf8().constData());
    }
}

bool ContainsText(const QString& sText, const char* pWord)
{
    // Case is ignored because the filter texts are mixed: "Sequence" and "ASCII" have to match the
    // lower-case words the callers pass.
    return sText.contains(QLatin1String(pWord), Qt::CaseInsensitive);
}

void EmptyFolder(const QString& sFolder)
{
    QDir dir(sFolder);
    // Only files directly in the folder are listed, hidden ones included; subfolders and their
    // contents stay.
    for (const QString& sName : dir.entryList(QStringList{QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
        dir.remove(sName);
    }
}

}  // namespace

MeshExporter::MeshExporter(FileCommandHost& host) : m_Host(host) {}

// Of the twelve filters three are sequences, so a call with false returns nine. The order of the
// table is kept.
QStringList MeshExporter::FormatFilters(bool bWithRegionSequences)
{
    struct Filter
    {
        const char* pText;
        bool bSequence;
    };
    // These texts are more than labels: ExportFileCommand searches the chosen one for "sequence",
    // "ascii", "obj" and "color" to decide how to write, and ExportSceneToTempFile searches the
    // remembered one. Rewording an entry can therefore change the files that come out.
    static const Filter kFilters[] = {
        {"OBJ Format (*.obj)", false},
        {"OBJ Format with Per-Vertex Color (*.obj)", false},
        {"OBJ Sequence, One File Per Region (*.obj)", true},
        {"COLLADA Format (*.dae)", false},
        {"PLY Format (*.ply)", false},
        {"STL ASCII Format (*.stl)", false},
        {"STL ASCII Sequence, One File Per Region (*.stl)", true},
        {"STL Binary Format (*.stl)", false},
        {"STL Binary Sequence, One File Per Region (*.stl)", true},
        {"AMF Format (*.amf)", false},
        {"VRML Format (*.wrl)", false},
        {"SMESH Format (*.smesh)", false},
    };
    QStringList vFilters;
    for (const Filter& filter : kFilters) {
        if (bWithRegionSequences || !filter.bSequence) {
            vFilters << QLatin1String(filter.pText);
        }
    }
    return vFilters;
}

bool MeshExporter::HasNonManifoldEdges(const xgm::VFTriangleMesh& mesh)
{
    // Edge IDs can have gaps, so the loop runs to the maximum ID and IsEdge is asked before the
    // edge itself is examined.
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (mesh.IsEdge(eID) && mesh.IsNonManifold(eID)) {
            return true;
        }
    }
    return false;
}

void MeshExporter::ExportFileCommand()
{
    const std::shared_ptr<Scene> pScene = m_Host.GetFileToolsContext()->GetScene();
    const ObjectList& vSelection = pScene->GetSelection();
    // Only the first selected object is checked here, and its edges alone decide whether the
    // sequence filters are offered. What gets exported is settled further down and may be the
    // whole scene.
    const auto pFirst = vSelection.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vSelection.front());
    if (pFirst == nullptr || pFirst->GetSurface() == nullptr) {
        ShowModalMessageBox(QStringLiteral("Fennic"), QObject::tr("Error: current selection is not a mesh"),
                            ModalIconCritical, QObject::tr("Ok"));
        return;
    }

    Config* pConfig = Config::GetInstance();
    const QStringList vFilters = FormatFilters(HasNonManifoldEdges(*pFirst->GetSurface()->GetMesh()));
    // Goes into the dialog as the filter to start on and comes back as the one the user picked.
    QString sFilter = pConfig->GetExportFileFormat();
    const QString sPath = ChooseSaveFileName(m_Host.GetDialogParent(), QObject::tr("Export Mesh"),
                                             m_Host.SaveDialogFolder(), vFilters.join(QStringLiteral(";;")), sFilter);
    // An empty path means that no file was chosen. Returning here leaves the remembered format as
    // it was.
    if (sPath.isEmpty()) {
        return;
    }
    const bool bSequence = ContainsText(sFilter, "sequence");
    // STL is binary unless ASCII was chosen: a file named .stl under another
    // format's filter is the smaller, exact kind every slicer reads.
    const bool bBinary = !ContainsText(sFilter, "ascii");
    const bool bColours = ContainsText(sFilter, "obj") && ContainsText(sFilter, "color");
    pConfig->SetExportFileFormat(sFilter);

    // Held by value: vSelection refers to the scene's own list, and this copy stays the same while
    // the export shows its boxes and progress window.
    const ObjectList vObjects = pConfig->GetExportSelectionOnly() ? vSelection : pScene->GetObjects();
    std::string sError;
    const bool bWritten =
        bSequence ? ExportSequence(sPath, vObjects, pScene->GetSceneTransform().GetInverse(), bBinary, sError)
                  : ExportObjects(sPath, vObjects, bBinary, bColours, sError, true) != Failed;
    if (!bWritten) {
        ShowModalMessageBox(QStringLiteral("Fennic"),
                            QObject::tr("Error writing file ") + sPath + QStringLiteral(": \n ") +
                                QString::fromStdString(sError) + QStringLiteral("\n"),
                            ModalIconCritical, QObject::tr("Ok"));
    }
}

MeshExporter::Result MeshExporter::ExportObjects(const QString& sPath, const ObjectList& vObjects, bool bBinary,
                                                 bool bVertexColours, std::string& sError, bool bRememberFolder)
{
    sError.clear();
    const std::vector<std::shared_ptr<MeshSO>> vMeshes = MeshObjects(vObjects);
    if (vMeshes.empty()) {
        return Failed;
    }
    // Asked before anything is recorded, so declining leaves the last save folder and the usage
    // record unchanged.
    if (AnyNonManifold(vMeshes) && !ConfirmComplexExport()) {
        return Cancelled;
    }
    const QFileInfo file(sPath);
    if (bRememberFolder) {
        m_Host.SetLastSaveFolder(file.absolutePath());
    }
    UsageCaptureManager::GetInstance()->DocumentSaved(sPath);

    const std::shared_ptr<Scene> pScene = m_Host.GetFileToolsContext()->GetScene();
    Config* pConfig = Config::GetInstance();
    xgm::MeshFileWriter writer(xgm::AbstractUI::ToWString(sPath));
    writer.SetUnits(static_cast<xgm::MeshUnits>(pScene->GetUnits()));
    writer.SetBinary(bBinary ? 1 : 0);
    writer.m_bWriteVertexColors = bVertexColours;
    writer.m_bWriteGroupTags = writer.m_bWriteGroupNames = pConfig->GetWriteOBJGroupsAsFaceGroups();

    const QString sSuffix = file.suffix();
    // The suffix of the path decides this, not the filter chosen in the dialog.
    const bool bOnePerMesh = sSuffix == QLatin1String("stl") || sSuffix == QLatin1String("amf") ||
                             sSuffix == QLatin1String("dae");
    // Owns the copies while the writer holds plain pointers to them, so this list has to live
    // until the write is done.
    const std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces = SurfacesToWrite(vMeshes, bOnePerMesh);
    for (const std::shared_ptr<xgm::GSurface>& pSurface : vSurfaces) {
        writer.AddObject(pSurface.get());
    }
    // One mesh with a UV layer is enough to turn UV output on for the whole file.
    const bool bHasUVs = std::any_of(vMeshes.begin(), vMeshes.end(), [](const std::shared_ptr<MeshSO>& pMesh) {
        return pMesh->GetSurface()->GetUVLayerCount() > 0;
    });
    writer.m_eOBJUVMode = bHasUVs ? xgm::MeshFileWriter::UVLayer : xgm::MeshFileWriter::None;
    if (sSuffix == QLatin1String("dae")) {
        writer.m_bWriteAlpha = 0;
    }
    if (sSuffix == QLatin1String("obj") && vSurfaces.size() == 1) {
        SaveOBJTextures(*vSurfaces.front(), file);
    }

    // Import turns the axes first and fits the mesh to the scene afterwards. Export undoes this in
    // reverse: first the inverse scene transform, then the turn back to +Z up.
    writer.SetTransform(pScene->GetSceneTransform().GetInverse());
    if (pConfig->GetUpDirection() == 1) {
        writer.AddTransform(YUpToZUp());
        // The written data has +Z up: a COLLADA file says so.
        writer.m_bZUp = true;
    }
    if (!WriteWithProgress(writer, m_Host)) {
        sError = writer.GetError();
        return Failed;
    }
    return Written;
}

bool MeshExporter::ExportSequence(const QString& sPath, const ObjectList& vObjects, const xgm::XForm3d& transform,
                                  bool bBinary, std::string& sError)
{
    sError.clear();
    const QFileInfo file(sPath);
    const QString sSuffix = QLatin1Char('.') + file.suffix();
    QString sBase = file.absoluteFilePath();
    // Chopping the suffix off the absolute path keeps the folder and any other dots: /out/a.b.stl
    // gives /out/a.b, and the first region goes to /out/a.b0.stl.
    if (sBase.endsWith(sSuffix)) {
        sBase.chop(sSuffix.size());
    }

    QStringList vFailed;
    int nCounter = 0;
    for (const std::shared_ptr<SceneObject>& pObject : vObjects) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh == nullptr || pMesh->GetSurface() == nullptr) {
            xgm::DebugOutput("ERROR: Selected SceneObject is not a MeshSO\n");
            return false;
        }
        xgm::SplitNonManifoldSurface split;
        split.SetSurface(pMesh->GetSurface().get());
        for (const std::shared_ptr<xgm::GSurface>& pRegion : split.GetPieces()) {
            // The number is used up even if this region then fails to write, so the names of the
            // later files do not depend on earlier failures.
            const QString sRegionPath = sBase + QString::number(nCounter++) + sSuffix;
            xgm::MeshFileWriter writer(xgm::AbstractUI::ToWString(sRegionPath));
            writer.SetTransform(transform);
            writer.AddObject(pRegion.get());
            writer.SetBinary(bBinary ? 1 : 0);
            // Runs on the calling thread with no progress window. A failure is noted and the loop
            // goes on, so one bad region does not hold back the others.
            if (!writer.Write()) {
                vFailed << sRegionPath + QStringLiteral(" (") + QString::fromStdString(writer.GetError()) +
                               QLatin1Char(')');
            }
        }
    }
    if (!vFailed.isEmpty()) {
        sError = (QObject::tr("Could not write ") + vFailed.join(QStringLiteral(", "))).toStdString();
        return false;
    }
    return true;
}

QString MeshExporter::ExportSceneToTempFile(const QString& sBaseName, const QString& sDefaultSuffix,
                                            bool bUseTemporaryFolder)
{
    // A scene named Head.OBJ gives "obj"; a scene in any other format, or with no file name, falls
    // back to sDefaultSuffix.
    const QString sSceneSuffix = QFileInfo(m_Host.GetSceneFileName()).suffix().toLower();
    const QString sSuffix =
        (sSceneSuffix == QLatin1String("stl") || sSceneSuffix == QLatin1String("obj")) ? sSceneSuffix : sDefaultSuffix;
    if (!bUseTemporaryFolder) {
        return QString();
    }
    // Inside this run's owner-only folder: a fixed name in the shared system
    // folder could be a link another user put there.
    const QString sPrivate = SceneFileCommands::PrivateTemporaryFolder();
    if (sPrivate.isEmpty()) {
        return QString();
    }
    const QString sFolder = sPrivate + QLatin1Char('/') + QLatin1String(kTemporaryExportFolder);
    // mkpath also succeeds for a folder that already exists, so the permissions are set on each
    // call and not just when the folder is new.
    if (!QDir().mkpath(sFolder) ||
        !QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QString();
    }
    // Clears what an earlier export left, including texture images saved beside an OBJ file, so
    // that the folder holds the files of one export.
    EmptyFolder(sFolder);
    const QString sPath = sFolder + QLatin1Char('/') + sBaseName + QLatin1Char('.') + sSuffix;
    {
        // Creating the file first shows that the path can be written before any export work
        // starts. The inner scope closes it again before the writer opens the same path. If the
        // writer then puts nothing in it, the size test below finds 0 bytes.
        QFile file(sPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return QString();
        }
    }
    const QString sRemembered = Config::GetInstance()->GetExportFileFormat();
    // The remembered format must be for this suffix as well as ask for colour: "OBJ Format with
    // Per-Vertex Color (*.obj)" gives true for "obj" and false for "stl".
    const bool bColours = sRemembered.contains(sSuffix.toLower()) && ContainsText(sRemembered, "color");
    // Binary STL unless the remembered format is ASCII STL: the reader on the
    // other side takes either, and binary is smaller.
    const bool bBinary = !(ContainsText(sRemembered, "stl") && ContainsText(sRemembered, "ascii"));
    std::string sError;
    // Takes all scene objects whatever the export-selection setting says, and passes false so that
    // the temporary folder does not become the last save folder. The question about non-manifold
    // meshes can still appear.
    const Result result = ExportObjects(sPath, m_Host.GetFileToolsContext()->GetScene()->GetObjects(), bBinary,
                                        bColours, sError, false);
    // A declined or failed export leaves no file behind that a caller could
    // take for the scene.
    if (result != Written || QFileInfo(sPath).size() == 0) {
        QFile::remove(sPath);
        return QString();
    }
    return sPath;
}

}  // namespace fc
