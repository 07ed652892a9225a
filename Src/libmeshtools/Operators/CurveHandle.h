#pragma once
// Tube handles along curves between two points of a surface.
//
// InteriorRouteFinder voxelises a closed surface once (inside cells -1,
// outside cells +1) and then finds chains of inside cells between two points
// by a greedy best-first search towards the goal, which the curve handle
// lays a tube along.
//
// DeformableCurve holds a rest polyline and a current one, optionally bent
// by point constraints through constrained smoothing.
//
// CurveHandle lays a curve between two picked surface points (straight,
// along a world axis, a Bezier arc leaving and entering along the surface
// normals, or a route through the solid's interior), optionally relaxes it
// so that it keeps a clearance from the surface (as an elastic rod or by
// smoothing), and sweeps a tube of given start and end radii along it.
//
// Diagnostic lines go to the debug output only. Not thread-safe.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/Frame3.h"
#include "geometry/PolyLine3.h"
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class DiscreteRod;
class GeometryBuffer;
class GSurface;
class IParallelJobManager;
class VFTriangleMesh;

class InteriorRouteFinder
{
public:
    using Grid = VoxelGrid<float, float>;

    // A cell's three indices, in this order in memory (ties of the search
    // compare the 12 bytes as they lie in memory).
    struct Cell
    {
        int32_t i = 0, j = 0, k = 0;

        bool operator==(const Cell& other) const { return i == other.i && j == other.j && k == other.k; }
        bool operator!=(const Cell& other) const { return !(*this == other); }
    };

    InteriorRouteFinder();
    virtual ~InteriorRouteFinder();

    // Voxelises the surface's solid: a resolution of -1 means 64 cells along
    // the longest side, with a border of 5 cells on every side.
    virtual void Initialize(std::shared_ptr<GSurface> pSurface, int nResolution);
    // Appends the centres of the route's cells, from the start's cell towards
    // the end's (thinned out along long routes), and returns true; false,
    // appending nothing, when the end's cell is not inside or no route exists.
    virtual bool FindRoutePolyline(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd,
                                   std::vector<Wm4::Vector3f>& vRoute);

    // Uses a grid made elsewhere (negative values inside) instead of a
    // voxelised surface.
    void InitializeFromGrid(const Grid& grid);
    const Grid& GetGrid() const { return m_grid; }

    // The cell of a point (not clamped; it may lie outside the grid).
    Cell GetCell(const Wm4::Vector3f& vPoint) const;
    bool IsInGrid(const Cell& c) const;
    // Cells outside the grid count as outside cells.
    bool IsInsideCell(const Cell& c) const;

    // The search between two cells: the path from e back to s (e first).
    // False with the diagnostic line of the failure.
    bool FindCellPath(const Cell& s, const Cell& e, std::vector<Cell>& vPath);
    // The path positions whose cell centres a route of m cells appends, in
    // order: m - 1 down to 0 by the stride of the path's length.
    static std::vector<size_t> GetOutputPositions(size_t m);
    // Whether a's 12 index bytes come before b's in memory order.
    static bool CellBytesLess(const Cell& a, const Cell& b);

private:
    float& Cost(const Cell& c);

    std::shared_ptr<GSurface> m_pSurface;
    Grid m_grid;
    Grid m_costGrid;
};

class DeformableCurve
{
public:
    enum DeformationType : int
    {
        Smoothing = 0,
        DynamicDiscreteRod = 1
    };

    DeformableCurve();
    virtual ~DeformableCurve();

    // Rest and current curve become the points; not valid.
    void SetCurve(const std::vector<Wm4::Vector3f>& vPoints);
    const PolyLine3<float>& GetRestCurve() const { return m_restCurve; }
    // The current curve as of the last Update.
    const PolyLine3<float>& GetCurrentCurve() const { return m_currentCurve; }

    // True when an existing constraint on the vertex was replaced, false when
    // one was appended.
    bool SetConstraint(unsigned nVertex, const Wm4::Vector3f& vPosition);
    bool GetConstraint(unsigned nVertex, Wm4::Vector3f& vPosition) const;
    bool RemoveConstraint(unsigned nVertex);
    void ClearConstraints();

    void SetDeformationType(int eType);
    int GetDeformationType() const { return m_eDeformationType; }
    // Whether a rod was built for the curve (no deformation type builds one yet).
    bool IsRodInitialized() const { return m_bRodInitialized; }

