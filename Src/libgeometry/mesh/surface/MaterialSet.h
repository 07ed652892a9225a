#pragma once
// The materials of a surface: an ordered list of shared materials, each with
// the integer id that triangles refer to, a unique name, colours, a texture
// path and an optional diffuse map.
//
// Materials are shared objects: several sets (or a set and an undo record) may
// hold the same material, and a change made through one holder is seen by all.
//
// Generated materials carry a texture atlas: a square four-channel diffuse map
// and an image packer that places images into it (FindOrAddMaterialForImage).
// Texture files are read and written through an ImageIO with a back end set.
//
// Edits that tools want to undo are bracketed by BeginChange and EndChange;
// in between, creating, appending and removing materials and packing images
// append undo records to the open change list that EndChange hands out.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Signal.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class BinarySerializer;
class ICompressor;
class Image;
class ImageIO;
class ImagePacker;
class MaterialDiffuseMapChange;
class MaterialSetChange;
class MaterialSetChangeList;

class Material
{
public:
    // Ids are signed; a new material has all bits set (IMesh::InvalidID).
    static constexpr int32_t InvalidID = -1;

    Material();
    virtual ~Material();

    // A new material with the same id, name, colours, values and texture path,
    // a copy of the diffuse map, and (for atlas materials) a copy of the packer
    // bound to the copied map.
    std::shared_ptr<Material> Clone() const;

    Material(const Material& other) = default;
    // Takes the other material's fields, id and name included (which every
    // set holding this material then finds it by).
    Material& operator=(const Material& other);

    int32_t GetID() const { return m_nID; }
    // A set finds its materials by id and by name: a new id or name given to
    // a material that sets hold is seen by all of them at once.
    void SetID(int32_t nID);
    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& sName);

    // The texture path in the file system's narrow form (the form that is
    // stored and logged).
    const std::string& GetTexturePath() const { return m_sTexturePath; }
    void SetTexturePath(const std::string& sPath) { m_sTexturePath = sPath; }

    const std::shared_ptr<Image>& DiffuseMap() const { return m_pDiffuseMap; }
    void SetDiffuseMap(std::shared_ptr<Image> pMap) { m_pDiffuseMap = std::move(pMap); }
    const std::shared_ptr<ImagePacker>& GetImagePacker() const { return m_pImagePacker; }
    void SetImagePacker(std::shared_ptr<ImagePacker> pPacker) { m_pImagePacker = std::move(pPacker); }

    // Length of the texture path + length of the name + the diffuse map's
    // memory size when there is a map.
    uint64_t GetMemorySize() const;

    // The used part of the diffuse map: empty without a map, the packer's
    // packed region with a packer, else the whole map. The empty rectangle is
    // Min = (2147483647, 2147483647), Max = (-2147483647, -2147483647).
    Wm4::AxisAlignedBox2i GetPackedRegion() const;
    // The packer's region changed since the last ClearChangedRegion (empty
    // without a map and a packer).
    Wm4::AxisAlignedBox2i GetChangedRegion() const;
    void ClearChangedRegion();

    // Stored form ("Material 02.00"): version string, int32 id, name, three
    // colours (4 floats each), two floats, texture path, a byte (1 when a
    // diffuse map follows), the map, a reserved 0 byte.
    bool Store(BinarySerializer& s, ICompressor* pCompressor) const;
    // Reads "Material 02.00", "Material 01.00" (no colours or values) or, for
    // any other version string, the version-0 fields. A stored map whose
    // compressed pixels cannot be decoded here becomes an opaque red image of
    // its size and the material still restores. False on a truncated or
    // inconsistent record (a damaged map included), with the material and the
    // cursor as they were.
    bool Restore(BinarySerializer& s, ICompressor* pCompressor);

    // Carried, cloned and stored; other subsystems read them.
    Wm4::Vector4f m_vColor1;
    Wm4::Vector4f m_vColor2;
    Wm4::Vector4f m_vColor3;
    float m_fValue1;
    float m_fValue2;

private:
    friend class MaterialSet;

    // The number of times any material's id or name changed while sets may
    // have held it: a set whose index of ids and names was made at another
    // count makes it anew before it answers.
    static uint64_t KeyChangeCount();
    static void CountKeyChange();

    // Restore without counting a key change: for a material no set holds yet.
    bool RestoreFresh(BinarySerializer& s, ICompressor* pCompressor);
    // The fields of a stored record, in order; false at the first failed read.
    bool ReadRecord(BinarySerializer& s, ICompressor* pCompressor);

    int32_t m_nID;
    std::string m_sName;
    std::string m_sTexturePath;
    std::shared_ptr<Image> m_pDiffuseMap;
    std::shared_ptr<ImagePacker> m_pImagePacker;
};

