/*
 * Turns the UV footprint of a set of mesh triangles into per-channel float grids and reads them
 * out as interleaved textures. The texel rectangle is computed first; triangles then become
 * samples, samples are grouped by texel and averaged into a batch, and a function or the caller
 * supplies one value per batch entry. The stages hand data on through member arrays sized by the
 * grid and channel count, so source, resolution and function kind must be set before the grids are
 * built. Until the splat stage ends the grids hold weighted sums; after it they hold final values.
 */
#include "image/SurfaceUVPatchSampler.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "base/DebugAssert.h"
#include "geometry/PointNormalScalarFunction.h"
#include "geometry/Vec4Functions.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IUVSource.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

// floor / ceil of a texel coordinate as an int, kept inside the int range.
int GridFloor(double f)
{
    const double g = std::floor(f);
    // The limit of 2^30 rather than INT_MAX leaves headroom, so adding or subtracting a small
    // border afterwards cannot overflow.
    return g < -(1 << 30) ? -(1 << 30) : (g > (1 << 30) ? (1 << 30) : static_cast<int>(g));
}

int GridCeil(double f)
{
    // Uses ceil(f) = -floor(-f) so both directions share one clamp: 2.3 gives -floor(-2.3) = 3.
    return -GridFloor(-f);
}

// Guards the grid sums: one NaN or infinity added through the kernel would spoil every texel
// within the splat radius, not just its own.
bool AllFinite(const float* pValues, int nCount)
{
    return std::all_of(pValues, pValues + nCount, [](float f) { return std::isfinite(f); });
}

unsigned char ToByte(float fValue)
{
    const float f = fValue * 255.0f;
    // Written as a negated comparison so that NaN ends up here as 0 along with negatives; casting
    // NaN to an integer is undefined.
    if (!(f > 0.0f)) {
        return 0;
    }
    // Truncates instead of rounding: 0.5 becomes 127.5 and is stored as 127. Only 1.0 and above
    // reach 255.
    return f >= 255.0f ? 255 : static_cast<unsigned char>(f);
}

}  // namespace

// Starts as a point-normal sampler with no function and zero defaults, so an evaluation before any
// SetFunction call writes those defaults instead of calling through a null pointer.
SurfaceUVPatchSampler::SurfaceUVPatchSampler()
    : m_nSplatRadius(3),
      m_fSampleSpacing(0.8f),
      m_nBorder(2),
      m_pMesh(nullptr),
      m_pUVSource(nullptr),
      m_bTrianglesSet(false),
      m_pScalarFunction(nullptr),
      m_pPointNormalFunction(nullptr),
      m_pUVFunction(nullptr),
      m_eFunctionType(PointNormalFunction),
      m_fDefaults{},
      m_nCurChannels(4),
      m_uvBounds(0.0f, 0.0f, 0.0f, 0.0f),
      m_fUVWidth(0.0f),
      m_fUVHeight(0.0f),
      m_fGridOffsetX(0.0f),
      m_fGridOffsetY(0.0f),
      m_fResolution(0.0f),
      m_fInvGridWidth(0.0f),
      m_scaledBounds{},
      m_pixelRect{},
      m_gridRect{},
      m_nGridWidth(0),
      m_nGridHeight(0),
      m_nEvaluationCount(0)
{
}

SurfaceUVPatchSampler::~SurfaceUVPatchSampler() {}

void SurfaceUVPatchSampler::SetSource(const VFTriangleMesh* pMesh, const IUVSource* pUVSource)
{
    m_pMesh = pMesh;
    m_pUVSource = pUVSource;
    // Drops any earlier selection, because triangle ids belong to the mesh they were chosen on.
    // SetTriangles therefore has to come after SetSource.
    m_bTrianglesSet = false;
}

void SurfaceUVPatchSampler::SetTriangles(const std::vector<unsigned>& vTriangles)
{
    // The ids are copied and not checked here; InitializeBounds skips the ones without usable UVs.
    // An empty list still counts as a selection and gives an empty grid, not the whole mesh.
    m_vTriangles = vTriangles;
    m_bTrianglesSet = true;
}

void SurfaceUVPatchSampler::SetResolution(unsigned nTexelsPerUnit)
{
    // Belongs before InitializeGrids. LayerUV divides by the current value, while the offsets and
    // sample positions were computed with the value in force when the grid was built; changing it
    // in between would mix two scales.
    m_fResolution = static_cast<float>(nTexelsPerUnit);
}

void SurfaceUVPatchSampler::SetFunction(const IFunctionPointNormalToVec4* pFunction, const float fDefaults[4])
{
    // Pointers to the other function kinds stay stored but are ignored, since evaluation picks by
    // m_eFunctionType. The channel count set below decides how many grids ResetGrids allocates, so
    // the function must be chosen before the grids are built.
    m_pPointNormalFunction = pFunction;
    m_eFunctionType = PointNormalFunction;
    m_nCurChannels = 4;
    std::copy(fDefaults, fDefaults + 4, m_fDefaults);
}

void SurfaceUVPatchSampler::SetFunction(const IFunctionUVToVec4* pFunction, const float fDefaults[4])
{
    m_pUVFunction = pFunction;
    m_eFunctionType = UVFunction;
    m_nCurChannels = 4;
    std::copy(fDefaults, fDefaults + 4, m_fDefaults);
}

