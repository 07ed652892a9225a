#pragma once
// The scene's side store of typed data: tools attach elements
// (IStorableElement) to scene objects under string keys, and ask for small
// integer IDs of semantic type names that stay the same when the scene is
// saved and read again.
//
// The database does not follow its objects: records of a removed object stay
// until the database is written and read again, when records whose object is
// missing are dropped.
//
// Stored form (Serialize / Deserialize), all integers 32-bit little-endian,
// strings as a byte count n (length + 1), the bytes and a NUL:
//   "FCSDB", "SemanticDB 01.10", next type ID, type count T,
//   T x (type name, type ID) in ascending byte order of the names,
//   record count R, R x (object ID, key count K, K keys, element type name,
//   data size S, the data as S and then S bytes).
// Only storable elements are written. Blocks tagged "SemanticDB 01.00", or
// without the two tags (beginning with the next type ID), hold the type map
// only.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xgm {
class BinarySerializer;
}

namespace fc {

class ISceneObjectHost;
class IStorableElement;
class SceneObject;

class SemanticDB
{
public:
    /// The scene finds objects by ID when a block is read; it may be null,
    /// and then every stored record is dropped on reading. A new database
    /// has the "SupportPostGraphElement" type registered.
    explicit SemanticDB(ISceneObjectHost* pScene);
    virtual ~SemanticDB();

    SemanticDB(const SemanticDB&) = delete;
    SemanticDB& operator=(const SemanticDB&) = delete;

    /// The ID of a type name; a new name gets the next ID. pExisted tells
    /// whether the name was known.
    int32_t GetTypeID(const std::string& sTypeName, bool* pExisted = nullptr);

    /// Registers a copy of the prototype as the maker of its type when blocks
    /// are read. A non-storable prototype or a type name registered before is
    /// reported by an assertion and registered all the same.
    void RegisterTypeFactory(const IStorableElement* pType);
    /// A new element from the first factory whose type name equals the name,
    /// or null.
    std::unique_ptr<IStorableElement> FindTypeFactory(const std::string& sTypeName) const;

    /// Appends a record (object ID, one key, element); false, changing
    /// nothing, when the object already has an element under the key.
    bool AddElement(const std::shared_ptr<SceneObject>& pObject, const std::shared_ptr<IStorableElement>& pElement,
                    const std::string& sKey);
    /// The element of the first record with the object's ID that has the key.
    std::shared_ptr<IStorableElement> FindElement(const std::shared_ptr<SceneObject>& pObject,
                                                  const std::string& sKey) const;
    /// Erases every record with the object's ID that has the key; true when any was erased.
    bool RemoveElements(const std::shared_ptr<SceneObject>& pObject, const std::string& sKey);

    /// Appends the block to the serializer.
    void Serialize(xgm::BinarySerializer& serializer) const;
    /// Reads a block at the cursor and adds its content: the type map (names
    /// read replace the IDs of the same names), the next type ID and the
    /// records whose object is in the scene, whose type is registered and
    /// whose data the element accepts; other records are skipped.
    /// A block that ends early or holds a count larger than its bytes can
    /// hold is refused: false, nothing read past the serializer's end, the
    /// database and the cursor unchanged.
    bool Deserialize(xgm::BinarySerializer& serializer);

    /// 1 for "SemanticDB 01.00", 2 for "SemanticDB 01.10", 0 for any other tag.
    static int VersionOf(const std::string& sVersionTag);

private:
    struct Record
    {
        int32_t nObjectID;
        std::vector<std::string> vKeys;
        std::shared_ptr<IStorableElement> pElement;
    };
    struct ReadResult;

    bool ReadBlock(xgm::BinarySerializer& serializer, ReadResult& result) const;
    bool ReadRecord(xgm::BinarySerializer& serializer, ReadResult& result) const;
    static bool HasKey(const Record& record, const std::string& sKey);

    ISceneObjectHost* m_pScene;
    std::map<std::string, int32_t> m_mTypes;
    int32_t m_nNextTypeID = 1;
    std::list<Record> m_lRecords;
    std::vector<std::unique_ptr<IStorableElement>> m_vTypeFactory;
};

}  // namespace fc
