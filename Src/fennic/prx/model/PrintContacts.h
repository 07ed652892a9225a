#pragma once
// Where an object standing on the bed touches it, and how low samples are
// picked apart from each other, for the print tool's stability and
// strength analyses.

#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class VFTriangleMesh;
}

namespace prx {

struct ContactFootprint
{
    /// The mesh's height times 1e-4, 0.01 and 0.005 (the last decides).
    float fEpsilon = 0.0f;
    float fTolerance2 = 0.0f;
    float fTolerance = 0.0f;
    /// Live vertices within the tolerance of the lowest height, in id order,
    /// and the triangles all of whose corners are among them.
    std::vector<unsigned> vVertices;
    std::vector<unsigned> vTriangles;
    /// At the lowest height, its normal (axis Z) along y.
    xgm::Frame3f frame;
    /// The contact points' convex hull in the frame's plane; the points
    /// themselves, in vertex order, when there are fewer than four or they
    /// span no area.
    std::vector<Wm4::Vector2f> vHull;
};

/// The footprint of the mesh as it stands (lowest y is the floor).
void ComputeContactFootprint(const xgm::VFTriangleMesh& mesh, ContactFootprint& footprint);

/// Visits the candidates by value, smallest first, while fewer than a tenth
/// of them were visited or fewer than nMinCount were picked, and picks each
/// one no picked point lies closer to than fMinDistance.
void SelectSeparatedSamples(const std::vector<Wm4::Vector3f>& vCandidates, const std::vector<float>& vValues,
                            float fMinDistance, int nMinCount, std::vector<Wm4::Vector3f>& vPoints,
                            std::vector<float>& vPickedValues);

}  // namespace prx