void SurfaceUVPatchSampler::SetScalarFunction(const IFunctionPointNormalToScalar* pFunction, float fDefault)
{
    m_pScalarFunction = pFunction;
    m_eFunctionType = ScalarFunction;
    m_nCurChannels = 1;
    // Only entry 0 is replaced; with one channel the rest of m_fDefaults is not read.
    m_fDefaults[0] = fDefault;
}

// ---- Bounds and grids ---------------------------------------------------------------

void SurfaceUVPatchSampler::InitializeBounds()
{
    // Without an explicit selection the list is rebuilt on each call, so triangles added to or
    // removed from the mesh since the last run are picked up.
    if (!m_bTrianglesSet) {
        m_vTriangles.clear();
        if (m_pMesh != nullptr) {
            MeshIndexUtil::GetAllTriangles(*m_pMesh, m_vTriangles);
        }
    }
    m_vUVTriangles.clear();
    bool bEmpty = true;
    for (unsigned tID : m_vTriangles) {
        Wm4::Vector2f vUV[3];
        // A triangle the mesh does not have (a stale id in the set) has no corners to sample.
        if (m_pMesh == nullptr || m_pUVSource == nullptr || !m_pMesh->IsTriangle(tID) ||
            !m_pUVSource->HasTriangleUVs(tID) ||
            !m_pUVSource->GetTriangleUVs(tID, vUV)) {
            continue;
        }
        // Later stages walk this filtered list only, which lets them fetch UVs and vertices
        // without testing the mesh again. An id listed twice stays in twice, and its samples then
        // count double in the texel means.
        m_vUVTriangles.push_back(tID);
        for (const Wm4::Vector2f& uv : vUV) {
            if (bEmpty) {
                // The first corner seeds the box as a point, in the order min x, max x, min y, max
                // y; starting from the zero box would wrongly pull the UV origin into the patch.
                m_uvBounds = Wm4::AxisAlignedBox2f(uv[0], uv[0], uv[1], uv[1]);
                bEmpty = false;
            }
            for (int k = 0; k < 2; ++k) {
                m_uvBounds.Min[k] = std::min(m_uvBounds.Min[k], uv[k]);
                m_uvBounds.Max[k] = std::max(m_uvBounds.Max[k], uv[k]);
            }
        }
    }

    const float s = m_fResolution;
    if (bEmpty) {
        // Nothing to cover: an empty grid.
        m_uvBounds = Wm4::AxisAlignedBox2f(0.0f, 0.0f, 0.0f, 0.0f);
        std::fill(m_pixelRect, m_pixelRect + 4, 0);
    } else {
        const int b = m_nBorder;
        // With s = 256, a border of 2 and u from 0.1 to 0.5, the low side is floor(25.6) - 2 = 23
        // and the high side ceil(128) + 2 = 130, a grid 107 texels wide. The low side stops at 0,
        // so a patch at the UV origin has less border there; the high side is not limited to s.
        m_pixelRect[0] = std::max(GridFloor(double(m_uvBounds.Min[0] * s)) - b, 0);
        m_pixelRect[1] = std::max(GridFloor(double(m_uvBounds.Min[1] * s)) - b, 0);
        // Taking at least the low side keeps the size from going negative when the whole box lies
        // below zero: a high side of -10 + 2 = -8 becomes 0 and the width is 0.
        m_pixelRect[2] = std::max(GridCeil(double(m_uvBounds.Max[0] * s)) + b, m_pixelRect[0]);
        m_pixelRect[3] = std::max(GridCeil(double(m_uvBounds.Max[1] * s)) + b, m_pixelRect[1]);
    }
    m_nGridWidth = m_pixelRect[2] - m_pixelRect[0];
    m_nGridHeight = m_pixelRect[3] - m_pixelRect[1];
    // Stored negated: adding it to uv * s gives a grid position, and LayerUV subtracts it to go
    // back.
    m_fGridOffsetX = -static_cast<float>(m_pixelRect[0]);
    m_fGridOffsetY = -static_cast<float>(m_pixelRect[1]);
    m_fUVWidth = m_uvBounds.Max[0] - m_uvBounds.Min[0];
    m_fUVHeight = m_uvBounds.Max[1] - m_uvBounds.Min[1];
    m_scaledBounds[0] = m_uvBounds.Min[0] * s;
    m_scaledBounds[1] = m_uvBounds.Min[1] * s;
    m_scaledBounds[2] = m_uvBounds.Max[0] * s;
    m_scaledBounds[3] = m_uvBounds.Max[1] * s;
    m_gridRect[0] = m_gridRect[1] = 0;
    m_gridRect[2] = m_nGridWidth;
    m_gridRect[3] = m_nGridHeight;
    m_fInvGridWidth = m_nGridWidth > 0 ? 1.0f / static_cast<float>(m_nGridWidth) : 0.0f;
}

void SurfaceUVPatchSampler::ResetGrids(float fFill, float fWeight, bool bFilled, const float* pFill)
{
    // Multiplied as size_t, since the product of two large int sizes could overflow an int.
    const size_t nTexels = static_cast<size_t>(m_nGridWidth) * static_cast<size_t>(m_nGridHeight);
    for (int c = 0; c < 4; ++c) {
        if (c < m_nCurChannels) {
            // pFill, when given, sets a separate start value per channel and takes precedence over
            // fFill.
            m_vGrids[c].assign(nTexels, pFill != nullptr ? pFill[c] : fFill);
        } else {
            // Grids beyond the current channel count are emptied, so switching from four channels
            // to one leaves no old values behind.
            m_vGrids[c].clear();
        }
    }
    m_vWeights.assign(nTexels, fWeight);
    m_vFilled.assign(nTexels, bFilled);
}

