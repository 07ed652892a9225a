#pragma once
// What the print tool knows of one print object: whether it was repaired,
// hollowed or thickened, and by how much. An object without a status reads
// as the default: nothing done, values -1.

namespace prx {

struct PrintObjectStatus
{
    bool bRepaired = false;
    bool bHollowed = false;
    float fHollowValue = -1.0f;
    bool bThickened = false;
    float fThickenValue = -1.0f;
};

}  // namespace prx
