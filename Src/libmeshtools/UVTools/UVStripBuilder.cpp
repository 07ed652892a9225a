/*
 * Converts stroke frames into a strip in a fixed sequence: resample, project, smooth, orient, then
 * map. ProjectToSurface serves both the resampling and the smoothing, and gives frames whose X
 * axis has no relation to the stroke until the orientation step turns it. The curve map needs
 * those turned frames, since u follows the stroke. Frames and triangle ids stay parallel
 * throughout, one triangle per frame.
 */
#include "UVTools/UVStripBuilder.h"

#include <cmath>

#include "UVTools/UVStrip.h"
#include "geometry/GenericLinearFunctions.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/MeshCurveExpMap.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {

namespace {

float PathLength(const std::vector<xgm::Frame3f>& vFrames)
{
    float fLength = 0.0f;
    for (size_t i = 1; i < vFrames.size(); ++i) {
        fLength += (vFrames[i].GetOrigin() - vFrames[i - 1].GetOrigin()).Length();
    }
    return fLength;
}

}  // namespace

// The frame is written only after a nearest point was found, so on failure the caller's frame is
// unchanged. Smoothing relies on this: it ignores the result, and a sample that cannot be
// projected keeps its last position.
bool UVStripBuilder::ProjectToSurface(xgm::GSurface& surface, const Wm4::Vector3f& vPoint, xgm::Frame3f& frame,
                                      unsigned& tID)
{
    Wm4::Vector3f vNearest;
    if (!surface.GetOctree().FindNearestPoint(vPoint, vNearest, tID)) {
        return false;
    }
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    unsigned nTri[3];
    mesh.GetTriangle(tID, nTri);
    Wm4::Vector3f aCorner[3], aNormal[3];
    for (int k = 0; k < 3; ++k) {
        mesh.GetVertex(nTri[k], aCorner[k], &aNormal[k]);
    }
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    xgm::BarycentricCoords(aCorner[0], aCorner[1], aCorner[2], vNearest, b0, b1, b2);
    Wm4::Vector3f vNormal = aNormal[0] * b0 + aNormal[1] * b1 + aNormal[2] * b2;
    // Vertex normals that cancel out or are not finite give no usable direction, so the flat
    // triangle normal stands in.
    if (!std::isfinite(vNormal.Length()) || vNormal.Normalize() < 1e-6f) {
        vNormal = mesh.GetTriNormal(tID);
    }
    frame = xgm::Frame3f(vNearest);
    frame.AlignZAxis(vNormal);
    return true;
}

