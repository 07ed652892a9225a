/*
 * Holds the state of the print context: the objects to print, their materials, repair status and
 * supports, their place on the printer bed, and a transform the user is still editing. Activate
 * places the objects and finds out which need no repair. The setters for position, scale and
 * rotation change the pending transform alone, until CommitPending writes it into the meshes.
 * Repair, hollowing and supports run as jobs: a Begin method collects the meshes, the job is run,
 * and ApplyPrintJob puts the results back as one undo step. SyncWithScene and FollowVisibility
 * bring the tool and the back end's assembly up to date after scene changes.
 */
#include "prx/model/PRXTool.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_set>

#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/SceneObject.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "Operators/MeshSliceAnalysis.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "wm4/Wm4Vector4.h"
#include "prx/model/PrintExport.h"
#include "prx/model/PrintJobChange.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PrintPlacement.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"
#include "prx/services/PrintServicesMgr.h"

namespace prx {
namespace {

// What a print tool leaves for the next one when the user goes to the
// overhang tool and comes back.
struct CarryOver
{
    // The shared pointers keep the objects and their unhollowed surfaces alive between the two
    // tools.
    std::map<std::shared_ptr<fc::MeshSO>, std::shared_ptr<xgm::GSurface>> mapOriginalSurfaces;
    xgm::XForm3d bedTransform;
    std::map<std::shared_ptr<fc::MeshSO>, PrintObjectStatus> mapObjectStatus;
};

// There is one slot for the whole program: a second save replaces the first, and
// RestoreStateSnapshot empties it, so a snapshot is used once.
std::optional<CarryOver>& KeptCarryOver()
{
    static std::optional<CarryOver> s_CarryOver;
    return s_CarryOver;
}

// Whether the mesh encloses a negative volume: wound inside out, as some
// exporters write a mirrored part. The back end's error finding lists that,
// and its repair turns the mesh outward, so such an object is not repaired.
bool IsInsideOut(const xgm::VFTriangleMesh& mesh)
{
    // Each triangle adds six times the signed volume of the tetrahedron it forms with the origin;
    // the division is left out because only the sign counts. The triangle (1,0,0), (0,1,0),
    // (0,0,1) adds +1, and with two corners swapped -1. An empty mesh gives 0 and is not inside
    // out.
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        const Wm4::Vector3d a(p[0][0], p[0][1], p[0][2]), b(p[1][0], p[1][1], p[1][2]), c(p[2][0], p[2][1], p[2][2]);
        dVolume += a.Dot(b.Cross(c));
    }
    return dVolume < 0.0;
}

// Whether two triangles run along an edge they share the same way: one of
// them is wound against its neighbours, as in a download with flipped
// triangles. The back end's repair turns them to agree, so such an object
// is not repaired.
bool HasWindingClashes(const xgm::VFTriangleMesh& mesh)
{
    // Holds directed edges, with the start corner in the upper 32 bits and the end corner in the
    // lower. Triangles (1,2,3) and (2,1,4) store 1 to 2 and 2 to 1 and agree; (1,2,4) in place of
    // the second stores 1 to 2 twice and is a clash. An edge shared by three triangles is a clash
    // too, as two of them must run the same way.
    std::unordered_set<uint64_t> vDirected;
    vDirected.reserve(3 * size_t(mesh.GetTriangleCount()));
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        unsigned t[3];
        mesh.GetTriangle(*it, t);
        for (int k = 0; k < 3; ++k) {
            if (!vDirected.insert((uint64_t(t[k]) << 32) | t[(k + 1) % 3]).second) {
                return true;
            }
        }
    }
    return false;
}

// Sets the bed up on first use, and the callers here use the result without a check for null. Code
// that calls GetPrinterBed directly has to expect null.
std::shared_ptr<PrinterBed> Bed()
{
    if (GetPrinterBed() == nullptr) {
        InitializePrinterBed();
    }
    return GetPrinterBed();
}

xgm::XForm3d Translation(const Wm4::Vector3f& v)
{
    xgm::XForm3d x;
    x.SetTranslation(Wm4::Vector3d(double(v[0]), double(v[1]), double(v[2])));
    return x;
}

// The rotation is compared bit by bit without a tolerance, so one that has come back to almost
// nothing still counts as a transform. Matrix3d(false) is the identity in this library, not a zero
// matrix.
bool IsIdentity(const xgm::XForm3d& x)
{
    const Wm4::Matrix3d identity(false);
    const Wm4::Matrix3d& R = x.GetRotation();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const double a = R(r, c), b = identity(r, c);
            if (std::memcmp(&a, &b, sizeof(double)) != 0) {
                return false;
            }
        }
    }
    return x.GetTranslation() == Wm4::Vector3d(0.0, 0.0, 0.0) && x.GetScale() == Wm4::Vector3d(1.0, 1.0, 1.0);
}

Wm4::Vector3f Centre(const Wm4::AxisAlignedBox3f& box)
{
    return Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]),
                         0.5f * (box.Min[2] + box.Max[2]));
}

// A box whose minimum lies above its maximum on X counts as empty and has size zero rather than a
// negative one.
Wm4::Vector3f Extents(const Wm4::AxisAlignedBox3f& box)
{
    if (box.Min[0] > box.Max[0]) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    return Wm4::Vector3f(box.Max[0] - box.Min[0], box.Max[1] - box.Min[1], box.Max[2] - box.Min[2]);
}

// White stands for no colour: one channel of one vertex that is off 1 by more than the tolerance
// is enough. The fourth channel is not looked at.
bool HasColouredVertex(const xgm::VFTriangleMesh& mesh)
{
    Wm4::Vector4f c;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.GetVertexColor(*it, c);
        for (int k = 0; k < 3; ++k) {
            if (std::abs(double(c[k]) - 1.0) > 1e-7) {
                return true;
            }
        }
    }
    return false;
}

// The active printer's colour of the material; opaque black when the back
// end knows none.
std::array<float, 4> MaterialColor(const std::string& sMaterial)
{
    PrintersData* pData = PrintersData::Instance();
    const QColor color = pData->GetMaterialColor(pData->GetActivePrinterName(), QString::fromStdString(sMaterial));
    return {color.red() / 255.0f, color.green() / 255.0f, color.blue() / 255.0f, 1.0f};
}

// Counts one material while no bed exists, without setting one up as Bed would.
int MaxMaterials()
{
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    return pBed ? pBed->GetMaxMaterials() : 1;
}

// Keeps the order and drops null pointers and objects that are not meshes, as the cast gives null
// for both.
std::vector<std::shared_ptr<fc::MeshSO>> MeshObjectsAmong(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    std::vector<std::shared_ptr<fc::MeshSO>> vMeshes;
    for (const std::shared_ptr<fc::SceneObject>& pObject : vObjects) {
        if (std::shared_ptr<fc::MeshSO> pMesh = std::dynamic_pointer_cast<fc::MeshSO>(pObject)) {
            vMeshes.push_back(pMesh);
        }
    }
    return vMeshes;
}

// The ones the user has not hidden, in order. While an online print
// service is in use its pages show one model at a time and hide the others,
// which are still priced and ordered: then every object counts as shown.
std::vector<std::shared_ptr<fc::MeshSO>> ShownAmong(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    if (PrintServicesMgr::IsServiceInUse()) {
        return vObjects;
    }
    std::vector<std::shared_ptr<fc::MeshSO>> vShown;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        if (pObject != nullptr && pObject->IsVisible()) {
            vShown.push_back(pObject);
        }
    }
    return vShown;
}

