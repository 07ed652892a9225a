#pragma once
// The face selection of one mesh: a set of triangle ids with the data that the
// selection tools and their renderers need around it.
//
// The selection binds to a mesh (not owned), the mesh's polygon table (a
// selection always covers whole polygons when one is bound) and a
// nearest-point index over the mesh. It changes through:
//  - direct set operations (replace, add, remove, paint one polygon at a time);
//  - topological growth and shrinking, inversion, face-group and region picks,
//    boundary clean-up and a flood steered by the caller;
//  - distances over the surface from the selection's border, computed only as
//    far as asked and extended on demand;
//  - a closed curve drawn on the surface in strokes, whose smaller enclosed
//    side is selected.
// Every change that rebuilds the selection ends in UpdateSelection, which
// grows the result to whole polygons, rebuilds the bit set and the bounds and
// emits m_SelectionChanged with false (ClearSelection emits it with true).
//
// The selection holds ids and derived data taken at binding time (triangle
// normals, mesh bounds, mean edge length): bind it again with SetMesh whenever
// the mesh's triangle ids or geometry change. One thread uses it at a time;
// the drawing needs the 3D view's OpenGL context.
//
// The source is split by area: SurfaceAreaSelection.cpp (state, set
// operations, queries, text form), SurfaceAreaSelectionGrowth.cpp (topological
// operations), SurfaceAreaSelectionGeodesic.cpp (distance selection) and
// SurfaceAreaSelectionCurves.cpp (curve selection).

#include <functional>
#include <iosfwd>
#include <set>
#include <vector>

#include "base/BitSet.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh_processing/GraphDistanceSolver.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class IMeshSpatialDS;
class MeshPolygons;
class VFTriangleMesh;

// Graph over the triangles of a mesh: a triangle's neighbours are the live
// triangles across its three edges.
class TriangleNeighbourSource : public INeighbourSource
{
public:
    explicit TriangleNeighbourSource(const VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    void GetNeighbours(unsigned nID, std::vector<unsigned>& vNeighbours) const override;
    unsigned GetMaxID() const override;

private:
    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm

// A triangle filter function object seen through the one-id filter interface.
// An empty function object throws std::bad_function_call when asked.
class FaceFilterValidityFunction : public xgm::ValidityFunction<unsigned>
{
public:
    explicit FaceFilterValidityFunction(std::function<bool(unsigned)> filter) : m_Filter(std::move(filter)) {}
    bool IsValid(const unsigned& tID) override { return m_Filter(tID); }

private:
    std::function<bool(unsigned)> m_Filter;
};

// Steps between two triangles of the same face group and the same secondary group.
class SAS_SameGroupFilter : public xgm::PairValidityFunction<unsigned>
{
public:
    explicit SAS_SameGroupFilter(const xgm::VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& tA, const unsigned& tB) override;

private:
    const xgm::VFTriangleMesh* m_pMesh;
};

// Node positions read from a list of triangle centroids.
class SurfAreaSelection_FaceVtxSource : public xgm::IPositionSource
{
public:
    explicit SurfAreaSelection_FaceVtxSource(const std::vector<Wm4::Vector3f>* pCentroids) : m_pCentroids(pCentroids) {}
    void GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pSecond = nullptr) const override;
    unsigned GetMaxID() const override;

private:
    const std::vector<Wm4::Vector3f>* m_pCentroids;
};

// The state of a distance computation over the triangles: their centroids,
// the two graph sources over them and the solver. Owns all of it.
struct GeodesicDistancesInfo
{
    GeodesicDistancesInfo() = default;
    GeodesicDistancesInfo(const GeodesicDistancesInfo&) = delete;
    GeodesicDistancesInfo& operator=(const GeodesicDistancesInfo&) = delete;
    ~GeodesicDistancesInfo();

    std::vector<Wm4::Vector3f> m_vCentroids;  // indexed by triangle id
    SurfAreaSelection_FaceVtxSource* m_pPositions = nullptr;
    xgm::TriangleNeighbourSource* m_pNeighbours = nullptr;
    GraphDistanceSolver* m_pSolver = nullptr;
};

namespace xgm {

class SurfaceAreaSelection
{
public:
    using TriangleFilter = std::function<bool(unsigned)>;
    using SelectionChangedSignal = Signal<SurfaceAreaSelection*, bool>;

    // Decides, during FloodFromSavedSelection, whether a flood that has
    // reached one triangle may enter a neighbour.
    class IFloodControl
    {
    public:
        virtual ~IFloodControl() {}
        virtual bool CanFlood(unsigned fromTriangle, unsigned toTriangle) = 0;
    };

