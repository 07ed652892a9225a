/*
 * Reads a model file and puts its meshes into the scene. Import turns away paths that are not
 * regular files, hands scene files to SceneFileCommands, and otherwise reads all meshes, checks
 * their coordinates, settles materials and reports warnings before it adds any object. Unless
 * appending, the first mesh replaces the scene and supplies the scene transform; every other mesh
 * is placed through that transform, so meshes of one file keep their relative positions. An
 * interactive append may also be scaled or shifted, with one adjustment worked out from the bounds
 * of the whole file. Materials and axis turns change the reader's surfaces in place, so they have
 * to come before the objects are made from them.
 */
#include "qtui/files/MeshImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/StaticReferenceMeshSO.h"
#include "core/ImageReadWrite.h"
#include "image/ImageIO.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "qtui/files/FileCommandHost.h"
#include "qtui/files/FileReadWriteProgressMonitor.h"
#include "qtui/files/SceneFileCommands.h"
#include "sys/AbstractUI.h"
#include "sys/Config.h"
#include "sys/ModalBoxes.h"
#include "sys/OptionsDialog.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

// Boxes smaller than this (largest side, scene units) have no size to fit.
constexpr double kMinimumFitSize = 1e-9;

// The converter's output folder, which is never remembered as an import folder.
const char* const kPointCloudDumpFolder = "Fennic_point_cloud_dump";

// The C numeric locale on the calling thread for the guard's lifetime.
class CNumericLocale
{
public:
    // The C locale uses a point as the decimal sign, which text such as "1.5" needs when the
    // user's own locale has a comma. The previous locale is kept so that the destructor can put it
    // back on whichever path the scope is left.
    CNumericLocale() : m_sPrevious(xgm::AbstractUI::SetNumericLocale("C")) {}
    ~CNumericLocale() { xgm::AbstractUI::RestoreNumericLocale(m_sPrevious); }

private:
    std::string m_sPrevious;
};

struct BoxMeasures
{
    Wm4::Vector3d vCentre;
    Wm4::Vector3d vSides;
    double fSize = 0;  // the largest side
};

// A box from (0, 0, 0) to (2, 4, 1) has centre (1, 2, 0.5), sides (2, 4, 1) and size 4. The caller
// must pass sorted corners, or the sides come out negative.
BoxMeasures Measure(const Wm4::Vector3d& vMin, const Wm4::Vector3d& vMax)
{
    BoxMeasures m;
    m.vCentre = (vMin + vMax) * 0.5;
    m.vSides = vMax - vMin;
    m.fSize = std::max({m.vSides.X(), m.vSides.Y(), m.vSides.Z()});
    return m;
}

Wm4::Vector3d ToDouble(const float v[3])
{
    return Wm4::Vector3d(v[0], v[1], v[2]);
}

bool IsValidBox(const Wm4::AxisAlignedBox3f& box)
{
    for (int i = 0; i < 3; ++i) {
        // Written as a negated <= so that a NaN, for which every comparison is false, is refused
        // too. A box whose minimum lies above its maximum also fails, while a flat one with equal
        // values passes.
        if (!(box.Min[i] <= box.Max[i]) || !std::isfinite(box.Min[i]) || !std::isfinite(box.Max[i])) {
            return false;
        }
    }
    return true;
}

// The file's weld strategy from the "STLMergeTechnique" text; the reader's
// own default (adaptive) for any other text.
xgm::MeshFileReader::STLWeldStrategy WeldStrategy(const QString& sText)
{
    return xgm::MeshFileReader::WeldStrategyFromText(sText.toStdString());
}

// Reads on a progress window's worker thread (interactive) or here.
bool ReadMeshFile(xgm::MeshFileReader& reader, FileCommandHost& host, bool bInteractive)
{
    if (!bInteractive) {
        return reader.Read();
    }
    ModalOperationGuard modal(host);
    auto* pMonitor = new FileReadWriteProgressMonitor(true, &reader, true, host.GetDialogParent());
    // The monitor is attached only for the run. The caller goes on using the reader for its
    // meshes, warnings and units, so the pointer is cleared before returning.
    reader.SetProgressMonitor(pMonitor);
    const std::any result = pMonitor->Run();
    reader.SetProgressMonitor(nullptr);
    // A result that holds no bool yields null here and counts as a failed read.
    const bool* pRead = std::any_cast<bool>(&result);
    return pRead != nullptr && *pRead;
}

