/*
 * Holds the objects of a scene and the state built around them: an index of names, the selection,
 * the projection target, the grid spacing and the scene transform. Adding an object connects its
 * history and change signals to the scene, which passes changes on and pushes nodes to the action
 * history. Edits made here update the state and record a node; undo and redo return through
 * ApplySceneAction, and recording is off meanwhile. The object list and the two name maps describe
 * the same entries and have to be changed together.
 */
#include "SceneGraph/Scene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cwchar>
#include <limits>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SOFactory.h"
#include "SceneGraph/SceneHistoryNodes.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/SemanticDB.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/LengthUnits.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

constexpr int32_t kMillimeters = 3;

// Grid spacings the scene chooses from, in world units (or one over them for
// small extents).
const double kGridCandidates[] = {1, 4, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000};
// Does two jobs in ComputeGridIncrement: the cell count that the chosen spacing should come
// closest to, and the extent from which spacings are whole units instead of fractions of one.
constexpr double kGridCellsAcross = 8.0;

// Takes out one entry only. An object may be listed more than once, and the name index counts its
// entries one by one.
void EraseFirst(Scene::ObjectList& vList, const std::shared_ptr<SceneObject>& pObject)
{
    const auto it = std::find(vList.begin(), vList.end(), pObject);
    if (it != vList.end()) {
        vList.erase(it);
    }
}

bool Contains(const Scene::ObjectList& vList, const std::shared_ptr<SceneObject>& pObject)
{
    return std::find(vList.begin(), vList.end(), pObject) != vList.end();
}

// Calls f on every listener in address order; the next one is looked up after
// each call, so a listener may remove itself or others while it is told.
template <class F>
void ForEachListener(const std::set<Scene::IListener*>& sListeners, F f)
{
    auto it = sListeners.begin();
    while (it != sListeners.end()) {
        Scene::IListener* pListener = *it;
        f(pListener);
        // Searching by address works even when pListener has just been erased, where stepping the
        // old iterator would not. A listener added during the round is reached only if its address
        // is higher.
        it = sListeners.upper_bound(pListener);
    }
}

std::wstring NumberSuffix(const wchar_t* pFormat, uint32_t n)
{
    // The longest result, " (4294967295)", has 13 characters and fits with room to spare.
    wchar_t buffer[32];
    std::swprintf(buffer, 32, pFormat, n);
    return buffer;
}

// Splits a name of the form base + " (n)" (n decimal, 1 or more) into its
// base and n; false for any other name.
bool SplitNumberedName(const std::wstring& sName, std::wstring& sBase, uint32_t& n)
{
    // Four characters is the length of " (1)", the shortest name that passes, with an empty base.
    if (sName.size() < 4 || sName.back() != L')') {
        return false;
    }
    const size_t nOpen = sName.rfind(L'(');
    // The last test turns away "()", which has no digits between the parentheses.
    if (nOpen == std::wstring::npos || nOpen == 0 || sName[nOpen - 1] != L' ' || nOpen + 2 == sName.size()) {
        return false;
    }
    uint64_t nValue = 0;
    for (size_t i = nOpen + 1; i + 1 < sName.size(); ++i) {
        if (sName[i] < L'0' || sName[i] > L'9') {
            return false;
        }
        // The range is tested after each digit, so the 64-bit value is at most 4294967295 before
        // it is multiplied and cannot overflow, however many digits follow.
        nValue = nValue * 10 + static_cast<uint64_t>(sName[i] - L'0');
        if (nValue > std::numeric_limits<uint32_t>::max()) {
            return false;
        }
    }
    // The space before the parenthesis is dropped as well: "Part (12)" has its parenthesis at
    // index 5, so the base is the first 4 characters, "Part", and n is 12.
    sBase = sName.substr(0, nOpen - 1);
    n = static_cast<uint32_t>(nValue);
    return true;
}

}  // namespace

Scene::Scene() : m_pFactory(std::make_shared<SOFactory>()), m_pSemanticDB(std::make_shared<SemanticDB>(this))
{
    ResetDefaultBounds();
}

Scene::~Scene() { xgm::DebugPrintf("[Scene::~Scene] Scene Destroyed\n"); }

// ---- objects --------------------------------------------------------------------------