void SurfaceUVPatchSampler::InitializeGrids()
{
    // Has to run first: the grid size sets the length of the grids, and the offsets place each
    // sample in its texel.
    InitializeBounds();
    m_nEvaluationCount = 0;
    // The grids hold sums until SplatBatch normalises them; texels that receive
    // no weight get the defaults then.
    ResetGrids(0.0f, 0.0f, false, nullptr);

    m_vSamples.clear();
    m_vSampleTexel.clear();
    ReserveSamples();
    for (unsigned tID : m_vUVTriangles) {
        SampleTriangle(tID);
    }
    BuildTexelLists();

    m_vBatchSamplePoints.clear();
    m_vBatchSampleValues.clear();
    const size_t nTexels = m_vTexelStart.empty() ? 0 : m_vTexelStart.size() - 1;
    // A counting pass first, so the batch is reserved at exactly one entry per covered texel.
    size_t nCovered = 0;
    for (size_t nTexel = 0; nTexel < nTexels; ++nTexel) {
        nCovered += m_vTexelStart[nTexel + 1] > m_vTexelStart[nTexel] ? 1 : 0;
    }
    m_vBatchSamplePoints.reserve(nCovered);
    // Batch entry i belongs to the i-th covered texel in row-major order. Callers that use
    // SetBatchValues must supply their values in this same order.
    for (size_t nTexel = 0; nTexel < nTexels; ++nTexel) {
        if (m_vTexelStart[nTexel + 1] > m_vTexelStart[nTexel]) {
            m_vBatchSamplePoints.push_back(AveragedTexelSample(nTexel));
        }
    }
}

// ---- Triangle samples ---------------------------------------------------------------------

void SurfaceUVPatchSampler::ReserveSamples()
{
    // About one sample per spacing squared of texel area, plus the lattice
    // points along the edges: reserving them saves the copies of a growing array.
    const double fTexelsPerSample = double(m_fSampleSpacing) * double(m_fSampleSpacing);
    if (!(fTexelsPerSample > 0.0)) {
        return;
    }
    const double s = m_fResolution;
    double fEstimate = 0.0;
    for (unsigned tID : m_vUVTriangles) {
        Wm4::Vector2f vUV[3];
        if (m_pUVSource->GetTriangleUVs(tID, vUV)) {
            const double fArea = 0.5 * std::fabs(double(vUV[1][0] - vUV[0][0]) * double(vUV[2][1] - vUV[0][1]) -
                                                 double(vUV[2][0] - vUV[0][0]) * double(vUV[1][1] - vUV[0][1]));
            const double fLength = double((vUV[1] - vUV[0]).Length() + (vUV[2] - vUV[1]).Length() +
                                          (vUV[0] - vUV[2]).Length());
            // For a right triangle with legs of 8 texels and spacing 0.8: area 32 / 0.64 = 50,
            // edges 27.3 / 0.8 = about 34, plus 3 for the corners, so about 87 samples.
            fEstimate += fArea * s * s / fTexelsPerSample + fLength * s / m_fSampleSpacing + 3.0;
        }
    }
    // Only a hint: a wild estimate (huge UVs) must not allocate beyond reason.
    const double fLimit = 4.0 * double(m_nGridWidth) * double(m_nGridHeight) / fTexelsPerSample + 1024.0;
    // The finite test also protects the casts below, as converting NaN or infinity to size_t is
    // undefined. Skipping the reserve costs only speed; the arrays still grow as needed.
    if (std::isfinite(fEstimate) && fEstimate <= fLimit) {
        m_vSamples.reserve(static_cast<size_t>(fEstimate));
        m_vSampleTexel.reserve(static_cast<size_t>(fEstimate));
    }
}

int SurfaceUVPatchSampler::TexelOf(float fGridPos, int nSize) const
{
    // trunc toward zero, limited to the grid.
    if (!(fGridPos >= 1.0f)) {
        return 0;
    }
    // Compared as floats before the cast, so a position too large for an int never reaches it.
    if (fGridPos >= static_cast<float>(nSize)) {
        return nSize - 1;
    }
    return std::min(static_cast<int>(fGridPos), nSize - 1);
}

void SurfaceUVPatchSampler::AddSample(const Wm4::Vector3f vTri[3], const Wm4::Vector2f& vGridPos, float b0, float b1,
                                      float b2, const Wm4::Vector3f& vNormal)
{
    PatchSample sample;
    sample.uv = vGridPos;
    // The same barycentric weights that describe the point in UV space place it on the 3D
    // triangle, so position and uv refer to one surface point only if the caller computed the
    // weights from vGridPos.
    sample.position = vTri[0] * b0 + vTri[1] * b1 + vTri[2] * b2;
    sample.normal = vNormal;
    m_vSamples.push_back(sample);
    const int x = TexelOf(vGridPos[0], m_nGridWidth), y = TexelOf(vGridPos[1], m_nGridHeight);
    // Pushed together with the sample: m_vSampleTexel[i] must stay the texel of m_vSamples[i],
    // which BuildTexelLists relies on.
    m_vSampleTexel.push_back(static_cast<uint32_t>(x + y * m_nGridWidth));
}

