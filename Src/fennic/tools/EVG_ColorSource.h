#pragma once
// The fill colour of a triangle in an exported SVG drawing, by colour mode:
// 0 none ("none"), 1 the triangle's face-group colour, 2 the mean of its
// three vertex colours, 3 the group colour shaded by how far the triangle
// faces up (+Y); any other mode is 0. Colours are written "#rrggbb".

#include <string>

#include "wm4/Wm4Vector4.h"

namespace xgm {
class VFTriangleMesh;
}

namespace fc {

class EVG_ColorSource
{
public:
    explicit EVG_ColorSource(int nMode) : m_nMode(nMode) {}

    int GetMode() const { return m_nMode; }
    /// The colour text of the triangle.
    std::string GetColorString(const xgm::VFTriangleMesh& mesh, unsigned tID) const;

    /// "#" and red, green and blue, each the channel times 255 truncated
    /// towards zero and clamped to [0, 255], in two lowercase hex digits.
    static std::string FormatSVGColor(const Wm4::Vector4f& vColor);

private:
    int m_nMode;
};

}  // namespace fc
