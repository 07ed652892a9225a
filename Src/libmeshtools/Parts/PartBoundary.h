#pragma once
// The open boundary of a library part: its type (hard or smooth), the loop's
// position among the part surface's boundary loops, the loop's vertex ids and
// one 2-D embedding point and one normal per loop vertex.

#include <cstdint>
#include <string>
#include <vector>

#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class PartBoundary
{
public:
    enum Type : int32_t
    {
        Hard = 0,
        Smooth = 1
    };

    /// "Hard" for 0, "Smooth" for 1, "[ERROR-UNKNOWN]" for any other value.
    static std::string TypeToString(int32_t nType);
    /// 0 for the text "Hard", 1 for every other text.
    static int32_t TypeFromString(const std::string& sText);

    int32_t m_nType = Smooth;
    int32_t m_nLoopIndex = 0;
    std::vector<uint32_t> m_vLoop;
    std::vector<Wm4::Vector2f> m_vUVs;
    std::vector<Wm4::Vector3f> m_vNormals;
};

}  // namespace xgm