std::shared_ptr<UVStrip> UVStripBuilder::Build(xgm::GSurface& surface, xgm::MeshCurveExpMap& curveMap,
                                               const std::vector<xgm::Frame3f>& vStrokeFrames, float fRadius)
{
    // A click, or a stroke that did not move: nothing to resample.
    const float fInputLength = PathLength(vStrokeFrames);
    if (vStrokeFrames.size() < 2 || !(fInputLength > MinStrokeLength) || !(fRadius > 0.0f)) {
        return nullptr;
    }

    // Resample by arc length: k segments give n = trunc(L / (L / k)) samples,
    // s = L / n apart, the stroke's end point not among them.
    xgm::GenericLerpFunction path;
    float fTravelled = 0.0f;
    for (size_t i = 0; i < vStrokeFrames.size(); ++i) {
        if (i > 0) {
            fTravelled += (vStrokeFrames[i].GetOrigin() - vStrokeFrames[i - 1].GetOrigin()).Length();
        }
        const Wm4::Vector3f& p = vStrokeFrames[i].GetOrigin();
        path.AddValue(i + 1 == vStrokeFrames.size() ? fInputLength : fTravelled, Wm4::Vector4f(p[0], p[1], p[2], 0));
    }
    const float fSegments = static_cast<float>(vStrokeFrames.size() - 1);
    // Five frames over length 8 give 4 segments of 2, so n = 4 and the samples lie at 0, 2, 4 and
    // 6. Two input frames give n = 1, which the size test below turns into no strip.
    const int n = static_cast<int>(fInputLength / (fInputLength / fSegments));
    const float fStep = fInputLength / static_cast<float>(n);
    std::vector<xgm::Frame3f> vFrames;
    std::vector<unsigned> vTriangles;
    for (int j = 0; j < n; ++j) {
        const Wm4::Vector4f q = path.Evaluate(static_cast<float>(j) * fStep);
        xgm::Frame3f frame;
        unsigned tID = 0;
        if (!ProjectToSurface(surface, Wm4::Vector3f(q[0], q[1], q[2]), frame, tID)) {
            xgm::DebugPrintf("UV strip: a stroke sample has no nearest surface point; it is left out\n");
            continue;
        }
        vFrames.push_back(frame);
        vTriangles.push_back(tID);
    }
    if (vFrames.size() < 2) {
        return nullptr;
    }

    // Ten smoothing passes, weight 0.5, ends kept; back onto the surface.
    for (int nPass = 0; nPass < 10; ++nPass) {
        // The pass reads a copy, so a point already moved does not influence its neighbour in the
        // same pass. Heights 0, 4, 0 put the middle at 0 * 0.25 + 4 * 0.5 = 2 before projection.
        std::vector<Wm4::Vector3f> vOld(vFrames.size());
        for (size_t i = 0; i < vFrames.size(); ++i) {
            vOld[i] = vFrames[i].GetOrigin();
        }
        for (size_t i = 1; i + 1 < vFrames.size(); ++i) {
            const Wm4::Vector3f p = (vOld[i - 1] + vOld[i + 1]) * 0.25f + vOld[i] * 0.5f;
            ProjectToSurface(surface, p, vFrames[i], vTriangles[i]);
        }
    }
    // Measured again because smoothing shortens the curve; this length, not the input length, is
    // stored in the strip.
    const float fLength = PathLength(vFrames);
    if (!(fLength > MinStrokeLength)) {
        return nullptr;
    }

    // X along the stroke. Where the neighbours coincide the frame keeps its turn.
    for (size_t i = 1; i + 1 < vFrames.size(); ++i) {
        Wm4::Vector3f d = vFrames[i + 1].GetOrigin() - vFrames[i - 1].GetOrigin();
        if (d.Normalize() <= 1e-6f) {
            continue;
        }
        const Wm4::Vector3f vZ = vFrames[i].GetZAxis();
        // Turning about the frame's own Z axis brings X towards the stroke while Z stays on the
        // surface normal.
        const float fAngle = xgm::PlaneAngleSigned(vFrames[i].GetAxisX(), d, vZ);
        vFrames[i].Rotate(Wm4::Matrix3f(vZ, fAngle), true);
    }
    if (vFrames.size() > 2) {
        const xgm::Frame3f& second = vFrames[1];
        // An end frame has one neighbour only, so it takes all three axes from the frame next to
        // it and keeps its own origin.
        vFrames.front().SetAxes(second.GetAxisX(), second.GetAxisY(), second.GetZAxis());
        const Wm4::Vector3f vLast = vFrames.back().GetOrigin();
        vFrames.back() = vFrames[vFrames.size() - 2];
        vFrames.back().SetOrigin(vLast);
    } else {
        // Two frames: both along the segment.
        const Wm4::Vector3f d = vFrames[1].GetOrigin() - vFrames[0].GetOrigin();
        for (xgm::Frame3f& frame : vFrames) {
            const Wm4::Vector3f vZ = frame.GetZAxis();
            frame.Rotate(Wm4::Matrix3f(vZ, xgm::PlaneAngleSigned(frame.GetAxisX(), d, vZ)), true);
        }
    }

    // The caller may reuse one map for many strokes, so the previous result is cleared first.
    curveMap.Reset();
    curveMap.Compute(vFrames, vTriangles, fRadius);
    auto pStrip = std::make_shared<UVStrip>();
    pStrip->vCurveFrames = vFrames;
    pStrip->vCurveTriangles.assign(vTriangles.begin(), vTriangles.end());
    pStrip->fRadius = fRadius;
    pStrip->fLength = fLength;
    std::vector<unsigned> vEnclosed;
    curveMap.GetEnclosedTriangles(vEnclosed);
    pStrip->vTriangles.assign(vEnclosed.begin(), vEnclosed.end());
    // Must precede the UV copy, which uses the VertexMap filled here to get from surface ids to
    // strip-mesh ids. If no triangle is enclosed, a strip with an empty triangle list is still
    // returned and the caller has to check for it.
    MeshUtils::GetSubMesh(*surface.GetMesh(), pStrip->StripMesh, vEnclosed, &pStrip->VertexMap,
                          &pStrip->TriangleMap, false);
    curveMap.CopyUVsToMesh(pStrip->StripMesh, pStrip->VertexMap);
    return pStrip;
}

}  // namespace fc
