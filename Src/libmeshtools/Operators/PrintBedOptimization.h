#pragma once
// Lays a set of objects out on a printer's bed, seen from above: each object
// gets a turn about the vertical axis through its bounding-box centre, a
// translation and a bed number; objects that fit on no bed open a further
// bed beside the first (bed b lies GetBedOffsetX(b) along X).
//
// First form: the layout record, the bed box, the result and its hand-over,
// which the layout tool and its renderer use. The packing itself (Pack2D)
// comes with the tool's work.
//
// Threads. A packing may run on a worker while the UI thread draws. Pack2D
// therefore writes only the layout it is given and reads nothing that changes
// during a run; the result this object holds is replaced only by SetLayout
// and GetLayout(true), on the thread that owns the object (the UI thread).
// A frame that must not wait for a packing reads GetLayout(false), which
// never packs.

#include <memory>
#include <vector>

#include "geometry/XForm3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class ProgressMonitor;

/// One object of a packing run. Its full transform is the rotation record
/// followed by the translation record: p goes to R (p - c) + c + T.
struct PackedObjectInfo
{
    std::shared_ptr<GSurface> pSurface;
    /// Position of the object in the input list.
    int nIndex = -1;
    /// Centre c = the object's bounding-box centre, rotation R; otherwise identity.
    XForm3d rotation;
    /// Identity with translation T.
    XForm3d translation;
    /// Bed number; -1 when the object was not placed.
    int nBed = -1;
};

/// One bed image: the results-list positions placed on it, in placement order.
struct PackedBed
{
    std::vector<int> vObjects;
};

struct PackedBedList
{
    float fCellSize = 0.0f;
    int nCellsX = 0;
    int nCellsZ = 0;
    /// Bed 0 is the real bed; every further one is a spill bed.
    std::vector<std::shared_ptr<PackedBed>> vBeds;
};

/// What one packing run produces.
struct PackedLayout
{
    std::vector<std::shared_ptr<PackedObjectInfo>> vResults;
    PackedBedList beds;
};

class PrintBedOptimization
{
public:
    typedef std::vector<std::shared_ptr<PackedObjectInfo>> LayoutList;

    /// No layout; placement offset 0; bed box (0, 0, 0)-(1, 1, 1).
    PrintBedOptimization();
    virtual ~PrintBedOptimization();
    PrintBedOptimization(const PrintBedOptimization&) = delete;
    PrintBedOptimization& operator=(const PrintBedOptimization&) = delete;

    /// The offset added to every translation and the bed's volume, in scene units.
    void SetBed(const Wm4::Vector3d& vPlacementOffset, const Wm4::AxisAlignedBox3f& bedBox);
    const Wm4::Vector3d& GetPlacementOffset() const { return m_vPlacementOffset; }
    const Wm4::AxisAlignedBox3f& GetBedBox() const { return m_BedBox; }

    /// Drops the layout: not computed, no results, no beds.
    void Invalidate();
    bool IsComputed() const { return m_bComputed; }
    /// When not computed: packs, takes the result and marks it computed. True
    /// (also after a cancelled run).
    bool Compute(ProgressMonitor* pProgress);
    /// The placements, largest footprint first. With bCompute and no computed
    /// layout, a packing runs now, inside the call, and its result is taken
    /// without marking it computed. Owner's thread only.
    const LayoutList& GetLayout(bool bCompute);
    /// The beds of the layout held (empty without one).
    const PackedBedList& GetBeds() const { return m_Beds; }
    /// Takes a finished packing as the layout and marks it computed. Owner's thread only.
    void SetLayout(PackedLayout layout);
    /// (W x 0.1 + W) x b, W = the bed box's X size: the X shift of bed b beside bed 0.
    float GetBedOffsetX(int nBed) const;

    /// One packing run of the current settings into layout; touches nothing
    /// of this object's result, so it may run on a worker while the owner reads
    /// GetLayout(false). Leaves the layout empty in the first form.
    virtual void Pack2D(PackedLayout& layout, ProgressMonitor* pProgress) const;

private:
    Wm4::Vector3d m_vPlacementOffset{0.0, 0.0, 0.0};
    Wm4::AxisAlignedBox3f m_BedBox{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    LayoutList m_vResults;
    PackedBedList m_Beds;
    bool m_bComputed = false;
};

}  // namespace xgm
