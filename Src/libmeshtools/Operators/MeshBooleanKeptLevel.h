#pragma once
// Of the mesh boolean's sources only: a level's refinement and cut, kept for
// the joins again at that level within one computation (MeshBooleanJoin.cpp).

#include <memory>
#include <vector>

#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "Operators/MeshBoolean.h"

namespace xgm {

class BorderEdgeCurveSet;

struct MeshBoolean::KeptLevel
{
    // What the refinement was made with: the computation, the level's edge
    // and split passes, whether it was a narrow-side level, and the close
    // curves' bands as they stood.
    int nValidation = 0;
    float fEdge = 0.0f;
    int nRefineSteps = 0;
    bool bNarrowSide = false;
    bool bBandsTaken = false;
    float fBandsEdge = 0.0f, fBandsRegionEdge = 0.0f;
    // The triangles of the refined regions the refinement made.
    double dRefined = 0.0;
    // Set once the cut is kept too; only then is the level taken again.
    bool bCut = false;

    // The working meshes and layers as the cut left them, their refined
    // regions, the cut loops, the target's change record and the face group
    // borders near the crossing.
    VFTriangleMesh target, tool;
    std::vector<UVLayerMesh> targetLayers, toolLayers;
    std::vector<unsigned> targetROI, toolROI;
    std::vector<std::vector<unsigned>> targetLoops, toolLoops;
    std::unique_ptr<MeshChangeTracker> pTracker;
    std::shared_ptr<BorderEdgeCurveSet> pTargetBorders, pToolBorders;
};

}  // namespace xgm
