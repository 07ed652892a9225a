#pragma once
// Lays a set of objects out on a printer's bed, seen from above: each object
// gets a turn about the vertical axis through its bounding-box centre, a
// translation and a bed number; objects that fit on no bed open a further
// bed beside the first (bed b lies GetBedOffsetX(b) along X).
//
// Each object's footprint on the XZ plane (Y up) is rasterised into square
// cells once per trial rotation about Y and grown by the border; footprints
// are placed largest first at the first free candidate cell, in the order the
// pack metric gives, with the rotation whose cells lie nearest the packing
// origin. Cell size and border are in millimetres, everything else in scene
// units (scale = scene units per millimetre).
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
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class ProgressMonitor;

typedef VoxelGrid<float, float> FootprintGrid;

/// The footprint of an object under one trial rotation: nx x 1 x nz cells of
/// the scene cell size, 1 inside the footprint or its border, 0 elsewhere.
/// The grid's own origin is (0, 0, 0); vGridOrigin is the point of the
/// rotated object's space where its cell (0, 0, 0) begins.
struct OrientedGrid
{
    /// Centre c (the object's box centre) and the rotation about Y.
    XForm3f transform;
    FootprintGrid grid;
    Wm4::Vector3f vGridOrigin{0.0f, 0.0f, 0.0f};
};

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
    /// One per trial rotation while the object is placed; emptied afterwards.
    std::vector<std::shared_ptr<OrientedGrid>> vGrids;
    std::shared_ptr<OrientedGrid> pChosenGrid;
    /// Bed number; -1 when the object was not placed.
    int nBed = -1;
    /// Bed-image cell of the chosen grid's cell (0, 0, 0).
    int vCell[3] = {0, 0, 0};
};

/// One bed image: 0 where free, k + 2 where the object at results position k
/// lies; and the results-list positions placed on it, in placement order.
struct PackedBed
{
    FootprintGrid grid;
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

    // Settings. Each setter except SetJobManager, SetBed and
    // SetDefaultParameters drops the layout (also for an unchanged value).

    /// The objects, in caller order, and the scene units per millimetre.
    void SetObjects(const std::vector<std::shared_ptr<GSurface>>& vObjects, float fScale);
    /// Runs the footprint rasterisation; without one it runs on the calling thread.
    void SetJobManager(const std::shared_ptr<IParallelJobManager>& pJobManager) { m_pJobManager = pJobManager; }
    /// Millimetres, clamped to [0.001, 9999]. Set before any run.
    void SetCellSize(float fMillimeters);
    /// Millimetres, clamped to [0, 9999].
    void SetBorderWidth(float fMillimeters);
    /// Clamped to [1, 1440].
    void SetRotationCount(int nCount);
    /// 1: from the bed image's centre cell; otherwise from its corner (0, 0).
    void SetBedOrigin(int nMode);
    /// 0 rings, 1 diamonds, 2 squares, 3 rows; any other value acts as 0.
    void SetPackMetric(int nMetric);
    /// Border 1 mm, 64 rotations, origin 1, metric 0; cell size and layout untouched.
    void SetDefaultParameters();

    float GetCellSize() const { return m_fCellSize; }
    float GetBorderWidth() const { return m_fBorderWidth; }
    int GetRotationCount() const { return m_nRotationCount; }
    int GetBedOrigin() const { return m_nOriginMode; }
    int GetPackMetric() const { return m_nPackMetric; }
    float GetScale() const { return m_fScale; }

    /// One packing run of the current settings into layout; touches nothing
    /// of this object's result, so it may run on a worker while the owner reads
    /// GetLayout(false). A cancelled run leaves the results empty.
    virtual void Pack2D(PackedLayout& layout, ProgressMonitor* pProgress) const;

private:
    std::shared_ptr<IParallelJobManager> m_pJobManager;
    std::vector<std::shared_ptr<GSurface>> m_vObjects;
    float m_fScale = 1.0f;
    float m_fCellSize = 1.0f;
    float m_fBorderWidth = 1.0f;
    int m_nRotationCount = 64;
    int m_nOriginMode = 1;
    int m_nPackMetric = 0;
    Wm4::Vector3d m_vPlacementOffset{0.0, 0.0, 0.0};
    Wm4::AxisAlignedBox3f m_BedBox{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    LayoutList m_vResults;
    PackedBedList m_Beds;
    bool m_bComputed = false;
};

}  // namespace xgm
