#pragma once
// The base of everything that lives in a scene: meshes, pivots, decals and the
// other object kinds.
//
// Every object has an ID that is unique within the running program (from one
// process-wide counter that starts at 1 and is safe to use from any thread), a
// random version-4 UUID, a display name, a visibility flag, an owner stack that
// says who controls the object now, listeners and three signals:
//   changed   (object, flags)  emitted by NotifyChanged after the listeners
//   removed   (object)         emitted by the scene when it removes the object
//   history   (node)           emitted by subclasses for every change they record
// Objects are always held by shared pointers. The scene reference is weak: the
// scene owns its objects, not the other way round.
//
// Names are stored as narrow strings in one of two forms: plain text (the
// default name, the type name followed by the ID) or encoded, every code unit
// of the name in decimal followed by a comma ("72,105," is "Hi"). GetName
// decodes either form.
//
// Store and Restore write and read the object's keys in its scene-file record:
//   "SceneObjectID"        the ID          (missing: ID 0, and Restore returns false)
//   "SceneObjectUUID"      the UUID text   (missing: a new random UUID)
//   "SceneObjectStringID"  the stored name (missing: the default name)
//   "Visibility"           1 or 0          (missing: visibility unchanged)

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class DataStore;
class SerializerRecord;
template <class Real> class Frame3;
}  // namespace xgm

namespace fc {

class ISceneObjectHost;
class SOHistoryNode;
struct SceneHitInfo;

/// Flags sent with scene-object change notifications.
typedef uint32_t SOChangedFlagSet;

/// Values of SOChangedFlagSet.
enum SOChangedFlag : uint32_t
{
    SOChanged = 2,         ///< name, geometry or frame changed
    SOAdded = 4,           ///< added to a scene; sent by an object itself: please remove me
    SORemovalRequest = 4,  ///< what RequestRemoval sends through the object's own signal
    SORemoved = 8,         ///< removed from a scene
    SOSceneRead = 16       ///< a whole scene was read
};

/// The old-to-new maps of an appended scene, for objects that refer to others.
struct SceneLinkMaps
{
    std::map<int32_t, int32_t>& mIDMap;
    std::map<std::string, std::string>& mUUIDMap;
};

class SceneObject : public std::enable_shared_from_this<SceneObject>
{
public:
    /// Told of every change before the object's changed signal.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnChanged(SceneObject* pObject, SOChangedFlagSet flags) = 0;
    };

    typedef xgm::Signal<std::shared_ptr<SceneObject>, SOChangedFlagSet> ChangedSignal;
    typedef xgm::Signal<std::shared_ptr<SceneObject>> RemovedSignal;
    typedef xgm::Signal<std::shared_ptr<SOHistoryNode>> HistorySignal;

    /// Takes the next ID and a new random UUID; named "SceneObject" + ID; visible.
    SceneObject();
    virtual ~SceneObject();

    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    // ---- virtual operations -------------------------------------------------