// The back end's word for how the printer prints ("extrusion", ...); empty
// when it does not know the printer.
std::string PrinterTechnology(const QString& sName)
{
    Bwx::PrinterParams params;
    const std::string sPrinter = sName.toStdString();
    return Bwx::GetPrinterParameters(sPrinter.c_str(), params) == Bwx::API_OK ? params.technology : std::string();
}

}  // namespace

PRXTool::PRXTool()
    : m_pSupportPreview(std::make_shared<xgm::GSurface>()),
      m_pDefectTracker(std::make_shared<xgm::MeshDefectTracker>()),
      m_pStrengthAnalysis(std::make_shared<xgm::MeshStrengthAnalysis>()),
      m_pSliceAnalysis(std::make_shared<xgm::MeshSliceAnalysis>())
{
}

PRXTool::~PRXTool() = default;

int PRXTool::GetType() const { return fc::ToolTypeId::PrintPreview; }

std::string PRXTool::GetTypeName() const { return "3D Print Preview"; }

int PRXTool::GetAcceptAction() { return fc::ToolActionApply; }

int PRXTool::GetCancelAction() { return fc::ToolActionClose; }

// Replaces the list but keeps what is known of objects that stay: emplace leaves an existing
// status alone, and a material name is filled in only where it is empty. An object new to the tool
// gets a default status and the active material. Colours are worked out anew for the whole list,
// since they depend on the active printer.
void PRXTool::SetPrintObjects(const std::vector<std::shared_ptr<fc::SceneObject>>& vObjects)
{
    m_vPrintObjects = MeshObjectsAmong(vObjects);
    m_mapMaterialColors.clear();
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
        m_mapObjectStatus.emplace(pObject, PrintObjectStatus());
        std::string& sMaterial = m_mapMaterialNames[pObject];
        if (sMaterial.empty()) {
            sMaterial = PrintersData::Instance()->GetActiveMaterial().toStdString();
        }
        m_mapMaterialColors[pObject] = MaterialColor(sMaterial);
        const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
        m_mapHasVertexColors[pObject] = pSurface != nullptr && HasColouredVertex(*pSurface->GetMesh());
    }
}

// Returns true only when the active printer was changed, which tells Activate to place the objects
// again. The first matching name in the list wins, and case is ignored.
bool PRXTool::SwitchToSupportPrinter()
{
    PrintersData* pData = PrintersData::Instance();
    const QString sMaker = QStringLiteral("makerbot");
    if (pData->GetActivePrinterName().contains(sMaker, Qt::CaseInsensitive)) {
        return false;
    }
    for (const QString& sName : pData->GetPrinterNames()) {
        if (sName.contains(sMaker, Qt::CaseInsensitive)) {
            pData->SetActivePrinter(sName, false);
            return true;
        }
    }
    return false;  // no such printer: the active one stays
}

std::string PRXTool::GetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const auto itr = m_mapMaterialNames.find(pObject);
    return itr != m_mapMaterialNames.end() ? itr->second : std::string();
}

void PRXTool::SetObjectMaterial(const std::shared_ptr<fc::MeshSO>& pObject, const std::string& sMaterial)
{
    m_mapMaterialNames[pObject] = sMaterial;
}

// An empty string stands for no selection as well as for mixed materials.
std::string PRXTool::GetSelectionMaterial() const
{
    if (m_vSelectedObjects.empty()) {
        return std::string();
    }
    const std::string sFirst = GetObjectMaterial(m_vSelectedObjects.front());
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        if (GetObjectMaterial(pObject) != sFirst) {
            return std::string();
        }
    }
    return sFirst;
}

// Refuses a material, before anything is changed, if the print would need more materials than the
// printer takes. With a limit of 2 and unselected objects in A and B, choosing C for the selection
// makes three and is refused, while A passes. With a limit of 1 the material goes to all print
// objects, whatever is selected, since they cannot differ.
PRXTool::MaterialStatus PRXTool::SelectMaterial(const std::string& sMaterial, bool bApplyToSelection)
{
    const int nMax = MaxMaterials();
    auto isSelected = [this](const std::shared_ptr<fc::MeshSO>& pObject) {
        return std::find(m_vSelectedObjects.begin(), m_vSelectedObjects.end(), pObject) != m_vSelectedObjects.end();
    };
    if (bApplyToSelection && nMax > 1) {
        std::set<std::string> others;
        for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
            if (!isSelected(pObject)) {
                others.insert(GetObjectMaterial(pObject));
            }
        }
        if (others.count(sMaterial) == 0 && static_cast<int>(others.size()) + 1 > nMax) {
            return MaterialRefused;
        }
    }
    PrintersData* pData = PrintersData::Instance();
    pData->SetActiveMaterial(QString::fromStdString(sMaterial));
    // The colour comes from the material PrintersData reports after the change, while the name
    // kept for the object is the requested one.
    const std::string sActive = pData->GetActiveMaterial().toStdString();
    const std::vector<std::shared_ptr<fc::MeshSO>>& vTargets =
        bApplyToSelection && nMax != 1 ? m_vSelectedObjects : m_vPrintObjects;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vTargets) {
        m_mapMaterialNames[pObject] = sMaterial;
        m_mapMaterialColors[pObject] = MaterialColor(sActive);
    }
    return MaterialApplied;
}

// Returns a copy, a default one for an unknown object. Callers that change it must write it back
// to m_mapObjectStatus, or the change is lost.
PrintObjectStatus PRXTool::GetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const auto itr = m_mapObjectStatus.find(pObject);
    return itr != m_mapObjectStatus.end() ? itr->second : PrintObjectStatus();
}

void PRXTool::SetObjectStatus(const std::shared_ptr<fc::MeshSO>& pObject, const PrintObjectStatus& status)
{
    m_mapObjectStatus[pObject] = status;
}

bool PRXTool::IsRepaired(const std::shared_ptr<fc::MeshSO>& pObject) const { return GetObjectStatus(pObject).bRepaired; }

bool PRXTool::IsHollowed(const std::shared_ptr<fc::MeshSO>& pObject) const { return GetObjectStatus(pObject).bHollowed; }

bool PRXTool::IsThickened(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    return GetObjectStatus(pObject).bThickened;
}

// A null object asks for the selection's value; SelectionValue then calls back here with a single
// object. For one object, -1 means that it is not hollowed.
float PRXTool::GetHollowValue(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    if (pObject == nullptr) {
        return SelectionValue(&PRXTool::IsHollowed, &PRXTool::GetHollowValue, GetSelectionHollowState());
    }
    const PrintObjectStatus status = GetObjectStatus(pObject);
    return status.bHollowed ? status.fHollowValue : -1.0f;
}

float PRXTool::GetThickenValue(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    if (pObject == nullptr) {
        return SelectionValue(&PRXTool::IsThickened, &PRXTool::GetThickenValue, GetSelectionThickenState());
    }
    const PrintObjectStatus status = GetObjectStatus(pObject);
    return status.bThickened ? status.fThickenValue : -1.0f;
}

