// Which objects print: the print tool splits an object into its shells,
// builds one combined object for a printer, deletes objects from the bed
// and writes its objects to files through the back end.

#include <QCoreApplication>
#include <algorithm>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "bwx/BrackwaterAPI.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintExport.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PrinterBed.h"
#include "prx/services/PrintServicesMgr.h"
#include "sys/ModalBoxes.h"

namespace prx {
namespace {

// The word follows the program's language, so MakeShellNames recognises the mark only in names
// that use the present language's word.
std::wstring ShellWord()
{
    return QCoreApplication::translate("QObject", "shell").toStdWString();
}

// A copy of the surface appended to the object's, which is in no scene.
void AppendCopy(fc::MeshSO& object, const xgm::GSurface& surface)
{
    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    object.GetSurface()->GetMesh()->InsertMeshAtIDs(*surface.GetMesh(), vertexMap, nullptr, nullptr, nullptr,
                                                    nullptr, true);
}

}  // namespace

// With the word "shell", "part" gives "part (shell 1)" and "part (shell 2)", while "part (shell)"
// gives "part (shell_1)" and "part (shell_2)". Only the bare word in brackets counts as the mark,
// so "part (shell 1)" split again gives "part (shell 1) (shell 1)".
std::vector<std::wstring> PRXTool::MakeShellNames(const std::wstring& sName, size_t nShells)
{
    const std::wstring sWord = ShellWord();
    std::wstring sBase = sName;
    const bool bFound = sName.find(L"(" + sWord + L")") != std::wstring::npos;
    if (bFound) {
        // Cuts at the last closing bracket, which the numbered ending puts back. Text after that
        // bracket is dropped.
        sBase = sName.substr(0, sName.rfind(L')'));
    }
    std::vector<std::wstring> vNames;
    for (size_t j = 0; j < nShells; ++j) {
        const std::wstring sNumber = std::to_wstring(j + 1);
        vNames.push_back(bFound ? sBase + L"_" + sNumber + L")" : sBase + L" (" + sWord + L" " + sNumber + L")");
    }
    return vNames;
}

// The object itself stays and keeps its largest shell, and every other shell becomes a new object
// in the scene. False means that nothing was changed, as with a mesh of a single shell.
bool PRXTool::SeparateShells()
{
    if (m_vSelectedObjects.empty() || m_pScene == nullptr || m_vSelectedObjects.front()->GetSurface() == nullptr) {
        return false;
    }
    const std::shared_ptr<fc::MeshSO> pObject = m_vSelectedObjects.front();
    const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::vector<std::vector<unsigned>> vShells;
    MeshUtils::GetConnectedComponents(mesh, vShells);
    if (vShells.size() <= 1) {
        return false;
    }
    // Largest first; of equal areas the later shell.
    std::vector<std::pair<size_t, double>> vInfo;
    for (size_t i = 0; i < vShells.size(); ++i) {
        vInfo.emplace_back(i, MeshUtils::ComputeArea(mesh, vShells[i]));
    }
    std::sort(vInfo.begin(), vInfo.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first > b.first;
    });
    const std::vector<std::wstring> vNames = MakeShellNames(pObject->GetName(), vInfo.size());
    std::vector<unsigned> vRemove;
    for (size_t j = 0; j < vInfo.size(); ++j) {
        const std::vector<unsigned>& vShell = vShells[vInfo[j].first];
        if (j == 0) {
            m_pScene->SetObjectName(pObject, m_pScene->MakeUniqueName(vNames[j]), false);
            continue;
        }
        // Triangles are only collected here and removed after the loop, so the ids in vShells
        // still fit the mesh while the later shells are copied out of it.
        vRemove.insert(vRemove.end(), vShell.begin(), vShell.end());
        auto pPart = std::make_shared<xgm::GSurface>();
        MeshUtils::GetSubMesh(mesh, *pPart->GetMesh(), vShell, nullptr, nullptr, false);
        auto pNew = std::make_shared<fc::MeshSO>();
        pNew->SetSurface(pPart);
        pNew->SetFileTransform(pObject->GetFileTransform(), false);
        pNew->SetFilename(pObject->GetFilename());
        m_pScene->ClearSelection();
        m_pScene->AddSceneObject(pNew, false);
        m_pScene->SetObjectName(pNew, m_pScene->MakeUniqueName(vNames[j]), false);
    }
    pObject->BeginExternalChange();
    auto pChange = std::make_shared<xgm::MeshChange>();
    // The triangles are recorded before Apply takes them out, as the change reads them from the
    // mesh as it still is.
    pChange->SetRemovedTriangles(mesh, vRemove, pSurface->GetPolygons());
    pChange->Apply(*pSurface, true, true, pSurface->GetPolygons() != nullptr);
    pObject->EndExternalMeshChange(pChange, true, false);

