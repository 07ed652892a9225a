#pragma once
// The steps that the operators moving selected face regions as a whole
// (MeshFacesTransform, MeshFacesVariationalMove) take alike: a region's loop
// edge length, normal and start frame, the mean loop edge length and the
// frame all regions share, and the extent of the selected triangles along an
// axis.

#include <algorithm>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
namespace FaceRegionSteps {

/// The vertices of the live triangles among the ids, ascending, each once.
template <typename Container>
std::vector<unsigned> TriangleVertices(const VFTriangleMesh& mesh, const Container& triangles)
{
    std::vector<unsigned> vVertices;
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        vVertices.insert(vVertices.end(), pTri, pTri + 3);
    }
    std::sort(vVertices.begin(), vVertices.end());
    vVertices.erase(std::unique(vVertices.begin(), vVertices.end()), vVertices.end());
    return vVertices;
}

/// A frame at the origin whose Z axis is the direction, X and Y perpendicular to it.
Frame3f FrameFromOriginAndZ(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vZ);

/// Renumbers the loops' vertices to the region's own mesh and gives the mean
/// edge length of the last loop; without loops, the region mesh's mean edge
/// length.
float MapLoopsAndMeasure(std::vector<MultiComponentMeshEdit::ROILoop>& vLoops,
                         const MultiComponentMeshEdit::ROI& roi);

/// The unit normal of an area-weighted normal sum; +Z when the sum is
/// (nearly) zero or does not normalise.
Wm4::Vector3f UnitNormalOrZ(const Wm4::Vector3d& vNormalSum);

/// The mean of the regions' loop edge lengths (their fLoopEdgeLength); 0
/// without regions, which have no loop to measure.
template <typename Region>
float MeanLoopEdgeLength(const std::vector<Region>& vRegions)
{
    double fSum = 0.0;
    for (const Region& region : vRegions) {
        fSum += region.fLoopEdgeLength;
    }
    return vRegions.empty() ? 0.0f : static_cast<float>(fSum / static_cast<double>(vRegions.size()));
}

/// Region 0 starts from its centroid and normal; a later region from region
/// 0's frame moved to its centroid and turned to its normal, so that all of
/// them share region 0's tangent orientation as far as their normals allow.
Frame3f RegionStartFrame(unsigned nROI, const Frame3f& firstFrame, const Wm4::Vector3f& vCentroid,
                         const Wm4::Vector3f& vNormal);

/// What the regions' frames have in common: the mean origin (FLT_MAX in each
/// coordinate without frames), the normalised mean Z axis (zero when the
/// axes cancel) and whether every Z axis lies within about 2.5 degrees of it.
struct CommonFrame
{
    Wm4::Vector3f vOrigin;
    Wm4::Vector3f vZ;
    bool bAligned;
};
CommonFrame CommonFrameOf(const std::vector<const Frame3f*>& vFrames);

/// The frame all regions (their Frame) share: at the mean origin, its Z
/// axis turned to the mean Z axis when every region's lies within about 2.5
/// degrees of it (and there is a region at all).
template <typename Region>
Frame3f SharedFrameOf(const std::vector<Region>& vRegions)
{
    std::vector<const Frame3f*> vFrames;
    for (const Region& region : vRegions) {
        vFrames.push_back(&region.Frame);
    }
    const CommonFrame common = CommonFrameOf(vFrames);
    Frame3f frame(common.vOrigin);
    if (common.bAligned && !vFrames.empty()) {
        frame.AlignZAxis(common.vZ);
    }
    return frame;
}

/// The smallest and largest projection on the axis of the vertices of the
/// components' triangles (of the first component only unless bAllComponents);
/// max and -max of double when there is no mesh or no triangle.
void ExtentsAlongAxis(const VFTriangleMesh* pMesh,
                      const std::vector<MultiComponentMeshEdit::ComponentInfo>& vComponents, bool bAllComponents,
                      const Wm4::Vector3f& vAxis, double& fMin, double& fMax);

}  // namespace FaceRegionSteps
}  // namespace xgm
