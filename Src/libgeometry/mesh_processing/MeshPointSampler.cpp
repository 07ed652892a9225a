#include "mesh_processing/MeshPointSampler.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/DebugAssert.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox2.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
constexpr unsigned kInvalid = IMesh::InvalidID;
// Squared distances and height differences below this count as zero.
constexpr float kFlatEpsilon = 1.1920929e-7f;

float AngleBetween(const V3f& a, const V3f& b)
{
    return std::acos(std::max(-1.0f, std::min(1.0f, a.Dot(b))));
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

unsigned ClockSeed()
{
    return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Counts of lower and level neighbours of v among the points ws.
struct HeightCounts
{
    bool bLower = false;
    int nLevel = 0;
};

void CountNeighbour(HeightCounts& counts, const V3f& pv, const V3f& pw, const V3f& vZ)
{
    const float hv = pv.Dot(vZ);
    const float hw = pw.Dot(vZ);
    if (hv > hw) {
        counts.bLower = true;
    } else if (std::fabs(hw - hv) < kFlatEpsilon) {
        ++counts.nLevel;
    }
}

}  // namespace

// ---- Sampler ----------------------------------------------------------------------------

MeshPointSampler::MeshPointSampler()
    : m_pMesh(nullptr), m_fMaxRadius(0.0f), m_bRejectNearby(true), m_bGridValid(false), m_Random(1)
{
}

void MeshPointSampler::SetMesh(const VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    m_bGridValid = false;
}

void MeshPointSampler::SetTriangles(const std::vector<unsigned>& vTriangles)
{
    m_vTriangles = vTriangles;
    m_bGridValid = false;
}

void MeshPointSampler::SetTriangles(const std::set<unsigned>& triangles)
{
    m_vTriangles.assign(triangles.begin(), triangles.end());
    m_bGridValid = false;
}

void MeshPointSampler::Initialize(float fCellSize)
{
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    if (m_pMesh != nullptr && !m_vTriangles.empty()) {
        MeshUtils::GetTrianglesBounds(*m_pMesh, m_vTriangles, box);
    }
    float fMaxSide = 0.0f;
    for (int k = 0; k < 3; ++k) {
        fMaxSide = std::max(fMaxSide, box.Max[k] - box.Min[k]);
    }
    // An empty region has no corner to start from; the origin serves.
    const V3f vOrigin = box.Min[0] <= box.Max[0] ? V3f(box.Min[0], box.Min[1], box.Min[2]) : V3f(0.0f, 0.0f, 0.0f);
    m_Grid.Reset(vOrigin, std::max(fCellSize, fMaxSide * 0.0078125f));
    lgASSERT(m_vSamples.size() == 0);
    m_bGridValid = true;
}

void MeshPointSampler::AddSample(const Sample& sample)
{
    m_vSamples.push_back(sample);
    if (m_bGridValid) {
        m_Grid.Insert(static_cast<unsigned>(m_vSamples.size() - 1), sample.vPosition);
    }
    m_fMaxRadius = std::max(m_fMaxRadius, sample.fRadius);
}

bool MeshPointSampler::HasSampleWithin(const V3f& vPoint, float r) const
{
    if (!m_bRejectNearby) {
        return false;
    }
    const float r2 = r * r;
    if (m_bGridValid) {
        for (ParticleGrid<unsigned, float>::BoxIterator it(m_Grid, vPoint, 1.1f * r); !it.Done(); it.Next()) {
            if (r2 > (m_vSamples[it.Current()].vPosition - vPoint).SquaredLength()) {
                return true;
            }
        }
        return false;
    }
    for (const Sample& sample : m_vSamples) {
        if (r2 > (sample.vPosition - vPoint).SquaredLength()) {
            return true;
        }
    }
    return false;
}

bool MeshPointSampler::HasOverlappingSample(const V3f& vPoint, float r) const
{
    if (!m_bRejectNearby) {
        return false;
    }
    auto Overlaps = [&](const Sample& sample) {
        const float fDistance =
            static_cast<float>(std::sqrt(static_cast<double>((sample.vPosition - vPoint).SquaredLength())));
        return r + sample.fRadius > fDistance;
    };
    if (m_bGridValid) {
        for (ParticleGrid<unsigned, float>::BoxIterator it(m_Grid, vPoint, r + m_fMaxRadius); !it.Done(); it.Next()) {
            if (Overlaps(m_vSamples[it.Current()])) {
                return true;
            }
        }
        return false;
    }
    for (const Sample& sample : m_vSamples) {
        if (Overlaps(sample)) {
            return true;
        }
    }
    return false;
}

void MeshPointSampler::SeedRandom(unsigned nSeed)
{
    m_Random.Seed(nSeed != 0 ? nSeed : ClockSeed());
}

void MeshPointSampler::AppendRandomSamples(float r, unsigned nMaxFailures, unsigned nSeed, unsigned nMaxCount)
{
    if (m_vTriangles.empty() || m_pMesh == nullptr) {
        return;
    }
    SeedRandom(nSeed);
    const size_t nLimit = nMaxCount != 0 ? nMaxCount : UINT_MAX;
    const size_t n = m_vTriangles.size();
    unsigned nFailures = 0;
    while (m_vSamples.size() < nLimit) {
        const int u = m_Random.Next();
        size_t k = static_cast<size_t>(std::floor(static_cast<float>(u / 32767.0) * static_cast<float>(n)));
        if (k > n - 1) {
            k = n - 1;
        }
        const unsigned tID = m_vTriangles[k];
        V3f p[3];
        m_pMesh->GetTriVertices(tID, p);
        const int a = m_Random.Next();
        const int b = m_Random.Next();
        const float s = std::sqrt(static_cast<float>(a / 32767.0));
        const float w = static_cast<float>(b / 32767.0);
        const V3f vPoint = p[0] * (1.0f - s) + p[1] * (s * (1.0f - w)) + p[2] * (s * w);
        if (HasOverlappingSample(vPoint, r)) {
            if (++nFailures >= nMaxFailures) {
                break;
            }
            continue;
        }
        AddSample(Sample{r, vPoint, tID, kInvalid});
        nFailures = 0;
    }
}

void MeshPointSampler::AppendRandomBoxSamples(float r, const PointFilter& filter, unsigned nMaxFailures, unsigned nSeed,
                                              unsigned nMaxCount)
{
    if (m_pMesh == nullptr) {
        return;
    }
    SeedRandom(nSeed);
    Wm4::AxisAlignedBox3f box;
    m_pMesh->GetBounds(box);
    const size_t nLimit = nMaxCount != 0 ? nMaxCount : UINT_MAX;
    unsigned nFailures = 0;
    while (m_vSamples.size() < nLimit) {
        V3f vPoint;
        for (int k = 0; k < 3; ++k) {
            vPoint[k] = static_cast<float>(box.Min[k] + (box.Max[k] - box.Min[k]) * (m_Random.Next() / 32767.0));
        }
        if (filter(vPoint) && !HasOverlappingSample(vPoint, r)) {
            AddSample(Sample{r, vPoint, kInvalid, kInvalid});
            nFailures = 0;
        } else if (++nFailures >= nMaxFailures) {
            break;
        }
    }
}

void MeshPointSampler::AppendPlaneGrid(float s, float fRowStep, bool bOffsetEvenRows, const V3f& vOrigin,
                                       const V3f& vAxisU, const V3f& vAxisV, bool bReject)
{
    if (m_pMesh == nullptr || m_vTriangles.empty() || !(s > 0.0f) || !(fRowStep > 0.0f)) {
        return;
    }
    Wm4::AxisAlignedBox2f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (unsigned tID : m_vTriangles) {
        V3f p[3];
        m_pMesh->GetTriVertices(tID, p);
        for (const V3f& corner : p) {
            const float u = (corner - vOrigin).Dot(vAxisU);
            const float v = (corner - vOrigin).Dot(vAxisV);
            box.Min[0] = std::min(box.Min[0], u);
            box.Max[0] = std::max(box.Max[0], u);
            box.Min[1] = std::min(box.Min[1], v);
            box.Max[1] = std::max(box.Max[1], v);
        }
    }
    const float fWidth = box.Max[0] - box.Min[0];
    const float fHeight = box.Max[1] - box.Min[1];
    const float fRows = std::floor(fHeight / fRowStep);
    const float fColumns = std::floor(fWidth / s);
    if (!(fRows >= 1.0f) || !(fColumns >= 1.0f) || !std::isfinite(fRows * fColumns)) {
        return;
    }
    const unsigned nRows = static_cast<unsigned>(fRows);
    const unsigned nColumns = static_cast<unsigned>(fColumns);
    for (unsigned i = 0; i < nRows; ++i) {
        const float v = box.Min[1] + static_cast<float>(i) * fRowStep;
        const float fOffset = (bOffsetEvenRows && i % 2 == 0) ? s * 0.5f : 0.0f;
        for (unsigned j = 0; j < nColumns; ++j) {
            const float u = box.Min[0] + static_cast<float>(j) * s + fOffset;
            const V3f vPoint = vOrigin + vAxisU * u + vAxisV * v;
            if (bReject && HasSampleWithin(vPoint, 0.999f * s)) {
                continue;
            }
            AddSample(Sample{s * 0.5f, vPoint, kInvalid, kInvalid});
        }
    }
}

void MeshPointSampler::AppendHexGridSamples(float s, const V3f& vOrigin, const V3f& vAxisU, const V3f& vAxisV,
                                            bool bReject)
{
    AppendPlaneGrid(s, std::sqrt(3.0f) * s * 0.5f, true, vOrigin, vAxisU, vAxisV, bReject);
}

void MeshPointSampler::AppendGridSamples(float s, const V3f& vOrigin, const V3f& vAxisU, const V3f& vAxisV,
                                         bool bReject)
{
    AppendPlaneGrid(s, s, false, vOrigin, vAxisU, vAxisV, bReject);
}

void MeshPointSampler::AddVertexSamples(const std::vector<unsigned>& vVertices, float s)
{
    for (unsigned vID : vVertices) {
        V3f vPosition;
        m_pMesh->GetVertex(vID, vPosition);
        if (!HasSampleWithin(vPosition, s)) {
            AddSample(Sample{s * 0.5f, vPosition, kInvalid, vID});
        }
    }
}

namespace {

void GetCandidateVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, bool bAllVertices,
                          std::vector<unsigned>& vVertices)
{
    if (bAllVertices) {
        MeshIndexUtil::GetAllVertices(mesh, vVertices);
    } else {
        MeshIndexUtil::TrianglesToVertices(mesh, vTriangles, vVertices);
    }
}

// One-ring test: no lower neighbour (ignoring coincident ones) and, with
// nMaxLevel >= 0, at most nMaxLevel level ones.
bool IsOneRingMinimum(const VFTriangleMesh& mesh, unsigned vID, const V3f& vZ, int nMaxLevel)
{
    V3f pv;
    mesh.GetVertex(vID, pv);
    HeightCounts counts;
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned wID = mesh.GetNextVtxNeighbour(it); wID != kInvalid; wID = mesh.GetNextVtxNeighbour(it)) {
        V3f pw;
        mesh.GetVertex(wID, pw);
        if ((pv - pw).SquaredLength() < kFlatEpsilon) {
            continue;
        }
        CountNeighbour(counts, pv, pw, vZ);
    }
    return !counts.bLower && (nMaxLevel < 0 || counts.nLevel <= nMaxLevel);
}

}  // namespace

