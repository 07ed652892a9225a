#pragma once
// The making of a surface's material set: undo takes the set away again,
// redo puts the same set back (the material set's own records after it act
// on that set).

#include <memory>

#include "mesh/changes/ISurfaceChangeRecord.h"

namespace xgm {

class MaterialSet;

class MaterialSetMadeChange final : public ISurfaceChangeRecord
{
public:
    explicit MaterialSetMadeChange(std::shared_ptr<MaterialSet> pSet);
    uint64_t GetMemorySize() const override { return sizeof(*this); }
    // Forward sets the held set when the surface has none; backward takes it
    // away when it is still the surface's.
    void Apply(GSurface& surface, bool bForward, bool bUpdateOctree) override;
    void GetBounds(ChangeBounds& bounds) const override;

private:
    std::shared_ptr<MaterialSet> m_pSet;
};

}  // namespace xgm
