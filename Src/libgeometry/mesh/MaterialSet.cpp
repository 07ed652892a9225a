/*
 * Keeps a list of shared materials and moves it to and from a binary stream. Names and ids are
 * checked for duplicates as materials enter through CreateMaterial, AddMaterial or Restore, and
 * lookups are linear scans of that list. The next-id counter ties the methods together: creating
 * takes from it, while adding, removing, cloning and restoring recompute it so that it stays above
 * the ids in the list. Store and Restore must agree field by field, since the stream carries no
 * field tags; the set writes its header, then lets each material write itself.
 */
#include "mesh/MaterialSet.h"

#include <algorithm>
#include <new>
#include <set>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

const char* const MaterialVersion1 = "Material 01.00";
const char* const MaterialVersion2 = "Material 02.00";
const char* const SetVersion1 = "MaterialSet 01.00";
const char* const SetVersion2 = "MaterialSet 02.00";

// The smallest stored material: an empty version string (4 + 1 bytes), the id,
// empty name and path (4 bytes each) and the two single bytes.
constexpr uint32_t MinStoredMaterialBytes = 5 + 4 + 4 + 4 + 1 + 1;

}  // namespace

// ---- Material ---------------------------------------------------------------------

Material::Material()
    : m_vColor1(1.0f, 1.0f, 1.0f, 1.0f),
      m_vColor2(1.0f, 1.0f, 1.0f, 1.0f),
      m_vColor3(0.0f, 0.0f, 0.0f, 1.0f),
      m_fValue1(0.5f),
      m_fValue2(0.0f),
      m_nID(InvalidID)
{
}

Material::~Material() = default;

std::shared_ptr<Material> Material::Clone() const
{
    // The map and packer pointers are left null in the clone. A field added to Material has to be
    // copied here by hand as well, or clones will silently hold its default.
    auto pClone = std::make_shared<Material>();
    pClone->m_nID = m_nID;
    pClone->m_sName = m_sName;
    pClone->m_sTexturePath = m_sTexturePath;
    pClone->m_vColor1 = m_vColor1;
    pClone->m_vColor2 = m_vColor2;
    pClone->m_vColor3 = m_vColor3;
    pClone->m_fValue1 = m_fValue1;
    pClone->m_fValue2 = m_fValue2;
    return pClone;
}

uint64_t Material::GetMemorySize() const
{
    // Counts string lengths only: a 5-character path and a 4-character name give 9, whatever the
    // colours and the object itself occupy.
    return m_sTexturePath.size() + m_sName.size();
}

bool Material::Store(BinarySerializer& s, ICompressor* /*pCompressor*/) const
{
    // Each write stands to the left of "&& bOK", so it runs even after an earlier one has failed,
    // and one failure keeps the result false. With the operands swapped, the first failure would
    // skip the remaining writes.
    bool bOK = s.WriteString(MaterialVersion2);
    bOK = s.WriteInt(m_nID) && bOK;
    bOK = s.WriteString(m_sName) && bOK;
    bOK = s.WriteVector4f(m_vColor1) && bOK;
    bOK = s.WriteVector4f(m_vColor2) && bOK;
    bOK = s.WriteVector4f(m_vColor3) && bOK;
    bOK = s.WriteFloat(m_fValue1) && bOK;
    bOK = s.WriteFloat(m_fValue2) && bOK;
    bOK = s.WriteString(m_sTexturePath) && bOK;
    // No material holds a map yet, so none is written.
    bOK = s.WriteBool(false) && bOK;
    bOK = s.WriteBool(false) && bOK;  // reserved
    return bOK;
}

bool Material::Restore(BinarySerializer& s, ICompressor* /*pCompressor*/)
{
    std::string sVersion;
    if (!s.ReadString(sVersion)) {
        return false;
    }
    // An unknown version string is not an error; it gives 0 and is read with the same fields as
    // version 1.
    const int nVersion = sVersion == MaterialVersion2 ? 2 : sVersion == MaterialVersion1 ? 1 : 0;
    if (!s.ReadInt(m_nID) || !s.ReadString(m_sName)) {
        return false;
    }
    // Older records go straight from the name to the texture path, so the colours and values keep
    // what the object already held, which for a new material is the constructor's defaults.
    if (nVersion == 2) {
        if (!s.ReadVector4f(m_vColor1) || !s.ReadVector4f(m_vColor2) || !s.ReadVector4f(m_vColor3) ||
            !s.ReadFloat(m_fValue1) || !s.ReadFloat(m_fValue2)) {
            return false;
        }
    }
    bool bHasMap = false;
    if (!s.ReadString(m_sTexturePath) || !s.ReadBool(bHasMap)) {
        return false;
    }
    if (bHasMap) {
        DebugPrintf("Material::Restore: material \"%s\" carries a diffuse map, which cannot be read here\n",
                    m_sName.c_str());
        return false;
    }
    bool bReserved = false;
    // The reserved byte must be consumed although its value is ignored; otherwise the next
    // material in a set would start one byte early.
    return s.ReadBool(bReserved);
}

