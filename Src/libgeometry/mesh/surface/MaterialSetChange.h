#pragma once
// Undo records of a material set. A record is applied forward (redo) or
// backward (undo) to a set that has no change open. The set makes them while
// a change is open (MaterialSet::BeginChange / EndChange) and hands them out
// as one MaterialSetChangeList.

#include <cstdint>
#include <memory>
#include <vector>

namespace xgm {

class ImageChange;
class Material;
class MaterialSet;

class MaterialSetChange
{
public:
    virtual ~MaterialSetChange() = default;
    // Bytes held by the record, for the history's memory budget.
    virtual uint64_t GetMemorySize() const = 0;
    virtual void Apply(MaterialSet& set, bool bForward) = 0;
};

// A material that was added. Keeps its own copy of the material (diffuse map
// included), taken when the record is made, so later edits of the set's
// material do not change what redo adds.
class MaterialAddedChange : public MaterialSetChange
{
public:
    explicit MaterialAddedChange(const std::shared_ptr<Material>& pMaterial);
    // The held material's memory size.
    uint64_t GetMemorySize() const override;
    // Forward adds a copy of the held material; backward removes its id.
    void Apply(MaterialSet& set, bool bForward) override;
    const std::shared_ptr<Material>& GetMaterial() const { return m_pMaterial; }

private:
    std::shared_ptr<Material> m_pMaterial;
};

// A material that was removed; the mirror image of MaterialAddedChange.
class MaterialRemovedChange : public MaterialSetChange
{
public:
    explicit MaterialRemovedChange(const std::shared_ptr<Material>& pMaterial);
    uint64_t GetMemorySize() const override;
    // Forward removes the held material's id; backward adds a copy of it.
    void Apply(MaterialSet& set, bool bForward) override;
    const std::shared_ptr<Material>& GetMaterial() const { return m_pMaterial; }

private:
    std::shared_ptr<Material> m_pMaterial;
};

// Pixels changed in the diffuse map of one material.
class MaterialDiffuseMapChange : public MaterialSetChange
{
public:
    // Empty: no material, no image change.
    MaterialDiffuseMapChange();
    void Set(int32_t nMaterialID, std::shared_ptr<ImageChange> pChange);
    // The image change's memory size plus 32.
    uint64_t GetMemorySize() const override;
    // Applies the image change to the material's diffuse map in the same
    // direction.
    void Apply(MaterialSet& set, bool bForward) override;
    int32_t GetMaterialID() const { return m_nMaterialID; }
    const std::shared_ptr<ImageChange>& GetImageChange() const { return m_pChange; }

private:
    int32_t m_nMaterialID;
    std::shared_ptr<ImageChange> m_pChange;
};

// Records in recording order.
class MaterialSetChangeList : public MaterialSetChange
{
public:
    void Append(std::shared_ptr<MaterialSetChange> pChange);
    // The sum over the records.
    uint64_t GetMemorySize() const override;
    // Forward applies the records in order; backward undoes them last to first.
    void Apply(MaterialSet& set, bool bForward) override;
    const std::vector<std::shared_ptr<MaterialSetChange>>& GetChanges() const { return m_vChanges; }
    size_t GetCount() const { return m_vChanges.size(); }

private:
    std::vector<std::shared_ptr<MaterialSetChange>> m_vChanges;
};

} // namespace xgm
