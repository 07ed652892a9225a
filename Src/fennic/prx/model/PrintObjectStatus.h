#pragma once
// What the print tool knows of one print object: whether it was repaired,
// hollowed or thickened, and by how much, and where it was before it was last
// dropped to the platform. An object without a status reads as the default:
// nothing done, values -1, no saved placement.

#include <memory>

namespace prx {

struct PrintTransformSnapshot;

struct PrintObjectStatus
{
    bool bRepaired = false;
    bool bHollowed = false;
    float fHollowValue = -1.0f;
    bool bThickened = false;
    float fThickenValue = -1.0f;
    /// Set by a drop to the platform; cleared when the pending transform
    /// changes, by fitting to the build volume and by taking the drop back.
    std::shared_ptr<const PrintTransformSnapshot> pSavedPlacement;

    /// Repaired as given, neither hollowed nor thickened, both values the
    /// bed's thinness threshold, no saved placement.
    static PrintObjectStatus Plain(bool bRepaired, float fThinness)
    {
        PrintObjectStatus status;
        status.bRepaired = bRepaired;
        status.fHollowValue = status.fThickenValue = fThinness;
        return status;
    }
};

}  // namespace prx
