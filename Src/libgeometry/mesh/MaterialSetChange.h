#pragma once
// Undo records of a material set. A record is applied forward (redo) or
// backward (undo) to a set that has no change open.

#include <cstdint>

namespace xgm {

class MaterialSet;

class MaterialSetChange
{
public:
    virtual ~MaterialSetChange() = default;
    // Bytes held by the record, for the history's memory budget.
    virtual uint64_t GetMemorySize() const = 0;
    virtual void Apply(MaterialSet& set, bool bForward) = 0;
};

} // namespace xgm