// Keeps the surface's materials and UV layers only when asked for and
// complete, and loads their textures; a texture file that cannot be read (the
// material then shows red) adds a warning naming it, relative to the model's
// folder.
void DecideMaterials(xgm::GSurface& surface, bool bWithTextures, unsigned nIndex,
                     const std::shared_ptr<xgm::ImageIO>& pImageIO, const QDir& modelFolder,
                     std::vector<std::string>& vTextureWarnings)
{
    const std::shared_ptr<xgm::MaterialSet> pMaterials = surface.GetMaterialSet();
    if (bWithTextures) {
        // Materials without UV layers, or UV layers without materials, are of no use for
        // texturing, so both must be present or both are dropped below.
        if (pMaterials != nullptr && pMaterials->GetMaterialCount() > 0 && surface.GetUVLayerCount() > 0) {
            std::vector<std::shared_ptr<xgm::Material>> vUnread;
            // Textures that could not be read are collected in vUnread. They lead to warnings
            // only: the materials and UV layers stay on the surface.
            pMaterials->LoadTextures(pImageIO, false, &vUnread);
            for (const std::shared_ptr<xgm::Material>& pMaterial : vUnread) {
                const QString sTexture =
                    modelFolder.relativeFilePath(QFile::decodeName(pMaterial->GetTexturePath().c_str()));
                vTextureWarnings.push_back("Texture \"" + sTexture.toStdString() + "\" of material \"" +
                                           pMaterial->GetName() + "\" could not be read and shows red");
            }
            return;
        }
        fcLog::Printf("[MainWindow::Import] discarding Materials/UVs for object %d, as some parts were missing "
                      "(read %d materials, %d uv layers)\n",
                      static_cast<int>(nIndex), pMaterials != nullptr ? static_cast<int>(pMaterials->GetMaterialCount()) : 0,
                      static_cast<int>(surface.GetUVLayerCount()));
    }
    // Reached when textures were not asked for or when a part was missing; only the second case is
    // logged. Both halves are removed together, so a surface never keeps one without the other.
    surface.SetMaterialSet(nullptr);
    surface.RemoveUVLayers();
}

// Coordinates no model has: beyond this, or not finite numbers, a mesh is
// damaged (and would leave the camera nothing it can frame).
constexpr double kLargestCoordinate = 1e12;

// Why the read meshes cannot be imported, or an empty text when they can.
QString FindUnusableCoordinates(const xgm::MeshFileReader& reader)
{
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const xgm::VFTriangleMesh& mesh = *reader.GetMesh(i)->GetMesh();
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            // Vertex IDs can have gaps, and a slot without a vertex must not be judged by whatever
            // coordinates it holds.
            if (!mesh.IsVertex(v)) {
                continue;
            }
            const Wm4::Vector3f& p = mesh.GetVertexRef(v);
            for (int k = 0; k < 3; ++k) {
                // The finite test cannot be left to the limit: a NaN compares false with
                // kLargestCoordinate and would pass. The first bad coordinate ends the search, so
                // the message names one vertex only.
                if (!std::isfinite(p[k]) || std::fabs(static_cast<double>(p[k])) > kLargestCoordinate) {
                    return QObject::tr("the mesh has coordinates that are not finite numbers or lie beyond 1e12 "
                                       "(vertex %1), so it was not imported")
                        .arg(v);
                }
            }
        }
    }
    return QString();
}

// What the reader kept, for the user: "Kept 12 triangles and 8 vertices in 1 object."
QString KeptSummary(const xgm::MeshFileReader& reader)
{
    // 64-bit sums, as the counts of all meshes in the file are added together.
    uint64_t nTriangles = 0;
    uint64_t nVertices = 0;
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(i);
        if (pSurface != nullptr) {
            nTriangles += pSurface->GetMesh()->GetTriangleCount();
            nVertices += pSurface->GetMesh()->GetVertexCount();
        }
    }
    return QObject::tr("Kept %1 triangles and %2 vertices in %3 object(s).")
        .arg(nTriangles)
        .arg(nVertices)
        .arg(reader.GetMeshCount());
}