void SurfaceUVPatchSampler::SampleTriangle(unsigned tID)
{
    Wm4::Vector2f vUV[3];
    const bool bOK = m_pUVSource->GetTriangleUVs(tID, vUV);
    lgASSERT(bOK);
    if (!bOK || m_nGridWidth <= 0 || m_nGridHeight <= 0) {
        return;
    }
    const float s = m_fResolution, d = m_fSampleSpacing;
    Wm4::Vector2f P[3];
    for (int k = 0; k < 3; ++k) {
        // From here on the triangle is in grid texels, so the spacing d applies directly whatever
        // the resolution.
        P[k] = Wm4::Vector2f(vUV[k][0] * s + m_fGridOffsetX, vUV[k][1] * s + m_fGridOffsetY);
    }
    Wm4::Vector3f vTri[3];
    m_pMesh->GetTriVertices(tID, vTri);
    const Wm4::Vector3f vNormal = TriangleNormal<float>(vTri[0], vTri[1], vTri[2]);

    const float L01 = (P[0] - P[1]).SquaredLength();
    const float L12 = (P[1] - P[2]).SquaredLength();
    const float L20 = (P[2] - P[0]).SquaredLength();
    const Wm4::Vector2f C = (P[0] + P[1] + P[2]) * (1.0f / 3.0f);
    // The lengths are squared: with d = 0.8 the limit is 0.08, so a triangle whose edges are all
    // shorter than about 0.28 texels is represented by its centroid alone.
    if (L01 < 0.1f * d && L12 < 0.1f * d && L20 < 0.1f * d) {
        const float fThird = 1.0f / 3.0f;
        AddSample(vTri, C, fThird, fThird, fThird, vNormal);
        return;
    }

    // Rows parallel to the longest edge, from its start vertex towards the third.
    const int i = (L01 > L12) ? (L01 > L20 ? 0 : 2) : (L12 > L20 ? 1 : 2);
    const Wm4::Vector2f o = P[i];
    Wm4::Vector2f e = P[(i + 1) % 3] - o;
    float a = e.Length();
    if (a <= 1e-6f) {
        e = Wm4::Vector2f(0.0f, 0.0f);
        a = 0.0f;
    } else {
        e = e * (1.0f / a);
    }
    Wm4::Vector2f n(-e[1], e[0]);
    const Wm4::Vector2f vToThird = P[(i + 2) % 3] - o;
    // UV triangles may be wound either way; turning the normal towards the third vertex makes h
    // non-negative, so the row loop starts inside the triangle in both cases.
    if (n.Dot(vToThird) < 0.0f) {
        n = -n;
    }
    const float h = n.Dot(vToThird);

    const size_t nBefore = m_vSamples.size();
    for (int j = 0; static_cast<float>(j) * d <= h; ++j) {
        // Steps are multiples of d from the start vertex, both ends included: a = 2 and d = 0.8
        // give 0, 0.8 and 1.6.
        for (int k = 0; static_cast<float>(k) * d <= a; ++k) {
            const Wm4::Vector2f Q = o + e * (static_cast<float>(k) * d) + n * (static_cast<float>(j) * d);
            float b0, b1, b2;
            BarycentricCoords2(P[0], P[1], P[2], Q, b0, b1, b2);
            // The small tolerance keeps lattice points that lie on an edge despite rounding. b0
            // needs no test of its own, because b1 + b2 < 1 bounds it, and a NaN coordinate fails
            // the test and is skipped.
            if (!(b1 > -1.1920929e-7f && b2 > -1.1920929e-7f && b1 + b2 < 1.0000001f)) {
                continue;
            }
            const Wm4::Vector2f vToCentre = C - Q;
            const float fLen = vToCentre.Length();
            // Pulls the point a quarter of the spacing (0.2 texels at 0.8) towards the centroid,
            // so points on an edge or corner move off it and into their own triangle. Points
            // already at the centroid stay, which avoids dividing by zero.
            const Wm4::Vector2f Q2 = fLen > 1e-6f ? Q + vToCentre * (0.25f * d / fLen) : Q;
            // The weights must be computed again for the moved point, otherwise the 3D position
            // would still belong to Q.
            BarycentricCoords2(P[0], P[1], P[2], Q2, b0, b1, b2);
            AddSample(vTri, Q2, b0, b1, b2, vNormal);
        }
    }
    // If the lattice test accepted nothing, the three corners stand in, so the triangle still
    // contributes to the texels it touches.
    if (m_vSamples.size() == nBefore) {
        AddSample(vTri, P[0], 1.0f, 0.0f, 0.0f, vNormal);
        AddSample(vTri, P[1], 0.0f, 1.0f, 0.0f, vNormal);
        AddSample(vTri, P[2], 0.0f, 0.0f, 1.0f, vNormal);
    }
}