void Scene::AddSceneObject(const std::shared_ptr<SceneObject>& pObject, bool bSelect)
{
    if (!pObject) {
        return;
    }
    // A scene that no shared_ptr owns passes an empty pointer here, and the slots connected below
    // then do nothing.
    pObject->SetScene(weak_from_this().lock());
    // Worked out before the object is appended, because an empty list is what marks the first
    // object of a scene.
    const SOChangedFlagSet flags = m_vObjects.empty() ? (SOAdded | SOSceneRead) : SOAdded;
    pObject->PushOwner(this);
    m_vObjects.push_back(pObject);
    // Indexed before anyone is told, so that listeners can find the object by name and
    // SelectObject below accepts it.
    IndexObject(*pObject);

    // The slots hold the scene weakly: objects must not keep their scene alive.
    const std::weak_ptr<Scene> pWeakScene = weak_from_this();
    pObject->GetHistorySignal().Connect([pWeakScene](std::shared_ptr<SOHistoryNode> pNode) {
        if (const std::shared_ptr<Scene> pScene = pWeakScene.lock()) {
            pScene->PushObjectHistory(pNode);
        }
    });
    pObject->GetChangedSignal().Connect([pWeakScene](std::shared_ptr<SceneObject> pChanged, SOChangedFlagSet changed) {
        if (const std::shared_ptr<Scene> pScene = pWeakScene.lock()) {
            pScene->OnObjectChanged(pChanged, changed);
        }
    });

    // Only the first object fits the grid to the scene; later ones leave the spacing alone.
    if (flags & SOSceneRead) {
        UpdateGridIncrement(2.0f);
    }
    NotifyObjectChanged(pObject, flags);
    RecordExistenceChange(pObject, true);
    // Selected after the addition is recorded, so that undoing in reverse deselects the object
    // before it takes it out.
    if (bSelect) {
        SelectObject(pObject, false, false);
    }
}

std::shared_ptr<DecalSO> Scene::AddDecalSO(const std::shared_ptr<SceneObject>& pTarget, bool bSelect)
{
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(pTarget);
    if (!pMesh) {
        return nullptr;
    }
    auto pDecal = std::make_shared<DecalSO>(pMesh);
    // Listed as a decal first, so that IsDecal already holds for listeners that hear of the
    // addition.
    m_vDecals.push_back(pDecal);
    AddSceneObject(pDecal, bSelect);
    return pDecal;
}

void Scene::OnObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags)
{
    m_ForwardedChangeSignal.Emit(pObject, flags);
    m_bModified = true;
    // An object asks for its own removal with this flag. It is served last, so that receivers of
    // the forwarded signal still find the object in the scene.
    if (flags & SORemovalRequest) {
        RemoveSceneObject(pObject);
    }
}

void Scene::RemoveSceneObject(const std::shared_ptr<SceneObject>& pObject)
{
    // Deselected first, so that undo puts the object back before it selects it again.
    DeselectObject(pObject);
    const bool bWasInScene = IsInObjects(pObject);
    EraseFirst(m_vObjects, pObject);
    EraseFirst(m_vDecals, pObject);
    // An empty pointer and an object that is not in the scene end here, with no signal and no
    // existence node.
    if (!bWasInScene) {
        return;
    }
    UnindexObject(*pObject);
    // Followers such as pivots unlink while they hear this. Their nodes then precede the existence
    // node, and undoing in reverse restores this object before a follower looks it up by ID.
    pObject->GetRemovedSignal().Emit(pObject);
    pObject->Disconnect();
    NotifyObjectChanged(pObject, SORemoved);
    RecordExistenceChange(pObject, false);
}

void Scene::RemoveAll()
{
    // Selection and target go first, while the objects are still listed, and record their own
    // nodes ahead of the removals.
    ClearSelection();
    ClearProjectionTarget();
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        pObject->PopOwner();
        pObject->Disconnect();
        RecordExistenceChange(pObject, false);
    }
    m_vObjects.clear();
    m_vDecals.clear();
    m_mIndexedObjects.clear();
    m_mNameEntries.clear();
    m_mUniqueNameStarts.clear();
    m_pSemanticDB = std::make_shared<SemanticDB>(this);
    // One call stands for the whole scene: the loop above neither tells listeners about single
    // objects nor emits their removed signals.
    ForEachListener(m_sListeners, [](IListener* pListener) { pListener->OnSceneCleared(); });
    m_SceneClearedSignal.Emit();
    m_bModified = true;
}

void Scene::Clear()
{
    RemoveAll();
    // Assigned directly, so no settings signal goes out for these three.
    m_fGridIncrement = 1.0;
    m_fWorldUnitsScale = 1.0;
    m_nUnits = kMillimeters;
}

std::shared_ptr<SceneObject> Scene::FindObjectByID(int32_t nID)
{
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        if (pObject->GetID() == nID) {
            return pObject;
        }
    }
    return nullptr;
}

