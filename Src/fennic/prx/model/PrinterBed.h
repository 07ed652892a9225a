#pragma once
// The active printer's bed: its build volume as the 3D view, the scene UI
// contexts and the print tool need it, in millimetres and in scene units,
// with its origin mode, thinness threshold and material limit. A bed takes
// the printer database's active printer and material into the flat
// fabrication API as it is made and reads the printer's parameters from
// there. One bed exists at a time, held in a process-wide shared pointer
// that InitializePrinterBed replaces as a whole; holders of an older bed keep
// a valid, stale one. UI thread only.

#include <functional>
#include <memory>

#include "bwx/BrackwaterAPI.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace prx {

class PrinterBed
{
public:
    /// Makes sure the printer database exists, selects its active printer and
    /// material in the back end (a refusal is not reported), then Update.
    PrinterBed();

    /// Reads the active printer's parameters from the back end and scales the
    /// bed into scene units.
    void Update();
    /// The scene's unit code (1 cm, 2 in, 3 mm), then Update.
    void SetUnits(int nUnits);
    int GetUnits() const { return m_nBedUnits; }

    /// 1 bottom corner, anything else bottom centre.
    int GetOriginMode() const { return m_Params.origin_at_corner; }
    /// The centre of the floor at height 0 (scene units): (w/2, 0, -d/2) in
    /// origin mode 1, else the origin.
    Wm4::Vector3f GetBedCenter() const;
    /// The build volume, y up with the floor at y = 0: from (-w/2, 0, -d/2) to
    /// (w/2, h, d/2), or from (0, 0, -d) to (w, h, 0) in origin mode 1. The
    /// size is taken in scene units when the flag is set, else in millimetres.
    Wm4::AxisAlignedBox3f GetBuildVolumeBox(bool bSceneUnits) const;
    int GetMaxMaterials() const { return m_Params.max_materials; }
    double GetThinnessThreshold() const { return m_Params.thin_threshold; }

private:
    int m_nBedUnits = 3;
    /// The back end's record; bed_size in scene units, bed_size_2 in mm.
    Bwx::PrinterParams m_Params;
};

/// Makes a new bed the process-wide one, releasing the previous one.
void InitializePrinterBed();
/// The process-wide bed; empty before the first InitializePrinterBed.
std::shared_ptr<PrinterBed> GetPrinterBed();
/// Where beds learn the main scene's world-to-scene scale (the main window
/// sets it; 1 until then or when the source is empty).
void SetSceneScaleSource(std::function<double()> source);

}  // namespace prx