void SurfaceUVPatchSampler::BuildTexelLists()
{
    // A counting sort of the samples by texel keeps each texel's samples in
    // generation order in one flat array.
    const size_t nTexels = static_cast<size_t>(m_nGridWidth) * static_cast<size_t>(m_nGridHeight);
    m_vTexelStart.assign(nTexels + 1, 0);
    for (uint32_t nTexel : m_vSampleTexel) {
        // Counts are stored one slot ahead so that the running sum turns them into start offsets.
        // Samples in texels 2, 0, 2 of a 3-texel grid give 0, 1, 0, 2 and then 0, 1, 1, 3: texel 2
        // owns entries 1 and 2.
        ++m_vTexelStart[nTexel + 1];
    }
    for (size_t i = 0; i < nTexels; ++i) {
        m_vTexelStart[i + 1] += m_vTexelStart[i];
    }
    m_vTexelOrder.resize(m_vSamples.size());
    // Write positions are a copy, because m_vTexelStart must keep the range starts for later
    // lookups. In the example above the resulting order is 1, 0, 2.
    std::vector<uint32_t> vNext(m_vTexelStart.begin(), m_vTexelStart.end() - 1);
    for (size_t i = 0; i < m_vSampleTexel.size(); ++i) {
        m_vTexelOrder[vNext[m_vSampleTexel[i]]++] = static_cast<uint32_t>(i);
    }
}

// Needs a texel with at least one sample, since it reads the first one and divides by the count;
// InitializeGrids calls it for covered texels only.
PatchSample SurfaceUVPatchSampler::AveragedTexelSample(size_t nTexel) const
{
    const uint32_t nBegin = m_vTexelStart[nTexel], nEnd = m_vTexelStart[nTexel + 1];
    const PatchSample& first = m_vSamples[m_vTexelOrder[nBegin]];
    PatchSample mean;
    mean.uv = Wm4::Vector2f(0.0f, 0.0f);
    mean.position = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    mean.normal = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    for (uint32_t i = nBegin; i < nEnd; ++i) {
        const PatchSample& sample = m_vSamples[m_vTexelOrder[i]];
        mean.uv += sample.uv;
        mean.position += sample.position;
        mean.normal += sample.normal;
    }
    const float fInv = 1.0f / static_cast<float>(nEnd - nBegin);
    mean.uv = mean.uv * fInv;
    mean.position = mean.position * fInv;
    mean.normal = Normalized(mean.normal);
    // Opposing normals, such as both sides of a thin fold in one texel, can cancel and leave no
    // unit direction. The first sample is then returned whole, so that its position, uv and normal
    // still belong together.
    if (std::fabs(mean.normal.SquaredLength() - 1.0f) > 0.001f) {
        return first;
    }
    return mean;
}

// ---- Evaluation ------------------------------------------------------------------------

Wm4::Vector2f SurfaceUVPatchSampler::LayerUV(const Wm4::Vector2f& vGridPos) const
{
    // Without a resolution there is no UV to recover, so a FLT_MAX pair is returned in place of a
    // division by zero.
    if (m_fResolution == 0.0f) {
        return Wm4::Vector2f(FLT_MAX, FLT_MAX);
    }
    // Reverses the mapping of SampleTriangle: with x0 = 23 and s = 256, grid position 2.6 gives
    // (2.6 + 23) / 256 = 0.1.
    return Wm4::Vector2f((vGridPos[0] - m_fGridOffsetX) / m_fResolution,
                         (vGridPos[1] - m_fGridOffsetY) / m_fResolution);
}

void SurfaceUVPatchSampler::EvaluateSamples(const std::vector<PatchSample>& vSamplePoints, std::vector<float>& vValues)
{
    lgASSERT(vSamplePoints.size() != 0);
    vValues.clear();
    // Leaves the values empty too, so the size check in SplatBatch still holds and each texel of
    // the grid ends up with the defaults.
    if (vSamplePoints.empty()) {
        return;
    }
    const size_t nCount = vSamplePoints.size();
    m_nEvaluationCount += static_cast<int>(nCount);
    // Values are interleaved: channel c of sample i is at i * m_nCurChannels + c, the layout
    // SplatBatch and SetBatchValues share.
    vValues.resize(nCount * static_cast<size_t>(m_nCurChannels));

    std::vector<float> vPoints, vNormals, vUVs;
    // Only the inputs the selected function kind takes are packed: UV pairs here, points and
    // normals otherwise.
    if (m_eFunctionType == UVFunction) {
        vUVs.resize(2 * nCount);
        for (size_t i = 0; i < nCount; ++i) {
            const Wm4::Vector2f uv = LayerUV(vSamplePoints[i].uv);
            vUVs[2 * i] = uv[0];
            vUVs[2 * i + 1] = uv[1];
        }
    } else {
        vPoints.resize(3 * nCount);
        vNormals.resize(3 * nCount);
        for (size_t i = 0; i < nCount; ++i) {
            for (int k = 0; k < 3; ++k) {
                vPoints[3 * i + k] = vSamplePoints[i].position[k];
                vNormals[3 * i + k] = vSamplePoints[i].normal[k];
            }
        }
    }

    if (m_eFunctionType == ScalarFunction && m_pScalarFunction != nullptr) {
        m_pScalarFunction->EvaluateBatch(vPoints.data(), vNormals.data(), nCount, vValues.data());
    } else if (m_eFunctionType == PointNormalFunction && m_pPointNormalFunction != nullptr) {
        m_pPointNormalFunction->EvaluateBatch(vPoints.data(), vNormals.data(), nCount, vValues.data());
    } else if (m_eFunctionType == UVFunction && m_pUVFunction != nullptr) {
        m_pUVFunction->EvaluateBatch(vUVs.data(), nCount, vValues.data());
    } else {
        // With no function set the defaults become real sample values: they are splatted, and the
        // texels they reach count as filled.
        for (size_t i = 0; i < nCount; ++i) {
            std::copy(m_fDefaults, m_fDefaults + m_nCurChannels, vValues.data() + i * m_nCurChannels);
        }
    }
    lgASSERT(nCount == vSamplePoints.size());
}

