/*
 * Computes translations and scale factors from boxes alone. AxisPlacement solves one horizontal
 * axis, ComputeBedPlacement combines two of those with the drop to the floor, and
 * ComputePrinterPlacement runs it on a box it may have centred first. The sizing functions are
 * independent of these and skip axes whose numbers cannot give a usable ratio.
 */
#include "prx/model/PrintPlacement.h"

#include <algorithm>
#include <cmath>

namespace prx {
namespace {

float AxisPlacement(float fBoxMin, float fBoxMax, float fVolMin, float fVolMax)
{
    // A positive e is the overhang below the low wall, a negative h the overhang above the high
    // one.
    const float e = fVolMin - fBoxMin;
    const float h = fVolMax - fBoxMax;
    if (!(e > 0.0f || h < 0.0f)) {
        return 0.0f;
    }
    if (fBoxMax - fBoxMin > fVolMax - fVolMin) {
        return 0.5f * (fVolMin + fVolMax) - 0.5f * (fBoxMin + fBoxMax);
    }
    // A box that fits can overhang on one side only, so the larger magnitude is the needed push.
    // In a volume from -100 to 100, a box from 80 to 120 has e = -180 and h = -20, and moves by
    // -20.
    return e > -h ? e : h;
}

}  // namespace

Wm4::Vector3f ComputeBedPlacement(const Wm4::AxisAlignedBox3f& objects, const Wm4::AxisAlignedBox3f& volume)
{
    if (objects.Min[0] > objects.Max[0]) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);  // nothing to place
    }
    // Height is not checked against the volume: a box that is too tall still stands on the floor.
    return Wm4::Vector3f(AxisPlacement(objects.Min[0], objects.Max[0], volume.Min[0], volume.Max[0]),
                         -objects.Min[1],
                         AxisPlacement(objects.Min[2], objects.Max[2], volume.Min[2], volume.Max[2]));
}

Wm4::Vector3f ComputePrinterPlacement(const Wm4::AxisAlignedBox3f& objects, const Wm4::AxisAlignedBox3f& volume,
                                      int nOriginMode)
{
    if (objects.Min[0] > objects.Max[0]) {
        return Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    }
    float cx = 0.0f, cz = 0.0f;
    if (nOriginMode == 0) {
        cx = -0.5f * (objects.Min[0] + objects.Max[0]);
        cz = -0.5f * (objects.Min[2] + objects.Max[2]);
    }
    const Wm4::AxisAlignedBox3f centred(objects.Min[0] + cx, objects.Max[0] + cx, objects.Min[1], objects.Max[1],
                                        objects.Min[2] + cz, objects.Max[2] + cz);
    const Wm4::Vector3f t = ComputeBedPlacement(centred, volume);
    // Both shifts add up, since the second was computed for the already centred box.
    return Wm4::Vector3f(cx + t[0], t[1], cz + t[2]);
}

Wm4::Vector3f ComputeSizeScale(const Wm4::Vector3f& vExtents, const Wm4::Vector3f& vSize)
{
    Wm4::Vector3f vScale(1.0f, 1.0f, 1.0f);
    for (int k = 0; k < 3; ++k) {
        if (vExtents[k] > 0.0f && std::isfinite(vExtents[k]) && vSize[k] > 0.0f && std::isfinite(vSize[k])) {
            vScale[k] = vSize[k] / vExtents[k];
        }
    }
    return vScale;
}

float ComputeFitFactor(const Wm4::Vector3f& vSize, const Wm4::AxisAlignedBox3f& volume, bool bNeverEnlarge)
{
    bool bAny = false;
    float f = 0.0f;
    // z, y, x: the order the ratios are compared in.
    for (int k = 2; k >= 0; --k) {
        if (!(vSize[k] > 0.0f) || !std::isfinite(vSize[k])) {
            continue;
        }
        // The first usable axis seeds the minimum. Size (50, 100, 20) in a 200 cube gives 10, 2
        // and 4, so the factor is 2, or 1 with bNeverEnlarge.
        const float r = (volume.Max[k] - volume.Min[k]) / vSize[k];
        f = bAny ? std::min(f, r) : r;
        bAny = true;
    }
    if (!bAny) {
        f = 1.0f;
    }
    return bNeverEnlarge ? std::min(f, 1.0f) : f;
}

}  // namespace prx
