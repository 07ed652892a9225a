// The scene in a data store: writing it, reading it back in place of the
// content, and appending a stored scene's objects. The rest of the scene is
// in Scene.cpp.

#include "SceneGraph/Scene.h"

#include <map>
#include <string>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/SOFactory.h"
#include "SceneGraph/SemanticDB.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "base/DataStore.h"
#include "base/SerializerRecord.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/LengthUnits.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

const char* const kSceneRecord = "SceneObjects";
const char* const kUnitsKey = "WorldUnits";
const char* const kUnitsScaleKey = "WorldUnitsScale";
const char* const kTransformKey = "SceneTransform";
const char* const kGridKey = "WorldUnitIncrement";
const char* const kSemanticDBRecord = "SemanticDB";
const char* const kBlockIDKey = "BinaryBlockID";

constexpr double kDefaultUnitsScale = 1.0;
constexpr double kDefaultGridIncrement = 0.25;

// The keys of the scene record that name no object.
bool IsSettingsKey(const std::string& sKey)
{
    return sKey == kUnitsKey || sKey == kUnitsScaleKey || sKey == kTransformKey || sKey == kGridKey;
}

// The object keys of the scene record, in the serializer's (ascending byte) order.
std::vector<std::string> ObjectKeys(const xgm::SerializerRecord& sceneRecord)
{
    std::vector<std::string> vKeys;
    sceneRecord.GetKeys(vKeys);
    std::vector<std::string> vObjectKeys;
    for (const std::string& sKey : vKeys) {
        if (!IsSettingsKey(sKey)) {
            vObjectKeys.push_back(sKey);
        }
    }
    return vObjectKeys;
}

const xgm::SerializerRecord* FindSceneRecord(const std::shared_ptr<xgm::DataStore>& pStore)
{
    return pStore ? pStore->GetSerializer().FindRecord(kSceneRecord) : nullptr;
}

// Width times height times depth.
double BoxVolume(const Wm4::AxisAlignedBox3f& box)
{
    return double(box.Max[0] - box.Min[0]) * double(box.Max[1] - box.Min[1]) * double(box.Max[2] - box.Min[2]);
}

// One object read from a stored scene, with its record.
struct ReadEntry
{
    std::shared_ptr<SceneObject> pObject;
    const xgm::SerializerRecord* pRecord;
};

// The scene settings a stored scene carries.
struct StoredSettings
{
    bool bHasUnits = false;
    int32_t nUnits = 0;
    double fUnitsScale = kDefaultUnitsScale;
    double fGridIncrement = kDefaultGridIncrement;
    bool bHasTransform = false;
    xgm::XForm3d transform;
};

StoredSettings ReadSettings(const xgm::SerializerRecord& sceneRecord)
{
    StoredSettings settings;
    std::string sUnits;
    if (sceneRecord.GetString(kUnitsKey, sUnits)) {
        settings.bHasUnits = true;
        settings.nUnits = xgm::GetUnitsFromName(sUnits);
        sceneRecord.GetDouble(kUnitsScaleKey, settings.fUnitsScale, kDefaultUnitsScale);
        sceneRecord.GetDouble(kGridKey, settings.fGridIncrement, kDefaultGridIncrement);
    }
    settings.bHasTransform = sceneRecord.GetXForm3d(kTransformKey, settings.transform, xgm::XForm3d());
    return settings;
}

}  // namespace

// Stored IDs raise the process-wide counter, which wraps as an unsigned value:
// a file with IDs near the top of the range can bring it round to IDs that
// objects of the scene already have. An appended object never takes one of
// those (nor 0, which stands for a missing ID, nor a negative one).
int32_t Scene::AllocateFreshID()
{
    int32_t nID = SceneObject::AllocateID();
    while (nID <= 0 || FindObjectByID(nID)) {
        nID = SceneObject::AllocateID();
    }
    return nID;
}

// ---- store --------------------------------------------------------------------------------

