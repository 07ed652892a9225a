#pragma once
// Slices the mesh of a surface with a stack of horizontal planes (Y is up) at
// a fixed step, chains each plane's cut into curves, and groups the curves of
// all planes into components: chains of closed curves that overlap from one
// plane to the next, grown upward from their lowest curve. Every triangle is
// then given to a component by a flood from the triangles the curves cut.
//
// The planes are cut in parallel, one block per plane, through the job
// manager the caller lends; numbering, linking and the components follow on
// the calling thread. The mesh and its octree must not change during
// Compute or between Compute and the reads; the component pass borrows the
// mesh's triangle flag bit 17.
//
// A triangle lying entirely in a plane adds nothing to that plane's cut.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "geometry/PolyLine3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;

class MeshStepSlicer
{
public:
    // The lowest plane lies this far above the base height.
    static constexpr float FirstPlaneOffset = 1.1920929e-6f;
    // Segment ends closer than this join.
    static constexpr float JoinTolerance = 1.1920929e-5f;
    // Compute refuses a stack of more planes than this.
    static constexpr unsigned MaxSliceCount = 100000;

    struct SliceSegment
    {
        unsigned tID;
        Wm4::Vector3f vPoints[2];
    };

    struct SliceCurve
    {
        // Unique over all slices: 1, 2, ... in slice order, then list order.
        int nID = 0;
        // Into the slice's segments, in curve order.
        std::vector<SliceSegment*> vSegments;
        // The first point of every segment (the last segment's second point is left out).
        PolyLine3f Polyline;
        bool bClosed = false;
        // (x, z) of the polyline's points; closed curves only.
        std::vector<Wm4::Vector2d> vPolygon;
        // Overlapping closed curves of the planes above and below.
        std::vector<SliceCurve*> vAbove;
        std::vector<SliceCurve*> vBelow;
    };

    struct Slice
    {
        float fHeight = 0.0f;
        // One per cut triangle, by the first point's x, then by triangle id.
        std::vector<SliceSegment> vSegments;
        // List nodes keep their addresses: curves refer to each other by address.
        std::list<SliceCurve> Curves;
    };

    struct Component
    {
        // 2 for the first component, then 3, 4, ...
        int32_t nID = 0;
        bool bFromFirstSlice = false;
        std::vector<SliceCurve*> vCurves;
        // Step size times the signed area of each curve's polygon, summed.
        double dVolume = 0.0;
        // Mean over the curves of (polygon centroid x, curve height + step / 2, polygon centroid z).
        Wm4::Vector3d vCentroid = Wm4::Vector3d(0.0, 0.0, 0.0);
        std::vector<unsigned> vTriangles;
    };

    MeshStepSlicer();
    ~MeshStepSlicer();
    MeshStepSlicer(const MeshStepSlicer&) = delete;
    MeshStepSlicer& operator=(const MeshStepSlicer&) = delete;

    // Binds the surface (not owned) and takes the height range from its
    // mesh's bounds, with a tenth of it as the step. Empties the slices.
    void SetSurface(GSurface* pSurface);
    void SetStepSize(float fStep) { m_fStepSize = fStep; }
    void SetMinHeight(float fHeight) { m_fMinHeight = fHeight; }
    void SetMaxHeight(float fHeight) { m_fMaxHeight = fHeight; }
    void SetComputeComponents(bool bCompute) { m_bComputeComponents = bCompute; }
    float GetStepSize() const { return m_fStepSize; }
    float GetMinHeight() const { return m_fMinHeight; }
    float GetMaxHeight() const { return m_fMaxHeight; }

    // Slices (and, when asked, links and groups) with the lent job manager.
    // False with an error text, and the earlier results emptied, when there
    // is no mesh or the step cannot make a finite stack of planes (not
    // positive, lost in the float spacing at the top height, or more than
    // MaxSliceCount planes). A mesh without triangles gives no slices.
    bool Compute(std::shared_ptr<IParallelJobManager> pJobManager);
    const std::string& GetError() const { return m_sError; }

    // Index (not id) of the triangle's component; -1 for a triangle no flood
    // reached and for an id past the table (reported).
    int GetTriangleComponent(unsigned tID) const;

    const std::vector<Slice>& GetSlices() const { return m_vSlices; }
    const std::vector<Component>& GetComponents() const { return m_vComponents; }

private:
    // The steps of Compute, in order.
    bool MakePlanes();
    void ComputeSlices(IParallelJobManager& jobManager);
    void NumberCurves();
    void LinkSlices();
    void ComputeComponents();
    void MeasureComponents();
    void AssignTriangles();
    void ClearResults();

    GSurface* m_pSurface;
    float m_fStepSize;
    float m_fMinHeight;
    float m_fMaxHeight;
    std::vector<Slice> m_vSlices;
    bool m_bComputeComponents;
    std::vector<Component> m_vComponents;
    std::vector<int32_t> m_vTriToComponent;
    std::string m_sError;
};

}  // namespace xgm
