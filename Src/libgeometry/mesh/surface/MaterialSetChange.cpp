/*
 * Replays the edits of a material set in either direction. Added and removed materials are held as
 * clones and go back in as further clones, so a record and a set never share an object. Pixel
 * records hold an id and look the material up on each Apply. A list runs its records in order or
 * in reverse, because each one counts on the state its neighbour left behind.
 */
#include "mesh/surface/MaterialSetChange.h"

#include "base/DebugAssert.h"
#include "image/Image.h"
#include "image/ImageChange.h"
#include "mesh/surface/MaterialSet.h"

namespace xgm {

namespace {

// A null material becomes a default one, so m_pMaterial is never null and the records use it
// unchecked.
std::shared_ptr<Material> CloneOf(const std::shared_ptr<Material>& pMaterial)
{
    return pMaterial ? pMaterial->Clone() : std::make_shared<Material>();
}

// Failures are reported and the remaining records of a list still run. A
// material that came in under a name the set already had comes back so.
void AddCopy(MaterialSet& set, const Material& material)
{
    // Cloned once more because the set keeps the object it is given; later edits would otherwise
    // reach the record and change the next redo.
    bool bOK = set.InsertMaterial(material.Clone());
    lgASSERT(bOK);
}

void RemoveByID(MaterialSet& set, const Material& material)
{
    // Goes by id alone, since the set's material is a different object from the record's copy.
    bool bOK = set.RemoveMaterial(material.GetID());
    lgASSERT(bOK);
}

}  // namespace

// ---- MaterialAddedChange ------------------------------------------------------------

MaterialAddedChange::MaterialAddedChange(const std::shared_ptr<Material>& pMaterial)
    : m_pMaterial(CloneOf(pMaterial))
{
}

uint64_t MaterialAddedChange::GetMemorySize() const
{
    return m_pMaterial->GetMemorySize();
}

void MaterialAddedChange::Apply(MaterialSet& set, bool bForward)
{
    if (bForward) {
        AddCopy(set, *m_pMaterial);
    } else {
        RemoveByID(set, *m_pMaterial);
    }
}

// ---- MaterialRemovedChange ----------------------------------------------------------

MaterialRemovedChange::MaterialRemovedChange(const std::shared_ptr<Material>& pMaterial)
    : m_pMaterial(CloneOf(pMaterial))
{
}

uint64_t MaterialRemovedChange::GetMemorySize() const
{
    return m_pMaterial->GetMemorySize();
}

void MaterialRemovedChange::Apply(MaterialSet& set, bool bForward)
{
    if (bForward) {
        RemoveByID(set, *m_pMaterial);
    } else {
        AddCopy(set, *m_pMaterial);
    }
}

// ---- MaterialDiffuseMapChange -------------------------------------------------------

MaterialDiffuseMapChange::MaterialDiffuseMapChange()
    : m_nMaterialID(Material::InvalidID)
{
}

void MaterialDiffuseMapChange::Set(int32_t nMaterialID, std::shared_ptr<ImageChange> pChange)
{
    m_nMaterialID = nMaterialID;
    m_pChange = std::move(pChange);
}

uint64_t MaterialDiffuseMapChange::GetMemorySize() const
{
    return (m_pChange ? m_pChange->GetMemorySize() : 0) + 32;
}

void MaterialDiffuseMapChange::Apply(MaterialSet& set, bool bForward)
{
    // Looked up on each call: replaying an add or a removal puts a new object under the same id,
    // so a kept pointer would go stale.
    std::shared_ptr<Material> pMat = set.GetMaterial(m_nMaterialID);
    lgASSERT(pMat && pMat->DiffuseMap());
    if (pMat && pMat->DiffuseMap() && m_pChange) {
        m_pChange->Apply(*pMat->DiffuseMap(), bForward);
    }
}

// ---- MaterialSetChangeList ----------------------------------------------------------

void MaterialSetChangeList::Append(std::shared_ptr<MaterialSetChange> pChange)
{
    // Null records are dropped here, so the loops below call through every entry unchecked.
    if (pChange) {
        m_vChanges.push_back(std::move(pChange));
    }
}

uint64_t MaterialSetChangeList::GetMemorySize() const
{
    uint64_t nSize = 0;
    for (const std::shared_ptr<MaterialSetChange>& pChange : m_vChanges) {
        nSize += pChange->GetMemorySize();
    }
    return nSize;
}

void MaterialSetChangeList::Apply(MaterialSet& set, bool bForward)
{
    if (bForward) {
        for (const std::shared_ptr<MaterialSetChange>& pChange : m_vChanges) {
            pChange->Apply(set, true);
        }
    } else {
        // With the records "material 5 added, pixels of 5 changed", undo restores the pixels while
        // 5 is still in the set and then removes it.
        for (auto it = m_vChanges.rbegin(); it != m_vChanges.rend(); ++it) {
            (*it)->Apply(set, false);
        }
    }
}

}  // namespace xgm