    /// Stores the scene and resets the name to the default name.
    virtual void SetScene(const std::shared_ptr<ISceneObjectHost>& pScene);
    /// "SceneObject"; each kind returns its class name.
    virtual std::string GetTypeName() const;
    /// A new object of the same kind and content.
    virtual std::shared_ptr<SceneObject> Clone() = 0;
    virtual Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) = 0;
    /// True when the ray hits the object; fills the hit.
    virtual bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) = 0;
    /// Base: copies the frame unchanged and returns true.
    virtual bool ProjectFrame(const xgm::Frame3<float>& frameIn, xgm::Frame3<float>& frameOut);
    virtual bool IsMeshObject() const;
    virtual bool IsPointInside(const Wm4::Vector3f& vPoint);
    /// The distance to the nearest point; base: the largest float, the output left alone.
    virtual float FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest);
    /// Stores the flag; no notification.
    virtual void SetVisible(bool bVisible);
    /// Disconnects every slot of the history and changed signals and drops the
    /// scene; the removed signal keeps its slots.
    virtual void Disconnect();
    /// Applies a node recorded for this object. The base is not meant to get
    /// nodes: developer break, the node is ignored.
    virtual void ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo);
    /// Writes the four keys into the record; the base does not use the store.
    virtual void Store(const std::shared_ptr<xgm::DataStore>& pStore, xgm::SerializerRecord& record);
    /// Reads them back and raises the ID counter above the restored ID.
    /// Returns whether "SceneObjectID" was present; never fails otherwise.
    virtual bool Restore(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record);
    /// Called after every object of a stored scene was read; pMaps is null for
    /// a restore and set for an append. Base: true.
    virtual bool RestoreLinks(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record,
                              const SceneLinkMaps* pMaps);
    /// Objects that answer true are not written to scene files. Base false.
    virtual bool IsEmpty() const;
    /// Objects that are never written with the scene (reference meshes) answer true.
    virtual bool IsExcludedFromStore() const { return false; }

    // ---- identity and name ----------------------------------------------------

    int32_t GetID() const { return m_nID; }
    void SetID(int32_t nID) { m_nID = nID; }
    /// The current value of the process-wide counter, which moves on by one.
    static int32_t AllocateID();

    std::string GetUUID() const { return m_sUUID; }
    void RegenerateUUID();

    /// The decoded name.
    std::wstring GetName() const;
    /// The stored form of the name, as written to scene files.
    const std::string& GetNameString() const { return m_sName; }
    /// Stores an already encoded (or plain) name unchanged.
    void SetNameString(const std::string& sName);
    /// The type name followed by the decimal ID: the key of the object's record.
    std::string GetTypeAndIDString() const;

    /// Every code unit in decimal followed by a comma.
    static std::string EncodeName(const std::wstring& sName);
    /// Empty stays empty; a name with a comma is read as code units (text after
    /// the last comma dropped); a name without one is widened byte by byte.
    static std::wstring DecodeName(const std::string& sStored);

    // ---- scene ----------------------------------------------------------------

    std::shared_ptr<ISceneObjectHost> GetScene() const { return m_pScene.lock(); }
    /// False without a scene; else whether the scene has the object selected.
    bool IsSelected();
    /// True without a scene; else whether the scene's history is undoing or
    /// redoing. Subclasses record history nodes only when this is false.
    bool IsSceneInUndoRedo();
    bool IsVisible() const { return m_bVisible; }

    // ---- listeners and signals ---------------------------------------------------

    void AddListener(IListener* pListener);
    void RemoveListener(IListener* pListener);
    /// Calls every listener in address order (a listener may remove itself or
    /// others while it is told), then emits the changed signal.
    void NotifyChanged(SOChangedFlagSet flags);
    /// NotifyChanged with SORemovalRequest: the scene that hears it removes the object.
    void RequestRemoval();

    ChangedSignal& GetChangedSignal() { return m_ChangedSignal; }
    RemovedSignal& GetRemovedSignal() { return m_RemovedSignal; }
    HistorySignal& GetHistorySignal() { return m_HistorySignal; }

    // ---- owners -------------------------------------------------------------------

    void PushOwner(const void* pOwner);
    /// On an empty stack: developer break, nothing popped.
    void PopOwner();
    /// The top owner; on an empty stack a developer break and null.
    const void* GetOwner() const;

private:
    void SetDefaultName();
    // Every change of the stored name goes through here, so that the scene's
    // index of names follows it.
    void StoreName(const std::string& sName);

    ChangedSignal m_ChangedSignal;
    RemovedSignal m_RemovedSignal;
    HistorySignal m_HistorySignal;
    std::weak_ptr<ISceneObjectHost> m_pScene;
    int32_t m_nID;
    std::string m_sUUID;
    std::string m_sName;
    std::vector<const void*> m_vOwners;
    bool m_bVisible = true;
    std::set<IListener*> m_sListeners;
};

}  // namespace fc
