#include "Parts/PartBoundary.h"

namespace xgm {

std::string PartBoundary::TypeToString(int32_t nType)
{
    switch (nType) {
    case Hard:
        return "Hard";
    case Smooth:
        return "Smooth";
    default:
        return "[ERROR-UNKNOWN]";
    }
}

int32_t PartBoundary::TypeFromString(const std::string& sText)
{
    return sText == "Hard" ? Hard : Smooth;
}

}  // namespace xgm