// A damaged file can leave a warning for each of its lines (a million
// material libraries that are not there): the box lists the first ones and
// says how many more there were, the log a longer run of them, and a warning
// of outlandish length is cut, so that the box stays one a window can lay out.
constexpr size_t kWarningsShown = 20;
constexpr size_t kWarningsLogged = 1000;
constexpr int kLongestWarningShown = 300;

QString ShownWarning(const std::string& sWarning)
{
    QString sText = QString::fromStdString(sWarning);
    if (sText.size() > kLongestWarningShown) {
        // The length counts UTF-16 units, and a character outside the basic plane takes two. If
        // unit 300 is the first half of such a pair, the cut moves back to 299 so that no lone
        // half is left before the ellipsis.
        const bool bSplitsAPair = sText.at(kLongestWarningShown - 1).isHighSurrogate();
        sText = sText.left(kLongestWarningShown - (bSplitsAPair ? 1 : 0)) + QChar(0x2026);
    }
    // Escaped after the cut: the other way round, the cut could fall inside an entity such as &lt;
    // and leave broken markup in the box.
    return sText.toHtmlEscaped();
}

// What a read had to leave out, and the textures the import could not read:
// logged, and shown when the user asked for the file. A box whose warnings
// are all about material libraries and textures says the model was read
// whole; any other warning is damage of the model itself.
void ReportReadWarnings(const QString& sPath, const xgm::MeshFileReader& reader,
                        const std::vector<std::string>& vTextureWarnings, bool bInteractive)
{
    // A copy, because the texture warnings are added to it below.
    std::vector<std::string> vWarnings = reader.GetWarnings();
    bool bDamaged = false;
    // Has to run before the texture warnings are appended: IsMaterialFileWarning takes an index
    // into the reader's own list, and the two lists match only up to here. A single warning of
    // another kind marks the file as damaged.
    for (size_t i = 0; i < vWarnings.size(); ++i) {
        bDamaged = bDamaged || !reader.IsMaterialFileWarning(i);
    }
    vWarnings.insert(vWarnings.end(), vTextureWarnings.begin(), vTextureWarnings.end());
    if (vWarnings.empty()) {
        return;
    }
    const QByteArray path = sPath.toUtf8();
    // With 2500 warnings, 1000 are logged followed by "and 1500 more"; the box shows 20 and then
    // "... and 2480 more".
    const size_t nLogged = std::min(vWarnings.size(), kWarningsLogged);
    for (size_t i = 0; i < nLogged; ++i) {
        fcLog::Printf("[MainWindow::Import] %s: %s", path.constData(), vWarnings[i].c_str());
    }
    if (nLogged < vWarnings.size()) {
        fcLog::Printf("[MainWindow::Import] %s: and %zu more warnings", path.constData(), vWarnings.size() - nLogged);
    }
    const QString sKept = KeptSummary(reader);
    fcLog::Printf("[MainWindow::Import] %s: %s", path.constData(), sKept.toUtf8().constData());
    if (!bInteractive) {
        return;
    }
    QStringList lines;
    const size_t nShown = std::min(vWarnings.size(), kWarningsShown);
    for (size_t i = 0; i < nShown; ++i) {
        lines << ShownWarning(vWarnings[i]);
    }
    if (nShown < vWarnings.size()) {
        lines << QObject::tr("... and %1 more warnings.").arg(vWarnings.size() - nShown);
    }
    const QString sText =
        bDamaged ? QObject::tr("%1 is damaged; what could be read was imported.<br><br>%2<br><br>%3")
                 : QObject::tr("%1 was read whole and every face was imported, but a material or texture file it "
                               "names could not be used:<br><br>%2<br><br>%3");
    // The three texts go in through one arg call, which fills the places in a single pass, so a
    // "%2" inside a file name is not taken for a placeholder. The box reads its text as markup:
    // the path and the summary are escaped here, the warnings already were in ShownWarning.
    ShowModalMessageBox(QObject::tr("Warning"),
                        sText.arg(sPath.toHtmlEscaped(), lines.join(QStringLiteral("<br>")), sKept.toHtmlEscaped()),
                        ModalIconWarning, QObject::tr("Ok"));
}