// The one-sample counterpart of EvaluateSamples, with the same choice of function and fallback;
// keep the two in step. pValues needs room for m_nCurChannels floats, and the evaluation count is
// not changed.
void SurfaceUVPatchSampler::EvaluateSingle(const PatchSample& sample, float* pValues) const
{
    const Wm4::Vector3f& p = sample.position;
    const Wm4::Vector3f& n = sample.normal;
    if (m_eFunctionType == ScalarFunction && m_pScalarFunction != nullptr) {
        pValues[0] = m_pScalarFunction->Evaluate(p[0], p[1], p[2], n[0], n[1], n[2]);
        return;
    }
    Wm4::Vector4f vValue;
    if (m_eFunctionType == PointNormalFunction && m_pPointNormalFunction != nullptr) {
        vValue = m_pPointNormalFunction->Evaluate(p[0], p[1], p[2], n[0], n[1], n[2]);
    } else if (m_eFunctionType == UVFunction && m_pUVFunction != nullptr) {
        const Wm4::Vector2f uv = LayerUV(sample.uv);
        vValue = m_pUVFunction->Evaluate(uv[0], uv[1]);
    } else {
        std::copy(m_fDefaults, m_fDefaults + m_nCurChannels, pValues);
        return;
    }
    std::copy(static_cast<const float*>(vValue), static_cast<const float*>(vValue) + m_nCurChannels, pValues);
}

void SurfaceUVPatchSampler::EvaluateBatch()
{
    EvaluateSamples(m_vBatchSamplePoints, m_vBatchSampleValues);
}

void SurfaceUVPatchSampler::SetBatchValues(const float* pValues, size_t nCount)
{
    lgASSERT(nCount == m_vBatchSamplePoints.size());
    // On a mismatch the earlier batch values stay as they were.
    if (nCount != m_vBatchSamplePoints.size()) {
        return;
    }
    m_vBatchSampleValues.assign(pValues, pValues + nCount * static_cast<size_t>(m_nCurChannels));
}

bool SurfaceUVPatchSampler::IsValidValue(const float* pValues) const
{
    const bool bMarked =
        m_eFunctionType == ScalarFunction || m_eFunctionType == PointNormalFunction || m_eFunctionType == UVFunction;
    // Only the first channel carries the marker. The exact comparison works because the marker is
    // a value handed through, not computed.
    return !(bMarked && pValues[0] == FLT_MAX);
}

// ---- Splatting ------------------------------------------------------------------------

std::vector<float> SurfaceUVPatchSampler::MakeKernel() const
{
    // A negative radius is treated as 0, here and in SplatBatch, so both agree on the kernel size.
    const int r = std::max(m_nSplatRadius, 0);
    const int nSize = 2 * r + 1;
    std::vector<float> vKernel(static_cast<size_t>(nSize) * nSize, 1.0f);
    // A single weight of 1; going on would divide by a sigma of zero.
    if (r == 0) {
        return vKernel;
    }
    // The default radius 3 gives sigma 1 and a 7 x 7 kernel whose corner weight, exp(-9), is
    // nearly nothing, so the cut at the square's edge is not visible.
    const float fSigma = static_cast<float>(r) / 3.0f;
    float fSum = 0.0f;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const float f = std::exp(-static_cast<float>(dx * dx + dy * dy) / (2.0f * fSigma * fSigma));
            vKernel[(dy + r) * nSize + (dx + r)] = f;
            fSum += f;
        }
    }
    for (float& f : vKernel) {
        f /= fSum;
    }
    return vKernel;
}