// Where FindOrAddMaterialForImage put an image: the material whose diffuse map
// took it (null when the image found no place) and the image's rectangle in
// that map.
struct MaterialImagePlacement
{
    std::shared_ptr<Material> pMaterial;
    int32_t x = 0;
    int32_t y = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
};

class MaterialSet
{
public:
    using MaterialList = std::list<std::shared_ptr<Material>>;
    using IDMap = std::map<int32_t, int32_t>;
    using DiffuseMapChangedSignal = Signal<std::shared_ptr<MaterialDiffuseMapChange>>;

    // Texture path that LoadTextures gives materials without one (bMarkMissing).
    static const char* const MissingTexturePath;
    // The largest side of a generated texture, and of the default texture
    // size a stored set may name (a 16384 x 16384 map takes 1 GiB).
    static constexpr uint32_t MaxTextureSize = 16384;

    // Empty; next id 0, default texture size 4096.
    MaterialSet();
    MaterialSet(const MaterialSet&) = delete;
    MaterialSet& operator=(const MaterialSet&) = delete;
    virtual ~MaterialSet();

    // ---- Materials ------------------------------------------------------------

    // Empty when a material of that name exists; otherwise a new material with
    // the next id (which then grows by one), appended.
    std::shared_ptr<Material> CreateMaterial(const std::string& sName);
    // As CreateMaterial for a name the caller knows to be new (a reader that
    // keeps its own index of names), without searching the set for it.
    std::shared_ptr<Material> CreateMaterialWithNewName(const std::string& sName);
    // The first material with that name / id, or empty.
    std::shared_ptr<Material> FindMaterial(const std::string& sName) const;
    std::shared_ptr<Material> FindOrCreateMaterial(const std::string& sName);
    std::shared_ptr<Material> GetMaterial(int32_t nID) const;
    // False, changing nothing, when a material of the same name or id is in the
    // set; otherwise appends it and raises the next id above its id. Not
    // recorded; meant for use outside changes.
    bool AddMaterial(const std::shared_ptr<Material>& pMaterial);
    // As AddMaterial, but a name already in the set is accepted (only the id
    // must be free): puts back a material that AppendMaterials appended under
    // a repeated name, or copies such a material into another set.
    bool InsertMaterial(const std::shared_ptr<Material>& pMaterial);
    // Unlinks the first material with the id; the next id becomes 1 + the
    // largest remaining id (0 for an empty set). False when no material has it.
    bool RemoveMaterial(int32_t nID);

    // Appends the other set's materials (themselves with bShare, else clones),
    // each under a new id where its id is taken: by this set (only with
    // bAllowRemap; otherwise nothing is appended and the result is false) or
    // by an earlier material of the batch. New ids count up from the next id,
    // skipping ids already given. The old-to-new map is written to pIDMap when
    // given. With bShare the shared objects take the new ids.
    bool AppendMaterials(const MaterialSet& other, bool bAllowRemap, IDMap* pIDMap = nullptr, bool bShare = false);
    // The ids AppendMaterials would give the other set's materials, written
    // to plan (old id -> new id) without changing either set. Without
    // bAllowRemap the plan stops at the first id this set already has and the
    // result is false; true when every material got an id.
    bool PlanMergeIds(const MaterialSet& other, bool bAllowRemap, IDMap& plan) const;
    // Gives every material whose id is a key of the map the mapped id. False,
    // changing nothing, when two materials would end up with one id.
    bool RemapMaterialIDs(const IDMap& idMap);

    // A material named "GeneratedMat<id>" (with a suffix should that name be
    // taken), optionally with a size x size four-channel zero map (0: the
    // default texture size) and a packer over it. Empty when the placeholder
    // name used while creating it is taken, the size is above MaxTextureSize
    // or the map cannot be allocated.
    std::shared_ptr<Material> AddGeneratedMaterial(bool bWithImage, uint32_t nSize, bool bWithPacker);
    // Packs the image into the first atlas material that takes it, or into a
    // new generated one. A placement without material when it fits nowhere
    // (the generated material then stays).
    MaterialImagePlacement FindOrAddMaterialForImage(const Image& image);

    // Reads every material's texture file into its diffuse map (sides padded to
    // powers of two by resampling); a file that cannot be read gives a 128 x 128
    // opaque red map, one image that all such materials share. With bMarkMissing a material without texture path gets
    // the red map and the path MissingTexturePath. The materials whose file
    // could not be read are appended to pUnread when given.
    void LoadTextures(const std::shared_ptr<ImageIO>& pIO, bool bMarkMissing,
                      std::vector<std::shared_ptr<Material>>* pUnread = nullptr);
    // Writes every diffuse map into sFolder as <prefix><name>.<extension> (the
    // extension of the material's texture path when it has one) and sets the
    // texture path to that file name. Names are reduced to one safe, unique
    // file name inside the folder. True when every file was written.
    bool SaveTextures(const std::shared_ptr<ImageIO>& pIO, const std::string& sFolder, const std::string& sPrefix,
                      const std::string& sExtension);