// Gives 0 for none, which includes an empty selection, 1 for all and -1 for some.
int PRXTool::GetSelectionRepairState() const
{
    int nRepaired = 0;
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        nRepaired += IsRepaired(pObject) ? 1 : 0;
    }
    if (nRepaired == 0) {
        return 0;
    }
    return nRepaired == static_cast<int>(m_vSelectedObjects.size()) ? 1 : -1;
}

int PRXTool::GetSelectionHollowState() const { return SelectionState(&PRXTool::IsHollowed, &PRXTool::GetHollowValue); }

int PRXTool::GetSelectionThickenState() const
{
    return SelectionState(&PRXTool::IsThickened, &PRXTool::GetThickenValue);
}

// Serves the hollow and the thicken state, with the two methods passed in as member pointers. The
// result is 0 when nothing is done or selected, -1 when only some objects are done, 1 when all are
// done with one value and 2 when the values differ: values of 2, 2 and 3 give 2. Comparing
// neighbours is enough, because a difference shows up between some two of them.
int PRXTool::SelectionState(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                            float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const) const
{
    if (m_vSelectedObjects.empty()) {
        return 0;
    }
    const bool bFirst = (this->*isDone)(m_vSelectedObjects.front());
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        if ((this->*isDone)(pObject) != bFirst) {
            return -1;
        }
    }
    if (!bFirst) {
        return 0;
    }
    for (size_t i = 1; i < m_vSelectedObjects.size(); ++i) {
        // A NaN differs from everything, itself included.
        if (!((this->*value)(m_vSelectedObjects[i - 1]) == (this->*value)(m_vSelectedObjects[i]))) {
            return 2;
        }
    }
    return 1;
}

// Gives one value for the selection, that of the first object that is done. With none done it
// falls back to the bed's threshold, and to -1 without a bed.
float PRXTool::SelectionValue(bool (PRXTool::*isDone)(const std::shared_ptr<fc::MeshSO>&) const,
                              float (PRXTool::*value)(const std::shared_ptr<fc::MeshSO>&) const, int nState) const
{
    if (nState != 0) {
        for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
            if ((this->*isDone)(pObject)) {
                return (this->*value)(pObject);
            }
        }
    }
    const std::shared_ptr<PrinterBed> pBed = GetPrinterBed();
    return pBed ? static_cast<float>(pBed->GetThinnessThreshold()) : -1.0f;
}

std::vector<std::shared_ptr<fc::MeshSO>> PRXTool::GetShownPrintObjects() const { return ShownAmong(m_vPrintObjects); }

void PRXTool::SetSelectionFromScene(const std::vector<std::shared_ptr<fc::SceneObject>>& vSelection)
{
    // What the user hid is not printed: selecting it would give it the
    // supports, analyses and moves meant for what the user sees.
    m_vSelectedObjects = ShownAmong(MeshObjectsAmong(vSelection));
    m_sigSelectionStateModified.Emit();
}

void PRXTool::FollowVisibility()
{
    // The selection comes first because it is filtered by visibility anew; the preview, the back
    // end's assembly and the listeners follow once it is settled.
    if (m_pScene != nullptr) {
        SetSelectionFromScene(m_pScene->GetSelection());
    }
    RebuildSupportPreview();
    SendAssemblyToBackEnd();
    NotifyListeners();
    m_sigBrackwaterStateModified.Emit();
}

bool PRXTool::IsSelected(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    return std::find(m_vSelectedObjects.begin(), m_vSelectedObjects.end(), pObject) != m_vSelectedObjects.end();
}

bool PRXTool::HasVertexColors(const std::shared_ptr<fc::MeshSO>& pObject) const
{
    const auto itr = m_mapHasVertexColors.find(pObject);
    return itr != m_mapHasVertexColors.end() && itr->second;
}

void PRXTool::SyncWithScene()
{
    if (m_pScene == nullptr) {
        return;
    }
    // Added and removed objects are found by pointer, so an object whose mesh was edited counts as
    // unchanged.
    const std::vector<std::shared_ptr<fc::MeshSO>> vScene = MeshObjectsAmong(m_pScene->GetObjects());
    size_t nRemoved = 0;
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
        nRemoved += std::find(vScene.begin(), vScene.end(), pObject) == vScene.end() ? 1 : 0;
    }
    bool bAdded = false;
    for (const std::shared_ptr<fc::MeshSO>& pObject : vScene) {
        bAdded = bAdded || std::find(m_vPrintObjects.begin(), m_vPrintObjects.end(), pObject) == m_vPrintObjects.end();
    }
    const bool bChanged = bAdded || nRemoved > 0;
    // Taken before SetPrintObjects replaces the list it is compared with. An empty list also gives
    // true, 0 of 0, so the first objects to come into an empty tool are placed like a full
    // replacement.
    const bool bAllGone = nRemoved == m_vPrintObjects.size();
    if (bChanged) {
        std::vector<std::shared_ptr<fc::MeshSO>> vGone;
        for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
            if (std::find(vScene.begin(), vScene.end(), pObject) == vScene.end()) {
                vGone.push_back(pObject);
            }
        }
        ClearSupports(vGone);
        if (m_pAnalysisObject != nullptr &&
            std::find(vScene.begin(), vScene.end(), m_pAnalysisObject) == vScene.end()) {
            m_vSavedVertexColors.clear();  // nothing to give them back to
            ResetAnalyses();
        }
        SetPrintObjects(m_pScene->GetObjects());
        const std::vector<std::shared_ptr<fc::MeshSO>> vShown = GetShownPrintObjects();
        if (!vShown.empty()) {
            m_pScene->SelectObject(vShown.front(), false, true);
        } else if (m_pScene->HasSelection()) {
            m_pScene->ClearSelection();
        }
        SetSelectionFromScene(m_pScene->GetSelection());
        SendAssemblyToBackEnd();
    }
    // With none of the old objects left, the new ones have not been placed yet: units, placement
    // and supports are set up much as on activation. When some old objects remain, added ones stay
    // where they are.
    if (bAllGone) {
        const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
        if (pManager != nullptr) {
            ApplySceneUnits(pManager->GetSceneUnits());
        }
        SelectPrinterAndPlaceObjects(false);
        ExtractSupportsFromPrintObjects();
    }
    if (bChanged || bAllGone) {
        FindRepairedObjects();
        m_sigBrackwaterStateModified.Emit();
    }
}

// ---- activation -----------------------------------------------------------------------