std::shared_ptr<SceneObject> Scene::FindObjectByName(const std::wstring& sName) const
{
    // The index answers a miss without a scan. This relies on every rename reaching
    // OnObjectNameChanged.
    if (!IsNameTaken(sName)) {
        return nullptr;
    }
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        if (pObject->GetName() == sName) {
            return pObject;
        }
    }
    return nullptr;
}

std::shared_ptr<SceneObject> Scene::FindObjectByUUID(const std::string& sUUID) const
{
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        if (pObject->GetUUID() == sUUID) {
            return pObject;
        }
    }
    return nullptr;
}

void Scene::FindObjectsByNameSubstring(const std::wstring& sText, ObjectList& vFound) const
{
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        // Case counts, and an empty text matches every object. Matches are appended; what vFound
        // already held stays.
        if (pObject->GetName().find(sText) != std::wstring::npos) {
            vFound.push_back(pObject);
        }
    }
}

bool Scene::IsDecal(const std::shared_ptr<SceneObject>& pObject) const { return Contains(m_vDecals, pObject); }

bool Scene::ShowObject(const std::shared_ptr<SceneObject>& pObject)
{
    if (!IsInObjects(pObject)) {
        return false;
    }
    pObject->SetVisible(true);
    return true;
}

bool Scene::HideObject(const std::shared_ptr<SceneObject>& pObject)
{
    if (!IsInObjects(pObject)) {
        return false;
    }
    pObject->SetVisible(false);
    return true;
}

void Scene::ShowAllObjects()
{
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        pObject->SetVisible(true);
    }
}

Wm4::AxisAlignedBox3f Scene::GetBounds(bool bAllowCached)
{
    if (m_vObjects.empty()) {
        return m_DefaultBounds;
    }
    // Starts from a real object's box, since merging into the default box would pull the world
    // origin in. Boxes spanning 5 to 6 and 8 to 9 give 5 to 9. Hidden objects count too.
    Wm4::AxisAlignedBox3f box = m_vObjects.front()->GetBounds(bAllowCached);
    for (size_t i = 1; i < m_vObjects.size(); ++i) {
        const Wm4::AxisAlignedBox3f other = m_vObjects[i]->GetBounds(bAllowCached);
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], other.Min[k]);
            box.Max[k] = std::max(box.Max[k], other.Max[k]);
        }
    }
    return box;
}

void Scene::ResetDefaultBounds() { m_DefaultBounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0); }

bool Scene::IsInObjects(const std::shared_ptr<SceneObject>& pObject) const
{
    return pObject != nullptr && m_mIndexedObjects.count(pObject.get()) != 0;
}

// ---- the index of names ---------------------------------------------------------------

void Scene::IndexObject(const SceneObject& object)
{
    IndexedName& indexed = m_mIndexedObjects[&object];
    // The name is read for the first entry only. Further entries are counted under the name
    // already indexed, so that an object named "A" and listed twice gives "A" a count of 2.
    if (indexed.nEntries == 0) {
        indexed.sName = object.GetName();
    }
    ++indexed.nEntries;
    CountName(indexed.sName, 1);
}

void Scene::UnindexObject(const SceneObject& object)
{
    const auto it = m_mIndexedObjects.find(&object);
    if (it == m_mIndexedObjects.end()) {
        return;
    }
    // Uses the indexed name and not the object's current one, because the count was made under the
    // indexed name.
    UncountName(it->second.sName, 1);
    if (--it->second.nEntries == 0) {
        m_mIndexedObjects.erase(it);
    }
}

void Scene::OnObjectNameChanged(SceneObject& object)
{
    const auto it = m_mIndexedObjects.find(&object);
    if (it == m_mIndexedObjects.end()) {
        return;
    }
    std::wstring sName = object.GetName();
    // SetObjectName may bring the same change here a second time; an equal name ends it, so that
    // nothing is counted twice.
    if (sName == it->second.sName) {
        return;
    }
    // All entries of the object move at once: one listed twice takes 2 from the old name and adds
    // 2 to the new. The indexed name is replaced last, since this line still needs it.
    UncountName(it->second.sName, it->second.nEntries);
    CountName(sName, it->second.nEntries);
    it->second.sName = std::move(sName);
}

void Scene::CountName(const std::wstring& sName, uint32_t nEntries) { m_mNameEntries[sName] += nEntries; }