    bool IsValid() const { return m_bValid; }
    // Brings the current curve up to date: the rest curve without
    // constraints, else the constrained smoothing (both types).
    void Update();
    void SmoothWithConstraints(float fWeight, int nIterations);

private:
    void WriteConstraints(std::vector<Wm4::Vector3f>& vPoints) const;

    PolyLine3<float> m_restCurve;
    std::vector<std::pair<unsigned, Wm4::Vector3f>> m_vConstraints;
    int m_eDeformationType;
    PolyLine3<float> m_currentCurve;
    bool m_bValid;
    bool m_bRodInitialized;
    std::shared_ptr<DiscreteRod> m_pRod;
};

class CurveHandle
{
public:
    enum CurveMode : int
    {
        Fixed = 0,
        RodRelaxation = 1,
        SmoothingRelaxation = 2
    };

    CurveHandle();
    ~CurveHandle();

    void SetJobManager(std::shared_ptr<IParallelJobManager> pManager) { m_pJobManager = std::move(pManager); }
    // Stores the surface and its bounds; a new curve from (0, 0, 0) to
    // (1, 1, 1); the route finder is dropped.
    void SetSurface(std::shared_ptr<GSurface> pSurface);

    void SetStartRadius(float fRadius);
    void SetEndRadius(float fRadius);
    void SetStartTangentFactor(float fFactor);
    void SetLengthScale(float fScale);
    void SetCollisionRadius(float fRadius);
    void SetSolveIterations(int nIterations);
    // Defaults for a model of scale s; returns the start radius 1.5 s.
    float SetDefaultsForScale(float fScale);

    float GetStartRadius() const { return m_fStartRadius; }
    float GetEndRadius() const { return m_fEndRadius; }
    float GetStartTangentFactor() const { return m_fStartTangentFactor; }
    float GetLengthScale() const { return m_fLengthScale; }
    float GetCollisionRadius() const { return m_fCollisionRadius; }
    int GetSolveIterations() const { return m_nSolveIterations; }
    int GetCurveMode() const { return m_nCurveMode; }
    bool IsValid() const { return m_bValid; }
    float GetDiagonal() const;

    void InitializeStraight(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd);
    void InitializeAxisLine(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vDirection, float fLength);
    void InitializeBezier(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, bool bFlip);
    void InitializeInteriorRoute(const Wm4::Vector3f& vStart, const Wm4::Vector3f& vEnd, bool bRelaxAsRod);

    // Relaxes the route when the mode asks for it; true.
    bool Update();
    // The tube along the current curve, appended to the mesh.
    void GenerateTubeMesh(VFTriangleMesh& mesh, bool bRemesh);
    void DrawCurve(GeometryBuffer& buffer);

    std::shared_ptr<DeformableCurve> GetCurve() const { return m_pCurve; }
    const PolyLine3<float>& GetRoute() const { return m_route; }
    const Frame3f& GetStartFrame() const { return m_startFrame; }
    const Frame3f& GetEndFrame() const { return m_endFrame; }

    // Smoothing relaxation's push: every inner point nearer than the
    // clearance to the surface moves against the surface normal there.
    void PushAwayFromSurface(PolyLine3<float>& curve, float fClearance) const;

private:
    void SnapToSurface(const Wm4::Vector3f& vPoint, Frame3f& frame, unsigned& tID) const;
    int PointCount(float fLength) const;
    void SetNewCurve(const std::vector<Wm4::Vector3f>& vPoints, int nMode);

    std::shared_ptr<IParallelJobManager> m_pJobManager;
    std::shared_ptr<GSurface> m_pSurface;
    Wm4::Vector3f m_vBoundsMin;
    Wm4::Vector3f m_vBoundsMax;
    bool m_bValid;
    std::shared_ptr<DeformableCurve> m_pCurve;
    Frame3f m_startFrame;
    Frame3f m_endFrame;
    unsigned m_nStartTriangle;
    unsigned m_nEndTriangle;
    PolyLine3<float> m_route;
    float m_fStartRadius;
    float m_fEndRadius;
    float m_fStartTangentFactor;
    int m_nCurveMode;
    float m_fCollisionRadius;
    float m_fLengthScale;
    int m_nSolveIterations;
    std::shared_ptr<InteriorRouteFinder> m_pRouteFinder;
};

}  // namespace xgm