// Mesh objects and reference meshes are the two kinds looked at; any other object leaves the
// surface null and gives false.
bool IsTextured(const std::shared_ptr<SceneObject>& pObject)
{
    std::shared_ptr<xgm::GSurface> pSurface;
    if (auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
        pSurface = pMesh->GetSurface();
    } else if (auto pReference = std::dynamic_pointer_cast<StaticReferenceMeshSO>(pObject)) {
        pSurface = pReference->GetSurface();
    }
    return pSurface != nullptr && pSurface->IsTextured();
}

}  // namespace

MeshImporter::MeshImporter(FileCommandHost& host) : m_Host(host) {}

bool MeshImporter::IsMeshFileName(const QString& sPath)
{
    // Lower-cased first, so Part.STL counts as a mesh file. Scene files are not in this list,
    // although Import accepts them.
    const QString sSuffix = QFileInfo(sPath).suffix().toLower();
    return sSuffix == QLatin1String("obj") || sSuffix == QLatin1String("off") || sSuffix == QLatin1String("stl") ||
           sSuffix == QLatin1String("ply") || sSuffix == QLatin1String("amf");
}

bool MeshImporter::RefuseIfNotAFile(const QString& sPath, bool bShowBox)
{
    struct stat info;
    // True means refused. A path that stat cannot reach is let through, so that the read reports
    // the problem itself. stat follows links, so a link to a regular file passes. Without this
    // check, opening a named pipe for reading could wait for a writer that never comes.
    if (::stat(QFile::encodeName(sPath).constData(), &info) != 0 || S_ISREG(info.st_mode)) {
        return false;
    }
    const QString sWhat = S_ISDIR(info.st_mode)    ? QObject::tr("it is a folder, not a file")
                          : S_ISFIFO(info.st_mode) ? QObject::tr("it is a named pipe, not a file")
                          : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? QObject::tr("it is a device, not a file")
                          : S_ISSOCK(info.st_mode)                         ? QObject::tr("it is a socket, not a file")
                                                                           : QObject::tr("it is not a regular file");
    fcLog::Printf("[MainWindow::Import] could not read %s: %s", sPath.toUtf8().constData(), sWhat.toUtf8().constData());
    if (bShowBox) {
        ShowModalMessageBox(QObject::tr("Error opening file :"), QStringLiteral("%1: %2").arg(sPath, sWhat),
                            ModalIconCritical, QObject::tr("Ok"));
    }
    return true;
}

