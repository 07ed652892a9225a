#pragma once
// Face-group display colours and the per-axis subexpressions of the mesh
// mass-property integrals.
//
// The palette walks the hue circle by the golden-ratio conjugate from a fixed
// start, so neighbouring entries are far apart in hue and the same count
// always gives the same colours. Colours are pastel: saturation 0.4, value 0.9.

#include <vector>

#include "wm4/Wm4Vector4.h"

namespace MeshUtils {

// Appends nCount colours (red, green, blue, alpha 1). Nothing for nCount <= 0.
void GenerateColorPalette(std::vector<Wm4::Vector4f>& vColors, int nCount);

// Six-sector HSV to RGB conversion; hue in degrees, saturation and value in
// [0, 1]. A hue of 360 or more counts as 0, a negative hue is wrapped into
// [0, 360) and a hue that is not a number counts as 0. Channels are clamped to
// [0, 1]; alpha is 1.
Wm4::Vector4f HSVToRGB(float fHue, float fSaturation, float fValue);

// For one coordinate axis of a triangle (w0, w1, w2: that coordinate of its
// three corners), the polynomial terms from which volume, centre of mass and
// inertia integrals are accumulated:
//   f1 = w0 + w1 + w2
//   f2 = w0^2 + w0 w1 + w1^2 + w2 f1
//   f3 = w0^3 + w0^2 w1 + w0 w1^2 + w1^3 + w2 f2
//   gi = (wi + f1) wi + f2
void MassPropertySubexpressions(const double& w0, const double& w1, const double& w2, double& f1, double& f2,
                                double& f3, double& g0, double& g1, double& g2);

}  // namespace MeshUtils