bool PRXTool::Activate()
{
    const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
    if (m_vPrintObjects.empty() || pManager == nullptr) {
        return false;  // nothing to place or print
    }
    if (!fc::Tool::Activate()) {
        return false;
    }
    m_pScene = pManager->GetScene();
    // The first object the user sees; an object hidden in modelling (the
    // source Make Solid hid) stays unselected until it is shown.
    m_vSelectedObjects.clear();
    const std::vector<std::shared_ptr<fc::MeshSO>> vShown = GetShownPrintObjects();
    if (!vShown.empty()) {
        m_vSelectedObjects.push_back(vShown.front());
    }
    // Entering the print context places the objects; that is no undo step.
    m_bRecordPlacements = false;
    // Units come first, since placing measures the objects against a bed that uses them. A
    // restored snapshot brings back the bed transform and the status from the earlier visit, so
    // neither ComputeBedTransform nor the repair check below is run again.
    ApplySceneUnits(pManager->GetSceneUnits());
    const bool bRestored = RestoreStateSnapshot();
    if (!bRestored) {
        ComputeBedTransform(m_vPrintObjects);
    }
    // Forced, because the name is the one already active and SelectPrinter would otherwise return
    // at once.
    SelectPrinter(PrintersData::Instance()->GetActivePrinterName().toStdString(), true);
    NotifyListeners();
    SendAssemblyToBackEnd();
    SelectPrinterAndPlaceObjects(true);
    // Supports made in the modelling context or merged on an earlier visit
    // come back as the tool's own.
    const bool bSupports = HasSupportFaces();
    ExtractSupportsFromPrintObjects();
    if (!bRestored) {
        FindRepairedObjects();
        // Supports made in the modelling context print on an extrusion printer.
        if (bSupports && SwitchToSupportPrinter()) {
            SelectPrinterAndPlaceObjects(true);
        }
    }
    // Must come after the last placement, or entering the context would leave steps in the undo
    // history.
    m_bRecordPlacements = true;
    m_sigBrackwaterStateModified.Emit();
    return true;
}

void PRXTool::FindRepairedObjects()
{
    // Uses the one tracker for the objects in turn. A clean result can set bRepaired, but a defect
    // does not clear it, so an object the back end has repaired stays marked even if the tracker
    // still lists something.
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vPrintObjects) {
        PrintObjectStatus status = GetObjectStatus(pObject);
        m_pDefectTracker->SetSurface(pObject->GetSurface());
        m_pDefectTracker->FindDefects();
        const bool bClean = m_pDefectTracker->GetDefects().empty() &&
                            (pObject->GetSurface() == nullptr || (!IsInsideOut(*pObject->GetSurface()->GetMesh()) &&
                                                                  !HasWindingClashes(*pObject->GetSurface()->GetMesh())));
        status.bRepaired = status.bRepaired || bClean;
        m_mapObjectStatus[pObject] = status;
    }
    m_pDefectTracker->SetSurface(nullptr);
}

float PRXTool::GetMillimetreScale() const { return prx::GetMillimetreScale(GetToolManager().get()); }

void PRXTool::SendAssemblyToBackEnd()
{
    const std::vector<std::shared_ptr<fc::MeshSO>> vShown = GetShownPrintObjects();
    Bwx::APIAssembly assembly;
    ToAPIAssembly(vShown, assembly, GetMillimetreScale());
    // Materials are matched to meshes by index, so this relies on ToAPIAssembly keeping the order
    // of vShown.
    for (size_t i = 0; i < vShown.size() && i < assembly.meshes.size(); ++i) {
        assembly.meshes[i].material = GetObjectMaterial(vShown[i]);
    }
    Bwx::SetAssembly(assembly);  // a refusal leaves the next operation without a result
}

// ---- printer and bed ----------------------------------------------------------------------

void PRXTool::ApplySceneUnits(int nUnits)
{
    const std::shared_ptr<PrinterBed> pBed = Bed();
    PrintersData* pData = PrintersData::Instance();
    const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
    const std::shared_ptr<fc::Scene> pScene = pManager != nullptr ? pManager->GetScene() : m_pScene;
    if (pScene != nullptr && pData != nullptr &&
        (nUnits != pData->GetSceneUnits() || nUnits != pScene->GetUnits())) {
        // The objects keep their size in the world: the scene's transform
        // takes the new unit, and the bed, measured through that transform,
        // keeps its size beside them.
        const Wm4::AxisAlignedBox3f volume = pBed->GetBuildVolumeBox(true);
        // The volume had to be read before this line: afterwards the scene's transform holds the
        // new unit, and the extent is turned back through it into scene units for the grid.
        pScene->SetUnits(nUnits, true);
        pData->SetSceneUnits(nUnits);
        const Wm4::Vector3d vExtent = pScene->GetSceneTransform().GetInverse().TransformVector(
            Wm4::Vector3d(double(volume.Max[0] - volume.Min[0]), double(volume.Max[1] - volume.Min[1]),
                          double(volume.Max[2] - volume.Min[2])));
        pScene->SetGridIncrement(pScene->ComputeGridIncrement(vExtent.Z() > vExtent.X() ? vExtent.Z() : vExtent.X()));
    }
    pBed->SetUnits(nUnits);
}

Wm4::AxisAlignedBox3f PRXTool::GetBuildVolume() const { return Bed()->GetBuildVolumeBox(true); }

// Without bForce, a name that differs only in case is no change. The old printer's technology is
// taken before the switch and compared afterwards: going from one extrusion printer to another
// keeps the supports, while a change of technology clears them from all print objects, hidden ones
// too.
void PRXTool::SelectPrinter(const std::string& sName, bool bForce)
{
    PrintersData* pData = PrintersData::Instance();
    const QString sNew = QString::fromStdString(sName);
    const QString sOld = pData->GetActivePrinterName();
    if (!bForce && sNew.compare(sOld, Qt::CaseInsensitive) == 0) {
        return;
    }
    const std::string sOldTechnology = PrinterTechnology(sOld);
    pData->SetActivePrinter(sNew, true);
    SelectPrinterAndPlaceObjects(bForce);
    // Supports are made for one way of printing.
    if (PrinterTechnology(pData->GetActivePrinterName()) != sOldTechnology) {
        ClearSupports(m_vPrintObjects);
    }
    ResetAnalyses();
    m_sigBrackwaterStateModified.Emit();
}

// Brings the back end, the materials, the bed and the objects in line with the active printer, in
// that order: the bed is updated before its volume and origin are used for the placement.
// SelectMaterial is called for more than the selection, so the print objects all take the active
// material. The pending transform starts anew from the placed position.
void PRXTool::SelectPrinterAndPlaceObjects(bool bNotify)
{
    PrintersData* pData = PrintersData::Instance();
    const std::string sPrinter = pData->GetActivePrinterName().toStdString();
    const std::string sMaterial = pData->GetActiveMaterial().toStdString();
    Bwx::SelectPrinterAndMaterial(sPrinter.c_str(), sMaterial.c_str());
    SelectMaterial(sMaterial, false);
    const std::shared_ptr<PrinterBed> pBed = Bed();
    pBed->Update();
    // Placed by what the user sees; hidden objects move along.
    const std::vector<std::shared_ptr<fc::MeshSO>> vShown = GetShownPrintObjects();
    if (!vShown.empty()) {
        const Wm4::Vector3f vMove = ComputePrinterPlacement(GetObjectsBounds(vShown), pBed->GetBuildVolumeBox(true),
                                                            pBed->GetOriginMode());
        // Whether the move is an undo step depends on m_bRecordPlacements, which Activate turns
        // off while it places.
        MoveObjectsBy(m_vPrintObjects, vMove, m_bRecordPlacements);
        m_PrintTransform = MakeTransformSnapshot();
    }
    if (bNotify) {
        m_ToolSignal1.Emit(shared_from_this());
    }
}