void SurfaceUVPatchSampler::SplatBatch()
{
    lgASSERT(m_vBatchSampleValues.size() == m_vBatchSamplePoints.size() * m_nCurChannels);
    if (m_vBatchSampleValues.size() == m_vBatchSamplePoints.size() * m_nCurChannels) {
        const std::vector<float> vKernel = MakeKernel();
        const int r = std::max(m_nSplatRadius, 0);
        const int nSize = 2 * r + 1;
        const int nChannels = m_nCurChannels;
        for (size_t i = 0; i < m_vBatchSamplePoints.size(); ++i) {
            const float* pValue = m_vBatchSampleValues.data() + i * nChannels;
            // Both tests are needed: FLT_MAX is itself a finite number, so AllFinite would let the
            // marker through.
            if (!IsValidValue(pValue) || !AllFinite(pValue, nChannels)) {
                continue;
            }
            const int cx = TexelOf(m_vBatchSamplePoints[i].uv[0], m_nGridWidth);
            const int cy = TexelOf(m_vBatchSamplePoints[i].uv[1], m_nGridHeight);
            // The kernel is cut at the grid edge. The lost part needs no correction, since each
            // texel is later divided by the weight it really received.
            const int yBegin = std::max(cy - r, 0), yEnd = std::min(cy + r, m_nGridHeight - 1);
            const int xBegin = std::max(cx - r, 0), xEnd = std::min(cx + r, m_nGridWidth - 1);
            for (int y = yBegin; y <= yEnd; ++y) {
                // Shifted by r - cx so the row can be indexed with grid columns: for cx = 10 and r
                // = 3, x = 7 reads kernel column 0 and x = 13 column 6.
                const float* pKernelRow = vKernel.data() + (y - cy + r) * nSize + (r - cx);
                const size_t nRow = static_cast<size_t>(y) * m_nGridWidth;
                for (int c = 0; c < nChannels; ++c) {
                    float* pGrid = m_vGrids[c].data() + nRow;
                    const float fValue = pValue[c];
                    for (int x = xBegin; x <= xEnd; ++x) {
                        pGrid[x] += pKernelRow[x] * fValue;
                    }
                }
                // Weights are added once per sample, outside the channel loop, because all
                // channels share one weight grid.
                float* pWeights = m_vWeights.data() + nRow;
                for (int x = xBegin; x <= xEnd; ++x) {
                    pWeights[x] += pKernelRow[x];
                }
            }
        }
    }
    // Runs even if the value count did not match, so the grids end up with averages or defaults
    // and not raw sums.
    Normalize();
}

void SurfaceUVPatchSampler::Normalize()
{
    for (size_t i = 0; i < m_vWeights.size(); ++i) {
        const float fWeight = m_vWeights[i];
        if (fWeight > 0.0f) {
            for (int c = 0; c < m_nCurChannels; ++c) {
                // Sum over weight: value 1 with weight 0.1 and value 0 with weight 0.3 give 0.1 /
                // 0.4 = 0.25. The weights are not reset, so a second pass over the same grids
                // would divide the averages again.
                m_vGrids[c][i] /= fWeight;
            }
            m_vFilled[i] = true;
        } else {
            for (int c = 0; c < m_nCurChannels; ++c) {
                m_vGrids[c][i] = m_fDefaults[c];
            }
        }
    }
}

void SurfaceUVPatchSampler::AccumulateTexel(int x, int y)
{
    // The last test covers the state after InitializeConstant, which empties the texel lists and
    // so turns this call into a no-op.
    if (x < 0 || y < 0 || x >= m_nGridWidth || y >= m_nGridHeight || m_vTexelStart.empty()) {
        return;
    }
    const size_t nTexel = static_cast<size_t>(x) + static_cast<size_t>(y) * m_nGridWidth;
    for (uint32_t i = m_vTexelStart[nTexel]; i < m_vTexelStart[nTexel + 1]; ++i) {
        float fValues[4];
        EvaluateSingle(m_vSamples[m_vTexelOrder[i]], fValues);
        if (!IsValidValue(fValues) || !AllFinite(fValues, m_nCurChannels)) {
            continue;
        }
        for (int c = 0; c < m_nCurChannels; ++c) {
            m_vGrids[c][nTexel] += fValues[c];
        }
        // A whole unit of weight outweighs splatted values: at radius 3 the kernel's centre weight
        // is only about 0.16.
        m_vWeights[nTexel] += 1.0f;
    }
}

// ---- One-shot forms -----------------------------------------------------------------------

void SurfaceUVPatchSampler::Sample()
{
    InitializeGrids();
    EvaluateBatch();
    SplatBatch();
    // Only the batch is dropped. The triangle samples and texel lists remain, so
    // GetTriangleSampleCount still reports this run.
    m_vBatchSamplePoints.clear();
    m_vBatchSampleValues.clear();
}

void SurfaceUVPatchSampler::SampleScalarFunction(const IFunctionPointNormalToScalar* pFunction, float fDefault)
{
    SetScalarFunction(pFunction, fDefault);
    Sample();
}

void SurfaceUVPatchSampler::SampleFunction(const IFunctionPointNormalToVec4* pFunction, const float fDefaults[4])
{
    SetFunction(pFunction, fDefaults);
    Sample();
}

// Unlike SampleScalarFunction, keeps the batch, so GetBatchSamplePoints can still be read after
// the call.
void SurfaceUVPatchSampler::SampleScalarFunctionBatched(const IFunctionPointNormalToScalar* pFunction, float fDefault)
{
    SetScalarFunction(pFunction, fDefault);
    InitializeGrids();
    EvaluateBatch();
    SplatBatch();
}

// ---- Constant fill and value range ------------------------------------------------------

void SurfaceUVPatchSampler::InitializeConstant(int nChannels, const float* pValues)
{
    if (nChannels == 1) {
        m_eFunctionType = ScalarFunction;
        m_nCurChannels = 1;
        m_fDefaults[0] = pValues[0];
    } else if (nChannels == 4) {
        m_eFunctionType = PointNormalFunction;
        m_nCurChannels = 4;
        std::copy(pValues, pValues + 4, m_fDefaults);
    }
    // Comes after the channel setup, because ResetGrids allocates by channel count. The source and
    // resolution must already be set, as the patch bounds still decide the size.
    InitializeBounds();
    // Weight 1 and the filled flag apply to the border texels as well, so the mask covers the
    // entire grid.
    ResetGrids(0.0f, 1.0f, true, m_fDefaults);
    m_vSamples.clear();
    m_vSampleTexel.clear();
    m_vTexelStart.clear();
    m_vTexelOrder.clear();
    m_vBatchSamplePoints.clear();
    m_vBatchSampleValues.clear();
}

