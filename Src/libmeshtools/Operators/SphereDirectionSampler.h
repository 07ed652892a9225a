#pragma once
// Well-spread random directions on a sphere by dart throwing: the candidate
// up directions of the print orientation searches.
//
// The draws come from the caller's 15-bit generator, so a search that seeds
// it the same way proposes the same directions on every run and platform.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class LegacyRandom;

/// Appends points on the sphere of radius fRadius about the origin, each at
/// distance at least fMinDistance from every point already in vPoints: a
/// point is drawn (angle from the first draw, height from the second, so the
/// draws are uniform over the sphere), kept when far enough, and the throwing
/// stops after nMaxFailures rejections in a row. Nothing for nMaxFailures <= 0.
void SampleSphereDirections(float fRadius, float fMinDistance, int nMaxFailures, std::vector<Wm4::Vector3f>& vPoints,
                            LegacyRandom& random);

}  // namespace xgm
