#pragma once
// The quality colour maps the mesh query tool paints a mesh with: each turns
// one measure into an RGBA colour (alpha 1). Pure functions, any thread.
//
//   aspect ratio q:  white at 1, red from 3 on, linear between;
//   interior angles: white when both extremes lie strictly inside the
//                    thresholds; past a threshold the full colour (red for a
//                    small angle, magenta for a large one), paling to half
//                    white at 0 or 180 degrees;
//   curvature k:     white at |k| <= lo; for k < 0 through yellow to red, for
//                    k >= 0 through green to light blue, reached at |k| >= hi;
//   position:        each axis scaled to [0, 1] over the box; an axis along
//                    which the box is flat gives 0.5 (never a NaN).

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace fc {
namespace MeshQueryColors {

extern const Wm4::Vector4f White;
extern const Wm4::Vector4f Red;
extern const Wm4::Vector4f Magenta;
extern const Wm4::Vector4f Yellow;
extern const Wm4::Vector4f Green;
extern const Wm4::Vector4f LightBlue;
extern const Wm4::Vector4f Orange;

/// (1 - t) a + t b, alpha 1.
Wm4::Vector4f Blend(const Wm4::Vector4f& a, const Wm4::Vector4f& b, float t);
/// q = a b c / (8 (s - a)(s - b)(s - c)) of the triangle, in double.
double AspectRatio(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2);
Wm4::Vector4f AspectRatioColor(double q, float fMaxAspectRatio = 3.0f);
/// The three corner angles in degrees, corner 0 first.
void CornerAngles(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2, float vAngles[3]);
Wm4::Vector4f InteriorAngleColor(float fMinAngle, float fMaxAngle, float fLo, float fHi);
Wm4::Vector4f CurvatureColor(double k, double lo, double hi);
Wm4::Vector4f PositionColor(const Wm4::Vector3f& p, const Wm4::AxisAlignedBox3f& box);
/// The absolute value of each component of the normal.
Wm4::Vector4f NormalColor(const Wm4::Vector3f& n);

}  // namespace MeshQueryColors
}  // namespace fc