float SurfaceUVPatchSampler::NormalizeValues(bool bZeroBased)
{
    float fMin = FLT_MAX, fMax = -FLT_MAX;
    // One range is shared by all channels, which preserves their proportions. Texels that hold
    // defaults take part too, so an extreme default widens the range.
    for (int c = 0; c < m_nCurChannels; ++c) {
        for (float f : m_vGrids[c]) {
            fMin = std::min(fMin, f);
            fMax = std::max(fMax, f);
        }
    }
    if (bZeroBased) {
        fMin = 0.0f;
    }
    float fRange = fMax - fMin;
    // A constant grid would otherwise divide by zero; with range 1 its values become 0 unless
    // zero-based.
    if (fRange == 0.0f) {
        fRange = 1.0f;
    }
    for (int c = 0; c < m_nCurChannels; ++c) {
        for (float& f : m_vGrids[c]) {
            // Values 2, 4, 6 become 0, 0.5, 1, or 1/3, 2/3, 1 when zero-based. In the zero-based
            // case multiplying by the returned maximum, here 6, restores them as long as it is not
            // 0.
            f = (f - fMin) / fRange;
        }
    }
    return fMax;
}

// Meaningful once SplatBatch or InitializeConstant has run; before that the grids hold sums.
// Defaults in uncovered texels count as values.
float SurfaceUVPatchSampler::GetMaxValue() const
{
    float fMax = -FLT_MAX;
    for (int c = 0; c < m_nCurChannels; ++c) {
        for (float f : m_vGrids[c]) {
            fMax = std::max(fMax, f);
        }
    }
    return fMax;
}

// Nothing is checked here: c must be below GetChannelCount(), as the remaining grids are empty,
// and x and y must lie inside the grid.
float SurfaceUVPatchSampler::GetGridValue(int c, int x, int y) const
{
    return m_vGrids[c][static_cast<size_t>(x) + static_cast<size_t>(y) * m_nGridWidth];
}

// ---- Output ------------------------------------------------------------------------------

bool SurfaceUVPatchSampler::ChannelMap(int nChannels, int pMap[4]) const
{
    // pMap[k] names the grid that feeds output channel k. Reducing four channels to one is
    // refused, as no single grid stands for all of them.
    if (m_nCurChannels == 1 && nChannels == 1) {
        pMap[0] = 0;
    } else if (m_nCurChannels == 1 && nChannels == 4) {
        pMap[0] = pMap[1] = pMap[2] = pMap[3] = 0;
    } else if (m_nCurChannels == 4 && nChannels == 4) {
        for (int k = 0; k < 4; ++k) {
            pMap[k] = k;
        }
    } else {
        lgASSERT(false);
        return false;
    }
    return true;
}

template <class T, class Convert>
void SurfaceUVPatchSampler::InterleaveGrids(std::vector<T>& vTexture, int& nWidth, int& nHeight, int nChannels,
                                            std::vector<bool>* pMask, Convert convert) const
{
    int pMap[4];
    if (!ChannelMap(nChannels, pMap)) {
        // All outputs are reset, so a caller that ignores the report sees an empty texture and not
        // data left from an earlier call.
        vTexture.clear();
        nWidth = nHeight = 0;
        if (pMask != nullptr) {
            pMask->clear();
        }
        return;
    }
    nWidth = m_nGridWidth;
    nHeight = m_nGridHeight;
    const size_t nTexels = static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight);
    vTexture.resize(nTexels * nChannels);
    for (size_t i = 0; i < nTexels; ++i) {
        for (int k = 0; k < nChannels; ++k) {
            // Grids are stored per channel, the texture per texel: on a grid 3 wide, texel (1, 2)
            // is i = 7, and with four channels it fills entries 28 to 31.
            vTexture[i * nChannels + k] = convert(m_vGrids[pMap[k]][i]);
        }
    }
    if (pMask != nullptr) {
        *pMask = m_vFilled;
    }
}

void SurfaceUVPatchSampler::GetTexture(std::vector<unsigned char>& vTexture, int& nWidth, int& nHeight,
                                       int nChannels, std::vector<bool>* pMask) const
{
    InterleaveGrids(vTexture, nWidth, nHeight, nChannels, pMask, ToByte);
}

void SurfaceUVPatchSampler::GetTextureFloat(std::vector<float>& vTexture, int& nWidth, int& nHeight, int nChannels,
                                            std::vector<bool>* pMask) const
{
    InterleaveGrids(vTexture, nWidth, nHeight, nChannels, pMask, [](float fValue) { return fValue; });
}

void SurfaceUVPatchSampler::GetPixelBounds(bool bAbsolute, int& x0, int& y0, int& x1, int& y1) const
{
    // The right and bottom ends are exclusive. A patch covering texels 23 to 129 reports 23 and
    // 130 in absolute form, and 0 and 107 otherwise.
    const int* pRect = bAbsolute ? m_pixelRect : m_gridRect;
    x0 = pRect[0];
    y0 = pRect[1];
    x1 = pRect[2];
    y1 = pRect[3];
}

}  // namespace xgm