void PRXTool::MoveObjectsBy(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects, const Wm4::Vector3f& vMove,
                            bool bRecord)
{
    // A zero move ends here, so placing objects that already stand right leaves no undo step.
    if (vMove == Wm4::Vector3f(0.0f, 0.0f, 0.0f)) {
        return;
    }
    const xgm::XForm3d move = Translation(vMove);
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        TransformObject(pObject, move, nullptr, bRecord);
    }
    // Every placement is a translation: together they are one, which leaving
    // the print context takes off again.
    m_BedTransform.SetTranslation(m_BedTransform.GetTranslation() + move.GetTranslation());
}

// Gives the objects one shared placement that UndoMoveToPlatform can take back later. A null one,
// as FitToBuildVolume passes, removes what was saved. The guard at the end closes the undo step.
void PRXTool::RecordPlacement(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects,
                              const std::shared_ptr<PrintTransformSnapshot>& pPlacement)
{
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        PrintObjectStatus status = GetObjectStatus(pObject);
        status.pSavedPlacement = pPlacement;
        m_mapObjectStatus[pObject] = status;
        // The unhollowed copies move with their objects.
        const auto itr = m_mapOriginalSurfaces.find(pObject);
        if (itr != m_mapOriginalSurfaces.end() && itr->second != nullptr) {
            xgm::MeshTransform move;
            move.Set(m_BedTransform);
            move.Apply(*itr->second, true);
        }
    }
    PushInteractionGuard();
    m_sigBrackwaterStateModified.Emit();
}

// The move is worked out from the shown objects among vObjects but applied to all of them, so
// hidden ones keep their place beside the others. When none is shown the move is zero.
void PRXTool::ComputeBedTransform(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    const std::vector<std::shared_ptr<fc::MeshSO>> vShown = ShownAmong(vObjects);
    const Wm4::Vector3f vMove = vShown.empty() ? Wm4::Vector3f(0.0f, 0.0f, 0.0f)
                                               : ComputeBedPlacement(GetObjectsBounds(vShown), GetBuildVolume());
    MoveObjectsBy(vObjects, vMove, m_bRecordPlacements);
    // Overwrites the sum MoveObjectsBy has just made. MoveToPlatform counts on this: it stores the
    // inverse, which for a move of (0,2,0) is (0,-2,0), whatever was placed before.
    m_BedTransform = Translation(vMove);  // this move alone
    m_PrintTransform = MakeTransformSnapshot();
}

// Takes the transform in m_BedTransform off the objects without an undo step. Setting it back to
// identity makes a second call do nothing instead of moving the objects twice.
void PRXTool::RemoveBedTransform(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    const xgm::XForm3d back = m_BedTransform.GetInverse();
    if (IsIdentity(back)) {
        return;
    }
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        TransformObject(pObject, back, nullptr, false);
    }
    m_BedTransform = xgm::XForm3d();
}

// Moves an object and, if it has one, the kept unhollowed copy of its surface. Without the second
// move, taking the hollowing off later would bring the object back at its old place. bRecord
// chooses between a recorded change and a direct one, and a null pFrame means that the frame is
// not set here.
void PRXTool::TransformObject(const std::shared_ptr<fc::MeshSO>& pObject, const xgm::XForm3d& transform,
                              const xgm::Frame3f* pFrame, bool bRecord)
{
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Set(transform);
    if (bRecord) {
        pObject->ApplyTransform(pTransform);
    } else {
        pObject->ApplyTransformDirect(pTransform, true);
    }
    if (pFrame != nullptr) {
        pObject->SetFrame(*pFrame, false);
    }
    const auto itr = m_mapOriginalSurfaces.find(pObject);
    if (itr != m_mapOriginalSurfaces.end() && itr->second != nullptr) {
        pTransform->Apply(*itr->second, true);
    }
}

// ---- the pending transform ------------------------------------------------------------------

PrintTransformSnapshot PRXTool::MakeTransformSnapshot() const
{
    // Starts a new edit with nothing pending, for the selection or, without one, the shown
    // objects. Pending gets the middle of their box as its centre, so scaling and turning happen
    // about the objects and not about the scene's origin. A single object lends its own frame;
    // several share a frame at the centre. With no object a default snapshot comes back.
    PrintTransformSnapshot snapshot;
    const std::vector<std::shared_ptr<fc::MeshSO>> vObjects =
        m_vSelectedObjects.empty() ? GetShownPrintObjects() : m_vSelectedObjects;
    if (vObjects.empty()) {
        return snapshot;
    }
    snapshot.Bounds = GetObjectsBounds(vObjects);
    const Wm4::Vector3f c = snapshot.Bounds.Min[0] <= snapshot.Bounds.Max[0] ? Centre(snapshot.Bounds)
                                                                             : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    snapshot.vPosition = snapshot.vBasePosition = c;
    snapshot.Frame = vObjects.size() == 1 ? vObjects.front()->GetFrame() : xgm::Frame3f(c);
    snapshot.Pending.SetCenter(Wm4::Vector3d(double(c[0]), double(c[1]), double(c[2])));
    return snapshot;
}

Wm4::Vector3f PRXTool::GetScale() const
{
    const Wm4::Vector3d& s = m_PrintTransform.Pending.GetScale();
    return Wm4::Vector3f(float(s[0]), float(s[1]), float(s[2]));
}

Wm4::Matrix3f PRXTool::GetRotation() const
{
    const Wm4::Matrix3d& R = m_PrintTransform.Pending.GetRotation();
    Wm4::Matrix3f m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m(r, c) = float(R(r, c));
        }
    }
    return m;
}

// Combines the snapshot's frame with the pending position and rotation and leaves the snapshot
// unchanged. CommitPending gives the result to the objects as their frame.
xgm::Frame3f PRXTool::GetCurrentFrame() const
{
    xgm::Frame3f frame = m_PrintTransform.Frame;
    frame.SetOrigin(m_PrintTransform.vPosition);
    frame.Rotate(GetRotation(), true);
    return frame;
}

// Reached from the three setters once a value has changed. It drops the saved placements of the
// selection, so UndoMoveToPlatform skips an object that has been moved, scaled or turned since.
void PRXTool::PendingChanged()
{
    NotifyListeners();
    ClearSavedPlacements(m_vSelectedObjects);
    m_sigBrackwaterStateModified.Emit();
}

void PRXTool::ClearSavedPlacements(const std::vector<std::shared_ptr<fc::MeshSO>>& vObjects)
{
    for (const std::shared_ptr<fc::MeshSO>& pObject : vObjects) {
        PrintObjectStatus status = GetObjectStatus(pObject);
        status.pSavedPlacement = nullptr;
        m_mapObjectStatus[pObject] = status;
    }
}

// Takes the wanted place of the centre, not a step. The translation is measured from vBasePosition
// each time, so repeated calls do not add up: with a base of (10,0,0), setting (12,0,0) and then
// (15,0,0) gives a translation of (5,0,0). The threshold applies to the squared distance, so moves
// under about 0.000345 are dropped.
void PRXTool::SetPosition(const Wm4::Vector3f& vPosition)
{
    if ((vPosition - m_PrintTransform.vPosition).SquaredLength() <= 1.1920929e-7f) {
        return;
    }
    m_PrintTransform.vPosition = vPosition;
    const Wm4::Vector3f& b = m_PrintTransform.vBasePosition;
    m_PrintTransform.Pending.SetTranslation(Wm4::Vector3d(double(vPosition[0]) - double(b[0]),
                                                          double(vPosition[1]) - double(b[1]),
                                                          double(vPosition[2]) - double(b[2])));
    PendingChanged();
}

