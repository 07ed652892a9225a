/*
 * Throws random points and tests each against the whole list, including points the caller put
 * there, so the work grows roughly with the square of the list's length. Rejected candidates use
 * up two draws as well.
 */
#include "Operators/SphereDirectionSampler.h"

#include <cmath>

#include "platform/LegacyRandom.h"

namespace xgm {

namespace {

// Unit direction from two draws; the zero vector when it comes out shorter
// than 1e-6 (it cannot, but a generator change must not give NaN).
Wm4::Vector3f DrawDirection(LegacyRandom& random)
{
    // Separate statements fix the draw order; swapping them would change the directions a seed
    // yields. For u1 = 0 and u2 = 0.5, x is 0 and r is 1, giving (0, 1, 0).
    const double u1 = random.NextUnit();
    const double u2 = random.NextUnit();
    const double x = 2.0 * u2 - 1.0;
    const double r = std::sqrt(std::fabs(1.0 - x * x));
    const double theta = 2.0 * 3.14159265358979323846 * u1;
    Wm4::Vector3f v(static_cast<float>(x), static_cast<float>(r * std::cos(theta)),
                    static_cast<float>(r * std::sin(theta)));
    const float fLength = v.Length();
    if (fLength <= 1e-6f) {
        return Wm4::Vector3f::ZERO;
    }
    return v / fLength;
}

}  // namespace

void SampleSphereDirections(float fRadius, float fMinDistance, int nMaxFailures, std::vector<Wm4::Vector3f>& vPoints,
                            LegacyRandom& random)
{
    // Only rejections end the loop, so fMinDistance must be above 0.
    const float fMinSquared = fMinDistance * fMinDistance;
    int nFailures = 0;
    while (nFailures < nMaxFailures) {
        const Wm4::Vector3f p = DrawDirection(random) * fRadius;
        bool bTooClose = false;
        for (const Wm4::Vector3f& q : vPoints) {
            if ((p - q).SquaredLength() < fMinSquared) {
                bTooClose = true;
                break;
            }
        }
        if (bTooClose) {
            ++nFailures;
        } else {
            vPoints.push_back(p);
            nFailures = 0;
        }
    }
}

}  // namespace xgm