bool MeshImporter::Import(const QString& sPath, bool bWithTextures, bool bAsReference, bool bAppend, bool bInteractive,
                          std::vector<std::shared_ptr<SceneObject>>& vObjects)
{
    // Comes before the folder is remembered, so a refused path does not change the last import
    // folder.
    if (RefuseIfNotAFile(sPath, bInteractive || m_bReportProblems)) {
        return false;
    }
    const QFileInfo info(sPath);
    if (info.dir().dirName() != QLatin1String(kPointCloudDumpFolder)) {
        m_Host.SetLastImportFolder(info.absolutePath());
    }
    // A scene file takes its own route: the texture and reference options are not used, and
    // vObjects receives nothing even when the result is true.
    if (info.suffix().endsWith(QLatin1String("fnx"))) {
        SceneFileCommands sceneFiles(m_Host);
        return bAppend ? sceneFiles.AppendSceneFile(sPath) : sceneFiles.OpenSceneFile(sPath, true);
    }

    CNumericLocale locale;
    Config* pConfig = Config::GetInstance();
    fcLog::Printf("[MainWindow::Import] reading file %s", sPath.toUtf8().constData());

    xgm::MeshFileReader reader(xgm::AbstractUI::ToWString(sPath));
    reader.SetReadGroupsAsFaceGroups(pConfig->GetReadOBJGroupsAsFaceGroups());
    reader.SetSTLWeldStrategy(WeldStrategy(pConfig->GetSTLMergeTechnique()));
    // A read that succeeds but yields no mesh counts as a failure. From here on an empty sProblem
    // is the sign that the file can be used, which is why a failed read without an error text is
    // given one below.
    const bool bRead = ReadMeshFile(reader, m_Host, bInteractive) && reader.GetMeshCount() > 0;
    QString sProblem = bRead ? FindUnusableCoordinates(reader) : QString::fromStdString(reader.GetError());
    if (!bRead && sProblem.isEmpty()) {
        sProblem = QObject::tr("the file holds no mesh that could be read");
    }
    if (!sProblem.isEmpty()) {
        fcLog::Printf("[MainWindow::Import] could not read %s: %s", sPath.toUtf8().constData(),
                      sProblem.toUtf8().constData());
        if (bInteractive || m_bReportProblems) {
            ShowModalMessageBox(QObject::tr("Error opening file :"), QStringLiteral("%1: %2").arg(sPath, sProblem),
                                ModalIconCritical, QObject::tr("Ok"));
        }
        return false;
    }
    // Only a file that opened is the one Q reopens: a refused file would only
    // show its refusal again.
    if (bInteractive) {
        pConfig->SetLastLoadedFile(sPath);
    }
    // Textures are loaded first, so that one box tells of the file and of
    // the textures it names.
    auto pImageIO = std::make_shared<xgm::ImageIO>();
    pImageIO->SetImplementation(std::make_shared<xgm::QtImageReadWriteImpl>());
    std::vector<std::string> vTextureWarnings;
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        DecideMaterials(*reader.GetMesh(i), bWithTextures, i, pImageIO, info.absoluteDir(), vTextureWarnings);
    }
    // Objects of one file share its materials: each texture is told of once.
    std::unordered_set<std::string> told;
    // insert reports whether the text was new, so the first of several equal warnings stays and
    // the order is kept. The set is captured by reference because remove_if may copy its
    // predicate, and all copies must share one record.
    vTextureWarnings.erase(std::remove_if(vTextureWarnings.begin(), vTextureWarnings.end(),
                                          [&told](const std::string& s) { return !told.insert(s).second; }),
                           vTextureWarnings.end());
    ReportReadWarnings(sPath, reader, vTextureWarnings, bInteractive || m_bReportProblems);

    const bool bTurnZUp = pConfig->GetUpDirection() == 1;
    int nMode = AppendAsIs;
    xgm::XForm3d adjustment;
    // Other imports are never measured: nMode stays AppendAsIs and the adjustment is not used.
    if (bAppend && bInteractive) {
        Wm4::AxisAlignedBox3f bounds;
        // These bounds cover all meshes of the file, so each one gets the same adjustment and they
        // stay in place relative to each other.
        reader.GetBounds(bounds);
        // The box the meshes will have once turned, so that the fit moves
        // what is actually appended.
        nMode = CheckAppendScale(bTurnZUp ? TurnZUpToYUp(bounds) : bounds, adjustment, true);
    }

    // A file may hold thousands of meshes (an ASCII STL of many solids): the
    // window catches up with their additions once, not after each.
    struct ObjectBatch
    {
        // Begin and end are tied to construction and destruction, so the host gets its matching
        // EndObjectBatch even if an addition throws.
        explicit ObjectBatch(FileCommandHost& host) : m_Host(host) { m_Host.BeginObjectBatch(); }
        ~ObjectBatch() { m_Host.EndObjectBatch(); }
        FileCommandHost& m_Host;
    };
    // Built in place because a temporary would call EndObjectBatch when it is destroyed, ending
    // the batch at once. The optional allows the batch to be closed before the function ends.
    std::optional<ObjectBatch> batch(std::in_place, m_Host);
    for (unsigned i = 0; i < reader.GetMeshCount(); ++i) {
        const std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(i);
        // Turned before the object exists, since NewSceneFromMesh derives the scene transform from
        // the surface as it then is, and the append check measured the turned box.
        if (bTurnZUp) {
            TurnZUpToYUp(*pSurface);
        }
        std::shared_ptr<SceneObject> pObject;
        // When three meshes are opened as a new scene, mesh 0 creates it and meshes 1 and 2 are
        // appended to it without an adjustment. bAsReference applies on this branch only, so the
        // first mesh of a new scene is an ordinary mesh object.
        if (i > 0 || bAppend) {
            const xgm::XForm3d* pAdjustment = nMode != AppendAsIs ? &adjustment : nullptr;
            pObject = bAsReference
                          ? std::static_pointer_cast<SceneObject>(AppendReferenceMesh(sPath, pSurface, pAdjustment))
                          : std::static_pointer_cast<SceneObject>(AppendMeshToScene(sPath, pSurface, pAdjustment));
        } else {
            // The file's units are taken over only here; an append leaves the units of the scene
            // as they are.
            pObject = NewSceneFromMesh(sPath, pSurface, static_cast<int>(reader.GetUnits()));
        }
        m_Host.PassImportedObjectToPrintTool(pObject);
        vObjects.push_back(pObject);
    }
    // Closes the batch now, so the window has caught up with the new objects before the startup
    // dialog and the texture shader are dealt with.
    batch.reset();

    if (!m_Host.IsPrintContextCurrent()) {
        m_Host.HideStartupOpenDialog();
    }
    fcLog::Printf("[MainWindow::Import] done reading objects");
    // vObjects is added to and not cleared, so objects the caller already had in it are tested as
    // well.
    if (std::any_of(vObjects.begin(), vObjects.end(), IsTextured)) {
        fcLog::Printf("[MainWindow::Import] automatically enabling texture shader");
        m_Host.EnableTextureShader();
    }
    return true;
}

