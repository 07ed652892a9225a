#pragma once
// The materials of a surface: an ordered list of shared materials, each with
// the integer id that triangles refer to, a unique name, colours, a texture
// path and an optional diffuse map.
//
// Materials are shared objects: several sets (or a set and an undo record) may
// hold the same material, and a change made through one holder is seen by all.
//
// Not here yet: the diffuse-map images themselves (the map and packer
// pointers are carried but nothing creates them), merging sets, id remapping,
// generated atlas materials, texture loading and saving, and change recording.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "wm4/Wm4Vector4.h"

namespace xgm {

class BinarySerializer;
class ICompressor;
class Image;
class ImagePacker;

class Material
{
public:
    // Ids are signed; a new material has all bits set (IMesh::InvalidID).
    static constexpr int32_t InvalidID = -1;

    Material();
    virtual ~Material();

    // A new material with the same id, name, colours, values and texture path.
    // A diffuse map cannot be copied yet: the clone has none.
    std::shared_ptr<Material> Clone() const;

    int32_t GetID() const { return m_nID; }
    void SetID(int32_t nID) { m_nID = nID; }
    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& sName) { m_sName = sName; }

    // The texture path in the file system's narrow form (the form that is
    // stored and logged).
    const std::string& GetTexturePath() const { return m_sTexturePath; }
    void SetTexturePath(const std::string& sPath) { m_sTexturePath = sPath; }

    const std::shared_ptr<Image>& DiffuseMap() const { return m_pDiffuseMap; }
    const std::shared_ptr<ImagePacker>& GetImagePacker() const { return m_pImagePacker; }

    // Length of the texture path + length of the name (+ the map's size once
    // maps exist).
    uint64_t GetMemorySize() const;

    // Stored form ("Material 02.00"): version string, int32 id, name, three
    // colours (4 floats each), two floats, texture path, a byte (1 when a
    // diffuse map follows), the map, a reserved 0 byte.
    bool Store(BinarySerializer& s, ICompressor* pCompressor) const;
    // Reads "Material 02.00", "Material 01.00" (no colours or values) or, for
    // any other version string, the version-0 fields. A record that carries a
    // diffuse map is refused: the image reader is not part of this library
    // yet, and without it the map's length cannot be known. False on any
    // failed read; the material may then hold part of the record (the set
    // restores into scratch materials).
    bool Restore(BinarySerializer& s, ICompressor* pCompressor);

    // Carried, cloned and stored; other subsystems read them.
    Wm4::Vector4f m_vColor1;
    Wm4::Vector4f m_vColor2;
    Wm4::Vector4f m_vColor3;
    float m_fValue1;
    float m_fValue2;

private:
    int32_t m_nID;
    std::string m_sName;
    std::string m_sTexturePath;
    std::shared_ptr<Image> m_pDiffuseMap;
    std::shared_ptr<ImagePacker> m_pImagePacker;
};

class MaterialSet
{
public:
    using MaterialList = std::list<std::shared_ptr<Material>>;

    // Empty; next id 0, default texture size 4096.
    MaterialSet();
    MaterialSet(const MaterialSet&) = delete;
    MaterialSet& operator=(const MaterialSet&) = delete;
    virtual ~MaterialSet();

    // ---- Materials ------------------------------------------------------------

    // Empty when a material of that name exists; otherwise a new material with
    // the next id (which then grows by one), appended.
    std::shared_ptr<Material> CreateMaterial(const std::string& sName);
    // The first material with that name / id, or empty.
    std::shared_ptr<Material> FindMaterial(const std::string& sName) const;
    std::shared_ptr<Material> FindOrCreateMaterial(const std::string& sName);
    std::shared_ptr<Material> GetMaterial(int32_t nID) const;
    // False, changing nothing, when a material of the same name or id is in the
    // set; otherwise appends it and raises the next id above its id.
    bool AddMaterial(const std::shared_ptr<Material>& pMaterial);
    // Unlinks the first material with the id; the next id becomes 1 + the
    // largest remaining id (0 for an empty set). False when no material has it.
    bool RemoveMaterial(int32_t nID);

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

    // ---- Stored form ("MaterialSet 02.00") ----------------------------------------
    //   version string, uint32 next id, uint32 default texture size, int32
    //   material count, every material in list order, int32 active id (-1: none)

    bool Store(BinarySerializer& s, ICompressor* pCompressor) const;
    // Reads "MaterialSet 02.00", "MaterialSet 01.00" (no active id) or the
    // version-0 fields of any other version string, and appends the materials
    // read to the list. The block is outside data: a negative or oversized
    // count, a failed material and a name or id that would appear twice in the
    // set refuse the whole block; the set and the cursor are then as they
    // were. The next id is raised above every id read, so that later
    // CreateMaterial calls cannot hand out a stored id again.
    bool Restore(BinarySerializer& s, ICompressor* pCompressor);

private:
    // 1 + the largest id in the list (0 when empty or when every id is negative).
    uint32_t NextIDAfterMaterials() const;

    MaterialList m_Materials;
    uint32_t m_nNextID;
    uint32_t m_nDefaultTextureSize;
    std::shared_ptr<Material> m_pActiveMaterial;
    bool m_bInChange;
};

}  // namespace xgm
