#pragma once
// The set of scene objects that one tools context works on: every mesh and
// pivot the user sees in the 3D view and the object browser.
//
// The scene keeps its objects in the order they were added, the decals among
// them, the selection (in the order selected) and one optional projection
// target, the object tools project onto, which is never selected. It owns the
// world units, the grid increment, the world-to-scene transform and the
// semantic database.
//
// Every change it makes to that state is recorded as a scene-level history
// node (SceneHistoryNodes.h) in the context's action history and announced
// to its listeners and through its signals. The nodes its objects emit reach
// the history through PushObjectHistory; the history hands every scene action
// back (UndoSceneAction / RedoSceneAction), and the scene routes object nodes
// to the object with the node's ID. While the history undoes or redoes,
// nothing records, but every change is still made and announced.
//
// The context gives the scene its history with SetActionHistory (a weak
// reference: the context owns both). Without one nothing is recorded.
//
// World coordinates are in the user's units; the scene transform maps them
// to the scene coordinates that objects hold. The scene is used on the UI
// thread only.
//
// Storage (SceneStorage.cpp) writes the scene into a data store and reads it
// back, replacing the content (Restore) or adding to it (AppendFromArchive):
//   record "SceneObjects"  "WorldUnits" (the units' long name),
//                          "WorldUnitsScale", "SceneTransform",
//                          "WorldUnitIncrement", and one key per stored object
//                          (type name and ID, such as MeshSO12) whose value is
//                          the object's class name;
//   one record per object, named by its key, with what the object stores;
//   record "SemanticDB"    "BinaryBlockID", the block that holds the database.
// Decals and empty objects are not stored. Objects are read back in the byte
// order of their keys (MeshSO10 before MeshSO9), made by the scene's
// SOFactory from their class names.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/HistoryActionTargets.h"
#include "SceneGraph/ISceneObjectHost.h"
#include "SceneGraph/SceneObject.h"
#include "base/Signal.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class DataStore;
class SerializerRecord;
}  // namespace xgm