std::shared_ptr<MeshSO> MeshImporter::AppendMeshToScene(const QString& sPath,
                                                        const std::shared_ptr<xgm::GSurface>& pSurface,
                                                        const xgm::XForm3d* pAdjustment)
{
    const std::shared_ptr<MeshToolsContext> pContext = m_Host.GetFileToolsContext();
    const std::shared_ptr<Scene> pScene = pContext->GetScene();
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // Takes the mesh from file coordinates into the scene's. It has to precede the adjustment,
    // which CheckAppendScale works out in scene coordinates.
    pObject->SetFileTransform(pScene->GetSceneTransform(), true);
    if (pAdjustment != nullptr) {
        auto pTransform = std::make_shared<xgm::MeshTransform>();
        pTransform->Set(*pAdjustment);
        pObject->ApplyTransform(pTransform);
    }
    const QString sFileName = QFileInfo(sPath).fileName();
    pObject->SetFilename(sFileName.toStdString());
    pScene->ClearSelection();
    pScene->AddSceneObject(pObject, true);
    // Appending the same file twice would give two objects of one name, so the scene is asked for
    // a unique one. The plain file name is still kept on the object through SetFilename.
    pScene->SetObjectName(pObject, pScene->MakeUniqueName(sFileName.toStdWString()), false);
    // The history is not cleared here, unlike in NewSceneFromMesh: earlier actions still belong to
    // a scene that goes on existing.
    pContext->GetActionHistory()->PushInteractionGuard();
    m_Host.ShowObjectBrowser();
    return pObject;
}

std::shared_ptr<StaticReferenceMeshSO> MeshImporter::AppendReferenceMesh(const QString& sPath,
                                                                         const std::shared_ptr<xgm::GSurface>& pSurface,
                                                                         const xgm::XForm3d* pAdjustment)
{
    const std::shared_ptr<MeshToolsContext> pContext = m_Host.GetFileToolsContext();
    const std::shared_ptr<Scene> pScene = pContext->GetScene();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Wm4::Vector4f vReferenceColour(0.6f, 0.9f, 0.6f, 1.0f);
    // Paints each vertex of the surface itself one light green, overwriting colours that came with
    // the file. IDs without a vertex are skipped.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            mesh.SetVertexColor(vID, vReferenceColour);
        }
    }
    auto pObject = std::make_shared<StaticReferenceMeshSO>();
    pObject->SetSurface(pSurface);
    // Same order as for an ordinary mesh: the scene transform first, then the adjustment measured
    // in scene coordinates.
    pObject->SetTransform(pScene->GetSceneTransform(), true);
    if (pAdjustment != nullptr) {
        auto pTransform = std::make_shared<xgm::MeshTransform>();
        pTransform->Set(*pAdjustment);
        pObject->ApplyMeshTransform(pTransform);
    }
    const QString sFileName = QFileInfo(sPath).fileName();
    pObject->SetFilename(sFileName.toStdString());
    pScene->ClearSelection();
    pScene->AddSceneObject(pObject, true);
    pScene->SetObjectName(pObject, pScene->MakeUniqueName(sFileName.toStdWString()), false);
    pContext->GetActionHistory()->PushInteractionGuard();
    m_Host.ShowObjectBrowser();
    return pObject;
}