void PRXTool::SetScale(const Wm4::Vector3f& vScale)
{
    if ((vScale - GetScale()).SquaredLength() <= 1.1920929e-7f) {
        return;
    }
    m_PrintTransform.Pending.SetScale(Wm4::Vector3d(double(vScale[0]), double(vScale[1]), double(vScale[2])));
    PendingChanged();
}

// Compared bit by bit, so unlike position and scale the smallest difference counts as a change.
void PRXTool::SetRotation(const Wm4::Matrix3f& mRotation)
{
    const Wm4::Matrix3f current = GetRotation();
    bool bSame = true;
    for (int r = 0; r < 3 && bSame; ++r) {
        for (int c = 0; c < 3 && bSame; ++c) {
            const float a = mRotation(r, c), b = current(r, c);
            bSame = std::memcmp(&a, &b, sizeof(float)) == 0;
        }
    }
    if (bSame) {
        return;
    }
    Wm4::Matrix3d R;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            R(r, c) = double(mRotation(r, c));
        }
    }
    m_PrintTransform.Pending.SetRotation(R);
    PendingChanged();
}

Wm4::Vector3f PRXTool::ITransformable_GetTranslation() { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }

xgm::Frame3f PRXTool::ITransformable_GetBaseFrame() { return xgm::Frame3f(m_PrintTransform.vPosition); }

// Tests the first selected object only, and writes hitFrame only on a hit.
bool PRXTool::FindSurfaceHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, xgm::Frame3f& hitFrame)
{
    if (m_vSelectedObjects.empty() || m_vSelectedObjects.front() == nullptr) {
        return false;
    }
    fc::SceneHitInfo hit;
    if (!m_vSelectedObjects.front()->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit)) {
        return false;
    }
    hitFrame = hit.HitFrame;
    return true;
}

// Multiplies the size at the last commit by the pending scale, so 20 at a scale of 0.5 is 10. A
// pending rotation is not counted in.
Wm4::Vector3f PRXTool::GetSelectionSize() const
{
    const Wm4::Vector3f e = Extents(m_PrintTransform.Bounds);
    const Wm4::Vector3f s = GetScale();
    return Wm4::Vector3f(s[0] * e[0], s[1] * e[1], s[2] * e[2]);
}

// The scale is worked out from the size at the last commit, which the snapshot keeps, and so
// replaces the pending scale instead of multiplying it.
void PRXTool::SetSelectionSize(const Wm4::Vector3f& vSize)
{
    SetScale(ComputeSizeScale(Extents(m_PrintTransform.Bounds), vSize));
}

// Builds on the pending scale: factors of 2 and 1.5, one after the other, give 3.
void PRXTool::MultiplyScale(float f)
{
    const Wm4::Vector3f s = GetScale();
    SetScale(Wm4::Vector3f(s[0] * f, s[1] * f, s[2] * f));
}

void PRXTool::CommitPending(bool bRecord)
{
    // Copied, and the frame worked out, before the objects change. The snapshot made afterwards
    // measures the changed objects and has nothing pending. It is renewed even when there was
    // nothing to commit, so a changed selection gets its own centre.
    const xgm::XForm3d pending = m_PrintTransform.Pending;
    if (!IsIdentity(pending)) {
        const xgm::Frame3f frame = GetCurrentFrame();
        for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
            TransformObject(pObject, pending, &frame, bRecord);
        }
    }
    m_PrintTransform = MakeTransformSnapshot();
    NotifyListeners();
}

void PRXTool::CommitPendingTransform()
{
    // Nothing pending is no step a user would have to undo.
    const bool bPending = HasPendingTransform();
    CommitPending(true);
    if (bPending) {
        PushInteractionGuard();
    }
}

bool PRXTool::HasPendingTransform() const { return !IsIdentity(m_PrintTransform.Pending); }

// ---- placement commands ---------------------------------------------------------------------

void PRXTool::MoveToPlatform()
{
    if (m_vSelectedObjects.empty()) {
        return;
    }
    // A pending edit goes in first, so that the placement measures the objects as edited. The
    // order below matters as well: ComputeBedTransform leaves this move in m_BedTransform, and its
    // inverse is then stored as the way back for UndoMoveToPlatform.
    CommitPending(true);
    ComputeBedTransform(m_vSelectedObjects);
    NotifyListeners();
    auto pPlacement = std::make_shared<PrintTransformSnapshot>(m_PrintTransform);
    pPlacement->Pending = m_BedTransform.GetInverse();
    RecordPlacement(m_vSelectedObjects, pPlacement);
}

// Takes back the platform move of those selected objects that still have one saved, by a new
// recorded move. The saved placement is cleared, so a second call finds nothing and leaves no undo
// step.
void PRXTool::UndoMoveToPlatform()
{
    bool bMoved = false;
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        PrintObjectStatus status = GetObjectStatus(pObject);
        if (status.pSavedPlacement == nullptr) {
            continue;
        }
        // The move takes the object's frame along.
        TransformObject(pObject, status.pSavedPlacement->Pending, nullptr, true);
        status.pSavedPlacement = nullptr;
        m_mapObjectStatus[pObject] = status;
        bMoved = true;
    }
    m_PrintTransform = MakeTransformSnapshot();
    NotifyListeners();
    if (bMoved) {
        PushInteractionGuard();
    }
    m_sigBrackwaterStateModified.Emit();
}

// Counts like the repair state: 0 for none or no selection, 1 for all and -1 for some.
int PRXTool::GetSavedPlacementState() const
{
    int nSaved = 0;
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        nSaved += GetObjectStatus(pObject).pSavedPlacement != nullptr ? 1 : 0;
    }
    if (nSaved == 0) {
        return 0;
    }
    return nSaved == static_cast<int>(m_vSelectedObjects.size()) ? 1 : -1;
}

void PRXTool::ScaleSelectionToBuildVolume(bool bNeverEnlarge)
{
    // The first commit puts pending turns and scales into the boxes, so that vSize is the size as
    // edited; the second applies the factor. One factor for the three axes keeps the proportions:
    // if vSize is 400, 100, 100 and f comes out as 0.5, the size becomes 200, 50, 50.
    CommitPending(true);
    const Wm4::Vector3f vSize = GetSelectionSize();
    const float f = ComputeFitFactor(vSize, GetBuildVolume(), bNeverEnlarge);
    SetSelectionSize(Wm4::Vector3f(vSize[0] * f, vSize[1] * f, vSize[2] * f));
    CommitPending(true);
}

void PRXTool::FitToBuildVolume()
{
    if (m_vSelectedObjects.empty()) {
        return;
    }
    // Unlike ScaleToFit this may enlarge the selection too, and afterwards it places all print
    // objects. The null argument below drops their saved placements.
    ScaleSelectionToBuildVolume(false);
    ComputeBedTransform(m_vPrintObjects);
    NotifyListeners();
    RecordPlacement(m_vPrintObjects, nullptr);
}

void PRXTool::ScaleToFit()
{
    if (m_vSelectedObjects.empty()) {
        return;
    }
    // Scaled on the spot: the command is one step of its own.
    ScaleSelectionToBuildVolume(true);
    PushInteractionGuard();
}

// ---- carry-over snapshot ------------------------------------------------------------------