    const MaterialList& GetMaterials() const { return m_Materials; }
    size_t GetMaterialCount() const { return m_Materials.size(); }
    uint32_t GetNextID() const { return m_nNextID; }
    uint32_t GetDefaultTextureSize() const { return m_nDefaultTextureSize; }
    void SetDefaultTextureSize(uint32_t nSize) { m_nDefaultTextureSize = nSize; }

    std::shared_ptr<Material> GetActiveMaterial() const { return m_pActiveMaterial; }
    // Taken only when GetMaterial of its id is that very object (null clears).
    void SetActiveMaterial(const std::shared_ptr<Material>& pMaterial);

    bool HasDiffuseMaps() const;

    // A new set of clones. With a list: the materials of the listed ids that
    // exist, in list order, and next id = 1 + the largest cloned id (0 for
    // none). Without: every material, and the same next id. The default
    // texture size is copied; the active material is the clone's first
    // material with the active material's name.
    std::shared_ptr<MaterialSet> Clone(const std::vector<int32_t>* pIDs = nullptr) const;

    // ---- Undo ----------------------------------------------------------------------

    // Opens a change: from now on the set records its edits.
    void BeginChange();
    // Closes the change and hands out its records (null when none was open).
    std::shared_ptr<MaterialSetChangeList> EndChange();
    // Undoes the open change's records and closes it.
    void RevertChange();
    bool IsInChange() const { return m_bInChange; }
    // Emitted with every diffuse-map record right after it is recorded.
    DiffuseMapChangedSignal& GetDiffuseMapChangedSignal() { return m_DiffuseMapChanged; }

    // ---- Stored form ("MaterialSet 02.00") ----------------------------------------
    //   version string, uint32 next id, uint32 default texture size, int32
    //   material count, every material in list order, int32 active id (-1: none)

    bool Store(BinarySerializer& s, ICompressor* pCompressor) const;
    // Reads "MaterialSet 02.00", "MaterialSet 01.00" (no active id) or the
    // version-0 fields of any other version string, and appends the materials
    // read to the list. The block is outside data: a negative or oversized
    // count, a failed material and an id that would appear twice in the set
    // refuse the whole block; the set and the cursor are then as they were.
    // Repeated names are accepted (AppendMaterials can make them). The next id
    // is raised above every id read, so that later CreateMaterial calls cannot
    // hand out a stored id again.
    bool Restore(BinarySerializer& s, ICompressor* pCompressor);

private:
    // Each key's materials as list positions, in list order (materials are
    // only ever appended at the end, so a key's latest one goes last).
    using IDIndex = std::multimap<int32_t, MaterialList::const_iterator>;
    using NameIndex = std::multimap<std::string, MaterialList::const_iterator>;

    // The first material in list order with the id (the name), or the end.
    MaterialList::const_iterator FindByID(int32_t nID) const;
    MaterialList::const_iterator FindByName(const std::string& sName) const;
    // Appends to the list and the index.
    void Append(std::shared_ptr<Material> pMaterial);
    // Unlinks from the list and the index.
    void Unlink(MaterialList::const_iterator it);
    // The index as of now, made anew from the list when a material's key
    // changed since it was made. Called with m_IndexMutex held.
    void UpdateIndex() const;
    // Whether the index holds the list as it is now (m_IndexMutex held).
    bool IndexIsCurrent() const;

    // 1 + the largest id in the list (0 when empty or when every id is negative).
    uint32_t NextIDAfterMaterials() const;
    // The next id (skipping ids in use), which then grows by one.
    int32_t TakeNextID();
    // The planning of AppendMaterials and PlanMergeIds: old -> new id into
    // plan and, when given, each listed material's new id in list order.
    bool PlanNewIDs(const MaterialList& others, bool bAllowRemap, IDMap& plan, std::vector<int32_t>* pNewIDs) const;
    void Record(std::shared_ptr<MaterialSetChange> pChange);

    DiffuseMapChangedSignal m_DiffuseMapChanged;
    MaterialList m_Materials;
    // The index of the list, by id and by name. Lookups are const and may be
    // made from several threads at once: the index is made (anew) under the
    // mutex.
    mutable std::mutex m_IndexMutex;
    mutable IDIndex m_IDIndex;
    mutable NameIndex m_NameIndex;
    mutable bool m_bIndexMade;
    mutable uint64_t m_nIndexKeyChanges;
    uint32_t m_nNextID;
    uint32_t m_nDefaultTextureSize;
    std::shared_ptr<Material> m_pActiveMaterial;
    bool m_bInChange;
    std::shared_ptr<MaterialSetChangeList> m_pOpenChange;
};

}  // namespace xgm
