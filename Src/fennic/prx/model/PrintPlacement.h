#pragma once
// Where print objects go on the bed and how a selection is sized, in scene
// units with y up and the bed's floor at y = 0. Pure functions of boxes and
// sizes; the print tool applies what they return.

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace prx {

/// The translation that brings the objects' joint box into the build volume:
/// on x and z a box sticking out on one side is pushed in to that side's
/// wall, one wider than the volume is centred on it, one inside stays; on y
/// the lowest point goes to the floor.
Wm4::Vector3f ComputeBedPlacement(const Wm4::AxisAlignedBox3f& objects, const Wm4::AxisAlignedBox3f& volume);

/// The placement after a printer change: the objects are first centred on the
/// bed's origin on x and z (origin mode 0, bottom centre; not in mode 1,
/// corner), then brought into the volume by ComputeBedPlacement, so a box
/// sticking out on either side ends inside.
Wm4::Vector3f ComputePrinterPlacement(const Wm4::AxisAlignedBox3f& objects, const Wm4::AxisAlignedBox3f& volume,
                                      int nOriginMode);

/// The per-axis scale that gives a box of the given extents the wanted size.
/// An axis with no extent (a flat selection) keeps the scale 1, as does a
/// wanted size that is not a finite positive number.
Wm4::Vector3f ComputeSizeScale(const Wm4::Vector3f& vExtents, const Wm4::Vector3f& vSize);

/// The uniform factor that makes a selection of the given size fill the build
/// volume: the smallest of the volume's extent over the size along x, y and
/// z, axes where the size is zero left out (1 when all are). With
/// bNeverEnlarge the factor is at most 1 (scale to fit).
float ComputeFitFactor(const Wm4::Vector3f& vSize, const Wm4::AxisAlignedBox3f& volume, bool bNeverEnlarge);

}  // namespace prx