std::shared_ptr<MeshSO> MeshImporter::NewSceneFromMesh(const QString& sPath,
                                                       const std::shared_ptr<xgm::GSurface>& pSurface, int nUnits)
{
    const std::shared_ptr<MeshToolsContext> pContext = m_Host.GetFileToolsContext();
    const std::shared_ptr<Scene> pScene = pContext->GetScene();
    const std::shared_ptr<ActionHistory> pHistory = pContext->GetActionHistory();
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    // Must come before the next line, which takes the resulting file transform as the scene's.
    // Later meshes are placed by that transform, and the exporter applies its inverse to return to
    // file coordinates.
    pObject->NormalizeToUnitBox(true);
    pScene->SetSceneTransform(pObject->GetFileTransform());
    const QString sFileName = QFileInfo(sPath).fileName();
    pObject->SetFilename(sFileName.toStdString());

    pScene->Clear();
    pScene->SetUnits(nUnits, false);
    // The scene now has no scene file of its own; the path of the mesh is used for the title and
    // the object's name, not as the place to save to.
    m_Host.SetSceneFileName(FileCommandHost::NoFileName());
    // Drops the actions recorded for the objects that Clear has just removed.
    pHistory->Clear();

    pScene->AddSceneObject(pObject, true);
    pScene->SetObjectName(pObject, pScene->MakeUniqueName(sFileName.toStdWString()), false);
    // Cleared a second time so that adding and naming the first object leave no entry: the history
    // of a new scene starts after the import.
    pHistory->Clear();
    pHistory->PushInteractionGuard();
    // Comes after the object has been added and named, so that a freshly opened mesh does not
    // count as a modified scene.
    pScene->ClearModified();
    if (!m_Host.IsPrintContextCurrent()) {
        m_Host.SetTitleForFile(sPath);
    }
    return pObject;
}