void MeshPointSampler::AppendLocalMinimumVertices(float s, const Frame3f& frame, bool bStrict, bool bAllVertices)
{
    if (m_pMesh == nullptr) {
        return;
    }
    const V3f vZ = frame.GetZAxis();
    std::vector<unsigned> vCandidates, vMinima;
    GetCandidateVertices(*m_pMesh, m_vTriangles, bAllVertices, vCandidates);
    for (unsigned vID : vCandidates) {
        if (IsOneRingMinimum(*m_pMesh, vID, vZ, bStrict ? 2 : -1)) {
            vMinima.push_back(vID);
        }
    }
    AddVertexSamples(vMinima, s);
}

void MeshPointSampler::AppendLocalMinimumVertices(float s, float fRadius, IMeshOctree& octree, const Frame3f& frame,
                                                  bool bStrict, bool bAllVertices)
{
    if (m_pMesh == nullptr) {
        return;
    }
    const V3f vZ = frame.GetZAxis();
    const float fRadius2 = fRadius * fRadius;
    std::vector<unsigned> vCandidates, vMinima, vTris, vNearby;
    GetCandidateVertices(*m_pMesh, m_vTriangles, bAllVertices, vCandidates);
    for (unsigned vID : vCandidates) {
        if (!IsOneRingMinimum(*m_pMesh, vID, vZ, -1)) {
            continue;
        }
        V3f pv;
        m_pMesh->GetVertex(vID, pv);
        vTris.clear();
        vNearby.clear();
        octree.CollectTrianglesInBox(
            Wm4::AxisAlignedBox3f(pv[0] - fRadius, pv[0] + fRadius, pv[1] - fRadius, pv[1] + fRadius,
                                  pv[2] - fRadius, pv[2] + fRadius),
            vTris);
        MeshIndexUtil::TrianglesToVertices(*m_pMesh, vTris, vNearby);
        HeightCounts counts;
        for (unsigned wID : vNearby) {
            V3f pw;
            m_pMesh->GetVertex(wID, pw);
            const float d2 = (pv - pw).SquaredLength();
            if (d2 < kFlatEpsilon || d2 > fRadius2) {
                continue;
            }
            CountNeighbour(counts, pv, pw, vZ);
        }
        if (!counts.bLower && !(bStrict && counts.nLevel > 2)) {
            vMinima.push_back(vID);
        }
    }
    AddVertexSamples(vMinima, s);
}