// ---- MaterialSet --------------------------------------------------------------------

MaterialSet::MaterialSet()
    : m_nNextID(0),
      m_nDefaultTextureSize(4096),
      m_bInChange(false)
{
}

MaterialSet::~MaterialSet() = default;

std::shared_ptr<Material> MaterialSet::CreateMaterial(const std::string& sName)
{
    // Returning null rather than the existing material lets a caller tell "created" from "already
    // there"; FindOrCreateMaterial is the variant that returns either.
    if (FindMaterial(sName)) {
        return nullptr;
    }
    auto pMaterial = std::make_shared<Material>();
    // The material gets the counter's value before the increment: in a new set the first material
    // has id 0, the second id 1.
    pMaterial->SetID(static_cast<int32_t>(m_nNextID++));
    pMaterial->SetName(sName);
    m_Materials.push_back(pMaterial);
    return pMaterial;
}

std::shared_ptr<Material> MaterialSet::FindMaterial(const std::string& sName) const
{
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        if (pMaterial->GetName() == sName) {
            return pMaterial;
        }
    }
    return nullptr;
}

std::shared_ptr<Material> MaterialSet::FindOrCreateMaterial(const std::string& sName)
{
    std::shared_ptr<Material> pMaterial = FindMaterial(sName);
    return pMaterial ? pMaterial : CreateMaterial(sName);
}

std::shared_ptr<Material> MaterialSet::GetMaterial(int32_t nID) const
{
    // An id is not a position in the list. Removing a material leaves a gap, so the lookup has to
    // compare ids. If several materials share one, the first in list order wins.
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        if (pMaterial->GetID() == nID) {
            return pMaterial;
        }
    }
    return nullptr;
}

bool MaterialSet::AddMaterial(const std::shared_ptr<Material>& pMaterial)
{
    lgASSERT(!m_bInChange);
    // The null test must come first, because the two lookups dereference the pointer. A material
    // still carrying InvalidID is accepted as long as no other member has that id.
    if (!pMaterial || FindMaterial(pMaterial->GetName()) || GetMaterial(pMaterial->GetID())) {
        return false;
    }
    m_Materials.push_back(pMaterial);
    // Compared as unsigned like the counter itself, so the invalid id -1 gives 0.
    m_nNextID = std::max(m_nNextID, static_cast<uint32_t>(pMaterial->GetID()) + 1u);
    return true;
}

bool MaterialSet::RemoveMaterial(int32_t nID)
{
    for (auto it = m_Materials.begin(); it != m_Materials.end(); ++it) {
        if ((*it)->GetID() == nID) {
            // Compared before the erase, which destroys the list's pointer that "it" refers to.
            // Without the reset the set would keep a removed material active.
            if (m_pActiveMaterial == *it) {
                m_pActiveMaterial.reset();
            }
            m_Materials.erase(it);
            // The counter can fall, so ids are reused: with ids 0, 1 and 2, removing 2 makes the
            // next id 2 again, while removing 0 leaves it at 3.
            m_nNextID = NextIDAfterMaterials();
            return true;
        }
    }
    return false;
}

void MaterialSet::SetActiveMaterial(const std::shared_ptr<Material>& pMaterial)
{
    if (!pMaterial) {
        // A material that is not a member, even one whose id matches a member's, is ignored and
        // the previous active material stays.
        m_pActiveMaterial.reset();
    } else if (GetMaterial(pMaterial->GetID()) == pMaterial) {
        m_pActiveMaterial = pMaterial;
    }
}

bool MaterialSet::HasDiffuseMaps() const
{
    return std::any_of(m_Materials.begin(), m_Materials.end(),
                       [](const std::shared_ptr<Material>& pMaterial) { return pMaterial->DiffuseMap() != nullptr; });
}

uint32_t MaterialSet::NextIDAfterMaterials() const
{
    // 64 bits wide so that adding 1 to the largest int32 id cannot overflow. Starting at -1 makes
    // an empty list give 0.
    int64_t nLargest = -1;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        nLargest = std::max<int64_t>(nLargest, pMaterial->GetID());
    }
    return static_cast<uint32_t>(nLargest + 1);
}