    SurfaceAreaSelection();
    SurfaceAreaSelection(const SurfaceAreaSelection&) = delete;
    SurfaceAreaSelection& operator=(const SurfaceAreaSelection&) = delete;
    virtual ~SurfaceAreaSelection();

    // Emitted after every change: (this, true) after ClearSelection, (this,
    // false) after every other change.
    SelectionChangedSignal m_SelectionChanged;

    // ---- Binding ---------------------------------------------------------------------

    // Binds the mesh, its polygon table (may be null) and a nearest-point index
    // over it, takes the triangle normals, bounds and mean edge length, and
    // clears the selection.
    void SetMesh(VFTriangleMesh* pMesh, MeshPolygons* pPolygons, IMeshSpatialDS* pSpatial);
    // Which triangles Select, growth and distance selection may add. The
    // current selection is not re-filtered.
    void SetTriangleFilter(const TriangleFilter& filter) { m_TriangleFilter = filter; }

    // ---- Changing the selection ------------------------------------------------------------

    void ClearSelection();
    // Replaces the selection by the set (grown to whole polygons when asked and
    // polygons are bound). Neither the filter nor liveness is checked; ids at
    // or beyond the mesh's triangle bound are dropped.
    void UpdateSelection(const std::set<unsigned>& triangles, bool bUsePolygons);
    // Mode 0 replaces, 1 adds, 2 removes; any other mode does nothing. Adding
    // takes only live triangles the filter accepts; removing takes any id.
    void Select(const std::set<unsigned>& triangles, int nMode);
    // Adds or removes the whole polygons of the ids, without filter: the
    // incremental path used while painting. Always true.
    bool ModifySelection(const std::set<unsigned>& triangles, bool bAdd);
    bool ModifySelection(const std::vector<unsigned>& vTriangles, bool bAdd);
    // Adds (or removes) the polygon of the triangle nearest to the point; false
    // when the query fails or the triangle already is (is not) selected.
    bool ToggleTriangleAtPoint(const Wm4::Vector3f& vPoint, bool bAdd);

    void SaveSelection();
    void ClearSavedSelection();
    void RestoreSavedSelection();
    // Discards the distance data and the stored radius. No signal.
    void ResetGeodesicDistances();

    // ---- Topological growth and region operations -------------------------------------

    // n rings of triangles sharing a vertex with the selection, as the filter allows.
    void GrowByOneRings(unsigned n);
    // Removes every triangle touching a vertex of the selection's border
    // (open mesh boundaries do not erode).
    void ShrinkByOneRing();
    void SelectAll();
    // The edge-connected pieces of the mesh that hold a selected triangle.
    void ExpandToConnected();
    // The strip of triangles with a mesh-boundary vertex reachable from the
    // selection; with bIncludeDegenerate also everything around needle
    // triangles met on the way.
    void ExpandAlongBoundary(bool bIncludeDegenerate);
    // For every selected triangle, the edge-connected part of its face group.
    void ExpandToFaceGroups();
    // Every triangle of every face group that has a selected triangle.
    void SelectWholeFaceGroups();
    // Adds or removes the edge-connected same-group component around the seed.
    void SelectGroupComponent(unsigned nSeed, bool bRemove);
    // Adds the unselected region around the seed, or removes the selected one.
    void SelectConnectedRegion(unsigned nSeed, bool bRemove);
    // Every live, accepted, unselected triangle; false (no change) for an empty selection.
    bool InvertSelection();
    // The largest unselected region touching the selection; false (no change)
    // for an empty selection.
    bool InvertSelectionConnected();
    // Fills notches and removes fins of the selection's border; true when the
    // selection changed and is not empty (an emptied selection is put back).
    bool OptimizeSelectionBoundary();
    // Floods outward from the saved selection as far as the control allows.
    void FloodFromSavedSelection(IFloodControl& control);

    // ---- Distances over the surface ------------------------------------------------------

    // Stores fRadius; with bCompute also selects every triangle within the
    // (signed) distance of the border of the selection the distances were
    // computed from: positive radii grow, negative ones shrink. With bRelative
    // the radius counts in mean edge lengths.
    void SelectWithinDistance(float fRadius, bool bRelative, bool bCompute);
    // Computes distances from the current selection's border up to |fRadius|.
    void ComputeGeodesicDistances(float fRadius);
    // Extends the existing computation to |fRadius|.
    void ExtendGeodesicDistances(float fRadius);
    // Extends when distance data exist, computes otherwise.
    void UpdateGeodesicDistances(float fRadius);
    // Adds to the marked triangles every selected triangle with an edge
    // neighbour outside the selection (a boundary side counts as outside).
    void CollectBorderTriangles();

    // ---- Curve selection -----------------------------------------------------------------