void PRXTool::SaveStateSnapshot()
{
    KeptCarryOver() = CarryOver{m_mapOriginalSurfaces, m_BedTransform, m_mapObjectStatus};
}

bool PRXTool::RestoreStateSnapshot()
{
    std::optional<CarryOver>& kept = KeptCarryOver();
    if (!kept) {
        return false;
    }
    // The entries are written over this tool's own one by one; objects the snapshot does not know
    // keep theirs. The slot is emptied at the end, so the next activation makes a placement of its
    // own unless a new snapshot is saved.
    m_BedTransform = kept->bedTransform;
    for (const auto& entry : kept->mapObjectStatus) {
        m_mapObjectStatus[entry.first] = entry.second;
    }
    for (const auto& entry : kept->mapOriginalSurfaces) {
        m_mapOriginalSurfaces[entry.first] = entry.second;
    }
    kept.reset();
    m_sigBrackwaterStateModified.Emit();
    return true;
}

void PRXTool::DiscardStateSnapshot() { KeptCarryOver().reset(); }

// ---- repair, hollow and thicken ---------------------------------------------------------------

void PRXTool::GetSelectedTriangleOffsets(std::vector<int>& vOffsets) const
{
    // Builds running sums with one entry more than there are objects: 100 and 50 triangles give 0,
    // 100, 150, so object j owns the range from entry j up to entry j + 1. An object without a
    // surface still gets an entry, with an empty range, which keeps the indices in step with the
    // selection. The values are appended, so the caller passes an empty list.
    int nTotal = 0;
    vOffsets.push_back(0);
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        const std::shared_ptr<xgm::GSurface> pSurface = pObject->GetSurface();
        nTotal += pSurface != nullptr ? static_cast<int>(pSurface->GetMesh()->GetTriangleCount()) : 0;
        vOffsets.push_back(nTotal);
    }
}

// Only reads the tool: the meshes are written into the job, and ApplyPrintJob is the one to change
// the objects. An object already repaired or without a surface stays in the list but is not sent,
// so items and selection keep the same order.
PrintJob PRXTool::BeginRepair() const
{
    PrintJob job;
    job.eKind = PrintJob::Repair;
    job.fScale = GetMillimetreScale();
    std::vector<int> vOffsets;
    GetSelectedTriangleOffsets(vOffsets);
    for (size_t j = 0; j < m_vSelectedObjects.size(); ++j) {
        const std::shared_ptr<fc::MeshSO>& pObject = m_vSelectedObjects[j];
        PrintJob::Item item;
        item.pObject = pObject;
        item.nOffset = vOffsets[j];
        item.nNextOffset = vOffsets[j + 1];
        item.bSend = !IsRepaired(pObject) && pObject->GetSurface() != nullptr;
        if (item.bSend) {
            ToAPIMesh(pObject->GetSurface(), item.record, job.fScale);
            item.record.material = GetObjectMaterial(pObject);
        }
        job.vItems.push_back(std::move(item));
    }
    return job;
}

PrintJob PRXTool::BeginHollowThicken(bool bHollow, bool bThicken, float fHollowValue, float fThickenValue) const
{
    PrintJob job;
    job.eKind = PrintJob::HollowThicken;
    job.bHollow = bHollow;
    job.bThicken = bThicken;
    job.fHollowValue = fHollowValue;
    job.fThickenValue = fThickenValue;
    job.fScale = GetMillimetreScale();
    const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
    job.fWallScale = float(xgm::GetUnitsConversionFactor(3, pManager != nullptr ? pManager->GetSceneUnits() : 3));
    Bwx::BrackwaterState state;
    Bwx::GetBrackwaterState(state);
    job.bBackEndRepairs = state.repair;
    std::vector<int> vOffsets;
    GetSelectedTriangleOffsets(vOffsets);
    for (size_t j = 0; j < m_vSelectedObjects.size(); ++j) {
        const std::shared_ptr<fc::MeshSO>& pObject = m_vSelectedObjects[j];
        PrintJob::Item item;
        item.pObject = pObject;
        item.nOffset = vOffsets[j];
        item.nNextOffset = vOffsets[j + 1];
        // Hollowing again starts from the surface without the earlier hollowing.
        const bool bDone = IsHollowed(pObject) || IsThickened(pObject);
        const auto itr = m_mapOriginalSurfaces.find(pObject);
        // The kept copy serves only while the object is hollowed or thickened, when the current
        // surface would be hollowed a second time. Once the hollowing is off, the copy may be
        // older than the surface, so the surface counts.
        std::shared_ptr<xgm::GSurface> pFrom = pObject->GetSurface();
        if (bDone && itr != m_mapOriginalSurfaces.end() && itr->second != nullptr) {
            pFrom = itr->second;
        }
        // Taking hollowing off concerns only the objects that have some.
        item.bSend = pFrom != nullptr && (bHollow || bThicken || bDone);
        if (item.bSend) {
            ToAPIMesh(pFrom, item.record, job.fScale);
            item.record.material = GetObjectMaterial(pObject);
        }
        job.vItems.push_back(std::move(item));
    }
    return job;
}

PrintJob PRXTool::BeginSupports() const
{
    PrintJob job;
    job.eKind = PrintJob::Supports;
    job.fScale = GetMillimetreScale();
    for (const std::shared_ptr<fc::MeshSO>& pObject : m_vSelectedObjects) {
        PrintJob::Item item;
        item.pObject = pObject;
        item.bSend = pObject->GetSurface() != nullptr;
        // An object not yet repaired is marked for repair along with its supports; ApplyPrintJob
        // then takes a repaired surface from pResult.
        item.bRepair = !IsRepaired(pObject);
        if (item.bSend) {
            ToAPIMesh(pObject->GetSurface(), item.record, job.fScale);
            item.record.material = GetObjectMaterial(pObject);
        }
        job.vItems.push_back(std::move(item));
    }
    return job;
}

