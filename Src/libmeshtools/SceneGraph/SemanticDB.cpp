/*
 * Keeps records that tie typed elements to scene objects by object ID and key, hands out IDs for
 * type names, and turns both into one binary block and back. Reading runs in two stages: ReadBlock
 * and ReadRecord fill a ReadResult without changing the database, and Deserialize moves that
 * result in only after the whole block was accepted. Elements are rebuilt from prototypes, so a
 * type has to be registered before a block that uses it is read. Lookups walk the record list in
 * order, which makes the earliest matching record the one that counts.
 */
#include "SceneGraph/SemanticDB.h"

#include <algorithm>
#include <exception>

#include "AnalysisTools/SupportPostGraphElement.h"
#include "Core/MeshToolsAssert.h"
#include "SceneGraph/ISceneObjectHost.h"
#include "SceneGraph/IStorableElement.h"
#include "SceneGraph/SceneObject.h"
#include "base/BinarySerializer.h"

namespace fc {

namespace {

// These strings are part of the stored form: a new layout needs a new tag here and a new number in
// VersionOf, while the old tags have to stay readable.
const char* const kMagic = "FCSDB";
const char* const kVersion100 = "SemanticDB 01.00";
const char* const kVersion110 = "SemanticDB 01.10";

// Fewest bytes that one stored item can take, which bounds what a count may
// claim: a type entry is an empty string and an int; a record is its ID, key
// count, an empty type name, the data size and an empty data block; a key is
// an empty string.
constexpr uint32_t kMinTypeEntryBytes = 8;
// Five fields at 4 bytes each, an empty string or data block being counted as its length prefix
// alone.
constexpr uint32_t kMinRecordBytes = 20;
constexpr uint32_t kMinKeyBytes = 4;

// Reads a count and checks it against the bytes left after it.
bool ReadCount(xgm::BinarySerializer& serializer, uint32_t nMinItemBytes, int32_t& nCount)
{
    if (!serializer.ReadInt(nCount)) {
        return false;
    }
    const uint32_t nRemaining = serializer.GetSize() - serializer.GetCursor();
    // Dividing instead of multiplying keeps a huge count from overflowing: with 100 bytes left and
    // 20 per record, 5 passes and 6 is refused.
    return nCount >= 0 && static_cast<uint32_t>(nCount) <= nRemaining / nMinItemBytes;
}

}  // namespace

// What one block holds, kept apart until the whole block has been read.
struct SemanticDB::ReadResult
{
    struct PendingRecord
    {
        Record record;
        // Held so that the object found while reading still exists when Deserialize binds the
        // element to it.
        std::shared_ptr<SceneObject> pObject;
    };