void Scene::Store(const std::shared_ptr<xgm::DataStore>& pStore)
{
    if (!pStore) {
        return;
    }
    xgm::Serializer& serializer = pStore->GetSerializer();
    xgm::SerializerRecord& sceneRecord = *serializer.AddRecord(kSceneRecord, kSceneRecord);
    sceneRecord.SetString(kUnitsKey, xgm::GetUnitsName(m_nUnits));
    sceneRecord.SetDouble(kUnitsScaleKey, m_fWorldUnitsScale);
    sceneRecord.SetXForm3d(kTransformKey, m_SceneTransform);
    sceneRecord.SetDouble(kGridKey, m_fGridIncrement);

    for (const std::shared_ptr<SceneObject>& pObject : m_vObjects) {
        if (IsDecal(pObject) || pObject->IsEmpty() || pObject->IsExcludedFromStore()) {
            continue;
        }
        // The record is named by the key as the scene record spells it: an ID
        // at or above 2^31 reads back negative, and its '-' becomes '_' in a key.
        const std::string sKey = xgm::SerializerRecord::MakeKey(pObject->GetTypeAndIDString());
        sceneRecord.SetString(sKey, pObject->GetTypeName());
        pObject->Store(pStore, *serializer.AddRecord(sKey, sKey));
    }

    xgm::DataStore::DataBlock* pBlock = pStore->NewDataBlock();
    m_pSemanticDB->Serialize(pBlock->GetSerializer());
    serializer.AddRecord(kSemanticDBRecord, kSemanticDBRecord)->SetUInt(kBlockIDKey, pBlock->GetID());
}

// ---- reading objects ------------------------------------------------------------------------

std::shared_ptr<SceneObject> Scene::ReadStoredObject(const std::shared_ptr<xgm::DataStore>& pStore,
                                                     const xgm::SerializerRecord& sceneRecord,
                                                     const std::string& sKey, const xgm::SerializerRecord*& pRecord)
{
    std::string sClassName;
    sceneRecord.GetString(sKey, sClassName);
    const std::shared_ptr<SceneObject> pObject = m_pFactory->Make(sClassName);
    if (!pObject) {
        return nullptr;
    }
    pObject->SetScene(weak_from_this().lock());
    pRecord = pStore->GetSerializer().FindRecord(sKey);
    if (pRecord == nullptr || !pObject->Restore(pStore, *pRecord)) {
        return nullptr;
    }
    return pObject;
}

// Adding gives the object its default name; the stored one is put back.
void Scene::AddStoredObject(const std::shared_ptr<SceneObject>& pObject)
{
    const std::wstring sName = pObject->GetName();
    AddSceneObject(pObject, false);
    SetObjectName(pObject, sName, false);
}

void Scene::RestoreSemanticDB(const std::shared_ptr<xgm::DataStore>& pStore)
{
    const xgm::SerializerRecord* pRecord = pStore->GetSerializer().FindRecord(kSemanticDBRecord);
    uint32_t nBlockID = 0;
    if (pRecord == nullptr || !pRecord->GetUInt(kBlockIDKey, nBlockID, 0)) {
        return;
    }
    xgm::DataStore::DataBlock* pBlock = pStore->GetDataBlock(nBlockID);
    if (pBlock == nullptr) {
        xgm::DebugPrintf("[Scene::Restore] could not find BinaryBlockID in SemanticDB record!\n");
        return;
    }
    xgm::BinarySerializer& block = pBlock->GetSerializer();
    block.Rewind();
    if (!m_pSemanticDB->Deserialize(block)) {
        xgm::DebugPrintf("[Scene::Restore] error restoring SemanticDB from binary block!\n");
    }
}

// ---- restore ----------------------------------------------------------------------------------

