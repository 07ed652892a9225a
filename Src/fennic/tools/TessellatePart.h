#pragma once
// Solid flat parts from the closed 2-D loops of a slice, built in the slice's
// own frame: the slice plane is z = 0 and the part spans the stock thickness
// t from z = -t/2 to z = +t/2.
//
// computeWalls gives every loop (of three points or more; shorter ones are
// skipped) a closed band of triangles between the loop at +t/2 and at -t/2;
// for a counter-clockwise loop the band and its vertex normals face outward.
// computeCaps groups the loops into complexes (an outer loop with the loops
// inside it as holes), smooths them and triangulates every complex at z = 0
// by constrained Delaunay triangulation, the loops running against the
// largest loop of their complex becoming holes. Mirroring negates x first.
//
// Plain functions on their arguments and the meshes they create: they may run
// on a worker thread.

#include <memory>
#include <vector>

#include "geometry/Polygon2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace TessellatePart {

/// A closed loop (the last point joins the first) and the loops of one part.
typedef std::vector<Wm4::Vector2d> Loop;
typedef std::vector<Loop> LoopSet;
typedef std::vector<std::shared_ptr<xgm::VFTriangleMesh>> MeshList;

/// An outer loop and its holes, as indices into the plane loops, holes in the
/// order they were added.
struct LoopComplex
{
    unsigned nOuter = 0;
    std::vector<unsigned> vHoles;
};

/// What computeCaps decided for one complex: how many of its loops run as its
/// largest loop does, and how many hole seeds the others gave.
struct CapComplexReport
{
    unsigned nLoops = 0;
    unsigned nMarked = 0;
    unsigned nHoleSeeds = 0;
};

/// Appends one wall mesh per loop of three points or more. Always true.
bool computeWalls(const LoopSet& vLoops, MeshList& vOut, double dThickness, bool bMirror);

/// Appends one cap mesh for the whole loop set; false, appending nothing,
/// when the first loop runs clockwise (after mirroring). pReport (when given)
/// receives one entry per complex.
bool computeCaps(const LoopSet& vLoops, MeshList& vOut, bool bMirror,
                 std::vector<CapComplexReport>* pReport = nullptr);

/// The normal at point j of a loop in a plane with normal vPlaneNormal: the
/// normalised sum of the unit in-plane normals of its two edges, (1, 0, 0)
/// when either edge or the plane normal has no length.
void LoopVertexNormal(const std::vector<Wm4::Vector3f>& vPoints, unsigned j, const Wm4::Vector3f& vPlaneNormal,
                      Wm4::Vector3f& vNormal);

/// Groups the loops by containment: the loop of the largest bounding box
/// starts the first complex; every other loop, from the larger boxes down,
/// becomes a hole of the first complex whose outer loop contains it, or
/// starts a complex of its own.
void ComputeLoopComplexes(const std::vector<xgm::Polygon2f>& vLoops, std::vector<LoopComplex>& vComplexes);

/// Whether both corners of the candidate's box lie in the outer loop's box
/// and every point of the candidate inside the outer loop.
bool ContainsLoop(const xgm::Polygon2f& outer, const xgm::Polygon2f& candidate);

/// A point inside the loop: the first midpoint of point 0 and a later point
/// i (i = 3 .. n - 2, then i = 2) that lies inside, else the mean of the
/// points when that lies inside. False when none does.
bool FindInteriorPoint(const xgm::Polygon2f& loop, Wm4::Vector2f& vPoint);

}  // namespace TessellatePart
