// The stroke selection tool's crease guide: the stroke region laid out by its
// UVs into a 512-texel image of normalised mean curvature, packed into a
// material of a guide surface; the stroke pulled in image space toward the
// brightest texels near it, smoothed, re-spaced and mapped back to 3-D.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "SelectionTools/StrokeSelectionTool.h"
#include "geometry/VectorUtil.h"
#include "image/Image.h"
#include "image/SurfaceUVPatchSampler.h"
#include "mesh/core/IVertexFunction4.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshSurfaceFunction.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "mesh_processing/VertexUVSource.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "spatial/IMeshUVBVTree.h"

namespace fc {

namespace {

// Used both as the sampler's resolution and as the packed texture's default size. With kGuideSpan
// at 256 the layout fills at most half of the side, which leaves room for the splat around it.
const unsigned kGuideTextureSize = 512;
// The layout's larger side spans this many of the texture's texels.
const float kGuideSpan = 256.0f;
const int kSplatRadius = 8;
const int kSnapIterations = 10;
// The search window is 17 by 17 samples, from -8 to +8 texels on both axes around the point's
// fractional position.
const int kSearch = 8;
// A brightest texel pulls the points up to three places before and after its own, so at most seven
// of them.
const int kNeighbourhood = 3;

// The normalised length of each vertex's mean-curvature normal, as (g, g, g, 1).
class VertexCurvatureFunction4f : public xgm::IVertexFunction4<float>
{
public:
    explicit VertexCurvatureFunction4f(const xgm::VFTriangleMesh& mesh) : IVertexFunction4<float>(&mesh)
    {
        m_vNormals.assign(mesh.GetMaxVertexID(), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            if (!mesh.IsVertex(vID)) {
                continue;
            }
            // Boundary vertices keep the zero vector set above and still take part in the range. A
            // band with a boundary therefore has a minimum of 0, and its values become length
            // divided by the largest length.
            if (!mesh.IsBoundaryVertex(vID)) {
                m_vNormals[vID] = MeshUtils::GetMeanCurvatureNormal(mesh, vID);
            }
            const float fLength = m_vNormals[vID].Length();
            m_fMin = std::min(m_fMin, fLength);
            m_fMax = std::max(m_fMax, fLength);
        }
        xgm::DebugPrintf("Curvature distrib is from %f to %f\n", m_fMin, m_fMax);
    }
    Wm4::Vector4f Evaluate(unsigned vID) const override
    {
        const float fRange = m_fMax - m_fMin;
        // Example: with a range from 0 to 4, a normal of length 1 gives 0.25. A mesh whose lengths
        // are all equal has no range and gives 0 instead of a division by zero.
        const float g = (vID < m_vNormals.size() && fRange > 0.0f) ? (m_vNormals[vID].Length() - m_fMin) / fRange : 0.0f;
        return Wm4::Vector4f(g, g, g, 1.0f);
    }

private:
    std::vector<Wm4::Vector3f> m_vNormals;
    float m_fMin = FLT_MAX;
    float m_fMax = 0.0f;
};

// The barycentric blend of a triangle's vertex UVs at a point on it.
Wm4::Vector2f UVAt(const xgm::VFTriangleMesh& mesh, unsigned tID, const Wm4::Vector3f& p)
{
    const unsigned* pV = mesh.GetTriangle(tID);
    Wm4::Vector3f a, b, c;
    mesh.GetVertex(pV[0], a);
    mesh.GetVertex(pV[1], b);
    mesh.GetVertex(pV[2], c);
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    xgm::BarycentricCoords(a, b, c, p, b0, b1, b2);
    return b0 * mesh.GetVertexAux(pV[0]) + b1 * mesh.GetVertexAux(pV[1]) + b2 * mesh.GetVertexAux(pV[2]);
}

}  // namespace

// Walks the cumulative lengths of the polyline and interpolates inside the segment that holds each
// target length. The result is built apart and swapped in at the end, so vOut may be the same
// vector as vPoints. When the points are merely copied, the output has their count and not n.
void StrokeSelectionTool::ResamplePolyline2(const std::vector<Wm4::Vector2f>& vPoints, std::vector<Wm4::Vector2f>& vOut,
                                            size_t n)
{
    if (vPoints.size() < 5 || n < 2) {
        vOut = vPoints;
        return;
    }
    std::vector<float> vLengths(1, 0.0f);
    for (size_t k = 1; k < vPoints.size(); ++k) {
        vLengths.push_back(vLengths.back() + (vPoints[k] - vPoints[k - 1]).Length());
    }
    const float L = vLengths.back();
    std::vector<Wm4::Vector2f> vResult;
    vResult.push_back(vPoints.front());
    // The last interior point lies at (n - 2) L / (n + 1), so the final gap is three steps wide.
    // Example: n = 5 and L = 12 give 0, 2, 4, 6 and 12.
    for (size_t j = 1; j + 1 < n; ++j) {
        // Interior points every L / (n + 1), as the stroke's snapping has always spaced them.
        const float fT = static_cast<float>(j) * L / static_cast<float>(n + 1);
        fcASSERT(fT < L);
        // The first cumulative length greater than fT ends the segment that contains it, so
        // zero-length segments are stepped over.
        const size_t k = std::min(static_cast<size_t>(std::upper_bound(vLengths.begin(), vLengths.end(), fT) -
                                                      vLengths.begin()),
                                  vLengths.size() - 1);
        const size_t k0 = k > 0 ? k - 1 : 0;
        const float fSpan = vLengths[k] - vLengths[k0];
        const float t = fSpan > 0.0f ? (fT - vLengths[k0]) / fSpan : 0.0f;
        vResult.push_back((1.0f - t) * vPoints[k0] + t * vPoints[k]);
    }
    vResult.push_back(vPoints.back());
    vOut.swap(vResult);
}

// Builds the guide in a fixed order: copy the band, scale its UVs, sample curvature through them,
// pack the image, then shift the UVs to where it was packed. The returned reference belongs to the
// tool, and the next rebuild replaces the image behind it.
const xgm::Image& StrokeSelectionTool::GetCreaseGuideImage()
{
    // This must come before the cache test, because rebuilding the region is what clears
    // m_bGuideCached.
    UpdateStrokeRegion();
    if (m_bGuideCached && m_pGuideImage != nullptr) {
        return *m_pGuideImage;
    }
    m_pGuideSurface = std::make_unique<xgm::GSurface>();
    const std::shared_ptr<xgm::MaterialSet> pMaterials = m_pGuideSurface->GetMaterialSet(true);
    pMaterials->SetDefaultTextureSize(kGuideTextureSize);
    xgm::VFTriangleMesh& guide = *m_pGuideSurface->GetMesh();
    guide.Copy(*m_pSurfaceRegionMesh, false);

    Wm4::Vector2f vMin(FLT_MAX, FLT_MAX), vMax(-FLT_MAX, -FLT_MAX);
    for (unsigned vID = 0; vID < guide.GetMaxVertexID(); ++vID) {
        if (guide.IsVertex(vID)) {
            const Wm4::Vector2f& uv = guide.GetVertexAux(vID);
            vMin = Wm4::Vector2f(std::min(vMin.X(), uv.X()), std::min(vMin.Y(), uv.Y()));
            vMax = Wm4::Vector2f(std::max(vMax.X(), uv.X()), std::max(vMax.Y(), uv.Y()));
        }
    }
    const float fSide = std::max(vMax.X() - vMin.X(), vMax.Y() - vMin.Y());
    // One factor for both axes keeps the layout's proportions. Example: a larger side of 2 gives
    // 0.5 * 0.5 = 0.25, so that side ends up 0.5 wide in UV, or 256 texels. An empty or pointlike
    // layout takes 1.
    m_fGuideUVScale = fSide > 0.0f ? (1.0f / fSide) * (kGuideSpan / kGuideTextureSize) : 1.0f;
    for (unsigned vID = 0; vID < guide.GetMaxVertexID(); ++vID) {
        if (guide.IsVertex(vID)) {
            guide.SetVertexAux(vID, (guide.GetVertexAux(vID) - vMin) * m_fGuideUVScale);
        }
    }
    xgm::DebugPrintf("[GetCreaseGuideImage] uv bounds are x[%f,%f]  y[%f,%f]\n", vMin.X(), vMax.X(), vMin.Y(),
                     vMax.Y());

    // The sampler works on the UVs as they stand now, already scaled and moved to start at 0; the
    // shift to the packed position has to wait until sampling is done.
    xgm::VertexUVSource uvSource(&guide);
    VertexCurvatureFunction4f curvature(guide);
    xgm::MeshVtxInterpSurfaceFunction function;
    function.SetMesh(&guide, &m_pGuideSurface->GetOctree());
    function.SetVertexFunction(&curvature, false);
    const float fDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    xgm::SurfaceUVPatchSampler sampler;
    sampler.SetSource(&guide, &uvSource);
    sampler.SetResolution(kGuideTextureSize);
    sampler.m_nSplatRadius = kSplatRadius;
    sampler.SetFunction(&function, fDefaults);
    sampler.InitializeGrids();
    sampler.EvaluateBatch();
    sampler.SplatBatch();
    std::vector<unsigned char> vTexture;
    int w = 0, h = 0;
    sampler.GetTexture(vTexture, w, h, 4);

    m_pGuideImage = std::make_shared<xgm::Image>();
    const uint32_t order[4] = {0, 1, 2, 3};
    // An empty sampling result leaves the image as constructed; it is still handed on for packing.
    if (w > 0 && h > 0) {
        m_pGuideImage->InitializeFromBuffer(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 4, vTexture.data(),
                                            order, false);
    }
    const xgm::MaterialImagePlacement placement = pMaterials->FindOrAddMaterialForImage(*m_pGuideImage);
    xgm::DebugPrintf("Packed info: x%d y%d w%d h%d\n", placement.x, placement.y, placement.nWidth, placement.nHeight);
    m_pGuideMaterial = placement.pMaterial;
    if (m_pGuideMaterial != nullptr && m_pGuideMaterial->DiffuseMap() != nullptr) {
        const float W = static_cast<float>(m_pGuideMaterial->DiffuseMap()->Width());
        const float H = static_cast<float>(m_pGuideMaterial->DiffuseMap()->Height());
        // The image's place in the packed map as a fraction of the map's size. Example: x = 256 in
        // a map 1024 wide moves the UVs by 0.25. No scale is applied here, so texel spacing relies
        // on the map having the default size set above.
        const Wm4::Vector2f vShift(static_cast<float>(placement.x) / W, static_cast<float>(placement.y) / H);
        for (unsigned vID = 0; vID < guide.GetMaxVertexID(); ++vID) {
            if (guide.IsVertex(vID)) {
                guide.SetVertexAux(vID, guide.GetVertexAux(vID) + vShift);
            }
        }
    }
    m_bGuideCached = true;
    // Rises once per rebuild and not on cached calls, so a holder of the image can compare
    // versions to see whether its copy is out of date.
    ++m_nGuideImageVersion;
    return *m_pGuideImage;
}

std::shared_ptr<xgm::Material> StrokeSelectionTool::GetGuideImage()
{
    // Called for its side effect: it refreshes the material, which can still be null when packing
    // yields none.
    GetCreaseGuideImage();
    return m_pGuideMaterial;
}

xgm::GSurface* StrokeSelectionTool::GetGuideSurface()
{
    GetCreaseGuideImage();
    // The tool keeps ownership, and the surface is replaced when the guide is next rebuilt, so the
    // pointer should be fetched again rather than kept.
    return m_pGuideSurface.get();
}

// Moves the working stroke in texel space and maps it back through the guide's UVs. Only origins
// change; the axes stay those of the working frames, and point i always answers to working frame
// i.
void StrokeSelectionTool::SnapStrokeToCreases()
{
    GetCreaseGuideImage();
    // Starting from the working frames means that an early return leaves the stroke unsnapped,
    // with no UVs.
    m_vSnappedFrames = m_vWorkingFrames;
    m_vSnappedUVs.clear();
    const size_t n = m_vWorkingFrames.size();
    if (n == 0 || m_pGuideMaterial == nullptr || m_pGuideMaterial->DiffuseMap() == nullptr ||
        m_pGuideSurface == nullptr) {
        return;
    }
    const xgm::Image& T = *m_pGuideMaterial->DiffuseMap();
    const float W = static_cast<float>(T.Width()), H = static_cast<float>(T.Height());
    xgm::VFTriangleMesh& guide = *m_pGuideSurface->GetMesh();
    xgm::IMeshOctree& octree = m_pGuideSurface->GetOctree();

    std::vector<Wm4::Vector2f> p(n);
    for (size_t i = 0; i < n; ++i) {
        Wm4::Vector3f vNearest;
        unsigned tID = 0;
        if (octree.FindNearestPoint(m_vWorkingFrames[i].GetOrigin(), vNearest, tID)) {
            const Wm4::Vector2f uv = UVAt(guide, tID, vNearest);
            // From here on positions are in texels of the packed map, not of the guide image
            // alone.
            p[i] = Wm4::Vector2f(uv.X() * W, uv.Y() * H);
        }
    }
    auto value = [&T](const Wm4::Vector2f& q) {
        float fSample[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        T.SampleBilinear(q.X(), q.Y(), fSample);
        // Red is enough, since the curvature is written alike to red, green and blue.
        return fSample[0];
    };
    std::vector<Wm4::Vector2f> m(n), vSum(n), vResampled;
    std::vector<float> vWeight(n);
    for (int nIteration = 0; nIteration < kSnapIterations; ++nIteration) {
        // The brightest texel in the window around every point.
        for (size_t k = 0; k < n; ++k) {
            fcASSERT(std::isfinite(p[k].X()) && std::isfinite(p[k].Y()));
            m[k] = p[k];
            // The point's own value is the one to beat, and only a strictly brighter sample wins.
            // On an even area the maximum is thus the point itself and exerts no pull on it.
            float fBest = value(p[k]);
            for (int dy = -kSearch; dy <= kSearch; ++dy) {
                for (int dx = -kSearch; dx <= kSearch; ++dx) {
                    const Wm4::Vector2f q(p[k].X() + static_cast<float>(dx), p[k].Y() + static_cast<float>(dy));
                    // The extra texel on the far side keeps the bilinear sample's right and lower
                    // neighbours inside the map.
                    if (q.X() < 0.0f || q.Y() < 0.0f || q.X() + 1.0f >= W || q.Y() + 1.0f >= H) {
                        continue;
                    }
                    const float v = value(q);
                    if (v > fBest) {
                        fBest = v;
                        m[k] = q;
                    }
                }
            }
        }
        // Each point pulled toward the maxima found around its neighbours.
        std::fill(vSum.begin(), vSum.end(), Wm4::Vector2f(0.0f, 0.0f));
        std::fill(vWeight.begin(), vWeight.end(), 0.0f);
        for (size_t k = 0; k < n; ++k) {
            const size_t j0 = k >= static_cast<size_t>(kNeighbourhood) ? k - kNeighbourhood : 0;
            const size_t j1 = std::min(n - 1, k + kNeighbourhood);
            for (size_t j = j0; j <= j1; ++j) {
                const Wm4::Vector2f d = m[k] - p[j];
                // Near maxima count far more than distant ones, and 0.1 keeps the weight finite at
                // distance 0. Example: an offset of 0 weighs 10 and one of 3 texels about 0.11, so
                // a point already on a bright texel hardly moves.
                const float w = 1.0f / (d.SquaredLength() + 0.1f);
                vSum[j] += w * d;
                vWeight[j] += w;
            }
        }
        // Points move only after all sums are complete, so the pull does not depend on their
        // order. The step is half of the weighted mean offset, which damps jumps between
        // iterations.
        for (size_t j = 0; j < n; ++j) {
            if (vWeight[j] > 0.0f) {
                p[j] += (0.5f / vWeight[j]) * vSum[j];
            }
        }
        // Smooths in place: the left neighbour is already smoothed, the right one not yet. The two
        // ends are left out here and move only by the pull.
        for (size_t j = 1; j + 1 < n; ++j) {
            p[j] = 0.5f * p[j] + 0.25f * (p[j - 1] + p[j + 1]);
        }
        // Spreads out points that have gathered on the same bright spot. The count stays n, which
        // the arrays indexed by k need.
        ResamplePolyline2(p, vResampled, n);
        p = vResampled;
    }

    // Back to 3-D through the guide surface's UVs.
    m_vSnappedUVs.resize(n);
    xgm::VertexUVSource uvSource(&guide);
    xgm::IMeshUVBVTree tree(&guide, &uvSource);
    std::vector<bool> vFailed(n, false);
    for (size_t i = 0; i < n; ++i) {
        const Wm4::Vector2f uv(p[i].X() / W, p[i].Y() / H);
        // The UV is stored before the lookup, so a point outside the layout has its UV too,
        // although its origin comes from the repair pass below.
        m_vSnappedUVs[i] = uv;
        unsigned tID = 0;
        if (!tree.FindContainingTriangle(uv, tID)) {
            vFailed[i] = true;
            continue;
        }
        const unsigned* pV = guide.GetTriangle(tID);
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        xgm::BarycentricCoords2(guide.GetVertexAux(pV[0]), guide.GetVertexAux(pV[1]), guide.GetVertexAux(pV[2]), uv,
                                b0, b1, b2);
        Wm4::Vector3f a, b, c;
        guide.GetVertex(pV[0], a);
        guide.GetVertex(pV[1], b);
        guide.GetVertex(pV[2], c);
        m_vSnappedFrames[i].SetOrigin(b0 * a + b1 * b + b2 * c);
    }
    // Runs after the mapping so that neighbours already have their snapped origins. Going forward,
    // a run of failures uses the repaired left neighbour and, on the right, an origin still at its
    // working position. A failed end goes back to its working frame.
    for (size_t i = 0; i < n; ++i) {
        if (!vFailed[i]) {
            continue;
        }
        if (i > 0 && i + 1 < n) {
            m_vSnappedFrames[i].SetOrigin(
                0.5f * (m_vSnappedFrames[i - 1].GetOrigin() + m_vSnappedFrames[i + 1].GetOrigin()));
        } else {
            m_vSnappedFrames[i] = m_vWorkingFrames[i];
        }
    }
}

// Replaces the recorded stroke by the snapped one and runs the whole chain again on it. Without a
// valid region, as during a recording, the stroke is left alone.
void StrokeSelectionTool::RebuildStrokeOnSurface()
{
    UpdateStrokeRegion();
    if (!m_bRegionValid) {
        return;
    }
    SnapStrokeToCreases();
    const std::shared_ptr<xgm::GSurface> pSurface = m_pTargetSO->GetSurface();
    m_vStrokeFrames.clear();
    m_vStrokeTriangles.clear();
    for (const xgm::Frame3f& frame : m_vSnappedFrames) {
        Wm4::Vector3f vNearest;
        unsigned tID = 0;
        if (pSurface->GetOctree().FindNearestPoint(frame.GetOrigin(), vNearest, tID)) {
            // The frame keeps its snapped origin; the search supplies only the triangle. Frame and
            // triangle are added together, so the two lists stay parallel.
            m_vStrokeFrames.push_back(frame);
            m_vStrokeTriangles.push_back(tID);
        }
    }
    // Clearing the flag makes the next call derive a new working stroke and region from the frames
    // just stored; the second snapping then refers to that region and its new guide.
    m_bRegionValid = false;
    UpdateStrokeRegion();
    SnapStrokeToCreases();
}

}  // namespace fc