// Every object is read before anything of the scene changes: a store from
// which no object can be read leaves the scene's settings as they were. The
// settings are taken before the first object is added, whose addition may
// replace the grid increment.
bool Scene::Restore(const std::shared_ptr<xgm::DataStore>& pStore)
{
    const xgm::SerializerRecord* pSceneRecord = FindSceneRecord(pStore);
    if (pSceneRecord == nullptr) {
        return false;
    }
    std::vector<ReadEntry> vRead;
    for (const std::string& sKey : ObjectKeys(*pSceneRecord)) {
        const xgm::SerializerRecord* pRecord = nullptr;
        if (const std::shared_ptr<SceneObject> pObject = ReadStoredObject(pStore, *pSceneRecord, sKey, pRecord)) {
            vRead.push_back({pObject, pRecord});
        }
    }
    if (vRead.empty()) {
        return false;
    }

    const StoredSettings settings = ReadSettings(*pSceneRecord);
    if (settings.bHasUnits) {
        m_nUnits = settings.nUnits;
        m_fWorldUnitsScale = settings.fUnitsScale;
        m_fGridIncrement = settings.fGridIncrement;
    }
    if (settings.bHasTransform) {
        m_SceneTransform = settings.transform;
    }

    for (const ReadEntry& entry : vRead) {
        AddStoredObject(entry.pObject);
    }
    for (const ReadEntry& entry : vRead) {
        entry.pObject->RestoreLinks(pStore, *entry.pRecord, nullptr);
    }

    // The largest box wins; on equal volumes the earliest read.
    std::shared_ptr<SceneObject> pLargest = vRead.front().pObject;
    double fLargest = 0.0;
    for (const ReadEntry& entry : vRead) {
        const double fVolume = BoxVolume(entry.pObject->GetBounds(true));
        if (fVolume > fLargest) {
            fLargest = fVolume;
            pLargest = entry.pObject;
        }
    }
    SelectObject(pLargest, false, false);

    // Scenes stored without a transform take the file transform of their first mesh.
    if (!settings.bHasTransform) {
        for (const ReadEntry& entry : vRead) {
            if (const auto pMesh = std::dynamic_pointer_cast<MeshSO>(entry.pObject)) {
                m_SceneTransform = pMesh->GetFileTransform();
                break;
            }
        }
    }

    RestoreSemanticDB(pStore);
    NotifyObjectChanged(nullptr, SOSceneRead);
    return true;
}

// ---- append -------------------------------------------------------------------------------------

bool Scene::AppendFromArchive(const std::shared_ptr<xgm::DataStore>& pStore)
{
    const xgm::SerializerRecord* pSceneRecord = FindSceneRecord(pStore);
    if (pSceneRecord == nullptr) {
        return false;
    }
    int32_t nStoredUnits = m_nUnits;
    std::string sUnits;
    if (pSceneRecord->GetString(kUnitsKey, sUnits)) {
        nStoredUnits = xgm::GetUnitsFromName(sUnits);
    }
    xgm::XForm3d storedTransform;
    if (!pSceneRecord->GetXForm3d(kTransformKey, storedTransform, xgm::XForm3d())) {
        fcASSERT(false);
        return false;
    }

    // Stored scene coordinates to stored world coordinates, stored units to
    // ours, then our world to our scene coordinates.
    const double k = xgm::GetUnitsConversionFactor(m_nUnits, nStoredUnits);
    xgm::XForm3d unitsScale;
    unitsScale.SetScale(Wm4::Vector3d(k, k, k));
    const auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Append(storedTransform.GetInverse());
    pTransform->Append(unitsScale);
    pTransform->Append(m_SceneTransform);

    std::map<int32_t, int32_t> mIDs;
    std::map<std::string, std::string> mUUIDs;
    std::vector<ReadEntry> vRead;
    for (const std::string& sKey : ObjectKeys(*pSceneRecord)) {
        const xgm::SerializerRecord* pRecord = nullptr;
        const std::shared_ptr<SceneObject> pObject = ReadStoredObject(pStore, *pSceneRecord, sKey, pRecord);
        if (!pObject) {
            continue;
        }
        const int32_t nNewID = AllocateFreshID();
        mIDs[pObject->GetID()] = nNewID;
        pObject->SetID(nNewID);
        const std::string sOldUUID = pObject->GetUUID();
        pObject->RegenerateUUID();
        mUUIDs[sOldUUID] = pObject->GetUUID();

        if (const auto pTransformable = std::dynamic_pointer_cast<TransformableSceneObject>(pObject)) {
            xgm::Frame3f frame = pTransformable->GetFrame();
            pTransformable->ApplyTransform(pTransform);
            pTransform->TransformFrame(frame, true);
            pTransformable->SetFrame(frame, false);
        }
        if (const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject)) {
            pMesh->SetFileTransform(m_SceneTransform, false);
        }
        AddStoredObject(pObject);
        vRead.push_back({pObject, pRecord});
    }

    const SceneLinkMaps maps{mIDs, mUUIDs};
    for (const ReadEntry& entry : vRead) {
        entry.pObject->RestoreLinks(pStore, *entry.pRecord, &maps);
    }
    for (const ReadEntry& entry : vRead) {
        NotifyObjectChanged(entry.pObject, SOAdded);
    }
    return true;
}

}  // namespace fc