// Compares the incoming box with the scene's and returns how to place the meshes. The adjustment
// is written only when the result is AppendScaled or AppendShifted; with AppendAsIs it stays as
// the caller passed it.
int MeshImporter::CheckAppendScale(const Wm4::AxisAlignedBox3f& bounds, xgm::XForm3d& adjustment, bool bAsk)
{
    const std::shared_ptr<Scene> pScene = m_Host.GetFileToolsContext()->GetScene();
    const Wm4::AxisAlignedBox3f sceneBox = pScene->GetBounds(true);
    // Without a usable box on both sides there is nothing to compare, so the meshes are placed by
    // the scene transform alone.
    if (!IsValidBox(bounds) || !IsValidBox(sceneBox)) {
        return AppendAsIs;
    }
    const xgm::XForm3d& toScene = pScene->GetSceneTransform();
    const Wm4::Vector3d vCorner0 = toScene.TransformPoint(ToDouble(bounds.Min));
    const Wm4::Vector3d vCorner1 = toScene.TransformPoint(ToDouble(bounds.Max));
    Wm4::Vector3d vMin, vMax;
    // The transformed corners are sorted again for each axis, because a transform that flips an
    // axis swaps which corner is the lower one.
    for (int i = 0; i < 3; ++i) {
        vMin[i] = std::min(vCorner0[i], vCorner1[i]);
        vMax[i] = std::max(vCorner0[i], vCorner1[i]);
    }
    const BoxMeasures appended = Measure(vMin, vMax);
    const BoxMeasures scene = Measure(ToDouble(sceneBox.Min), ToDouble(sceneBox.Max));
    // Without a size on either side there is no scale to fit (it would be
    // infinite or zero).
    if (appended.fSize < kMinimumFitSize || scene.fSize < kMinimumFitSize) {
        return AppendAsIs;
    }

    // With a scene of size 10, anything below 1 is too small and anything above 30 too large;
    // sizes from 1 to 30 go on to the position check.
    const bool bSmaller = appended.fSize < 0.1 * scene.fSize;
    const bool bLarger = !bSmaller && appended.fSize > 3.0 * scene.fSize;
    if (bSmaller || bLarger) {
        if (bAsk) {
            const QString sRemembered = Config::GetInstance()->GetDialogActiveOption(3);
            // Only a remembered "Yes" scales without asking ("No" is never
            // remembered; the options dialog deals with anything else).
            if (sRemembered != QLatin1String("Yes")) {
                const QString sText =
                    bSmaller ? QObject::tr("<html><body>The meshes in the appended file are much smaller than the "
                                           "rest of the current scene. Would you like Fennic to try to "
                                           "automatically repair this?</body></html>")
                             : QObject::tr("<html><body>The meshes in the appended file are much larger than the "
                                           "rest of the current scene. Would you like Fennic to try to "
                                           "automatically repair this?</body></html>");
                const QString sYes = QObject::tr("Yes");
                std::vector<DialogCheckBox> vNoCheckBoxes;
                const QString sAnswer =
                    ShowOptionsDialog(QObject::tr("Scale Up?"), sText,
                                      {{QStringLiteral("Yes"), sYes}, {QStringLiteral("No"), QObject::tr("No")}},
                                      vNoCheckBoxes, 3, true, QObject::tr("Remember my choice"),
                                      m_Host.GetDialogParent());
                // The dialog's answer is compared with the translated label, whereas the
                // remembered option above is compared with the fixed key "Yes". Any other answer
                // leaves the meshes as they are.
                if (sAnswer != sYes) {
                    return AppendAsIs;
                }
            }
        }
        // Makes the largest sides equal: a scene of size 10 and meshes of size 0.5 give a factor
        // of 20. In the print context it is a quarter of that, here 5.
        double fScale = scene.fSize / appended.fSize;
        if (m_Host.IsPrintContextCurrent()) {
            fScale /= 4.0;
        }
        // Scaling about the centre of the appended box leaves that centre where it is, so the
        // plain difference of the two centres then brings it onto the scene's centre. Scaling
        // about another point would move the meshes as well and make that shift wrong.
        adjustment.SetCenter(appended.vCentre);
        adjustment.SetScale(Wm4::Vector3d(fScale, fScale, fScale));
        adjustment.SetTranslation(adjustment.GetTranslation() + (scene.vCentre - appended.vCentre));
        return AppendScaled;
    }

    // Reached only when the sizes are comparable, so at most one of the two questions is asked.
    // The limit is the diagonal of the scene's box: with sides (3, 4, 0), centres more than 5
    // apart count as far away.
    if ((appended.vCentre - scene.vCentre).Length() > scene.vSides.Length()) {
        if (bAsk) {
            const int nChoice = ShowModalChoiceBox(
                QObject::tr("Shift Position?"),
                QObject::tr("<html><body>The meshes in the appended file are positioned far away from the rest of "
                            "the current scene. Would you like Fennic to try to automatically repair "
                            "this?</body></html>"),
                QStringList{QObject::tr("Yes"), QObject::tr("No")}, false, ModalIconQuestion);
            // Index 0 is "Yes"; any other result keeps the position. Unlike the scale question,
            // this one has no remembered answer and is asked each time.
            if (nChoice != 0) {
                return AppendAsIs;
            }
        }
        // Moves centre onto centre and leaves the size alone: from (5, 0, 0) to a scene centred at
        // the origin the shift is (-5, 0, 0).
        adjustment.SetTranslation(adjustment.GetTranslation() + (scene.vCentre - appended.vCentre));
        return AppendShifted;
    }
    return AppendAsIs;
}

void MeshImporter::TurnZUpToYUp(xgm::GSurface& surface)
{
    xgm::XForm3d turn;
    // Rows of the matrix for (x, y, z) -> (x, z, -y), so (0, 0, 1) becomes (0, 1, 0). The box
    // overload below and the exporter's turn back must stay in step with it.
    turn.SetRotation(Wm4::Matrix3d(1, 0, 0, 0, 0, 1, 0, -1, 0));
    xgm::MeshTransform transform;
    transform.Set(turn);
    transform.Apply(surface, true);
}

Wm4::AxisAlignedBox3f MeshImporter::TurnZUpToYUp(const Wm4::AxisAlignedBox3f& box)
{
    // (x, y, z) -> (x, z, -y): y's range becomes -z's.
    Wm4::AxisAlignedBox3f turned = box;
    // A box from (0, -2, 1) to (3, 5, 4) becomes (0, 1, -5) to (3, 4, 2). Negating y reverses its
    // order, so the old maximum supplies the new minimum. The values are read from the untouched
    // input, and x comes from the initial copy.
    turned.Min[1] = box.Min[2];
    turned.Max[1] = box.Max[2];
    turned.Min[2] = -box.Max[1];
    turned.Max[2] = -box.Min[1];
    return turned;
}

}  // namespace fc