namespace fc {

class ActionHistory;
class DecalSO;
class HistoryNode;
class SOFactory;
class SemanticDB;
struct SceneHitInfo;

class Scene : public std::enable_shared_from_this<Scene>, public ISceneObjectHost, public ISceneActionTarget
{
public:
    /// Told of scene-level object changes before the object-changed signal.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        /// After RemoveAll.
        virtual void OnSceneCleared() = 0;
        virtual void OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags) = 0;
    };

    /// Which objects a ray query may consider.
    class SOFilter
    {
    public:
        virtual ~SOFilter() = default;
        virtual bool Accept(const std::shared_ptr<SceneObject>& pObject) = 0;
    };

    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;
    typedef xgm::Signal<> NotifySignal;
    typedef xgm::Signal<std::shared_ptr<SceneObject>, SOChangedFlagSet> ObjectSignal;

    /// Units 3 (millimetres), grid increment 1, world-units scale 1, identity
    /// transform, all-zero default bounds, a new semantic database.
    Scene();
    /// Writes "[Scene::~Scene] Scene Destroyed\n" to the debug output.
    virtual ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The history that scene and object changes are recorded in.
    void SetActionHistory(std::weak_ptr<ActionHistory> pHistory) { m_pHistory = std::move(pHistory); }

    // ---- objects ----------------------------------------------------------------

    /// Connects the object (its name becomes the default name), notifies 4,
    /// or 4 + 16 for the first object (which may also change the grid
    /// increment), records its addition and, with bSelect, selects it. No
    /// duplicate check.
    void AddSceneObject(const std::shared_ptr<SceneObject>& pObject, bool bSelect);
    /// A new decal on the target mesh object, kept in the decals list and
    /// added as AddSceneObject adds (select as given). Empty, changing
    /// nothing, when the target is empty or not a mesh object.
    std::shared_ptr<DecalSO> AddDecalSO(const std::shared_ptr<SceneObject>& pTarget, bool bSelect = false);
    /// Deselects it; when it is in the objects list: drops it from the lists,
    /// emits its removed signal, disconnects it, notifies 8 and records the
    /// removal. Its owner stack stays.
    void RemoveSceneObject(const std::shared_ptr<SceneObject>& pObject);
    /// Clears selection and target, pops the scene from every object's owners,
    /// disconnects them (recording each removal, without removed signals or
    /// notifications), empties the lists, makes a new semantic database and
    /// tells the listeners. Units, grid, transform and name counters stay.
    void RemoveAll();
    /// RemoveAll, then grid increment 1, world-units scale 1 and millimetres,
    /// without any signal.
    void Clear();

    const ObjectList& GetObjects() const { return m_vObjects; }
    const ObjectList& GetDecals() const { return m_vDecals; }
    /// The first object (in list order) with the ID / exact name / UUID, or empty.
    std::shared_ptr<SceneObject> FindObjectByID(int32_t nID) override;
    std::shared_ptr<SceneObject> FindObjectByName(const std::wstring& sName) const;
    std::shared_ptr<SceneObject> FindObjectByUUID(const std::string& sUUID) const override;
    /// Appends, in list order, every object whose name contains the text.
    void FindObjectsByNameSubstring(const std::wstring& sText, ObjectList& vFound) const;
    bool IsDecal(const std::shared_ptr<SceneObject>& pObject) const;

    /// Visibility only: nothing is recorded or signalled. False for an object
    /// that is not in the scene.
    bool ShowObject(const std::shared_ptr<SceneObject>& pObject);
    bool HideObject(const std::shared_ptr<SceneObject>& pObject);
    void ShowAllObjects();

    /// The default bounds without objects; otherwise the union of every
    /// object's bounds (hidden ones and the target included).
    virtual Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached);
    void SetDefaultBounds(const Wm4::AxisAlignedBox3f& box) { m_DefaultBounds = box; }
    void ResetDefaultBounds();

    std::shared_ptr<SemanticDB> GetSemanticDB() const { return m_pSemanticDB; }

    bool IsModified() const { return m_bModified; }
    void ClearModified() { m_bModified = false; }
    /// Counts the scene as unsaved (a scene recovered from an auto-save).
    void MarkModified() { m_bModified = true; }

    // ---- selection and projection target ------------------------------------------
    //
    // Every selection operation records one node (the objects it selected and
    // deselected, either list possibly empty) and emits the selection signal;
    // only DeselectObject of an object that is not selected does nothing.

    /// Nothing for the projection target, an empty object or an object that
    /// is not in this scene. With bExclusive
    /// every selected object is deselected first; with bToggle a selected
    /// object is deselected, otherwise an unselected one is appended.
    void SelectObject(const std::shared_ptr<SceneObject>& pObject, bool bToggle, bool bExclusive);
    void DeselectObject(const std::shared_ptr<SceneObject>& pObject);
    /// How undo and redo put an object back into the selection: appended when
    /// not selected, also while it is still the projection target (targeting
    /// a selected object deselects it after the target changed, so undoing
    /// that re-selects it before the target's own node gives the target
    /// back). Emits the selection signal; records nothing.
    void ReselectObject(const std::shared_ptr<SceneObject>& pObject);
    void ClearSelection();
    /// Appends every object that is neither selected nor the target.
    void SelectAll();
    const ObjectList& GetSelection() const { return m_vSelection; }
    bool IsSelected(const std::shared_ptr<SceneObject>& pObject) const;
    bool IsObjectSelected(const std::shared_ptr<SceneObject>& pObject) override;
    bool HasSelection() const { return !m_vSelection.empty(); }
    /// Shows every selected object when at most half of them are visible,
    /// hides them all otherwise. Nothing recorded or signalled.
    void ToggleSelectionVisibility();

    /// Nothing when it is the current target. Otherwise records the change,
    /// makes it the target, deselects it (recording that too) and emits the
    /// projection-target signal.
    void SetProjectionTarget(const std::shared_ptr<SceneObject>& pObject);
    void ClearProjectionTarget();
    std::shared_ptr<SceneObject> GetTargetSO() const { return m_pProjectionTarget; }

    // ---- names ----------------------------------------------------------------------

    /// Stores the name encoded, records the change and notifies 2. False,
    /// changing nothing, when the object is not in the scene or, with
    /// bRequireUnique, another object has the name.
    bool SetObjectName(const std::shared_ptr<SceneObject>& pObject, const std::wstring& sName, bool bRequireUnique);
    /// The name, or the name with " (n)" for the smallest n >= 1 that no object has.
    std::wstring MakeUniqueName(const std::wstring& sName) const;
    /// base + "1" the first time, then base + "2", base + "3", ... per base.
    std::wstring GenerateNumberedName(const std::wstring& sBase);

    // ---- units, grid and scene transform -------------------------------------------

    int32_t GetUnits() const { return m_nUnits; }
    /// Nothing for the current code. With bKeepWorldSizes the transform's
    /// scale is multiplied by the new-to-old unit factor and its translation
    /// corrected so that the world origin keeps its image. Not recorded.
    void SetUnits(int32_t nUnits, bool bKeepWorldSizes);
    double GetGridIncrement() const { return m_fGridIncrement; }
    void SetGridIncrement(double fIncrement);
    /// Takes the increment ComputeGridIncrement gives for the scene's world
    /// extent (the larger of x and z) when it differs from the current one by
    /// more than the ratio.
    void UpdateGridIncrement(float fRatio);
    /// The increment (1, 4, 10, 25, ... 10000, or one over them below an
    /// extent of 8) that puts about eight grid cells across the extent.
    double ComputeGridIncrement(double fExtent) const;
    double GetWorldUnitsScale() const { return m_fWorldUnitsScale; }
    void SetWorldUnitsScale(double fScale) { m_fWorldUnitsScale = fScale; }

    /// Records the change, stores the transform (a non-uniform scale is
    /// reported and kept) and emits the settings signal.
    void SetSceneTransform(const xgm::XForm3d& transform);
    const xgm::XForm3d& GetSceneTransform() const { return m_SceneTransform; }
    double GetWorldToSceneScale() const;
    double GetSceneToWorldScale() const;
    /// The grid increment in scene units.
    double GetSceneGridIncrement() const;

    // ---- ray queries ------------------------------------------------------------------
    //
    // Only visible objects other than the projection target that the filter
    // (when given) accepts are tested, in list order.

    /// Appends every hit, then sorts the whole list (earlier entries
    /// included) by distance from the origin, nearest first. True when the
    /// list is not empty.
    bool FindAllRayHits(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                        std::vector<SceneHitInfo>& vHits, SOFilter* pFilter);
    /// The object with the nearest hit (the earlier one on equal distances),
    /// or empty, leaving the hit untouched.
    std::shared_ptr<SceneObject> FindNearestRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                                   SceneHitInfo& hit, SOFilter* pFilter);
    std::shared_ptr<SceneObject> FindNearestRayHitUnfiltered(const Wm4::Vector3f& vOrigin,
                                                             const Wm4::Vector3f& vDirection, SceneHitInfo& hit);

    // ---- storage -------------------------------------------------------------------------

    /// Writes the scene's settings, every stored object and the semantic
    /// database into the store. Changes nothing in the scene (the modified
    /// flag stays: the caller clears it once the store is written).
    void Store(const std::shared_ptr<xgm::DataStore>& pStore);
    /// Reads a stored scene into this one (the caller clears it first):
    /// objects keep their stored IDs, UUIDs and names, links between them are
    /// restored, the object with the largest box is selected and the semantic
    /// database is read. The stored units, scale, grid increment and
    /// transform are taken only when at least one object is read. False, with
    /// nothing changed, when there is no scene record or no object could be
    /// read. Objects whose class is unknown, whose record is missing or which
    /// fail to read are skipped.
    bool Restore(const std::shared_ptr<xgm::DataStore>& pStore);
    /// Adds the objects of a stored scene with fresh IDs and UUIDs, moved
    /// from the stored scene's coordinates and units into this scene's; links
    /// between the added objects follow the new copies. The scene's settings,
    /// selection and semantic database stay. True when the store holds a
    /// scene (also one without objects); false without a scene record, and,
    /// with an assertion report, without a stored scene transform.
    bool AppendFromArchive(const std::shared_ptr<xgm::DataStore>& pStore);

    // ---- listeners, signals and history ------------------------------------------------

    void AddListener(IListener* pListener);
    void RemoveListener(IListener* pListener);

    bool IsInUndoRedo() override;
    /// Keeps the index of names in step with a listed object's new name.
    void OnObjectNameChanged(SceneObject& object) override;
    /// Pushes the node as a scene action, unless the history is undoing or
    /// redoing (or there is none).
    void PushObjectHistory(const std::shared_ptr<HistoryNode>& pNode);
    void UndoSceneAction(const std::shared_ptr<HistoryNode>& pNode) override;
    void RedoSceneAction(const std::shared_ptr<HistoryNode>& pNode) override;
    /// Listeners (address order), then the object-changed signal; sets modified.
    void NotifyObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags);

    /// The makers of the scene-level nodes: each records one node and returns
    /// it, or returns empty while the history undoes or redoes. They change no
    /// scene state (SetSelection only records).
    std::shared_ptr<HistoryNode> RecordExistenceChange(const std::shared_ptr<SceneObject>& pObject, bool bAdded);
    std::shared_ptr<HistoryNode> SetSelection(const ObjectList& vSelected, const ObjectList& vDeselected);
    std::shared_ptr<HistoryNode> RecordProjectionTargetChange(const std::shared_ptr<SceneObject>& pOld,
                                                              const std::shared_ptr<SceneObject>& pNew);
    std::shared_ptr<HistoryNode> RecordNameChange(const std::shared_ptr<SceneObject>& pObject,
                                                  const std::wstring& sOld, const std::wstring& sNew);
    std::shared_ptr<HistoryNode> RecordTransformChange(const xgm::XForm3d& oldTransform,
                                                       const xgm::XForm3d& newTransform);

    NotifySignal& GetProjectionTargetSignal() { return m_ProjectionTargetSignal; }
    NotifySignal& GetSceneClearedSignal() { return m_SceneClearedSignal; }
    NotifySignal& GetSelectionSignal() { return m_SelectionSignal; }
    /// Scene-level changes: added, removed, renamed, scene read.
    ObjectSignal& GetObjectChangedSignal() { return m_ObjectChangedSignal; }
    /// Every change an object announces through its own changed signal.
    ObjectSignal& GetForwardedChangeSignal() { return m_ForwardedChangeSignal; }
    /// Grid increment, units or scene transform changed.
    NotifySignal& GetSettingsSignal() { return m_SettingsSignal; }