void Scene::UncountName(const std::wstring& sName, uint32_t nEntries)
{
    const auto it = m_mNameEntries.find(sName);
    if (it == m_mNameEntries.end()) {
        return;
    }
    if (it->second > nEntries) {
        it->second -= nEntries;
        return;
    }
    // Erased and not left at zero, because IsNameTaken only asks whether the key exists. The name
    // is still read below, so callers must not pass a reference to the map's own key.
    m_mNameEntries.erase(it);
    // A freed numbered name may be the first free one of its base again.
    std::wstring sBase;
    uint32_t n = 0;
    if (SplitNumberedName(sName, sBase, n)) {
        const auto start = m_mUniqueNameStarts.find(sBase);
        if (start != m_mUniqueNameStarts.end() && n < start->second) {
            // Only ever lowered here. With "Part (1)" to "Part (3)" taken and a start of 3,
            // freeing "Part (2)" sets it to 2, and the next unique name fills that gap.
            start->second = n;
        }
    }
}

bool Scene::IsNameTaken(const std::wstring& sName) const { return m_mNameEntries.count(sName) != 0; }

// ---- selection and projection target ----------------------------------------------------

void Scene::SelectObject(const std::shared_ptr<SceneObject>& pObject, bool bToggle, bool bExclusive)
{
    // An empty object would put a null entry into the selection, and an
    // object of another scene would let later commands act on it here.
    if (!pObject || pObject == m_pProjectionTarget || (!IsInObjects(pObject) && !IsDecal(pObject))) {
        return;
    }
    ObjectList vSelected;
    ObjectList vDeselected;
    if (bExclusive) {
        // Every selected object is listed as deselected, this one included when
        // it was selected: undoing the step then selects exactly the objects
        // that were selected before, in their order.
        vDeselected = m_vSelection;
        // Clearing first also means that bToggle cannot deselect in an exclusive call: the object
        // is no longer selected below and is added again. From A and B, an exclusive A lists A and
        // B as deselected and A as selected.
        m_vSelection.clear();
    }
    if (bToggle && IsSelected(pObject)) {
        EraseFirst(m_vSelection, pObject);
        vDeselected.push_back(pObject);
    } else if (!IsSelected(pObject)) {
        m_vSelection.push_back(pObject);
        vSelected.push_back(pObject);
    }
    SetSelection(vSelected, vDeselected);
    m_SelectionSignal.Emit();
}

void Scene::DeselectObject(const std::shared_ptr<SceneObject>& pObject)
{
    if (!IsSelected(pObject)) {
        return;
    }
    EraseFirst(m_vSelection, pObject);
    SetSelection(ObjectList(), ObjectList{pObject});
    m_SelectionSignal.Emit();
}

void Scene::ReselectObject(const std::shared_ptr<SceneObject>& pObject)
{
    // Unlike SelectObject, this records no node and does not ask whether the object is in the
    // scene or is the projection target.
    if (!pObject || IsSelected(pObject)) {
        return;
    }
    m_vSelection.push_back(pObject);
    m_SelectionSignal.Emit();
}

void Scene::ClearSelection()
{
    ObjectList vDeselected;
    // The swap empties the selection and keeps its order for the node in one step.
    vDeselected.swap(m_vSelection);
    SetSelection(ObjectList(), vDeselected);
    m_SelectionSignal.Emit();
}

void Scene::SelectAll()
{
    ObjectList vSelected;
    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        // Objects selected before are left out of the list, so the node names only what this call
        // added.
        if (pObject != m_pProjectionTarget && !IsSelected(pObject)) {
            m_vSelection.push_back(pObject);
            vSelected.push_back(pObject);
        }
    }
    SetSelection(vSelected, ObjectList());
    m_SelectionSignal.Emit();
}

bool Scene::IsSelected(const std::shared_ptr<SceneObject>& pObject) const { return Contains(m_vSelection, pObject); }

bool Scene::IsObjectSelected(const std::shared_ptr<SceneObject>& pObject) { return IsSelected(pObject); }

void Scene::ToggleSelectionVisibility()
{
    const size_t n = m_vSelection.size();
    size_t nVisible = 0;
    for (const std::shared_ptr<SceneObject>& pObject : m_vSelection) {
        nVisible += pObject->IsVisible() ? 1 : 0;
    }
    // The division is whole: of 3 objects, 1 visible shows them all and 2 visible hide them all.
    // With 2 objects and 1 visible, the tie shows both.
    const bool bShow = nVisible <= n / 2;
    for (const std::shared_ptr<SceneObject>& pObject : m_vSelection) {
        pObject->SetVisible(bShow);
    }
}