void MeshPointSampler::Append_Uniform_HeightWatershed(float s, const Frame3f& frame, float fAngle,
                                                      IParallelJobManager* pManager, float fMaxHeight)
{
    if (m_pMesh == nullptr) {
        return;
    }
    auto start = std::chrono::steady_clock::now();
    const V3f vZ = frame.GetZAxis();
    std::vector<SampleCandidate> vCandidates;
    MeshPointSampler_UniformTriSampling_Job job(m_pMesh, this, &m_vTriangles, s, fAngle, vZ, &vCandidates);
    if (pManager != nullptr) {
        pManager->RunJob(&job, nullptr);
    } else {
        TrivialParallelJobManager local;
        local.RunJob(&job, nullptr);
    }
    for (SampleCandidate& c : vCandidates) {
        c.fHeight = (c.vPosition - frame.GetOrigin()).Dot(vZ);
    }
    DebugPrintf("      [Append_Uniform_HeightWatershed] initial sampling took %f\n", SecondsSince(start));

    start = std::chrono::steady_clock::now();
    // Equal heights are ordered by the bytes of the positions and then by
    // triangle id, so the result does not depend on how the blocks were run.
    std::sort(vCandidates.begin(), vCandidates.end(), [](const SampleCandidate& a, const SampleCandidate& b) {
        if (a.fHeight != b.fHeight) {
            return a.fHeight < b.fHeight;
        }
        const float fa[3] = {a.vPosition[0], a.vPosition[1], a.vPosition[2]};
        const float fb[3] = {b.vPosition[0], b.vPosition[1], b.vPosition[2]};
        const int nBytes = std::memcmp(fa, fb, sizeof(fa));
        if (nBytes != 0) {
            return nBytes < 0;
        }
        return a.nTriangleID < b.nTriangleID;
    });
    DebugPrintf("      [Append_Uniform_HeightWatershed] sort took %f\n", SecondsSince(start));

    start = std::chrono::steady_clock::now();
    for (const SampleCandidate& c : vCandidates) {
        if (c.fHeight > fMaxHeight || HasSampleWithin(c.vPosition, s)) {
            continue;
        }
        AddSample(Sample{s * 0.5f, c.vPosition, c.nTriangleID, kInvalid});
    }
    DebugPrintf("      [Append_Uniform_HeightWatershed] append took %f\n", SecondsSince(start));
}