std::shared_ptr<MaterialSet> MaterialSet::Clone(const std::vector<int32_t>* pIDs) const
{
    auto pClone = std::make_shared<MaterialSet>();
    if (pIDs != nullptr) {
        for (int32_t nID : *pIDs) {
            // Ids without a material are skipped, so the clone may hold fewer materials than the
            // list has ids.
            if (std::shared_ptr<Material> pMaterial = GetMaterial(nID)) {
                pClone->m_Materials.push_back(pMaterial->Clone());
            }
        }
        pClone->m_nNextID = pClone->NextIDAfterMaterials();
    } else {
        for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
            pClone->m_Materials.push_back(pMaterial->Clone());
        }
        pClone->m_nNextID = m_nNextID;
    }
    pClone->m_nDefaultTextureSize = m_nDefaultTextureSize;
    if (m_pActiveMaterial) {
        // Looked up by name among the clones, so that the new set points at its own copy and not
        // at the source's object. If the active material was not among the listed ids, the clone
        // has no active material.
        pClone->m_pActiveMaterial = pClone->FindMaterial(m_pActiveMaterial->GetName());
    }
    return pClone;
}

bool MaterialSet::Store(BinarySerializer& s, ICompressor* pCompressor) const
{
    bool bOK = s.WriteString(SetVersion2);
    bOK = s.WriteUInt(m_nNextID) && bOK;
    bOK = s.WriteUInt(m_nDefaultTextureSize) && bOK;
    // The count has to precede the materials, as Restore uses it both to bound its loop and to
    // reject impossible sizes.
    bOK = s.WriteInt(static_cast<int32_t>(m_Materials.size())) && bOK;
    for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
        bOK = pMaterial->Store(s, pCompressor) && bOK;
    }
    bOK = s.WriteInt(m_pActiveMaterial ? m_pActiveMaterial->GetID() : Material::InvalidID) && bOK;
    return bOK;
}

bool MaterialSet::Restore(BinarySerializer& s, ICompressor* pCompressor)
{
    // Everything is read into scratch materials first and checked against the
    // set, so that a refused block leaves no trace.
    const uint32_t nStart = s.GetCursor();
    MaterialList restored;
    uint32_t nNextID = 0;
    uint32_t nTextureSize = 0;
    int32_t nActiveID = Material::InvalidID;
    bool bOK = false;
    try {
        std::string sVersion;
        int32_t nCount = 0;
        bOK = s.ReadString(sVersion) && s.ReadUInt(nNextID) && s.ReadUInt(nTextureSize) && s.ReadInt(nCount);
        const int nVersion = sVersion == SetVersion2 ? 2 : sVersion == SetVersion1 ? 1 : 0;
        // Checked before the loop so that a corrupt count cannot start a long run of allocations.
        // Dividing the bytes left avoids the overflow a multiplication could cause: with 100 bytes
        // left and a minimum of 19, at most 5 materials are accepted.
        if (bOK && (nCount < 0 || static_cast<uint32_t>(nCount) > (s.GetSize() - s.GetCursor()) / MinStoredMaterialBytes)) {
            DebugPrintf("MaterialSet::Restore: %d materials do not fit the %u bytes left\n", nCount,
                        s.GetSize() - s.GetCursor());
            bOK = false;
        }
        // Seeded with the set's present names and ids, so a single insert per material detects a
        // clash with the set as well as a repeat inside the block.
        std::set<std::string> names;
        std::set<int32_t> ids;
        for (const std::shared_ptr<Material>& pMaterial : m_Materials) {
            names.insert(pMaterial->GetName());
            ids.insert(pMaterial->GetID());
        }
        for (int32_t i = 0; bOK && i < nCount; ++i) {
            auto pMaterial = std::make_shared<Material>();
            bOK = pMaterial->Restore(s, pCompressor);
            if (bOK && (!names.insert(pMaterial->GetName()).second || !ids.insert(pMaterial->GetID()).second)) {
                DebugPrintf("MaterialSet::Restore: material %d \"%s\" repeats a name or id\n", pMaterial->GetID(),
                            pMaterial->GetName().c_str());
                bOK = false;
            }
            restored.push_back(pMaterial);
        }
        // Only version 2 blocks end with an active id. Reading one from an older block would
        // consume bytes that belong to whatever follows it.
        if (bOK && nVersion == 2) {
            bOK = s.ReadInt(nActiveID);
        }
    } catch (const BreakToDebugger&) {
        bOK = false;
    } catch (const std::bad_alloc&) {
        bOK = false;
    }
    if (!bOK) {
        s.SetCursor(nStart);
        return false;
    }
    // From here on the set is modified, and nothing more is read. Splicing relinks the list nodes
    // without allocating, and the restored materials follow the existing ones.
    m_Materials.splice(m_Materials.end(), restored);
    m_nDefaultTextureSize = nTextureSize;
    // The stored counter is not taken on trust: a stored 2 with a largest id of 5 gives 6. Must
    // follow the splice so that the new ids are counted.
    m_nNextID = std::max(nNextID, NextIDAfterMaterials());
    // With no stored active id, the set's current active material is kept.
    if (nActiveID != Material::InvalidID) {
        m_pActiveMaterial = GetMaterial(nActiveID);
    }
    return true;
}

}  // namespace xgm