void Scene::SetProjectionTarget(const std::shared_ptr<SceneObject>& pObject)
{
    if (pObject == m_pProjectionTarget) {
        return;
    }
    // Recorded before the pointer is overwritten, while the old target is still known.
    RecordProjectionTargetChange(m_pProjectionTarget, pObject);
    m_pProjectionTarget = pObject;
    // The projection target is never selected at the same time. SelectObject and SelectAll refuse
    // it, and here an object that was selected before is dropped.
    if (pObject && IsSelected(pObject)) {
        DeselectObject(pObject);
    }
    m_ProjectionTargetSignal.Emit();
}

void Scene::ClearProjectionTarget()
{
    if (!m_pProjectionTarget) {
        return;
    }
    RecordProjectionTargetChange(m_pProjectionTarget, nullptr);
    m_pProjectionTarget.reset();
    m_ProjectionTargetSignal.Emit();
}

// ---- names ----------------------------------------------------------------------------------

bool Scene::SetObjectName(const std::shared_ptr<SceneObject>& pObject, const std::wstring& sName, bool bRequireUnique)
{
    const auto indexed = pObject != nullptr ? m_mIndexedObjects.find(pObject.get()) : m_mIndexedObjects.end();
    if (indexed == m_mIndexedObjects.end()) {
        return false;
    }
    if (bRequireUnique) {
        // Taken by another object: entries of the name beyond this object's own.
        const auto entries = m_mNameEntries.find(sName);
        // Keeps an object from blocking its own name. Listed once as "A" and renamed to "A", it
        // has 1 entry of 1 and passes; a second object called "A" makes 2 entries against its 1,
        // and the name is refused.
        const uint32_t nOwn = indexed->second.sName == sName ? indexed->second.nEntries : 0;
        if (entries != m_mNameEntries.end() && entries->second > nOwn) {
            return false;
        }
    }
    // Read before the name string changes; the node needs it for undo.
    const std::wstring sOld = pObject->GetName();
    // The default name keeps its plain stored form, so that undoing a rename
    // gives back the object's record exactly as it was.
    const std::string sDefault = pObject->GetTypeAndIDString();
    if (sName == std::wstring(sDefault.begin(), sDefault.end())) {
        pObject->SetNameString(sDefault);
    } else {
        pObject->SetNameString(SceneObject::EncodeName(sName));
    }
    // The object tells the scene it points to; one listed twice and removed
    // once points to none.
    OnObjectNameChanged(*pObject);
    RecordNameChange(pObject, sOld, sName);
    NotifyObjectChanged(pObject, SOChanged);
    return true;
}

// The name itself when it is free, else the first of name (1), name (2), ...
// that is free. The numbers below the remembered start are known to be taken.
std::wstring Scene::MakeUniqueName(const std::wstring& sName) const
{
    if (!IsNameTaken(sName)) {
        return sName;
    }
    // A new entry starts at 0, which the next line lifts to 1. The reference stays valid because
    // nothing is inserted into this map during the search.
    uint32_t& nStart = m_mUniqueNameStarts[sName];
    uint32_t n = std::max<uint32_t>(nStart, 1);
    std::wstring sResult = sName + NumberSuffix(L" (%u)", n);
    while (IsNameTaken(sResult)) {
        ++n;
        sResult = sName + NumberSuffix(L" (%u)", n);
    }
    // The number is remembered but not reserved: asked again before the name is used, this returns
    // the same name. With "Part" and "Part (1)" taken, the result is "Part (2)" and the start 2. A
    // taken "Part (1)" as input gives "Part (1) (1)" if that is free.
    nStart = n;
    return sResult;
}

std::wstring Scene::GenerateNumberedName(const std::wstring& sBase)
{
    const auto it = m_mNumberedNames.find(sBase);
    if (it == m_mNumberedNames.end()) {
        // Holds the next number to hand out: "Mesh" gives "Mesh1" and stores 2, then gives "Mesh2"
        // and stores 3. Names in use are not consulted, and RemoveAll keeps the counters, so an
        // emptied scene goes on counting.
        m_mNumberedNames[sBase] = 2;
        return sBase + L"1";
    }
    return sBase + NumberSuffix(L"%u", it->second++);
}

// ---- units, grid and scene transform ----------------------------------------------------------