    const float fThin = float(GetPrinterBed() != nullptr ? GetPrinterBed()->GetThinnessThreshold() : -1.0);
    m_mapObjectStatus[pObject] = PrintObjectStatus::Plain(false, fThin);
    // Comes after the scene has received the new objects, so that the tool's lists can take them
    // in. The guard then closes the split as a step of its own in the history.
    SyncWithScene();
    PushInteractionGuard();
    m_sigBrackwaterStateModified.Emit();
    return true;
}

// The result is in no scene and belongs to the caller. Supports go in first, each set repaired
// alone, and then the objects as they are. The repairs use the back end's assembly, so a caller
// that needs the print objects there must send them again afterwards.
std::shared_ptr<fc::MeshSO> PRXTool::BuildCombinedPrintObject()
{
    const float fScale = GetMillimetreScale();
    const std::vector<std::shared_ptr<fc::MeshSO>> vShown = GetShownPrintObjects();
    std::vector<std::shared_ptr<xgm::GSurface>> vRepaired;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vShown) {
        std::shared_ptr<xgm::GSurface> pSupports;
        if (!GetSupportSurface(pObject, pSupports)) {
            continue;
        }
        Bwx::APIAssembly assembly;
        ToAPIAssembly(std::vector<std::shared_ptr<xgm::GSurface>>{pSupports}, assembly, fScale);
        // The tests run from left to right and stop at the first failure, so a repair is not tried
        // on an assembly that was refused, and meshes.front() is reached only when a mesh came
        // back.
        if (Bwx::SetAssembly(assembly) != Bwx::API_OK || Bwx::RepairAll() != Bwx::API_OK ||
            Bwx::GetAssembly(assembly) != Bwx::API_OK || assembly.meshes.empty()) {
            continue;  // supports the back end cannot repair stay out
        }
        auto pRepaired = std::make_shared<xgm::GSurface>();
        // The scale is the one used on the way out, so the repaired supports return in scene units
        // and line up with the objects.
        FromAPIMesh(pRepaired, assembly.meshes.front(), fScale, {0.0f, 0.0f, 0.0f});
        vRepaired.push_back(pRepaired);
    }
    auto pCombined = std::make_shared<fc::MeshSO>();
    pCombined->SetSurface(std::make_shared<xgm::GSurface>());
    for (const std::shared_ptr<xgm::GSurface>& pSurface : vRepaired) {
        AppendCopy(*pCombined, *pSurface);
    }
    for (const std::shared_ptr<fc::MeshSO>& pObject : vShown) {
        if (pObject->GetSurface() != nullptr) {
            AppendCopy(*pCombined, *pObject->GetSurface());
        }
    }
    return pCombined;
}

bool PRXTool::DeleteSelectedObjects()
{
    if (m_vSelectedObjects.empty()) {
        return false;
    }
    // An online service prices the objects on the bed: they stay while it is in use.
    // The selection holds shown objects only; hidden ones do not print.
    if (m_vSelectedObjects.size() >= GetShownPrintObjects().size() || PrintServicesMgr::IsServiceInUse()) {
        ShowModalMessageBox(QStringLiteral("3D Print"),
                            QCoreApplication::translate("QObject", "Can not keep the Printer Bed empty."),
                            fc::ModalIconCritical, QCoreApplication::translate("QObject", "Ok"));
        return false;
    }
    // A copy, so that the loop does not depend on the selection staying the same while objects are
    // removed.
    const std::vector<std::shared_ptr<fc::MeshSO>> vSelected = m_vSelectedObjects;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vSelected) {
        pObject->RequestRemoval();
    }
    SyncWithScene();
    PushInteractionGuard();
    return true;
}

bool PRXTool::ExportPrintObjects(const std::string& sPath, bool bWithSupports, bool bCombined)
{
    // Held in a local for the whole export, since both saves work in this folder. Its check comes
    // before the supports are merged, so this early return leaves the objects untouched.
    const PrivateWorkFolder folder;
    if (!folder.IsValid()) {
        return false;
    }
    if (bWithSupports) {
        MergeSupportsIntoObjects();
    }
    // The shown objects, as what prints is what the user sees.
    SendAssemblyToBackEnd();
    const std::string sWork = folder.Path();
    bool bWritten = Bwx::SaveModel(sPath.c_str(), false, false, sWork.c_str()) == Bwx::API_OK;
    if (bCombined && GetShownPrintObjects().size() >= 2) {
        const std::string sCombined = CombinedFileName(sPath);
        // The combined file is written even if the first save failed, because bWritten stands last
        // in the test. The result is true only when both succeeded.
        bWritten = Bwx::SaveModel(sCombined.c_str(), false, true, sWork.c_str()) == Bwx::API_OK && bWritten;
    }
    if (bWithSupports) {
        // Undoes the merge whether or not the files were written, so that the supports are again
        // kept apart from the objects.
        ExtractSupportGeometry(m_vPrintObjects, m_mapSupportSurfaces, m_mapSupportGraphs);
    }
    return bWritten;
}

}  // namespace prx