// ---- Downward-surface job ----------------------------------------------------------------

MeshPointSampler_UniformTriSampling_Job::MeshPointSampler_UniformTriSampling_Job(
    const VFTriangleMesh* pMesh, const MeshPointSampler* pSampler, const std::vector<unsigned>* pTriangles,
    float fSpacing, float fAngle, const V3f& vUp, std::vector<MeshPointSampler::SampleCandidate>* pOutput)
    : m_pMesh(pMesh),
      m_pSampler(pSampler),
      m_pTriangles(pTriangles),
      m_fSpacing(fSpacing),
      m_fAngle(fAngle),
      m_vUp(vUp),
      m_pOutput(pOutput)
{
}

unsigned MeshPointSampler_UniformTriSampling_Job::NumBlocks()
{
    return static_cast<unsigned>(m_pTriangles->size());
}

void MeshPointSampler_UniformTriSampling_Job::MakeBlockData(std::shared_ptr<IBlockData>& pData)
{
    pData = std::make_shared<MeshPointSampler_UniformTriSampling_Data>();
}

void MeshPointSampler_UniformTriSampling_Job::ProcessBlock(IBlockData* pData, unsigned nBlock)
{
    auto& vOut = static_cast<MeshPointSampler_UniformTriSampling_Data*>(pData)->vCandidates;
    const unsigned tID = (*m_pTriangles)[nBlock];
    if (!m_pMesh->IsTriangle(tID)) {
        return;
    }
    const float s = m_fSpacing;
    const V3f vDown = -m_vUp;
    V3f p[3], n[3];
    m_pMesh->GetTriVertices(tID, p, n);
    auto Emit = [&](const V3f& vPoint) {
        if (!m_pSampler->HasSampleWithin(vPoint, s)) {
            vOut.push_back(MeshPointSampler::SampleCandidate{vPoint, tID, 0.0f});
        }
    };
    for (int i = 0; i < 3; ++i) {
        if (AngleBetween(n[i], vDown) <= m_fAngle) {
            Emit(p[i]);
        }
    }
    const V3f vAverage = (n[0] + n[1] + n[2]) * 0.33333334f;
    if (AngleBetween(m_pMesh->GetTriNormal(tID), vDown) > m_fAngle && AngleBetween(vAverage, vDown) > m_fAngle) {
        return;
    }
    Emit((p[0] + p[1] + p[2]) * 0.33333334f);
    const float L01 = (p[0] - p[1]).Length();
    const float L02 = (p[0] - p[2]).Length();
    if (L01 < s && L02 < s && (p[2] - p[1]).Length() < s) {
        return;
    }
    if (!(s > 0.0f)) {
        return;
    }
    const float fRows = std::floor(std::max(L01 / s, L02 / s)) + 1.0f;
    if (!std::isfinite(fRows) || fRows > 1e6f) {
        return;
    }
    const int N = static_cast<int>(fRows);
    for (int i = 1; i <= N; ++i) {
        const float R = static_cast<float>(i) / static_cast<float>(N);
        const V3f A = p[0] * (1.0f - R) + p[1] * R;
        const V3f B = p[0] * (1.0f - R) + p[2] * R;
        const float X = (A - B).Length();
        if (X < s) {
            Emit((A + B) * 0.5f);
            continue;
        }
        const int m = static_cast<int>(std::floor(X / s)) + 1;
        for (int j = 0; j <= m; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(m);
            Emit(A * (1.0f - t) + B * t);
        }
    }
}

void MeshPointSampler_UniformTriSampling_Job::Finish(std::vector<std::shared_ptr<IBlockData>>& vData)
{
    for (const auto& pData : vData) {
        const auto* pBlock = static_cast<const MeshPointSampler_UniformTriSampling_Data*>(pData.get());
        if (pBlock != nullptr) {
            m_pOutput->insert(m_pOutput->end(), pBlock->vCandidates.begin(), pBlock->vCandidates.end());
        }
    }
}

// ---- Free function ---------------------------------------------------------------------

float RandomFloat(float a, float b, unsigned nSeed)
{
    thread_local LegacyRandom random(1);
    if (nSeed != 0) {
        random.Seed(nSeed);
    }
    return a + (b - a) * static_cast<float>(random.Next() / 32767.0);
}

}  // namespace xgm