void Scene::SetUnits(int32_t nUnits, bool bKeepWorldSizes)
{
    if (nUnits == m_nUnits) {
        return;
    }
    if (bKeepWorldSizes) {
        // The scene keeps its geometry where it is: one new unit covers as
        // much of the scene as the old units it equals did.
        const Wm4::Vector3d vOrigin(0.0, 0.0, 0.0);
        const Wm4::Vector3d p0 = m_SceneTransform.TransformPoint(vOrigin);
        const double fFactor = xgm::GetUnitsConversionFactor(m_nUnits, nUnits);
        m_SceneTransform.SetScale(m_SceneTransform.GetScale() * fFactor);
        const Wm4::Vector3d p1 = m_SceneTransform.TransformPoint(vOrigin);
        // Moves the world origin back to the scene point it had before the new scale, if scaling
        // shifted it. The transform is changed in place, without the node that SetSceneTransform
        // would record.
        m_SceneTransform.SetTranslation(m_SceneTransform.GetTranslation() + (p0 - p1));
    }
    m_nUnits = nUnits;
    m_SettingsSignal.Emit();
}

void Scene::SetGridIncrement(double fIncrement)
{
    m_fGridIncrement = fIncrement;
    m_SettingsSignal.Emit();
}

void Scene::UpdateGridIncrement(float fRatio)
{
    const Wm4::Vector3f vSize = xgm::BoxDimensions(GetBounds(true));
    // Sizes are in scene space, while the spacing is in world units. They are transformed as a
    // vector, so the translation has no part in it.
    const Wm4::Vector3d vWorld = m_SceneTransform.GetInverse().TransformVector(
        Wm4::Vector3d(double(vSize.X()), double(vSize.Y()), double(vSize.Z())));
    // The larger of X and Z decides; the height along Y does not affect the grid.
    const double fExtent = vWorld.Z() > vWorld.X() ? vWorld.Z() : vWorld.X();
    const double fComputed = ComputeGridIncrement(fExtent);
    const double fCurrent = m_fGridIncrement;
    // Larger over smaller works in both directions. With a ratio of 2, going from 25 to 50 gives
    // exactly 2 and keeps the old spacing, while 4 to 10 gives 2.5 and changes it.
    if (std::max(fComputed, fCurrent) / std::min(fComputed, fCurrent) > double(fRatio)) {
        m_fGridIncrement = fComputed;
        m_SettingsSignal.Emit();
    }
}

// Scores are taken in double: an empty scene's extent is minus infinity, which
// no integer holds. Every score is then infinite and the first candidate wins.
double Scene::ComputeGridIncrement(double fExtent) const
{
    xgm::DebugPrintf("Extent: %f   Increment: %f   Div: %f\n", fExtent, 1.0, fExtent);
    // The fraction is cut off first: an extent of 7.9 is still small and gets a spacing of 1 / G.
    const bool bLarge = std::trunc(fExtent) >= kGridCellsAcross;
    double fBestScore = std::numeric_limits<double>::infinity();
    double fResult = bLarge ? kGridCandidates[0] : 1.0 / kGridCandidates[0];
    for (double G : kGridCandidates) {
        // Cells across for this candidate. An extent of 100 gives 100, 25, 10 and 4 cells for the
        // first four, and 10 is nearest to 8, so the spacing is 10. An extent of 0.5 gives 0, 2, 5
        // and 12, so the third wins with 1/10.
        const double fCells = bLarge ? std::trunc(fExtent / G) : std::trunc(fExtent * G);
        const double fScore = std::fabs(fCells - kGridCellsAcross);
        // Strictly less, so a tie keeps the smaller candidate: an extent of 48 gives 12 cells at 4
        // and 4 cells at 10, both 4 away from 8, and 4 stays.
        if (fScore < fBestScore) {
            fBestScore = fScore;
            fResult = bLarge ? G : 1.0 / G;
        }
    }
    xgm::DebugPrintf("Extent: %f   Increment: %f   Div: %f\n", fExtent, fResult, fExtent / fResult);
    return fResult;
}

void Scene::SetSceneTransform(const xgm::XForm3d& transform)
{
    // Recorded first, since the next line overwrites the old transform.
    RecordTransformChange(m_SceneTransform, transform);
    m_SceneTransform = transform;
    // Equal components show that the axes are scaled alike. The scale methods below count on this,
    // as they reduce the transform to a single number.
    const Wm4::Vector3d u = m_SceneTransform.TransformVector(Wm4::Vector3d(1.0, 1.0, 1.0));
    fcASSERT_AS(std::fabs(u[0] - u[1]) < DBL_EPSILON && std::fabs(u[1] - u[2]) < DBL_EPSILON &&
                    std::fabs(u[0] - u[2]) < DBL_EPSILON,
                "fabs(unit[0]-unit[1]) < Wml::Mathd::EPSILON && fabs(unit[1]-unit[2]) < Wml::Mathd::EPSILON && "
                "fabs(unit[0]-unit[2]) < Wml::Mathd::EPSILON");
    m_SettingsSignal.Emit();
}