    // Appends a point to the stroke being drawn; ignored while the curve is closed.
    void AddStrokePoint(const Frame3f& point);
    void ClearStroke();
    // Joins the stroke onto the curve (or drops it), then tries to close the
    // curve; a closed curve selects the smaller side it encloses.
    void EndStroke();
    // The frame at the surface point nearest vPoint, its Z axis along the
    // interpolated vertex normal. False (frame untouched) when the query fails.
    bool FindSurfaceFrame(const Wm4::Vector3f& vPoint, Frame3f& frame);
    // Closes the curve and selects when its two ends meet.
    void TryCloseCurve();
    // Closes the open curve across the gap between its ends, however wide
    // (the closing segment is traced as any other), and selects the region
    // it encloses. Nothing when the curve is closed or has no point.
    void CloseCurve();
    // Replaces the open curve by the loop (a part of it, as a stroke that ran
    // on past where it crossed its start leaves it) and closes it as
    // CloseCurve does. Nothing when the curve is closed or the loop has no point.
    void CloseCurve(const std::vector<Frame3f>& vLoop);
    // Drops the stroke and the curve, closed or not, and opens the curve
    // again; the selection stays as it is.
    void ClearCurve();
    // Walks the closed curve across the mesh, marking the triangles it crosses,
    // and resamples the curve at about one point per crossing. False, with
    // nothing changed, when a nearest-point query fails.
    bool TraceCurveTriangles();
    // Traces the curve, then selects the smaller of the two regions it separates.
    void SelectEnclosedRegion();
    // A second tracing method walking crossing points between triangles.
    bool TraceCurveByCrossings();
    // A point on the segment where the surface below it leaves triangle tID
    // for one of its edge neighbours.
    bool FindCrossingPoint(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, unsigned tID,
                           Wm4::Vector3f& vCrossing);
    // Position 0, 1 or 2 of nID in the id triple; -1 when absent or InvalidID.
    static int FindIndexInTriangle(const unsigned nTri[3], unsigned nID);

    // ---- Queries ------------------------------------------------------------------------

    bool HasSelection() const { return !m_Selected.empty(); }
    bool HasSelectionOrCurve() const { return !m_Selected.empty() || !m_vCurve.empty(); }
    // Sets the bit of every selected triangle; a set of another size than the
    // triangle bound is cleared and resized first.
    void GetSelectedTriangles(BitSet& triangles) const;
    // Replaces the output by the selected ids, or the live unselected ones, ascending.
    void GetTriangles(std::vector<unsigned>& vTriangles, bool bSelected) const;
    void GetTriangles(std::set<unsigned>& triangles, bool bSelected) const;
    // Replaces the output by the vertices of those triangles, each once, in
    // order of first use.
    void GetVertices(std::vector<unsigned>& vVertices, bool bSelected) const;
    // Every selected triangle is reachable from the smallest one through
    // selected edge neighbours of pMesh (the bound mesh when null). False when empty.
    bool IsConnected(const VFTriangleMesh* pMesh) const;
    // Replaces the target mesh by a copy of the selected (or unselected) triangles.
    void ExtractSubMesh(VFTriangleMesh& target, bool bSelected) const;
    const BitSet& GetSelectionBitSet() const { return m_SelectedBits; }
    const std::set<unsigned>& GetSelectionSet() const { return m_Selected; }
    const Wm4::AxisAlignedBox3f& GetSelectionBounds() const { return m_SelectionBounds; }
    const Wm4::AxisAlignedBox3f& GetChangedBounds() const { return m_ChangedBounds; }
    void ResetChangedBounds();
    float GetDistance() const { return m_fDistance; }
    IMeshSpatialDS* GetSpatialIndex() const { return m_pSpatial; }
    // The nearest triangle to the point is selected.
    bool IsPointOnSelection(const Wm4::Vector3f& vPoint) const;

    VFTriangleMesh* GetMesh() const { return m_pMesh; }
    float GetAverageEdgeLength() const { return m_fAvgEdgeLength; }
    float GetJoinDistance() const { return m_fJoinDistance; }
    const std::set<unsigned>& GetSavedSelection() const { return m_SavedSelection; }
    const std::set<unsigned>& GetMarkedTriangles() const { return m_MarkedTriangles; }
    bool HasGeodesicDistances() const { return m_pGeodesicDistancesInfo != nullptr; }
    // Per triangle id: FLT_MAX for a triangle not reached, d >= 0 for an
    // unselected one at distance d, -d for a selected one at depth d, and
    // -FLT_MAX / 2 for a selected one not reached yet.
    const std::vector<float>& GetTriDistances() const { return m_vTriDistances; }
    const std::vector<unsigned>& GetDistanceCandidates() const { return m_vDistanceCandidates; }
    const std::vector<Frame3f>& GetStroke() const { return m_vStroke; }
    const std::vector<Frame3f>& GetCurve() const { return m_vCurve; }
    const std::vector<Frame3f>& GetClosedCurve() const { return m_vClosedCurve; }
    bool IsCurveClosed() const { return m_bCurveClosed; }