int PRXTool::ApplyPrintJob(const PrintJob& job)
{
    // A cancelled job changes nothing and reports 0, the same as a run without failures.
    if (job.bCancelled) {
        return 0;
    }
    // The run is an undo step of its own, apart from whatever the history
    // holds open before it (the tool's own start among them): its first
    // recorded change closes that step.
    bool bStepOpen = false;
    const auto openStep = [this, &bStepOpen] {
        if (!bStepOpen) {
            PushInteractionGuard();
            bStepOpen = true;
        }
    };
    // Taken before ClearSupports below, so that undo can bring back the supports the run replaces.
    std::vector<PrintObjectState> vBefore(job.vItems.size());
    for (size_t i = 0; i < job.vItems.size(); ++i) {
        GetObjectState(job.vItems[i].pObject, vBefore[i]);
    }
    int nFailed = 0;
    // The old supports go from the job's objects up front, also from those that get no new ones.
    if (job.eKind == PrintJob::Supports) {
        std::vector<std::shared_ptr<fc::MeshSO>> vObjects;
        for (const PrintJob::Item& item : job.vItems) {
            vObjects.push_back(item.pObject);
        }
        ClearSupports(vObjects);
    }
    for (const PrintJob::Item& item : job.vItems) {
        if (!item.bSend) {
            continue;
        }
        const std::shared_ptr<fc::MeshSO>& pObject = item.pObject;
        PrintObjectStatus status = GetObjectStatus(pObject);
        if (job.eKind == PrintJob::Supports) {
            if (item.pResult != nullptr) {
                openStep();
                pObject->ReplaceSurface(item.pResult, true);  // repaired for its supports
                status.bRepaired = true;
                status.pSavedPlacement = nullptr;
                m_mapObjectStatus[pObject] = status;
            }
            if (item.bFailed) {
                ++nFailed;
                break;  // the later objects were not sent
            }
            if (item.pSupports != nullptr) {
                TagAsSupports(*item.pSupports);
                m_mapSupportSurfaces[pObject] = item.pSupports;
            }
            continue;
        }
        if (job.eKind == PrintJob::HollowThicken) {
            const bool bDone = status.bHollowed || status.bThickened;
            const auto itr = m_mapOriginalSurfaces.find(pObject);
            const bool bHasOriginal = itr != m_mapOriginalSurfaces.end() && itr->second != nullptr;
            if (item.bFailed) {
                ++nFailed;
                continue;  // as it was, with its status
            }
            // A copy is made only if the object is not hollowed or thickened yet, or has no copy.
            // Renewing it on a second run would store the hollowed surface as the original, and
            // the hollowing could no longer be taken off.
            if (!bDone || !bHasOriginal) {
                // The surface as it is now is the one without hollowing.
                if (pObject->GetSurface() != nullptr) {
                    m_mapOriginalSurfaces[pObject] = std::make_shared<xgm::GSurface>(*pObject->GetSurface());
                }
            }
            std::shared_ptr<xgm::GSurface> pNew = item.pResult;
            if (pNew == nullptr && m_mapOriginalSurfaces[pObject] != nullptr) {
                // The hollowing taken off: a copy of the kept surface, which
                // stays the tool's, replaces the hollowed one.
                pNew = std::make_shared<xgm::GSurface>(*m_mapOriginalSurfaces[pObject]);
            }
            if (pNew != nullptr && pNew != pObject->GetSurface()) {
                openStep();
                pObject->ReplaceSurface(pNew, true);
            }
            // What is switched off gets the bed's threshold as its value, the same one
            // SelectionValue falls back to.
            const float fDefault = float(Bed()->GetThinnessThreshold());
            status.bRepaired = true;
            status.bHollowed = job.bHollow;
            status.fHollowValue = job.bHollow ? job.fHollowValue : fDefault;
            status.bThickened = job.bThicken;
            status.fThickenValue = job.bThicken ? job.fThickenValue : fDefault;
            m_mapObjectStatus[pObject] = status;
            continue;
        }
        if (item.bFailed || item.pResult == nullptr) {
            ++nFailed;  // not repaired: it says so and stays marked so
            continue;
        }
        openStep();
        pObject->ReplaceSurface(item.pResult, true);  // the back end's normals
        // A fresh status takes the place of the old one, whose hollow and thicken values belonged
        // to the replaced surface. The saved placement is carried over, because putting in the
        // repaired surface is not a move.
        PrintObjectStatus repaired = PrintObjectStatus::Plain(true, float(Bed()->GetThinnessThreshold()));
        repaired.pSavedPlacement = status.pSavedPlacement;
        m_mapObjectStatus[pObject] = repaired;
    }
    if (job.eKind == PrintJob::Supports) {
        RebuildSupportPreview();
    }
    // What the run changed of the objects in the tool undoes with their surfaces.
    auto pChange = std::make_shared<PrintJobChange>();
    // Paired with vBefore by index. A step is opened for these states only if the change is not
    // empty, so a run that altered nothing leaves no undo step.
    for (size_t i = 0; i < job.vItems.size(); ++i) {
        PrintObjectState after;
        GetObjectState(job.vItems[i].pObject, after);
        pChange->Add(job.vItems[i].pObject, vBefore[i], after);
    }
    if (!pChange->IsEmpty()) {
        openStep();
        PushToolStateChange(pChange, false);
    }
    // Closes the run's step, so that the next edit does not join it.
    if (bStepOpen) {
        PushInteractionGuard();
    }
    // The surfaces may have new bounds, so the snapshot with its centre and size is made again.
    m_PrintTransform = MakeTransformSnapshot();
    NotifyListeners();
    m_sigBrackwaterStateModified.Emit();
    return nFailed;
}

// The saved placement is left out: it belongs to moves and not to job results, and PutObjectState
// keeps the object's present one. Missing entries read as null, which PutObjectState turns back
// into no entry.
void PRXTool::GetObjectState(const std::shared_ptr<fc::MeshSO>& pObject, PrintObjectState& state) const
{
    state.status = GetObjectStatus(pObject);
    state.status.pSavedPlacement = nullptr;
    const auto itKept = m_mapOriginalSurfaces.find(pObject);
    state.pKept = itKept != m_mapOriginalSurfaces.end() ? itKept->second : nullptr;
    const auto itSupports = m_mapSupportSurfaces.find(pObject);
    state.supports.pSurface = itSupports != m_mapSupportSurfaces.end() ? itSupports->second : nullptr;
    const auto itGraph = m_mapSupportGraphs.find(pObject);
    state.supports.pGraph = itGraph != m_mapSupportGraphs.end() ? itGraph->second : nullptr;
}

void PRXTool::PutObjectState(const std::shared_ptr<fc::MeshSO>& pObject, const PrintObjectState& state)
{
    PrintObjectStatus status = state.status;
    status.pSavedPlacement = GetObjectStatus(pObject).pSavedPlacement;
    m_mapObjectStatus[pObject] = status;
    if (state.pKept != nullptr) {
        m_mapOriginalSurfaces[pObject] = state.pKept;
    } else {
        m_mapOriginalSurfaces.erase(pObject);
    }
    // Supports and graph are erased first and put back only if the state has them, so nothing of
    // the other state is left over.
    m_mapSupportSurfaces.erase(pObject);
    m_mapSupportGraphs.erase(pObject);
    if (state.supports.pSurface != nullptr) {
        m_mapSupportSurfaces[pObject] = state.supports.pSurface;
    }
    if (state.supports.pGraph != nullptr) {
        m_mapSupportGraphs[pObject] = state.supports.pGraph;
    }
}

void PRXTool::OnObjectStatesPut()
{
    // PutObjectState writes the maps alone; the preview built from them and the listeners are
    // brought up to date here.
    RebuildSupportPreview();
    NotifyListeners();
    m_sigBrackwaterStateModified.Emit();
}

// Collects, runs and applies the job in one call. The result is the number of objects that failed,
// and 0 for a cancelled run.
int PRXTool::RepairSelection(xgm::ProgressMonitor* pMonitor)
{
    PrintJob job = BeginRepair();
    RunPrintJob(job, pMonitor);
    return ApplyPrintJob(job);
}

// With both flags false the run takes existing hollowing and thickening off: BeginHollowThicken
// then sends only the objects that have some, starting from the kept copy where there is one.
int PRXTool::HollowThicken(bool bHollow, bool bThicken, float fHollowValue, float fThickenValue,
                           xgm::ProgressMonitor* pMonitor)
{
    PrintJob job = BeginHollowThicken(bHollow, bThicken, fHollowValue, fThickenValue);
    RunPrintJob(job, pMonitor);
    return ApplyPrintJob(job);
}

}  // namespace prx
