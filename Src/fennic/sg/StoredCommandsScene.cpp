// Scene commands (category 6): clearing, opening, appending, saving and
// exporting files, listing, selecting, naming, finding, showing and hiding
// objects, pivots, screenshots, packed mesh files and live-mesh ports.
#include <cstdio>
#include <memory>
#include <string>

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "core/PackedLiveMesh.h"
#include "core/fcTranslation.h"
#include "geometry/Frame3.h"
#include "mesh/surface/GSurface.h"
#include "sg/LiveMeshManager.h"
#include "sg/LiveMeshPort.h"
#include "sg/LiveMeshSO.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/StoredCommandsValues.h"

namespace fc {
namespace {

using SC = StoredCommands;
using namespace StoredCommandsValues;

Wm4::Vector3f ToVector3f(const SC::Vector& v) { return Wm4::Vector3f(v.x, v.y, v.z); }

// The record's frame, each axis normalised.
xgm::Frame3f ToFrame(const SC::Frame& f)
{
    return xgm::Frame3f(ToVector3f(f.vOrigin), ToVector3f(f.vX), ToVector3f(f.vY), ToVector3f(f.vZ));
}

// Appends while there is room and drops the ID silently once the list is full. The test for a
// negative count keeps a bad nCount from indexing before the array. It continues from the count
// already in the list, so a caller wanting a fresh list resets nCount first.
void AppendID(SC::IntList& list, int32_t nID)
{
    if (list.nCount >= 0 && list.nCount < SC::IntListRoom)
        list.pData[list.nCount++] = nID;
}

// The value at a position of the argument list, or -1 past its end (no
// object has that ID).
int32_t ArgumentID(const SC::IntList& list, int nPosition)
{
    // Callers can look up a missing argument without a check of their own, since the -1 leads to a
    // null object. For a list with nCount 1, position 0 gives the stored ID and position 1 gives
    // -1.
    return nPosition < list.nCount && nPosition < SC::IntListRoom ? list.pData[nPosition] : -1;
}

void ListObjects(const Scene::ObjectList& vObjects, SC::SceneResult& r)
{
    // Starts from an empty list so that IDs from an earlier result do not remain in front.
    r.vIntList.nCount = 0;
    for (const std::shared_ptr<SceneObject>& pObject : vObjects)
        AppendID(r.vIntList, pObject->GetID());
    // Success depends on there being objects, not on how many fitted: an empty scene or selection
    // gives 0, while a list cut off at its room still gives 1.
    r.bOK = vObjects.empty() ? 0 : 1;
}

void Import(StoredCommandsContext& context, const std::string& sPath, bool bAsReference, SC::SceneResult& r)
{
    StoredCommandsContext::ObjectList vObjects;
    // A failed import leaves the ID list alone. A successful one may bring in several objects, and
    // the ID of each is reported as far as the list has room.
    if (!context.ImportMeshFile(sPath, bAsReference, vObjects)) {
        r.bOK = 0;
        return;
    }
    r.bOK = 1;
    for (const std::shared_ptr<SceneObject>& pObject : vObjects)
        AppendID(r.vIntList, pObject->GetID());
}

// Walks the requested IDs and skips those without an object. For {7, 99, 8} with no object 99,
// object 7 is selected with the flag true, object 8 with false, and the result lists 7 and 8. The
// flag belongs to the first object found, not to the first ID given, so a bad leading ID does not
// use it up. If nothing is found, SelectObject is not called at all and bOK is 0.
void SelectByID(Scene& scene, const SC::IntList& ids, SC::SceneResult& r)
{
    bool bFirst = true;
    const int nCount = std::min(std::max(ids.nCount, 0), SC::IntListRoom);
    for (int i = 0; i < nCount; ++i) {
        const std::shared_ptr<SceneObject> pObject = scene.FindObjectByID(ids.pData[i]);
        if (pObject == nullptr)
            continue;
        scene.SelectObject(pObject, false, bFirst);
        bFirst = false;
        AppendID(r.vIntList, pObject->GetID());
    }
    r.bOK = bFirst ? 0 : 1;
}

void ShowOrHide(StoredCommandsContext& context, Scene& scene, const SC::IntList& ids, bool bShow)
{
    const int nCount = std::min(std::max(ids.nCount, 0), SC::IntListRoom);
    for (int i = 0; i < nCount; ++i) {
        // Unknown IDs are passed over without being reported; the caller sets bOK to 1 in any
        // case.
        if (const std::shared_ptr<SceneObject> pObject = scene.FindObjectByID(ids.pData[i])) {
            if (bShow)
                scene.ShowObject(pObject);
            else
                scene.HideObject(pObject);
        }
    }
    // One notification after the loop covers the whole batch, and it is sent even if no ID
    // matched.
    context.ObjectVisibilityChanged();
}

void CreatePivot(Scene& scene, const SC::Frame& frame, SC::SceneResult& r)
{
    auto pPivot = std::make_shared<PivotSO>();
    pPivot->SetFrame(ToFrame(frame));
    // The pivot joins the scene before it is named, because the name is assigned through the
    // scene. Its ID is reported last.
    scene.AddSceneObject(pPivot, false);
    scene.SetObjectName(pPivot, scene.GenerateNumberedName(QtTranslationProvider::TranslateToWString("Pivot")), true);
    r.bOK = 1;
    AppendID(r.vIntList, pPivot->GetID());
}

// Argument 0 is the pivot and argument 1 the new parent. Leaving out the second argument, or
// giving an ID that is not a transformable object, detaches the pivot and still counts as success.
// The comparison with pPivot keeps a pivot from becoming its own parent; that request detaches it
// as well.
void LinkPivot(Scene& scene, const SC::IntList& ids, SC::SceneResult& r)
{
    r.bOK = 0;
    const auto pPivot = std::dynamic_pointer_cast<PivotSO>(scene.FindObjectByID(ArgumentID(ids, 0)));
    if (pPivot == nullptr)
        return;
    const auto pParent = std::dynamic_pointer_cast<TransformableSceneObject>(scene.FindObjectByID(ArgumentID(ids, 1)));
    if (pParent != nullptr && pParent != pPivot)
        pPivot->SetParentSO(pParent);
    else
        pPivot->DetachFromParent();
    r.bOK = 1;
}

void AppendPackedMesh(Scene& scene, const std::string& sPath, SC::SceneResult& r)
{
    r.bOK = 0;
    PackedLiveMesh record;
    if (!ReadPackedLiveMeshFile(sPath.c_str(), record))
        return;
    auto pSurface = std::make_shared<xgm::GSurface>();
    const bool bUnpacked = UnpackLiveMesh(record, *pSurface->GetMesh(), nullptr);
    // The record's arrays are released before the outcome is examined, so the failing path frees
    // them too. This is possible because the mesh has already been filled from them.
    record.FreeArrays();
    if (!bUnpacked)
        return;
    auto pMesh = std::make_shared<MeshSO>();
    pMesh->SetSurface(pSurface);
    pMesh->SetFileTransform(scene.GetSceneTransform(), true);
    scene.AddSceneObject(pMesh, false);
    // Every name in use can be passed over; the object count bounds the search.
    const size_t nMax = scene.GetObjects().size() + 1;
    for (size_t n = 1; n <= nMax; ++n) {
        char sName[32];
        // The buffer holds the longest case: 10 letters, up to 20 digits for a 64-bit number and
        // the NUL make 31 of 32 characters.
        std::snprintf(sName, sizeof(sName), "PackedMesh%zu", n);
        if (scene.SetObjectName(pMesh, WidenText(sName), true))
            break;
    }
    r.bOK = 1;
    AppendID(r.vIntList, pMesh->GetID());
}

void WritePackedMesh(Scene& scene, const SC::SceneArgs& a, SC::SceneResult& r)
{
    r.bOK = 0;
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(scene.FindObjectByID(ArgumentID(a.vIntList, 0)));
    const std::string sPath = ArgumentText(a.sString);
    // All the conditions are tested before anything is packed, so an unknown ID, an object that is
    // no mesh or an empty path creates no file.
    if (pMesh == nullptr || pMesh->GetSurface() == nullptr || sPath.empty())
        return;
    PackedLiveMesh record;
    // Takes the mesh from scene coordinates back to file coordinates, the opposite of the scene
    // transform that AppendPackedMesh gives a mesh it loads.
    const xgm::XForm3d toFile = scene.GetSceneTransform().GetInverse();
    PackLiveMesh(*pMesh->GetSurface()->GetMesh(), record, &toFile);
    // The write result is stored first and the arrays are freed afterwards, whether the write
    // succeeded or not.
    r.bOK = WritePackedLiveMeshFile(sPath.c_str(), record) ? 1 : 0;
    record.FreeArrays();
}

void OpenInputPort(StoredCommandsContext& context, Scene& scene, const std::string& sName, SC::SceneResult& r)
{
    r.bOK = 0;
    const std::shared_ptr<LiveMeshManager> pManager = context.GetLiveMeshManager();
    // A missing manager and a refused request both end as a null port, and then no object is added
    // to the scene.
    const std::shared_ptr<LiveMeshPort> pPort = pManager ? pManager->RequestNewInputPort(sName) : nullptr;
    if (pPort == nullptr)
        return;
    auto pObject = std::make_shared<LiveMeshSO>();
    pObject->SetPort(pPort);
    scene.AddSceneObject(pObject, false);
    r.bOK = 1;
    AppendID(r.vIntList, pObject->GetID());
    // Reports the name held by the port rather than the requested one, so the client should use
    // this text for later port commands.
    SetResultText(r.sString, pPort->GetName());
}

void OpenTrackedPort(StoredCommandsContext& context, Scene& scene, const SC::SceneArgs& a, SC::SceneResult& r)
{
    r.bOK = 0;
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(scene.FindObjectByID(ArgumentID(a.vIntList, 0)));
    const std::shared_ptr<LiveMeshManager> pManager = context.GetLiveMeshManager();
    if (pMesh == nullptr || pManager == nullptr)
        return;
    // The second list entry is passed along as a number; if the client left it out, the manager
    // receives -1. Unlike OpenInputPort, this adds no scene object, so just the port's name is
    // returned.
    const std::shared_ptr<LiveMeshPort> pPort =
        pManager->RequestNewTrackedMeshPort(ArgumentText(a.sString), pMesh, ArgumentID(a.vIntList, 1));
    if (pPort != nullptr) {
        r.bOK = 1;
        SetResultText(r.sString, pPort->GetName());
    }
}

}  // namespace

namespace StoredCommandsExecutor {

// Runs the scene command at nIndex and writes its outcome into the same record. The return value
// says whether the command was dispatched: it is false for a bad index, another category or no
// scene. Whether the command worked is in r.bOK, so a failed save returns true with bOK 0.
// Sub-types that do not set bOK, and unknown ones, leave it as it was.
bool ExecuteSceneCommand(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    if (nIndex >= commands.Count())
        return false;
    SC::Command& cmd = commands.At(nIndex);
    if (cmd.eType != SC::SceneCommand)
        return false;
    const std::shared_ptr<Scene> pScene = context.GetScene();
    if (pScene == nullptr)
        return false;
    // pScene shares ownership for the whole call, so this reference stays valid even if a command
    // makes the context let go of the scene.
    Scene& scene = *pScene;
    const SC::SceneArgs& a = cmd.c.scene;
    SC::SceneResult& r = cmd.r.scene;
    const std::string sText = ArgumentText(a.sString);
    // The manager is requested just for the range of port sub-types that may use it here.
    // Sub-types 23 and 27 ask the context themselves inside their helpers.
    const std::shared_ptr<LiveMeshManager> pPorts = a.eType >= 24 && a.eType <= 28 ? context.GetLiveMeshManager()
                                                                                   : nullptr;
    switch (a.eType) {
        case 0:
            scene.RemoveAll();
            // Clearing the history after the removal also discards whatever the removal itself
            // recorded there.
            context.ClearHistory();
            r.vIntList.nCount = 0;
            break;
        case 1: Import(context, sText, false, r); break;
        case 2: r.bOK = context.OpenSceneFile(sText) ? 1 : 0; break;
        case 3: r.bOK = context.SaveSceneFile(sText) ? 1 : 0; break;
        case 4: {
            // Works on a copy of the selection, so the exported list stays fixed while the export
            // runs.
            const Scene::ObjectList vSelection = scene.GetSelection();
            r.bOK = context.ExportObjects(sText, vSelection) ? 1 : 0;
            break;
        }
        case 5: ListObjects(scene.GetObjects(), r); break;
        case 6: ListObjects(scene.GetSelection(), r); break;
        case 7: SelectByID(scene, a.vIntList, r); break;
        case 8: context.InvokeMainWindowSlot("OnSetTargetSurface"); break;
        case 9: context.InvokeMainWindowSlot("OnClearTargetSurface"); break;
        case 10: context.InvokeMainWindowSlot("OnBeginDeleteSelectedObjects"); break;
        case 11:
            if (const std::shared_ptr<SceneObject> pObject = scene.FindObjectByID(ArgumentID(a.vIntList, 0))) {
                r.bOK = 1;
                SetResultText(r.sString, NarrowText(pObject->GetName()));
            } else {
                r.bOK = 0;
            }
            break;
        case 12: {
            const std::shared_ptr<SceneObject> pObject = scene.FindObjectByID(ArgumentID(a.vIntList, 0));
            // Naming can fail although the object exists, when the scene refuses the name; both
            // cases give bOK 0.
            r.bOK = pObject != nullptr && scene.SetObjectName(pObject, WidenText(sText), true) ? 1 : 0;
            break;
        }
        case 13:
            if (const std::shared_ptr<SceneObject> pObject = scene.FindObjectByName(WidenText(sText))) {
                AppendID(r.vIntList, pObject->GetID());
                r.bOK = 1;
            } else {
                r.bOK = 0;
            }
            break;
        // A write that fails says so.
        case 14: r.bOK = !sText.empty() && context.SaveScreenshot(sText) ? 1 : 0; break;
        case 15:
            ShowOrHide(context, scene, a.vIntList, true);
            r.bOK = 1;
            break;
        case 16:
            ShowOrHide(context, scene, a.vIntList, false);
            r.bOK = 1;
            break;
        case 17:
            context.InvokeMainWindowSlot("OnShowAll");
            r.bOK = 1;
            break;
        case 18: Import(context, sText, true, r); break;
        case 19: CreatePivot(scene, a.fFrame, r); break;
        case 20: LinkPivot(scene, a.vIntList, r); break;
        case 21: AppendPackedMesh(scene, sText, r); break;
        case 22: WritePackedMesh(*context.GetScene(), a, r); break;
        case 23: OpenInputPort(context, scene, sText, r); break;
        // The port calls report success differently: lock and unlock succeed with 0, a read with a
        // nonzero or true result, and a close with a zero or false one. Each line turns its own
        // convention into bOK 1, so the tests cannot be made alike. A missing manager gives 0
        // throughout.
        case 24: r.bOK = pPorts != nullptr && pPorts->RequestPortLock(sText) == 0 ? 1 : 0; break;
        case 25: r.bOK = pPorts != nullptr && pPorts->RequestPortUnlock(sText) == 0 ? 1 : 0; break;
        case 26: r.bOK = pPorts != nullptr && pPorts->RequestPortRead(sText) ? 1 : 0; break;
        case 27: OpenTrackedPort(context, scene, a, r); break;
        case 28: r.bOK = pPorts != nullptr && !pPorts->ClosePort(sText) ? 1 : 0; break;
        default: break;
    }
    return true;
}

}  // namespace StoredCommandsExecutor

}  // namespace fc