double Scene::GetWorldToSceneScale() const
{
    // A uniform scale s turns (1, 1, 1) into a vector of length s times the root of 3, so the
    // division gives s back. The result carries no sign.
    return m_SceneTransform.TransformVector(Wm4::Vector3d(1.0, 1.0, 1.0)).Length() / std::sqrt(3.0);
}

double Scene::GetSceneToWorldScale() const { return 1.0 / GetWorldToSceneScale(); }

double Scene::GetSceneGridIncrement() const
{
    // Only X is read, which gives the full spacing as long as the transform does not rotate the X
    // axis away. With a scale of 2, an increment of 10 becomes 20.
    return m_SceneTransform.TransformVector(Wm4::Vector3d(m_fGridIncrement, 0.0, 0.0)).X();
}

// ---- ray queries --------------------------------------------------------------------------------

bool Scene::IsRayCandidate(const std::shared_ptr<SceneObject>& pObject, SOFilter* pFilter) const
{
    // The filter is asked last, so it never sees hidden objects or the projection target.
    return pObject->IsVisible() && pObject != m_pProjectionTarget && (pFilter == nullptr || pFilter->Accept(pObject));
}

bool Scene::FindAllRayHits(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                           std::vector<SceneHitInfo>& vHits, SOFilter* pFilter)
{
    const Wm4::Ray3f ray(vOrigin, vDirection);
    // Loops over a copy, so that a filter or hit test that adds or removes objects does not
    // disturb the loop; the copy also keeps the objects alive.
    for (const std::shared_ptr<SceneObject>& pObject : ObjectList(m_vObjects)) {
        if (!IsRayCandidate(pObject, pFilter)) {
            continue;
        }
        SceneHitInfo hit;
        if (pObject->FindRayIntersection(ray, hit)) {
            // Objects fill in the hit element and frame; the scene adds which object it was.
            hit.pObject = pObject;
            vHits.push_back(hit);
        }
    }
    auto SquaredDistance = [&vOrigin](const SceneHitInfo& hit) {
        return (hit.HitFrame.GetOrigin() - vOrigin).SquaredLength();
    };
    // Squared distances sort the same way without the root, and the stable sort keeps scene order
    // among equals. Hits the caller already had in the list are sorted in and count for the
    // result.
    std::stable_sort(vHits.begin(), vHits.end(), [&](const SceneHitInfo& a, const SceneHitInfo& b) {
        return SquaredDistance(a) < SquaredDistance(b);
    });
    return !vHits.empty();
}

std::shared_ptr<SceneObject> Scene::FindNearestRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                                      SceneHitInfo& hit, SOFilter* pFilter)
{
    const Wm4::Ray3f ray(vOrigin, vDirection);
    std::shared_ptr<SceneObject> pNearest;
    float fBest = FLT_MAX;
    for (const std::shared_ptr<SceneObject>& pObject : ObjectList(m_vObjects)) {
        if (!IsRayCandidate(pObject, pFilter)) {
            continue;
        }
        // A separate record, so that a farther object cannot overwrite the best hit. When nothing
        // is hit, the caller's record stays as it was.
        SceneHitInfo candidate;
        if (!pObject->FindRayIntersection(ray, candidate)) {
            continue;
        }
        const float fDistance = (candidate.HitFrame.GetOrigin() - vOrigin).Length();
        // On equal distances the object earlier in the scene wins.
        if (fDistance < fBest) {
            fBest = fDistance;
            hit = candidate;
            hit.pObject = pObject;
            pNearest = pObject;
        }
    }
    return pNearest;
}

std::shared_ptr<SceneObject> Scene::FindNearestRayHitUnfiltered(const Wm4::Vector3f& vOrigin,
                                                                const Wm4::Vector3f& vDirection, SceneHitInfo& hit)
{
    return FindNearestRayHit(vOrigin, vDirection, hit, nullptr);
}

// ---- listeners, signals and history ----------------------------------------------------------------

void Scene::AddListener(IListener* pListener)
{
    // The set also makes adding the same listener twice harmless: it is called once per change.
    if (pListener != nullptr) {
        m_sListeners.insert(pListener);
    }
}

void Scene::RemoveListener(IListener* pListener) { m_sListeners.erase(pListener); }

bool Scene::IsInUndoRedo()
{
    const std::shared_ptr<ActionHistory> pHistory = m_pHistory.lock();
    // A scene without a history, or one whose history is gone, counts as not undoing.
    return pHistory && pHistory->IsInUndoRedo();
}

