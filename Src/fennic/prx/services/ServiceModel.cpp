/*
 * Measures a print object, holds its price and writes it to a temporary file for upload. Measuring
 * commits a pending transform first, then reads the object's own mesh and signals a change once at
 * the end. Exporting works on a copy that is compacted, turned and scaled, so the scene keeps its
 * mesh. ExportForUpload and RemoveUploadExport share one naming rule for the folder, and the
 * caller must hand the returned path back to get that folder deleted.
 */
#include "prx/services/ServiceModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <utility>

#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "prx/model/PRXTool.h"
#include "prx/services/PrintToolAccess.h"
#include "sys/SafeFileName.h"

namespace prx {

namespace {

// Unit codes as the length conversion takes them, the same codes that ExportForUpload accepts in
// nUnits.
const int kCentimetres = 1;
const int kMillimetres = 3;

// Stores the value and says whether it changed; a NaN never equals anything.
bool Store(double& dStored, double dValue)
{
    const bool bChanged = !(dStored == dValue);
    dStored = dValue;
    return bChanged;
}

// The upload's file name: the object's name without the extensions that
// imported files bring along, as one safe name.
QString UploadBaseName(QString sName)
{
    // The extensions go wherever they stand in the name, in lower case only: "bracket.stl" gives
    // "bracket", "bracket.STL" stays as it is, and ".stl" alone leaves nothing and takes the
    // fallback name.
    for (const char* pExtension : {".obj", ".ply", ".stl", ".amf", ".fnx"}) {
        sName.remove(QLatin1String(pExtension), Qt::CaseSensitive);
    }
    if (sName.isEmpty()) {
        sName = QStringLiteral("FC_3D_Print");
    }
    return fc::SafeFileName(sName);
}

}  // namespace

ServiceModel::ServiceModel(std::shared_ptr<fc::MeshSO> pMeshSO) : m_pMeshSO(std::move(pMeshSO)) {}

ServiceModel::~ServiceModel() = default;

QString ServiceModel::GetName() const
{
    return m_pMeshSO != nullptr ? QString::fromStdWString(m_pMeshSO->GetName()) : QString();
}

void ServiceModel::SetPrice(double dPrice, ECostError eCostError)
{
    // Both values are stored before the signal, so a slot that reads the model sees a price and a
    // state that belong together.
    m_dPrice = dPrice;
    m_eCostError = eCostError;
    emit OnModelPriceUpdated();
}

void ServiceModel::UpdateDimensions()
{
    const std::shared_ptr<PRXTool> pTool = GetActivePrintTool();
    const std::shared_ptr<fc::ToolManager> pManager = GetPrintToolManager();
    if (pTool == nullptr || pManager == nullptr || m_pMeshSO == nullptr || m_pMeshSO->GetSurface() == nullptr) {
        return;
    }
    // Measure what the user sees: a pending move, turn or scale goes into
    // the mesh first (one undo step; none when nothing is pending).
    if (pTool->HasPendingTransform()) {
        // This must come before the bounds are read, or the sizes would be those of the mesh
        // without the pending change.
        pTool->CommitPendingTransform();
    }
    const int nUnits = pManager->GetSceneUnits();
    // Only read here, so the object's own mesh serves for the measures.
    const xgm::VFTriangleMesh& mesh = *m_pMeshSO->GetSurface()->GetMesh();
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const double k = xgm::GetUnitsConversionFactor(kMillimetres, nUnits);
    const float s = static_cast<float>(pManager->GetSceneToWorldScale());
    double vSize[3];
    for (int i = 0; i < 3; ++i) {
        const float fExtent = static_cast<float>(std::fabs(static_cast<double>(box.Max[i] - box.Min[i])));
        vSize[i] = static_cast<double>(fExtent * s) * k;
    }

    const double c = xgm::GetUnitsConversionFactor(kCentimetres, nUnits);
    const std::shared_ptr<fc::Scene> pScene = pManager->GetScene();
    // The volume gets the scene transform's inverse here, while ComputeArea takes no transform;
    // that is why the area below is multiplied by the scale s twice and the volume is not.
    const xgm::XForm3d toWorld = pScene != nullptr ? pScene->GetSceneTransform().GetInverse() : xgm::XForm3d();
    double dVolume = 0.0;
    Wm4::Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(mesh, toWorld, dVolume, vCenter, mInertia);
    // Lengths convert with c, so volume takes its cube and area its square. With c = 0.1, a volume
    // of 8000 becomes 8 and an area of 2400 becomes 24.
    dVolume *= c * c * c;
    const double dArea = c * c * (MeshUtils::ComputeArea(mesh) * s * s);

    bool bChanged = Store(m_dSizeX, vSize[0]);
    // Store stands on the left of the || so that it runs even when an earlier value has changed;
    // the other way round, the later values would not be stored.
    bChanged = Store(m_dSizeY, vSize[1]) || bChanged;
    bChanged = Store(m_dSizeZ, vSize[2]) || bChanged;
    bChanged = Store(m_dVolume, dVolume) || bChanged;
    bChanged = Store(m_dArea, dArea) || bChanged;
    if (bChanged) {
        emit OnModelDimensionsUpdated();
    }
}

QString ServiceModel::ExportForUpload(int nUnits, const QString& sExtension)
{
    if (m_pMeshSO == nullptr || m_pMeshSO->GetSurface() == nullptr) {
        return QString();
    }
    // A folder of its own for every export, readable by this user only.
    // (The temporary path is empty when TMPDIR names no folder: never the
    // working folder instead.)
    const QString sTemp = QDir::tempPath();
    // Id128 gives the UUID without braces or hyphens. RemoveUploadExport recognises the folder by
    // exactly this form, so the two must change together.
    const QString sFolder = QDir(sTemp).absoluteFilePath(QUuid::createUuid().toString(QUuid::Id128));
    // The empty check comes first and stops the chain before mkpath, because sFolder would then
    // lie in the working folder.
    if (sTemp.isEmpty() || !QDir().mkpath(sFolder) ||
        !QFile::setPermissions(sFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        xgm::DebugPrintf("Upload export: cannot make the folder %s\n", qPrintable(sFolder));
        return QString();
    }

    const std::shared_ptr<fc::ToolManager> pManager = GetPrintToolManager();
    const std::shared_ptr<fc::Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    // Without a scene the mesh is taken to be in millimetres with no scene transform, so the
    // export does not depend on the print tool being there.
    const int nSceneUnits = pScene != nullptr ? pScene->GetUnits() : kMillimetres;
    const xgm::XForm3d sceneTransform = pScene != nullptr ? pScene->GetSceneTransform() : xgm::XForm3d();

    // Compacting and turning change the mesh, so they are done on a copy.
    xgm::GSurface copy(*m_pMeshSO->GetSurface());
    copy.Compact(nullptr, nullptr);
    // A quarter turn about x: the scene's up axis y becomes z.
    xgm::XForm3d turn;
    // The rows map (x, y, z) to (x, -z, y): the point (1, 2, 3) goes to (1, -3, 2).
    turn.SetRotation(Wm4::Matrix3d(1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0, 0.0));
    if (nUnits != nSceneUnits) {
        const double f = static_cast<float>(xgm::GetUnitsConversionFactor(nUnits, nSceneUnits));
        turn.SetScale(Wm4::Vector3d(f, f, f));
    }
    MeshUtils::Transform(*copy.GetMesh(), turn);

    // The extension is added after the name was made safe, so that step cannot alter it.
    const QString sPath = QDir(sFolder).absoluteFilePath(UploadBaseName(GetName())) + sExtension;
    xgm::MeshFileWriter writer(sPath.toStdWString());
    writer.SetUnits(static_cast<xgm::MeshUnits>(nUnits));
    writer.SetTransform(sceneTransform.GetInverse());
    writer.m_bWriteVertexColors = false;
    writer.m_eOBJUVMode = copy.GetUVLayerCount() > 0 ? xgm::MeshFileWriter::UVLayer : xgm::MeshFileWriter::None;
    writer.AddObject(&copy);
    if (sExtension == QLatin1String(".stl")) {
        writer.SetBinary(1);
    }
    if (!writer.Write()) {
        xgm::DebugPrintf("Upload export: cannot write %s: %s\n", qPrintable(sPath), writer.GetError().c_str());
        return QString();
    }
    return sPath;
}

void ServiceModel::RemoveUploadExport(const QString& sPath)
{
    if (sPath.isEmpty()) {
        return;
    }
    // Deleting is recursive, so the path must pass every test below: a folder name of 32
    // lower-case hexadecimal digits, directly inside the temporary folder.
    const QFileInfo folder(QFileInfo(sPath).absolutePath());
    static const QRegularExpression s_UploadFolder(QStringLiteral("^[0-9a-f]{32}$"));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link. canonicalFilePath() is empty for a path that does not exist, so without the
    // sTemp.isEmpty() test two missing folders would count as equal.
    const QString sTemp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    if (!s_UploadFolder.match(folder.fileName()).hasMatch() || sTemp.isEmpty() ||
        QFileInfo(folder.absolutePath()).canonicalFilePath() != sTemp) {
        return;
    }
    QDir(folder.absoluteFilePath()).removeRecursively();
}

}  // namespace prx