private:
    void OnObjectChanged(const std::shared_ptr<SceneObject>& pObject, SOChangedFlagSet flags);
    void ApplySceneAction(const std::shared_ptr<HistoryNode>& pNode, bool bRedo);
    std::shared_ptr<HistoryNode> Record(const std::shared_ptr<HistoryNode>& pNode);
    bool IsInObjects(const std::shared_ptr<SceneObject>& pObject) const;
    // The index of the objects list's names (below): an object enters it
    // once per entry in the list and leaves it with its last entry.
    void IndexObject(const SceneObject& object);
    void UnindexObject(const SceneObject& object);
    void CountName(const std::wstring& sName, uint32_t nEntries);
    void UncountName(const std::wstring& sName, uint32_t nEntries);
    // Whether some entry of the objects list has the name.
    bool IsNameTaken(const std::wstring& sName) const;
    // Visible, not the target, accepted by the filter.
    bool IsRayCandidate(const std::shared_ptr<SceneObject>& pObject, SOFilter* pFilter) const;
    // Makes the object of one key of a stored scene, gives it this scene and
    // restores it from its record; empty when any step fails.
    std::shared_ptr<SceneObject> ReadStoredObject(const std::shared_ptr<xgm::DataStore>& pStore,
                                                  const xgm::SerializerRecord& sceneRecord, const std::string& sKey,
                                                  const xgm::SerializerRecord*& pRecord);
    // Adds a read object and gives it back the name it was stored with.
    void AddStoredObject(const std::shared_ptr<SceneObject>& pObject);
    void RestoreSemanticDB(const std::shared_ptr<xgm::DataStore>& pStore);
    // The next ID of the process-wide counter that is positive and that no
    // object of the scene has.
    int32_t AllocateFreshID();

    NotifySignal m_ProjectionTargetSignal;
    NotifySignal m_SceneClearedSignal;
    NotifySignal m_SelectionSignal;
    ObjectSignal m_ObjectChangedSignal;
    ObjectSignal m_ForwardedChangeSignal;
    NotifySignal m_SettingsSignal;
    std::weak_ptr<ActionHistory> m_pHistory;
    std::shared_ptr<SOFactory> m_pFactory;
    std::shared_ptr<SemanticDB> m_pSemanticDB;
    ObjectList m_vObjects;
    ObjectList m_vDecals;
    ObjectList m_vSelection;
    Wm4::AxisAlignedBox3f m_DefaultBounds;
    bool m_bModified = false;
    std::shared_ptr<SceneObject> m_pProjectionTarget;
    int32_t m_nUnits = 3;
    double m_fGridIncrement = 1.0;
    double m_fWorldUnitsScale = 1.0;
    xgm::XForm3d m_SceneTransform;
    std::set<IListener*> m_sListeners;
    std::map<std::wstring, uint32_t> m_mNumberedNames;

    // The objects list's names, so that finding whether a name is taken needs
    // no walk that decodes every object's stored name. Each listed object
    // with the name it is counted under and its number of list entries; each
    // name with its number of list entries.
    struct IndexedName
    {
        std::wstring sName;
        uint32_t nEntries = 0;
    };
    std::unordered_map<const SceneObject*, IndexedName> m_mIndexedObjects;
    std::unordered_map<std::wstring, uint32_t> m_mNameEntries;
    // Per name that MakeUniqueName found taken, a number n such that
    // name (1) ... name (n - 1) are all taken: the search for the first free
    // one starts there. A numbered name that leaves the scene lowers it.
    mutable std::unordered_map<std::wstring, uint32_t> m_mUniqueNameStarts;
};

}  // namespace fc
