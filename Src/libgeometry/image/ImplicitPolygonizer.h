#pragma once
// Turns the zero level set of a scalar field (value minus the field's iso
// value) into a triangle mesh by a continuation cube walk: from a cube that
// holds a surface point it visits the face neighbours whose shared face the
// surface crosses, on a regular lattice fixed to a box, and emits each visited
// cube's triangles from a table of the 256 corner-sign patterns. Each cube
// carries the field values at its corners (four from the cube it came from,
// four computed: the field is read at a corner by each cube that needs it),
// and edge vertices are computed once and shared through a hash table, so
// each sign-changing lattice edge carries exactly one vertex.
//
// The walk starts from the field's seed points; every surface piece that some
// seed brackets is meshed once. Records live in segmented pools; a pool
// holds at most 4096 segments: a run that would need more stops, empties the
// mesh and returns false. The run keeps its vertices and triangles aside and
// hands them to the mesh (in the order it made them) after freeing its
// records and tables, so that the walk's state and the grown mesh are never
// held at once.
//
// This class sits with the image-side surface functions; it reaches up to the
// mesh (output) and the implicit-function interface of mesh_processing.
#include <cstdint>

namespace xgm {

class ImplicitFunction;
class ProgressMonitor;
class VFTriangleMesh;

namespace detail {
struct PolygonizerState;
}

class ImplicitPolygonizer
{
public:
    // Records per pool segment unless set otherwise before Initialize.
    static constexpr uint32_t DefaultSegmentLength = 4096;

    ImplicitPolygonizer();
    ~ImplicitPolygonizer();
    ImplicitPolygonizer(const ImplicitPolygonizer&) = delete;
    ImplicitPolygonizer& operator=(const ImplicitPolygonizer&) = delete;

    void SetFunction(ImplicitFunction* pFunction) { m_pFunction = pFunction; }
    void SetMesh(VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    void SetProgressMonitor(ProgressMonitor* pProgress) { m_pProgress = pProgress; }
    // Segment length of the pools made by the next Initialize (at least 1);
    // with 4096 segments per pool this bounds the records of one run.
    void SetPoolSegmentLength(uint32_t nLength) { m_nSegmentLength = nLength < 1 ? 1 : nLength; }

    // Lattice over the box (min x, y, z, max x, y, z) with cube size = mean of
    // the box's sides / nResolution. Releases any previous state. False when
    // the state could not be made (also for a resolution below 1 or an empty box).
    bool Initialize(const float fBox[6], int nResolution);

    // Clears the mesh and walks the surface. bComputeNormals: each vertex gets
    // -gradient / |gradient| (a zero gradient leaves the default normal).
    // bOrientation set: triangles (anchor, previous, current); clear: reversed.
    // False without a state or when a pool ran out (the mesh is then empty);
    // true otherwise, also after a cancellation (the triangles emitted so far
    // stay).
    bool Polygonize(bool bComputeNormals, bool bOrientation);

    // Out-of-lattice neighbours skipped during the last run (the mesh then has
    // an open boundary at the box).
    unsigned GetOutOfBoundsCount() const;

private:
    ImplicitFunction* m_pFunction;
    VFTriangleMesh* m_pMesh;
    ProgressMonitor* m_pProgress;
    detail::PolygonizerState* m_pState;
    uint32_t m_nSegmentLength;
};

}  // namespace xgm