void Scene::PushObjectHistory(const std::shared_ptr<HistoryNode>& pNode)
{
    const std::shared_ptr<ActionHistory> pHistory = m_pHistory.lock();
    // The scene's own Record methods test for undo before they build a node. Nodes from an
    // object's history signal do not pass through those, so the test is needed here too.
    if (!pHistory || pHistory->IsInUndoRedo()) {
        return;
    }
    pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(SceneAction, pNode));
}

void Scene::UndoSceneAction(const std::shared_ptr<HistoryNode>& pNode) { ApplySceneAction(pNode, false); }

void Scene::RedoSceneAction(const std::shared_ptr<HistoryNode>& pNode) { ApplySceneAction(pNode, true); }

void Scene::ApplySceneAction(const std::shared_ptr<HistoryNode>& pNode, bool bRedo)
{
    // Nodes are of two kinds. One that belongs to an object is handed to that object, which lets
    // the node apply itself; the others act on the scene below.
    if (const std::shared_ptr<SOHistoryNode> pObjectNode = std::dynamic_pointer_cast<SOHistoryNode>(pNode)) {
        // The object may be gone; its node is then skipped.
        if (const std::shared_ptr<SceneObject> pObject = FindObjectByID(pObjectNode->GetSceneObjectID())) {
            pObject->ApplyHistoryNode(pObjectNode, bRedo);
        }
        return;
    }
    const std::shared_ptr<SceneHistoryNode> pSceneNode = std::dynamic_pointer_cast<SceneHistoryNode>(pNode);
    const std::shared_ptr<Scene> pSelf = weak_from_this().lock();
    // A node of neither kind does nothing, and neither does a scene that no shared_ptr owns.
    if (pSceneNode && pSelf) {
        pSceneNode->Apply(pSelf, bRedo);
    }
}

// For changes made by the scene itself, listeners first and then the signal. Changes that objects
// announce take OnObjectChanged instead, which uses the forwarding signal and does not call the
// listeners.
void Scene::NotifyObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags)
{
    ForEachListener(m_sListeners, [&](IListener* pListener) { pListener->OnSceneObjectChanged(pObject, flags); });
    m_ObjectChangedSignal.Emit(pObject, flags);
    m_bModified = true;
}

std::shared_ptr<HistoryNode> Scene::Record(const std::shared_ptr<HistoryNode>& pNode)
{
    PushObjectHistory(pNode);
    // Returned even when no history was there to take it; only the methods below return null, and
    // they do so during undo or redo.
    return pNode;
}

std::shared_ptr<HistoryNode> Scene::RecordExistenceChange(const std::shared_ptr<SceneObject>& pObject, bool bAdded)
{
    // Undoing a removal can add objects through the normal path; a node recorded then would
    // corrupt the step being undone.
    if (IsInUndoRedo()) {
        return nullptr;
    }
    return Record(std::make_shared<SOExistenceChangedNode>(pObject, bAdded));
}

// Records the two lists and does not touch m_vSelection, which callers have to update themselves.
std::shared_ptr<HistoryNode> Scene::SetSelection(const ObjectList& vSelected, const ObjectList& vDeselected)
{
    if (IsInUndoRedo()) {
        return nullptr;
    }
    return Record(std::make_shared<SOSelectionChangedNode>(vSelected, vDeselected));
}

std::shared_ptr<HistoryNode> Scene::RecordProjectionTargetChange(const std::shared_ptr<SceneObject>& pOld,
                                                                 const std::shared_ptr<SceneObject>& pNew)
{
    if (IsInUndoRedo()) {
        return nullptr;
    }
    return Record(std::make_shared<ProjectionTargetChangedNode>(pOld, pNew));
}

std::shared_ptr<HistoryNode> Scene::RecordNameChange(const std::shared_ptr<SceneObject>& pObject,
                                                     const std::wstring& sOld, const std::wstring& sNew)
{
    if (IsInUndoRedo()) {
        return nullptr;
    }
    // Keeps the ID, so undo finds the object by lookup and needs it to be in the scene again by
    // then.
    return Record(std::make_shared<SceneObjectNameChangedNode>(pObject->GetID(), sOld, sNew));
}

std::shared_ptr<HistoryNode> Scene::RecordTransformChange(const xgm::XForm3d& oldTransform,
                                                          const xgm::XForm3d& newTransform)
{
    if (IsInUndoRedo()) {
        return nullptr;
    }
    return Record(std::make_shared<SceneTransformChangedNode>(oldTransform, newTransform));
}

}  // namespace fc
