#pragma once
// The active printer's bed: its build volume as the 3D view, the scene UI
// contexts and the print tool need it. One bed exists at a time, held in a
// process-wide shared pointer that InitializePrinterBed replaces as a whole;
// holders of an older bed keep a valid, stale one.
//
// Until the printer database exists the bed is a fixed one: a floor of
// 200 x 150 mm, 100 mm high, its origin at the centre of the floor, with the
// scene measured in millimetres. UI thread only.

#include <memory>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace prx {

class PrinterBed
{
public:
    /// The fixed bed.
    PrinterBed();
    /// A bed of the given floor width and depth and height in millimetres;
    /// origin mode 1 puts the origin at a corner of the floor, any other
    /// value at its centre.
    PrinterBed(int nOriginMode, float fWidth, float fDepth, float fHeight);

    int GetOriginMode() const { return m_nOriginMode; }
    /// The build volume, y up with the floor at y = 0: from (-w/2, 0, -d/2) to
    /// (w/2, h, d/2), or from (0, 0, -d) to (w, h, 0) in origin mode 1. The
    /// size is taken in scene units when the flag is set, else in millimetres.
    Wm4::AxisAlignedBox3f GetBuildVolumeBox(bool bSceneUnits) const;
    /// The centre of the floor at height 0 (scene units): (w/2, 0, -d/2) in
    /// origin mode 1, else the origin.
    Wm4::Vector3f GetBedBaseCentre() const;

private:
    struct Size
    {
        float fWidth;
        float fDepth;
        float fHeight;
    };

    int m_nOriginMode;
    Size m_SceneSize;
    Size m_MillimetreSize;
};

/// Makes a new bed the process-wide one, releasing the previous one.
void InitializePrinterBed();
/// The process-wide bed; empty before the first InitializePrinterBed.
std::shared_ptr<PrinterBed> GetPrinterBed();

}  // namespace prx
