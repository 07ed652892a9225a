/*
 * Turns a triangle into SVG fill text: GetColorString picks or mixes a float colour by mode, and
 * FormatSVGColor writes it as hex digits. Clamping happens in SVGColorChannel, so the mixing code
 * need not keep channels in range.
 */
#include "tools/EVG_ColorSource.h"

#include <cmath>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsEdits.h"

namespace fc {

namespace {

int SVGColorChannel(float f)
{
    // A NaN channel (a broken colour) is written as 0.
    const float fScaled = f * 255.0f;
    // Negated on purpose of NaN, for which every comparison is false. Clamping before the cast
    // also keeps out values an int cannot hold. A channel of 0.5 scales to 127.5, truncates to 127
    // and is written as 7f.
    if (!(fScaled > 0.0f)) {
        return 0;
    }
    return fScaled >= 255.0f ? 255 : static_cast<int>(fScaled);
}

}  // namespace

std::string EVG_ColorSource::FormatSVGColor(const Wm4::Vector4f& vColor)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s(7, '#');
    for (int i = 0; i < 3; ++i) {
        const int n = SVGColorChannel(vColor[i]);
        s[1 + 2 * i] = kDigits[n >> 4];
        s[2 + 2 * i] = kDigits[n & 15];
    }
    return s;
}

std::string EVG_ColorSource::GetColorString(const xgm::VFTriangleMesh& mesh, unsigned tID) const
{
    switch (m_nMode) {
    case 1:
        return FormatSVGColor(MeshUtils::GetFaceGroupColor(mesh.GetTriangleGroup(tID)));
    case 2: {
        Wm4::Vector4f vSum(0, 0, 0, 0);
        const unsigned* pV = mesh.GetTriangleVertexIDs(tID);
        for (int j = 0; j < 3; ++j) {
            Wm4::Vector4f c;
            mesh.GetVertexColor(pV[j], c);
            vSum = vSum + c;
        }
        vSum = vSum * 0.33333334f;
        vSum[3] = 1.0f;
        return FormatSVGColor(vSum);
    }
    case 3: {
        Wm4::Vector4f c = MeshUtils::GetFaceGroupColor(mesh.GetTriangleGroup(tID));
        // The Y part of the normal: 1 facing straight up, 0 for a vertical wall, -1 facing down.
        const float e = mesh.GetTriNormal(tID).Dot(Wm4::Vector3f::UNIT_Y);
        if (e < 0.0f) {
            c = Wm4::Vector4f(1.0f, 0.7f, 0.7f, 1.0f);
        }
        // The factor runs from 0.05 for a wall to 0.8 for a level triangle; 0.5 gives 0.425.
        c = c * (std::fabs(e) * 0.75f + 0.05f);
        return FormatSVGColor(c);
    }
    default:
        return "none";
    }
}

}  // namespace fc