    // ---- Drawing (needs the 3D view's OpenGL context) --------------------------------------

    // Draws the selected triangles in the colour and the marked ones in green,
    // compiled into a display list on the first call after a change and
    // replayed from it otherwise.
    void DrawSelection(const Wm4::Vector4f& vColor, bool bPolygonOffset);
    void DrawSelection(const Wm4::Vector3f& vColor, bool bPolygonOffset);
    // Draws the surface curve and the stroke being drawn, just above the surface.
    void DrawCurves() const;

    // ---- Text form and files -----------------------------------------------------------

    // One selected id per line, ascending. False when the stream is (or goes) bad.
    bool Store(std::ostream& out) const;
    // Reads ids written by Store. Text that is not a list of unsigned 32-bit
    // numbers fails, leaving the selection as it was; ids that are not live
    // triangles of the bound mesh are skipped. On success the selection is
    // replaced (without polygon growth) and the curve is left closed.
    bool Restore(std::istream& in);
    // Writes the selected triangles as an OBJ mesh of their own. False when
    // the stream is (or goes) bad.
    bool WriteSelectedAsOBJ(std::ostream& out) const;

private:
    void InitializeDerivedData();
    // Grows both bounds (or only the changed bounds) by the triangle's corners.
    void GrowBounds(unsigned tID, bool bSelectionBounds);
    // Selects the region's triangles, or deselects them (their area is then
    // redrawn without its highlight).
    void AddOrRemoveRegion(const std::vector<unsigned>& vRegion, bool bRemove);
    bool IsSelected(unsigned tID) const { return tID < m_SelectedBits.size() && m_SelectedBits.Get(tID); }
    // The triangles of the set grown to whole polygons (the set itself
    // without polygons), limited to the mesh's triangle bound.
    void ExpandToPolygons(const std::set<unsigned>& triangles, std::set<unsigned>& out) const;
    void EmitChanged(bool bCleared);
    // Deletes the display list when one was allocated.
    void ReleaseDisplayList();

    bool FillSelectionNotches();
    bool RemoveSelectionFins();
    // Selected triangles with an edge neighbour outside the selection.
    void FindBorderTriangles(std::set<unsigned>& border) const;
    // Applies the sign rule of the distance field to one frozen node.
    void StoreFrozenDistance(unsigned tID, float fDistance);
    bool QueryNearest(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, unsigned& tNearest) const;
    // The wall plus every triangle reached from the seed without crossing
    // it, as bits over the triangle ids, and how many they are.
    void FloodFromSeed(unsigned nSeed, const std::set<unsigned>& wall, BitSet& region, size_t& nCount) const;
    // Takes out of the region (a side of the wall, the wall included) the
    // wall triangles whose centres lie across the closed curve from it.
    void KeepWallSideOf(const std::set<unsigned>& wall, std::set<unsigned>& region) const;
    // For a wall that does not divide the surface: selects the wall
    // triangles that face the closed curve and whose centres it winds round;
    // nothing changes when there are none.
    void SelectWithinWall(const std::set<unsigned>& wall);

    VFTriangleMesh* m_pMesh;
    std::vector<Wm4::Vector3f> m_vTriNormals;
    MeshPolygons* m_pPolygons;
    IMeshSpatialDS* m_pSpatial;
    int m_nDisplayList;
    bool m_bDisplayListValid;
    Wm4::AxisAlignedBox3f m_MeshBounds;
    float m_fAvgEdgeLength;
    float m_fJoinDistance;
    std::vector<Frame3f> m_vStroke;
    std::vector<Frame3f> m_vClosedCurve;
    std::vector<Frame3f> m_vCurve;
    bool m_bCurveClosed;
    float m_fDistance;
    std::set<unsigned> m_MarkedTriangles;
    std::set<unsigned> m_Selected;
    BitSet m_SelectedBits;
    Wm4::AxisAlignedBox3f m_SelectionBounds;
    Wm4::AxisAlignedBox3f m_ChangedBounds;
    std::vector<float> m_vTriDistances;
    std::vector<unsigned> m_vDistanceCandidates;
    GeodesicDistancesInfo* m_pGeodesicDistancesInfo;
    TriangleFilter m_TriangleFilter;
    std::set<unsigned> m_SavedSelection;
};

}  // namespace xgm