    int32_t nNextTypeID = 1;
    std::vector<std::pair<std::string, int32_t>> vTypes;
    std::vector<PendingRecord> vRecords;
};

SemanticDB::SemanticDB(ISceneObjectHost* pScene) : m_pScene(pScene)
{
    // The built-in element type: the overhang tool's support graphs.
    const SupportPostGraphElement prototype;
    // RegisterTypeFactory keeps a clone, so the prototype may end with this scope.
    RegisterTypeFactory(&prototype);
}

// Defined here, where IStorableElement is complete: the header only declares it, and destroying
// the vector of unique_ptr needs the full type.
SemanticDB::~SemanticDB() = default;

int32_t SemanticDB::GetTypeID(const std::string& sTypeName, bool* pExisted)
{
    const auto it = m_mTypes.find(sTypeName);
    if (it != m_mTypes.end()) {
        if (pExisted != nullptr) {
            *pExisted = true;
        }
        return it->second;
    }
    // IDs start at 1 and go up by one per new name: in a new database the first name gets 1 and
    // leaves the counter at 2.
    const int32_t nID = m_nNextTypeID++;
    m_mTypes[sTypeName] = nID;
    if (pExisted != nullptr) {
        *pExisted = false;
    }
    return nID;
}

void SemanticDB::RegisterTypeFactory(const IStorableElement* pType)
{
    if (pType == nullptr) {
        fcASSERT(pType != nullptr);
        return;
    }
    fcASSERT(pType->IsStorable());
    // Serves the assertion only. A duplicate is still appended, but behind the earlier entry, so
    // FindTypeFactory goes on answering with the first.
    for (size_t k = 0; k < m_vTypeFactory.size(); ++k) {
        fcASSERT(pType->TypeName() != m_vTypeFactory[k]->TypeName());
    }
    std::unique_ptr<IStorableElement> pPrototype = pType->Clone();
    // A null clone is left out, so m_vTypeFactory holds no null entries and its users can call
    // TypeName without a test.
    if (pPrototype) {
        m_vTypeFactory.push_back(std::move(pPrototype));
    }
}

std::unique_ptr<IStorableElement> SemanticDB::FindTypeFactory(const std::string& sTypeName) const
{
    for (const std::unique_ptr<IStorableElement>& pFactory : m_vTypeFactory) {
        if (pFactory->TypeName() == sTypeName) {
            return pFactory->Clone();
        }
    }
    return nullptr;
}

bool SemanticDB::AddElement(const std::shared_ptr<SceneObject>& pObject,
                            const std::shared_ptr<IStorableElement>& pElement, const std::string& sKey)
{
    if (!pObject || !pElement || FindElement(pObject, sKey)) {
        return false;
    }
    // Only the ID is kept, not the object, so a record does not prolong the object's life. Records
    // made here have one key; those read from a block may have several.
    m_lRecords.push_back(Record{pObject->GetID(), {sKey}, pElement});
    return true;
}

std::shared_ptr<IStorableElement> SemanticDB::FindElement(const std::shared_ptr<SceneObject>& pObject,
                                                          const std::string& sKey) const
{
    if (!pObject) {
        return nullptr;
    }
    // Deserialize appends without looking for duplicates, so when a block brings the same object
    // ID and key again, the record that was there before hides the one read.
    for (const Record& record : m_lRecords) {
        if (record.nObjectID == pObject->GetID() && HasKey(record, sKey)) {
            return record.pElement;
        }
    }
    return nullptr;
}

bool SemanticDB::RemoveElements(const std::shared_ptr<SceneObject>& pObject, const std::string& sKey)
{
    if (!pObject) {
        return false;
    }
    const size_t nBefore = m_lRecords.size();
    // One matching key erases the whole record, along with its other keys. The search does not
    // stop at the first match, so records that were hidden behind it go too.
    m_lRecords.remove_if([&](const Record& record) {
        return record.nObjectID == pObject->GetID() && HasKey(record, sKey);
    });
    return m_lRecords.size() != nBefore;
}

bool SemanticDB::HasKey(const Record& record, const std::string& sKey)
{
    return std::find(record.vKeys.begin(), record.vKeys.end(), sKey) != record.vKeys.end();
}

// ---- stored form -------------------------------------------------------------------

void SemanticDB::Serialize(xgm::BinarySerializer& serializer) const
{
    serializer.WriteString(kMagic);
    serializer.WriteString(kVersion110);
    serializer.WriteInt(m_nNextTypeID);
    serializer.WriteInt(static_cast<int32_t>(m_mTypes.size()));
    for (const auto& type : m_mTypes) {
        serializer.WriteString(type.first);
        serializer.WriteInt(type.second);
    }

    // Used for both the count and the loop, which have to agree: of three records with one not
    // storable, 2 is written and two records follow. A mismatch would shift everything read after
    // it.
    const auto isStored = [](const Record& record) { return record.pElement && record.pElement->IsStorable(); };
    serializer.WriteInt(static_cast<int32_t>(std::count_if(m_lRecords.begin(), m_lRecords.end(), isStored)));
    for (const Record& record : m_lRecords) {
        if (!isStored(record)) {
            continue;
        }
        serializer.WriteInt(record.nObjectID);
        serializer.WriteInt(static_cast<int32_t>(record.vKeys.size()));
        for (const std::string& sKey : record.vKeys) {
            serializer.WriteString(sKey);
        }
        // The element writes into a buffer of its own because its size has to go before its data.
        // WriteVector puts the size down again, and ReadRecord compares the two.
        xgm::BinarySerializer data;
        record.pElement->Store(data);
        serializer.WriteString(record.pElement->TypeName());
        serializer.WriteInt(static_cast<int32_t>(data.GetSize()));
        serializer.WriteVector(data.GetBuffer());
    }
}

bool SemanticDB::Deserialize(xgm::BinarySerializer& serializer)
{
    const uint32_t nStart = serializer.GetCursor();
    ReadResult result;
    bool bRead = false;
    try {
        bRead = ReadBlock(serializer, result);
    } catch (const xgm::BreakToDebugger&) {
        // A strict bounds assertion of the serializer: the block ends early.
        bRead = false;
    }
    if (!bRead) {
        serializer.SetCursor(nStart);
        return false;
    }

    // Merging starts here, and nothing below can refuse the block any more. Type names that the
    // block does not mention keep their IDs.
    m_nNextTypeID = result.nNextTypeID;
    for (const auto& type : result.vTypes) {
        m_mTypes[type.first] = type.second;
    }
    for (ReadResult::PendingRecord& pending : result.vRecords) {
        m_lRecords.push_back(std::move(pending.record));
        // Binding waits until the block is accepted, so damage in the last record cannot leave the
        // elements of earlier ones attached. pElement is not null because ReadRecord passes on
        // restored elements only.
        m_lRecords.back().pElement->SetTargetObject(pending.pObject);
    }
    return true;
}

bool SemanticDB::ReadBlock(xgm::BinarySerializer& serializer, ReadResult& result) const
{
    int nVersion = 0;
    // Relies on IsNextString leaving the cursor in place: with tags the string is read again
    // below, and without them the next ReadInt has to start at the type ID. nVersion then stays 0.
    if (serializer.IsNextString(kMagic)) {
        std::string sMagic;
        std::string sVersionTag;
        if (!serializer.ReadString(sMagic) || !serializer.ReadString(sVersionTag)) {
            return false;
        }
        // An unknown tag also gives 0, so only a type map is read after it.
        nVersion = VersionOf(sVersionTag);
    }

    int32_t nTypes = 0;
    if (!serializer.ReadInt(result.nNextTypeID) || !ReadCount(serializer, kMinTypeEntryBytes, nTypes)) {
        return false;
    }
    // ReadCount has passed the count, so this allocation is bounded by the bytes really left.
    result.vTypes.resize(static_cast<size_t>(nTypes));
    for (auto& type : result.vTypes) {
        if (!serializer.ReadString(type.first) || !serializer.ReadInt(type.second)) {
            return false;
        }
    }

    // Older blocks end with the type map.
    if (nVersion <= 1) {
        return true;
    }
    int32_t nRecords = 0;
    if (!ReadCount(serializer, kMinRecordBytes, nRecords)) {
        return false;
    }
    for (int32_t i = 0; i < nRecords; ++i) {
        if (!ReadRecord(serializer, result)) {
            return false;
        }
    }
    return true;
}

// Consumes the whole record whatever becomes of it; false only when the block
// itself is damaged. A record that cannot be used is skipped.
bool SemanticDB::ReadRecord(xgm::BinarySerializer& serializer, ReadResult& result) const
{
    Record record;
    int32_t nKeys = 0;
    if (!serializer.ReadInt(record.nObjectID) || !ReadCount(serializer, kMinKeyBytes, nKeys)) {
        return false;
    }
    record.vKeys.resize(static_cast<size_t>(nKeys));
    for (std::string& sKey : record.vKeys) {
        if (!serializer.ReadString(sKey)) {
            return false;
        }
    }
    std::string sType;
    int32_t nDataSize = 0;
    std::vector<unsigned char> vData;
    // The record is read to its end before it is judged, so each later return of true leaves the
    // cursor at the next record.
    if (!serializer.ReadString(sType) || !serializer.ReadInt(nDataSize) || !serializer.ReadVector(vData)) {
        return false;
    }

    // The size is stored twice; a record whose two sizes disagree is damaged.
    if (nDataSize < 0 || static_cast<size_t>(nDataSize) != vData.size()) {
        return true;
    }
    std::shared_ptr<SceneObject> pObject = m_pScene != nullptr ? m_pScene->FindObjectByID(record.nObjectID) : nullptr;
    if (!pObject) {
        return true;
    }
    std::unique_ptr<IStorableElement> pElement = FindTypeFactory(sType);
    if (!pElement) {
        return true;
    }
    xgm::BinarySerializer data;
    // The element reads from a serializer that holds its own data only, so a Restore that reads
    // too far cannot run on into the next record.
    data.SetBuffer(std::move(vData));
    bool bRestored = false;
    try {
        bRestored = pElement->Restore(data);
    } catch (const std::exception&) {
        // The element's own reads went past its data, or it gave up otherwise.
        bRestored = false;
    }
    if (!bRestored) {
        return true;
    }
    record.pElement = std::move(pElement);
    result.vRecords.push_back({std::move(record), std::move(pObject)});
    return true;
}

// The numbers rise with the content: ReadBlock looks for records only above 1. Tags are compared
// whole, so a shortened tag gives 0.
int SemanticDB::VersionOf(const std::string& sVersionTag)
{
    if (sVersionTag == kVersion100) {
        return 1;
    }
    if (sVersionTag == kVersion110) {
        return 2;
    }
    return 0;
}

}  // namespace fc
