/*
 * Measures regions and builds their frames, keeping no state between calls. UnitNormalOrZ turns a
 * summed normal into a direction, RegionStartFrame turns such a direction and a centroid into a
 * region's frame, and CommonFrameOf condenses the finished frames into one origin and axis.
 * Lengths and counts that may be zero are tested before anything is divided by them.
 * MapLoopsAndMeasure rewrites the loops it is given, so its place in the order of calls matters.
 */
#include "Operators/FaceRegionSteps.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "geometry/VectorUtil.h"

namespace xgm {
namespace FaceRegionSteps {

Frame3f FrameFromOriginAndZ(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vZ)
{
    Wm4::Vector3f vX, vY;
    ComputePerpVectors(vZ, vX, vY, false);
    return Frame3f(vOrigin, vX, vY, vZ);
}

float MapLoopsAndMeasure(std::vector<MultiComponentMeshEdit::ROILoop>& vLoops,
                         const MultiComponentMeshEdit::ROI& roi)
{
    const VFTriangleMesh& roiMesh = roi.ROIMesh;
    float fLoopEdgeLength = 0.0f;
    for (MultiComponentMeshEdit::ROILoop& loop : vLoops) {
        // The ids are rewritten in place, so a second call on the same loops would look up region
        // ids as if they still belonged to the source mesh.
        for (unsigned& vID : loop.vLoop) {
            vID = roi.ROIVertexMap.GetNew(vID);
        }
        fLoopEdgeLength = 0.0f;
        const size_t n = loop.vLoop.size();
        if (n == 0) {
            continue;
        }
        double fSum = 0.0;
        for (size_t j = 0; j < n; ++j) {
            // The modulo closes the loop: 4 vertices give the edges 0-1, 1-2, 2-3 and 3-0, so
            // there are as many edges as vertices.
            const unsigned a = loop.vLoop[j], b = loop.vLoop[(j + 1) % n];
            if (roiMesh.IsVertex(a) && roiMesh.IsVertex(b)) {
                fSum += (roiMesh.GetVertexRef(b) - roiMesh.GetVertexRef(a)).Length();
            }
        }
        fLoopEdgeLength = static_cast<float>(fSum / static_cast<double>(n));
    }
    if (vLoops.empty()) {
        float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
        roiMesh.GetEdgeLengthStats(fMin, fMax, fAverage);
        fLoopEdgeLength = fAverage;
    }
    return fLoopEdgeLength;
}

Frame3f RegionStartFrame(unsigned nROI, const Frame3f& firstFrame, const Wm4::Vector3f& vCentroid,
                         const Wm4::Vector3f& vNormal)
{
    if (nROI == 0) {
        return FrameFromOriginAndZ(vCentroid, vNormal);
    }
    Frame3f frame = firstFrame;
    frame.SetOrigin(vCentroid);
    frame.AlignZAxis(vNormal);
    return frame;
}

Wm4::Vector3f UnitNormalOrZ(const Wm4::Vector3d& vNormalSum)
{
    Wm4::Vector3d vNormal(0.0, 0.0, 0.0);
    if (vNormalSum.Length() > 1e-12) {
        vNormal = vNormalSum / vNormalSum.Length();
    }
    if (std::fabs(vNormal.SquaredLength() - 1.0) > 1e-5) {
        vNormal = Wm4::Vector3d(0.0, 0.0, 1.0);
    }
    return Wm4::Vector3f(float(vNormal[0]), float(vNormal[1]), float(vNormal[2]));
}

CommonFrame CommonFrameOf(const std::vector<const Frame3f*>& vFrames)
{
    CommonFrame common{Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX), Wm4::Vector3f(0.0f, 0.0f, 0.0f), true};
    const size_t n = vFrames.size();
    if (n > 0) {
        Wm4::Vector3f vSum(0.0f, 0.0f, 0.0f);
        for (const Frame3f* pFrame : vFrames) {
            vSum += pFrame->GetOrigin();
            common.vZ += pFrame->GetZAxis();
        }
        common.vOrigin = vSum / static_cast<float>(n);
    }
    const float fLength = common.vZ.Length();
    // Two opposed axes sum to zero, so vZ stays zero, each dot product below is 0 and bAligned
    // turns false. Without frames the loop does not run and bAligned stays true, which is why
    // SharedFrameOf also tests for an empty list.
    common.vZ = fLength > 1e-6f ? common.vZ / fLength : Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    for (const Frame3f* pFrame : vFrames) {
        if (pFrame->GetZAxis().Dot(common.vZ) < 0.999f) {
            common.bAligned = false;
            break;
        }
    }
    return common;
}

void ExtentsAlongAxis(const VFTriangleMesh* pMesh,
                      const std::vector<MultiComponentMeshEdit::ComponentInfo>& vComponents, bool bAllComponents,
                      const Wm4::Vector3f& vAxis, double& fMin, double& fMax)
{
    // The range starts inverted, so the first projection replaces both ends. A caller can tell
    // from fMin > fMax that nothing was measured.
    fMin = std::numeric_limits<double>::max();
    fMax = -std::numeric_limits<double>::max();
    if (pMesh == nullptr) {
        return;
    }
    const size_t nComponents = bAllComponents ? vComponents.size() : std::min<size_t>(vComponents.size(), 1);
    for (size_t c = 0; c < nComponents; ++c) {
        for (unsigned tID : vComponents[c].sTriangles) {
            if (!pMesh->IsTriangle(tID)) {
                continue;
            }
            const unsigned* pTri = pMesh->GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                const Wm4::Vector3f& p = pMesh->GetVertexRef(pTri[j]);
                const double d = double(vAxis[0]) * double(p[0]) + double(vAxis[1]) * double(p[1]) +
                                 double(vAxis[2]) * double(p[2]);
                fMin = std::min(fMin, d);
                fMax = std::max(fMax, d);
            }
        }
    }
}

}  // namespace FaceRegionSteps
}  // namespace xgm
