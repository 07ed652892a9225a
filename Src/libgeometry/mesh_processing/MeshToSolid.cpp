#include "mesh_processing/MeshToSolid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "base/ProgressMonitor.h"
#include "base/TranslationProvider.h"
#include "geometry/VectorUtil.h"
#include "image/ImplicitPolygonizer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ImplicitFunction.h"
#include "mesh_processing/MeshPointSampler.h"
#include "mesh_processing/MeshRasterizer.h"
#include "mesh_processing/MeshReducer.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ParallelJobs.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "mesh_processing/VoxelGridSmoothing.h"
#include "platform/DebugOutput.h"
#include "platform/LegacyRandom.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

constexpr int BorderCells = 5;
// Seed of the thickening stage's random draws.
constexpr uint32_t ThickeningSeed = 313126123;

// The grid's trilinear field, with seed points on every shell of the surface.
class M2SGridImplicit : public ImplicitFunction
{
public:
    M2SGridImplicit(float fIsoValue, const SparseBandGrid* pGrid) : ImplicitFunction(fIsoValue), m_pGrid(pGrid) {}

    float Value(const V3f& vPoint) const override { return m_pGrid->TrilinearValue(vPoint); }
    V3f& Gradient(const V3f& vPoint, V3f& vGradient) const override
    {
        m_pGrid->TrilinearValue(vPoint, &vGradient);
        return vGradient;
    }
    int GetSeedCount() const override { return static_cast<int>(m_vSeeds.size()); }
    void GetSeedPoints(float* pPoints, int& nCount, int nCapacity) const override
    {
        nCount = 0;
        for (size_t i = 0; i < m_vSeeds.size() && nCount + 3 <= nCapacity; ++i) {
            pPoints[nCount++] = m_vSeeds[i].X();
            pPoints[nCount++] = m_vSeeds[i].Y();
            pPoints[nCount++] = m_vSeeds[i].Z();
        }
    }
    void ValueAndGradient(const V3f& vPoint, V3f& vGradient, float& fValue) const override
    {
        fValue = m_pGrid->TrilinearValue(vPoint, &vGradient);
    }

    std::vector<V3f> m_vSeeds;

private:
    const SparseBandGrid* m_pGrid;
};

using ShellList = std::vector<std::vector<unsigned>>;

// The centroids of triangles 0, n, 2n, ... of every shell (the triangles of
// each), moved by fDistance along the triangle normal; n = 500, or with
// nPerShell > 0 about the shell's triangle count / nPerShell (at least 1).
void AppendShellSeeds(const VFTriangleMesh& mesh, const ShellList& vShells, float fDistance, size_t nPerShell,
                      std::vector<V3f>& vSeeds)
{
    for (const std::vector<unsigned>& vComponent : vShells) {
        const size_t nStride = nPerShell > 0 ? std::max<size_t>(vComponent.size() / nPerShell, 1) : 500;
        for (size_t j = 0; j < vComponent.size(); j += nStride) {
            V3f v[3];
            mesh.GetTriVertices(vComponent[j], v);
            V3f vSeed = (v[0] + v[1] + v[2]) * 0.33333334f;
            if (std::fabs(fDistance) > 0.0f) {
                vSeed += fDistance * TriangleNormal<float>(v[0], v[1], v[2]);
            }
            vSeeds.push_back(vSeed);
        }
    }
}

// For every edge-connected shell: the centroids of its triangles 0, 500,
// 1000, ..., moved by fDistance along the triangle normal.
void BuildSeeds(const VFTriangleMesh& mesh, const ShellList& vShells, float fDistance, std::vector<V3f>& vSeeds)
{
    AppendShellSeeds(mesh, vShells, fDistance, 0, vSeeds);
}

// A seed moved by the offset along its triangle's normal lies on the offset
// surface only where the triangle is farther than the offset from every
// other part of the surface: near an edge of a coarse model (a 12-triangle
// box has its centroids a third of a side from the edges) it stays short of
// the surface, by more than the polygonizer's seed search reaches when the
// offset nears half the model's thickness, and the shell it stands for is
// lost (a hollow that finds no cavity). And a shell of fewer than 500
// triangles has one seed, where its offset surface may fall apart into
// several pieces (the cavities of a coarse dumbbell). So the seeds, and the
// moved centroids of about 64 triangles of every shell, are followed here
// through the field, in steps of half a cell along the gradient towards the
// iso value, to where they cross it; the points there are appended after
// all the seeds, so that the walks start from the seeds as before and a
// moved one only meshes a piece that none of them reached.
void AppendSeedsMovedOntoTheLevel(const VFTriangleMesh& mesh, const ShellList& vShells, const SparseBandGrid& field,
                                  float fIso, float h, std::vector<V3f>& vSeeds)
{
    if (!(h > 0.0f) || field.IsEmpty()) {
        return;
    }
    std::vector<V3f> vStarts = vSeeds;
    AppendShellSeeds(mesh, vShells, fIso, 64, vStarts);
    const float fStep = 0.5f * h;
    const int nMaxSteps = static_cast<int>(std::min(4.0f * std::fabs(fIso) / h, 4096.0f)) + 16;
    for (const V3f& vStart : vStarts) {
        V3f p = vStart;
        V3f g;
        float v = field.TrilinearValue(p, &g) - fIso;
        if (v == 0.0f || !std::isfinite(v)) {
            continue;
        }
        // Uphill where the value is below the level, else downhill.
        const float fSign = v < 0.0f ? 1.0f : -1.0f;
        for (int k = 0; k < nMaxSteps; ++k) {
            const float fLength = g.Length();
            if (!(fLength > 1e-6f)) {
                break;
            }
            const V3f q = p + (fSign * fStep / fLength) * g;
            V3f gNext;
            const float w = field.TrilinearValue(q, &gNext) - fIso;
            if (!std::isfinite(w)) {
                break;
            }
            if (w * fSign >= 0.0f) {
                vSeeds.push_back(0.5f * (p + q));
                break;
            }
            p = q;
            g = gNext;
        }
    }
}

// A point of the thickening stage: position and a distance.
struct SampleRecord
{
    float x, y, z, w;
};

class MTS_CollectSamples_Data : public IBlockData
{
public:
    std::vector<SampleRecord> vRecords;
};

// Steps every surface sample inward by c along its triangle's normal and
// keeps the points that are inside the surface (w = c).
class MTS_CollectSamples_Job : public ISimpleBlockJob
{
public:
    MTS_CollectSamples_Job(GSurface* pSurface, float fStep, const std::vector<MeshPointSampler::Sample>* pSamples,
                           std::vector<SampleRecord>* pOutput)
        : m_pSurface(pSurface), m_fStep(fStep), m_pSamples(pSamples), m_pOutput(pOutput)
    {
    }

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pSamples->size()); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData = std::make_shared<MTS_CollectSamples_Data>(); }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        const MeshPointSampler::Sample& sample = (*m_pSamples)[nBlock];
        const V3f n = m_pSurface->GetMesh()->GetTriNormal(sample.nTriangleID);
        const V3f q = sample.vPosition - m_fStep * n;
        if (m_pSurface->GetOctree().IsInside(q, 4, IMeshOctree::InsideByParity)) {
            static_cast<MTS_CollectSamples_Data*>(pData)->vRecords.push_back(SampleRecord{q.X(), q.Y(), q.Z(), m_fStep});
        }
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        for (const std::shared_ptr<IBlockData>& pData : vData) {
            const auto& vRecords = static_cast<MTS_CollectSamples_Data*>(pData.get())->vRecords;
            m_pOutput->insert(m_pOutput->end(), vRecords.begin(), vRecords.end());
        }
    }

private:
    GSurface* m_pSurface;
    float m_fStep;
    const std::vector<MeshPointSampler::Sample>* m_pSamples;
    std::vector<SampleRecord>* m_pOutput;
};

// Moves each point away from its nearest surface point while that is closer
// than R; w becomes the last distance measured before a move. Points in
// regions thinner than 2R keep w below R.
class MTS_FindOffsetSamples_Job : public ISimpleBlockJob
{
public:
    MTS_FindOffsetSamples_Job(GSurface* pSurface, float fRadius, int nIterations, std::vector<SampleRecord>* pRecords)
        : m_pSurface(pSurface), m_fRadius(fRadius), m_nIterations(nIterations), m_pRecords(pRecords)
    {
    }

    unsigned NumBlocks() override { return static_cast<unsigned>(m_pRecords->size()); }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override { pData.reset(); }
    void ProcessBlock(IBlockData* /*pData*/, unsigned nBlock) override
    {
        SampleRecord& record = (*m_pRecords)[nBlock];
        V3f q(record.x, record.y, record.z);
        float fLast = 0.0f;
        for (int n = 0; n < m_nIterations; ++n) {
            V3f s;
            unsigned tID;
            if (!m_pSurface->GetOctree().FindNearestPoint(q, s, tID)) {
                break;
            }
            float d = (s - q).Length();
            V3f u(0.0f, 0.0f, 0.0f);
            if (d > 1e-6f) {
                u = (s - q) / d;
            } else {
                d = 0.0f;
            }
            if (d < m_fRadius) {
                fLast = d;
                const float fStep = std::min(0.2f * m_fRadius, 0.25f * (m_fRadius - d));
                q -= u * fStep;
            }
        }
        record = SampleRecord{q.X(), q.Y(), q.Z(), fLast};
    }

private:
    GSurface* m_pSurface;
    float m_fRadius;
    int m_nIterations;
    std::vector<SampleRecord>* m_pRecords;
};

}  // namespace

MeshToSolid::MeshToSolid()
    : m_pJobManager(nullptr),
      m_pProgress(nullptr),
      m_pInput(nullptr),
      m_pWorkingSurface(nullptr),
      m_Bounds(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX),
      m_bFillHoles(true),
      m_nMode(0),
      m_bGridValid(false),
      m_pResult(nullptr),
      m_bResultValid(false),
      m_nTargetGridResolution(128),
      m_fInsideValue(-1.0f),
      m_fOutsideValue(1.0f),
      m_fOffset(0.0f),
      m_fBandExtent(0.0f),
      m_nBand(0),
      m_fThickness(0.0f),
      m_nSmoothingIterations(0),
      m_fSmoothingWeight(0.5f),
      m_nMeshResolution(128),
      m_fMinEdgeFactor(0.0f),
      m_nTargetTriangleCount(0),
      m_fTargetTriangleFraction(0.0f)
{
}

MeshToSolid::~MeshToSolid()
{
    DeleteOwnWorkingSurface();
    DeleteResult();
}

// ---- Settings ----------------------------------------------------------------------------------

void MeshToSolid::InvalidateGrid()
{
    m_bGridValid = false;
    m_fBandExtent = 0.0f;
}

void MeshToSolid::InvalidateResult()
{
    m_bResultValid = false;
}

void MeshToSolid::DeleteOwnWorkingSurface()
{
    if (m_pWorkingSurface != nullptr && m_pWorkingSurface != m_pInput) {
        delete m_pWorkingSurface;
    }
    m_pWorkingSurface = nullptr;
}

void MeshToSolid::DeleteResult()
{
    delete m_pResult;
    m_pResult = nullptr;
}

void MeshToSolid::SetInput(GSurface* pInput)
{
    // The working surface is the operator's own copy exactly when it differs
    // from the input in force before this call.
    DeleteOwnWorkingSurface();
    m_pInput = pInput;
    DeleteResult();
    m_vBoundaryLoops.clear();
    InvalidateGrid();
    InvalidateResult();
}

void MeshToSolid::SetFillHoles(bool bFill)
{
    if (bFill == m_bFillHoles) {
        return;
    }
    m_bFillHoles = bFill;
    DeleteOwnWorkingSurface();
    DeleteResult();
    m_vBoundaryLoops.clear();
    InvalidateGrid();
    InvalidateResult();
}

void MeshToSolid::SetMode(int nMode)
{
    m_nMode = nMode;
    InvalidateGrid();
    InvalidateResult();
}

void MeshToSolid::SetTargetGridResolution(int nResolution)
{
    m_nTargetGridResolution = nResolution;
    InvalidateGrid();
    InvalidateResult();
}

void MeshToSolid::SetGridResolution(int nResolution)
{
    m_nMeshResolution = Clamp(nResolution, 0, 9999);
    InvalidateResult();
}

void MeshToSolid::SetOffset(float fOffset)
{
    m_fOffset = fOffset;
    InvalidateResult();
    if (std::fabs(fOffset) > m_fBandExtent) {
        InvalidateGrid();
    }
}

void MeshToSolid::SetThickness(float fThickness)
{
    if (fThickness == m_fThickness) {
        return;
    }
    m_fThickness = fThickness;
    InvalidateGrid();
    InvalidateResult();
}

void MeshToSolid::SetSmoothing(int nIterations, float fWeight)
{
    m_nSmoothingIterations = Clamp(nIterations, 0, 999999);
    m_fSmoothingWeight = Clamp(fWeight, 0.0f, 1.0f);
    InvalidateGrid();
    InvalidateResult();
}

void MeshToSolid::SetMinEdgeFactor(float fFactor)
{
    m_fMinEdgeFactor = fFactor;
    InvalidateResult();
}

void MeshToSolid::SetTargetTriangleCount(unsigned nCount)
{
    m_nTargetTriangleCount = nCount;
    m_fTargetTriangleFraction = 0.0f;
    InvalidateResult();
}

void MeshToSolid::SetTargetTriangleFraction(float fFraction)
{
    m_fTargetTriangleFraction = fFraction;
    m_nTargetTriangleCount = 0;
    InvalidateResult();
}

// ---- Operations --------------------------------------------------------------------------------

bool MeshToSolid::IsCancelled() const
{
    return m_pProgress != nullptr && m_pProgress->IsCancelled();
}

bool MeshToSolid::Update()
{
    if (m_pInput == nullptr) {
        return false;
    }
    if (m_pWorkingSurface == nullptr && !PrepareWorkingSurface()) {
        return false;
    }
    ComputeSolid();
    return m_bResultValid;
}

GSurface* MeshToSolid::TakeResult(bool bTake)
{
    if (!m_bResultValid) {
        return nullptr;
    }
    GSurface* pResult = m_pResult;
    if (bTake) {
        m_pResult = nullptr;
    }
    return pResult;
}

bool MeshToSolid::OnJobProgress(unsigned nDone, unsigned nTotal)
{
    if (m_pProgress == nullptr) {
        return true;
    }
    const bool bCancelled = m_pProgress->IsCancelled();
    m_pProgress->SetProgress(nDone, nTotal);
    return !bCancelled;
}

bool MeshToSolid::PrepareWorkingSurface()
{
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(0, 1, Translate("Finding boundaries..."));
    }
    m_vBoundaryLoops.clear();
    MeshUtils::FindBoundaryLoops(*m_pInput->GetMesh(), m_vBoundaryLoops);
    if (IsCancelled()) {
        return false;
    }
    if (!m_vBoundaryLoops.empty() && m_bFillHoles) {
        m_pWorkingSurface = new GSurface(*m_pInput);
        SimpleHoleFiller filler;
        filler.SetMesh(m_pWorkingSurface->GetMesh());
        const SimpleHoleFiller::FillOptions options;
        const auto nLoops = static_cast<unsigned>(m_vBoundaryLoops.size());
        for (unsigned i = 0; i < nLoops; ++i) {
            if (m_pProgress != nullptr) {
                char sCount[64];
                std::snprintf(sCount, sizeof(sCount), "%u/%u...", i, nLoops);
                const std::string sCountText(sCount);
                m_pProgress->SetProgress(i + 1, nLoops,
                                         Translate("Filling hole ") + std::wstring(sCountText.begin(), sCountText.end()));
            }
            filler.FillHole(m_vBoundaryLoops[i], options);
            if (IsCancelled()) {
                // A half-filled copy is of no use to a later Update: prepare again then.
                DeleteOwnWorkingSurface();
                return false;
            }
        }
        // The filled copy's octree was built from the copied mesh, if at all.
        m_pWorkingSurface->UpdateSpatialStructures(false, false, false);
    } else {
        m_pWorkingSurface = m_pInput;
    }
    m_pWorkingSurface->GetMesh()->GetBounds(m_Bounds);
    InvalidateGrid();
    InvalidateResult();
    return true;
}

void MeshToSolid::ComputeSolid()
{
    if (m_nMode == 2) {
        ComputeBlockySolid();
        return;
    }
    if (!m_bResultValid) {
        // An out-of-date result is never handed out again: it goes before the
        // grid and the new result are made.
        DeleteResult();
    }
    if (!m_bGridValid) {
        // Each stage starts only while the computation is wanted: a cancelled
        // grid is incomplete and is built afresh by the next update.
        BuildVoxelSolid();
        if (m_fThickness > 0.0f && m_nMode == 0 && !IsCancelled()) {
            ThickenThinRegions();
        }
        if (m_nSmoothingIterations > 0 && !IsCancelled()) {
            SmoothGrid();
        }
        if (IsCancelled()) {
            return;
        }
        // The extraction reads the band grid; dense values move there (a grid
        // left unchanged by a resolution of 0 keeps its band grid).
        if (!m_Grid.GetValues().empty()) {
            m_BandGrid.TakeValues(m_Grid);
        }
        m_bGridValid = true;
    }
    if (m_bResultValid) {
        return;
    }
    ExtractSurface();
    if (IsCancelled()) {
        return;
    }
    if (m_fMinEdgeFactor > 0.0f || m_nTargetTriangleCount != 0 || m_fTargetTriangleFraction > 0.0f) {
        ReduceResult();
    }
    if (IsCancelled()) {
        return;
    }
    // Sheets of the level set that touch at a lattice corner or edge, or that
    // the reduction drew together, share vertices there; each gets its own.
    if (SplitTouchingSheets(*m_pResult->GetMesh()) != 0) {
        m_pResult->UpdateSpatialStructures(false, false, false);
    }
    MeshUtils::EstimateNormals(*m_pResult->GetMesh(), 1, false);
    if (!IsCancelled()) {
        m_bResultValid = true;
    }
}

void MeshToSolid::ComputeGridGeometry(const int* pResolution, float& fCellSize, V3f& vOrigin,
                                      unsigned nCounts[3]) const
{
    Wm4::AxisAlignedBox3f box = m_Bounds;
    if (box.Min[0] > box.Max[0] && m_pInput != nullptr) {
        // Nothing prepared yet: the estimate is made over the input itself.
        m_pInput->GetMesh()->GetBounds(box);
    }
    if (m_nMode == 0 && m_fOffset > 0.0f) {
        for (int a = 0; a < 3; ++a) {
            box.Min[a] -= m_fOffset;
            box.Max[a] += m_fOffset;
        }
    }
    const int nResolution = pResolution != nullptr ? *pResolution : m_nTargetGridResolution;
    if (nResolution <= 0) {
        DebugPrintf("WARNING: MeshToSolid::GenerateVoxelSolid: m_nTargetGridResolution is %d", nResolution);
        fCellSize = 0.0f;
        vOrigin = V3f(box.Min[0], box.Min[1], box.Min[2]);
        nCounts[0] = nCounts[1] = nCounts[2] = 0;
        return;
    }
    MeshRasterizer::ComputeGridDimensions(box, static_cast<unsigned>(nResolution), fCellSize, vOrigin, nCounts,
                                          BorderCells);
}

float MeshToSolid::MeanExtractionEdge(float fCellSize, const unsigned nCounts[3], int nMeshResolution) const
{
    // A mesh resolution of 0 would divide by zero; it counts as 1.
    const float fResolution = static_cast<float>(std::max(nMeshResolution, 1));
    float fSum = 0.0f;
    for (int a = 0; a < 3; ++a) {
        fSum += static_cast<float>(nCounts[a]) * fCellSize / fResolution;
    }
    return fSum / 3.0f;
}

float MeshToSolid::EstimateEdgeLength(float& fLength, const int* pMeshResolution, const int* pGridResolution) const
{
    float h;
    V3f vOrigin;
    unsigned nCounts[3];
    ComputeGridGeometry(pGridResolution, h, vOrigin, nCounts);
    fLength = MeanExtractionEdge(h, nCounts, pMeshResolution != nullptr ? *pMeshResolution : m_nMeshResolution);
    return fLength;
}

void MeshToSolid::BuildVoxelSolid()
{
    if (IsCancelled()) {
        return;
    }
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1, 10, std::string("Making Solid..."));
    }
    float h;
    V3f vOrigin;
    unsigned nCounts[3];
    ComputeGridGeometry(nullptr, h, vOrigin, nCounts);
    if (h == 0.0f) {
        return;
    }
    m_BandGrid.Clear();
    // Thickening, smoothing and the blocky faces work on every cell; without
    // them the grid's values are made in the band grid alone.
    const bool bDense = m_nMode == 2 || (m_nMode == 0 && m_fThickness > 0.0f) || m_nSmoothingIterations > 0;
    if (bDense) {
        m_Grid.Initialize(vOrigin, h, nCounts[0], nCounts[1], nCounts[2]);
    } else {
        m_Grid.InitializeGeometry(vOrigin, h, nCounts[0], nCounts[1], nCounts[2]);
    }

    int nBand = Clamp(m_nTargetGridResolution / std::max(m_nMeshResolution, 1) + 1, 2, 10);
    if (m_fOffset != 0.0f && std::fabs(m_fOffset) > static_cast<float>(nBand - 1) * h) {
        // A band as wide as the grid already reaches every cell: an offset of
        // more cells than that (a tiny model, a large offset) takes no wider
        // one, and its count of cells stays a number.
        const double fCells = std::ceil(static_cast<double>(std::fabs(m_fOffset)) / h);
        const unsigned nWidest = std::max({nCounts[0], nCounts[1], nCounts[2]});
        nBand = static_cast<int>(std::min(fCells, static_cast<double>(nWidest))) + 1;
    }

    MeshRasterizer rasterizer(m_pWorkingSurface, &m_Bounds);
    rasterizer.SetProgressMonitor(m_pProgress);
    MeshRasterizer::VolumeParams params;
    params.m_bComputeBand = m_nMode == 0;
    params.m_fInsideValue = m_fInsideValue;
    params.m_fOutsideValue = m_fOutsideValue;
    params.m_nBandWidth = nBand;
    params.m_bMultiRayInsideTest = !m_bFillHoles;
    if (bDense) {
        rasterizer.RasterizeVolume_RayCast(m_Grid, params, m_pJobManager);
    } else {
        rasterizer.RasterizeBand_RayCast(m_Grid, m_BandGrid, params, m_pJobManager);
    }

    m_nBand = nBand;
    m_fBandExtent = static_cast<float>(nBand - 1) * h;
}

void MeshToSolid::ThickenThinRegions()
{
    if (!(m_fThickness > 0.0f)) {
        return;
    }
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1, 10, std::string("Thickening..."));
    }
    VFTriangleMesh& mesh = *m_pWorkingSurface->GetMesh();
    const float h = m_Grid.GetCellSize();
    const float R = 0.5f * std::max(h, m_fThickness);
    const float r = std::max(0.75f * h, R);
    float fMinEdge, fMaxEdge, fMeanEdge;
    MeshUtils::GetEdgeLengthStatistics(mesh, fMinEdge, fMaxEdge, fMeanEdge);
    const float c = 0.25f * fMinEdge;

    if (m_pProgress != nullptr) {
        m_pProgress->SetText("Sampling...");
    }
    // The sampler draws from its own Windows-sequence generator with the
    // stage's seed: the result does not depend on the process's rand() state.
    std::vector<unsigned> vTriangles;
    for (IMesh::ITriIterator it(&mesh, true), itEnd(&mesh, false); it != itEnd; ++it) {
        vTriangles.push_back(*it);
    }
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);
    sampler.SetTriangles(vTriangles);
    sampler.Initialize(R);
    sampler.AppendRandomSamples(0.1f * R, 50, ThickeningSeed, 0);

    // Workers only read the octree: build it here.
    m_pWorkingSurface->GetOctree().GetBounds();
    TrivialParallelJobManager localManager;
    IParallelJobManager* pManager = m_pJobManager != nullptr ? m_pJobManager : &localManager;
    const JobProgressFunction fProgress = [this](unsigned nDone, unsigned nTotal) {
        return OnJobProgress(nDone, nTotal);
    };
    std::vector<SampleRecord> vRecords;
    MTS_CollectSamples_Job collect(m_pWorkingSurface, c, &sampler.GetSamples(), &vRecords);
    pManager->RunJob(&collect, &fProgress);
    if (IsCancelled()) {
        return;
    }

    if (m_pProgress != nullptr) {
        m_pProgress->SetText("Finding Centers...");
    }
    MTS_FindOffsetSamples_Job findCenters(m_pWorkingSurface, R, 30, &vRecords);
    pManager->RunJob(&findCenters, &fProgress);
    if (IsCancelled()) {
        return;
    }

    const auto nRecords = static_cast<unsigned>(vRecords.size());
    for (unsigned i = 0; i < nRecords; ++i) {
        if (i % 1000 == 0 && m_pProgress != nullptr) {
            if (m_pProgress->IsCancelled()) {
                return;
            }
            m_pProgress->SetProgress(i, nRecords, std::string("Splatting..."));
        }
        const SampleRecord& record = vRecords[i];
        const V3f p(record.x, record.y, record.z);
        if (record.w > 0.001f && record.w < 0.95f * R &&
            m_pWorkingSurface->GetOctree().IsInside(p, 4, IMeshOctree::InsideByParity)) {
            m_Grid.SplatSphere(p, r, m_nBand);
        }
    }
}

void MeshToSolid::SmoothGrid()
{
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1, 10, std::string("Smoothing..."));
    }
    VoxelGridSmoothing<float, float> smoothing(&m_Grid);
    for (int i = 0; i < m_nSmoothingIterations && !IsCancelled(); ++i) {
        smoothing.Step(m_fSmoothingWeight);
    }
}

void MeshToSolid::ExtractSurface()
{
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1, 10, std::string("Meshing..."));
    }
    DeleteResult();
    m_pResult = new GSurface();

    M2SGridImplicit function(m_fOffset, &m_BandGrid);
    {
        VFTriangleMesh& mesh = *m_pWorkingSurface->GetMesh();
        ShellList vShells;
        MeshUtils::GetConnectedComponents(mesh, vShells);
        BuildSeeds(mesh, vShells, m_nMode == 0 ? m_fOffset : 0.0f, function.m_vSeeds);
        if (m_nMode == 0 && m_fOffset != 0.0f) {
            AppendSeedsMovedOntoTheLevel(mesh, vShells, m_BandGrid, m_fOffset, m_Grid.GetCellSize(),
                                         function.m_vSeeds);
        }
    }

    ImplicitPolygonizer polygonizer;
    polygonizer.SetProgressMonitor(m_pProgress);
    polygonizer.SetFunction(&function);
    polygonizer.SetMesh(m_pResult->GetMesh());
    const Wm4::AxisAlignedBox3f box = m_Grid.GetBounds(0);
    const float fBox[6] = {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
    // Every vertex normal is estimated from the triangles once the result is
    // final; the field's gradients are only wanted while the reducer, which
    // carries normals through its collapses, still runs.
    const bool bReduces = m_fMinEdgeFactor > 0.0f || m_nTargetTriangleCount != 0 || m_fTargetTriangleFraction > 0.0f;
    if (polygonizer.Initialize(fBox, m_nMeshResolution)) {
        polygonizer.Polygonize(bReduces, true);
    }
    m_pResult->GetMesh()->ReverseOrientation(true);
    m_pResult->UpdateSpatialStructures(false, false, false);
}

void MeshToSolid::ReduceResult()
{
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(1, 10, std::string("Reducing..."));
    }
    VFTriangleMesh& mesh = *m_pResult->GetMesh();
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.SetPreserveBoundaries(true);
    if (m_fMinEdgeFactor > 0.0f) {
        const unsigned nCounts[3] = {m_Grid.GetCountX(), m_Grid.GetCountY(), m_Grid.GetCountZ()};
        const float L = MeanExtractionEdge(m_Grid.GetCellSize(), nCounts, m_nMeshResolution);
        reducer.ReduceToMinEdgeLength(m_fMinEdgeFactor * L, m_pProgress);
    }
    unsigned nTarget = 0;
    if (m_nTargetTriangleCount != 0) {
        nTarget = m_nTargetTriangleCount;
    } else if (m_fTargetTriangleFraction > 0.0f) {
        nTarget = static_cast<unsigned>(static_cast<float>(mesh.GetTriangleCount()) * m_fTargetTriangleFraction);
    }
    if (nTarget != 0) {
        reducer.ReduceToTriangleCount(nTarget, m_pProgress);
    }
    m_pResult->UpdateSpatialStructures(false, false, false);
}

void MeshToSolid::ComputeBlockySolid()
{
    if (!m_bGridValid) {
        BuildVoxelSolid();
        if (IsCancelled()) {
            return;
        }
        // The faces are read from the dense grid.
        m_BandGrid.Clear();
        m_bGridValid = true;
    }
    if (m_bResultValid) {
        return;
    }
    DeleteResult();
    m_pResult = new GSurface();
    BuildVoxelFaceMesh(
        m_Grid, [](float fCell, float fNeighbour) { return fCell < 0.0f && fNeighbour > 0.0f; }, *m_pResult->GetMesh());
    // Inside cells that meet only at an edge or a corner share it.
    if (SplitTouchingSheets(*m_pResult->GetMesh()) != 0) {
        m_pResult->UpdateSpatialStructures(false, false, false);
    }
    m_bResultValid = true;
}

void MeshToSolid::BuildVoxelFaceMesh(const Grid& grid, const std::function<bool(float, float)>& fPredicate,
                                     VFTriangleMesh& mesh)
{
    // Corner signs (cx, cy, cz) of each face, in the order -X, +X, -Y, +Y, -Z, +Z,
    // clockwise seen from outside the cell (the triangles below reverse it).
    static const int nFaceCorners[6][4][3] = {
        {{-1, -1, -1}, {-1, +1, -1}, {-1, +1, +1}, {-1, -1, +1}},
        {{+1, -1, -1}, {+1, -1, +1}, {+1, +1, +1}, {+1, +1, -1}},
        {{-1, -1, -1}, {-1, -1, +1}, {+1, -1, +1}, {+1, -1, -1}},
        {{-1, +1, -1}, {+1, +1, -1}, {+1, +1, +1}, {-1, +1, +1}},
        {{-1, -1, -1}, {+1, -1, -1}, {+1, +1, -1}, {-1, +1, -1}},
        {{-1, -1, +1}, {-1, +1, +1}, {+1, +1, +1}, {+1, -1, +1}},
    };
    static const int nNeighbour[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const int nx = static_cast<int>(grid.GetCountX());
    const int ny = static_cast<int>(grid.GetCountY());
    const int nz = static_cast<int>(grid.GetCountZ());
    if (grid.GetValues().size() != static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz)) {
        return;
    }
    const float fHalf = 0.5f * grid.GetCellSize();
    // Corners on the doubled lattice, shared between quads.
    std::map<std::tuple<int, int, int>, unsigned> corners;
    for (int z = 1; z <= nz - 2; ++z) {
        for (int y = 1; y <= ny - 2; ++y) {
            for (int x = 1; x <= nx - 2; ++x) {
                const float fCell = *grid.GetValuePtr(x, y, z);
                const V3f vCenter = grid.GetCellCenter(x, y, z);
                for (int f = 0; f < 6; ++f) {
                    const float fOther =
                        *grid.GetValuePtr(x + nNeighbour[f][0], y + nNeighbour[f][1], z + nNeighbour[f][2]);
                    if (!fPredicate(fCell, fOther)) {
                        continue;
                    }
                    unsigned a[4];
                    for (int c = 0; c < 4; ++c) {
                        const int* s = nFaceCorners[f][c];
                        const auto key = std::make_tuple(2 * x + s[0], 2 * y + s[1], 2 * z + s[2]);
                        auto found = corners.find(key);
                        if (found == corners.end()) {
                            const V3f p = vCenter + V3f(s[0] * fHalf, s[1] * fHalf, s[2] * fHalf);
                            found = corners.emplace(key, mesh.AppendVertex(p)).first;
                        }
                        a[c] = found->second;
                    }
                    mesh.AppendTriangle(a[0], a[2], a[1]);
                    mesh.AppendTriangle(a[0], a[3], a[2]);
                }
            }
        }
    }
}

namespace {

// True when some edge carries more than two triangles or the triangles round
// some vertex form more than one fan: only then has the split work to do.
// Looks at one vertex's triangles at a time, so that the usual result, where
// sheets touch nowhere, costs no arrays over the whole mesh.
bool HasTouchingSheets(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vTris;
    std::vector<std::pair<unsigned, unsigned>> vAcross;  // (other corner, triangle slot)
    std::vector<unsigned> vParent;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        vTris.clear();
        mesh.GetVertexTriangles(vID, vTris, false);
        if (vTris.size() < 2) {
            continue;
        }
        vAcross.clear();
        for (unsigned k = 0; k < vTris.size(); ++k) {
            unsigned c[3];
            mesh.GetTriangle(vTris[k], c);
            for (unsigned w : c) {
                if (w != vID) {
                    vAcross.emplace_back(w, k);
                }
            }
        }
        std::sort(vAcross.begin(), vAcross.end());
        vParent.resize(vTris.size());
        for (unsigned k = 0; k < vParent.size(); ++k) {
            vParent[k] = k;
        }
        const auto Find = [&vParent](unsigned k) {
            while (vParent[k] != k) {
                k = vParent[k] = vParent[vParent[k]];
            }
            return k;
        };
        size_t nFans = vTris.size();
        for (size_t i = 0; i < vAcross.size();) {
            size_t nEnd = i + 1;
            while (nEnd < vAcross.size() && vAcross[nEnd].first == vAcross[i].first) {
                ++nEnd;
            }
            if (nEnd - i > 2) {
                return true;  // the edge to this corner carries three or more
            }
            if (nEnd - i == 2) {
                const unsigned a = Find(vAcross[i].second), b = Find(vAcross[i + 1].second);
                if (a != b) {
                    vParent[a] = b;
                    --nFans;
                }
            }
            i = nEnd;
        }
        if (nFans > 1) {
            return true;
        }
    }
    return false;
}

}  // namespace

unsigned MeshToSolid::SplitTouchingSheets(VFTriangleMesh& mesh)
{
    if (!HasTouchingSheets(mesh)) {
        return 0;
    }
    // Corners (triangle slot k, corner j) are numbered 3k + j; the corners of
    // one fan around a vertex are joined through the edges its triangles share.
    std::vector<unsigned> vTris;
    std::vector<std::array<unsigned, 3>> vCorners;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned c[3];
        mesh.GetTriangle(tID, c);
        vTris.push_back(tID);
        vCorners.push_back({c[0], c[1], c[2]});
    }
    std::vector<size_t> vParent(3 * vTris.size());
    for (size_t i = 0; i < vParent.size(); ++i) {
        vParent[i] = i;
    }
    const auto Find = [&vParent](size_t i) {
        while (vParent[i] != i) {
            vParent[i] = vParent[vParent[i]];
            i = vParent[i];
        }
        return i;
    };
    const auto CornerOf = [&vCorners](size_t k, unsigned vID) {
        for (size_t j = 0; j < 3; ++j) {
            if (vCorners[k][j] == vID) {
                return 3 * k + j;
            }
        }
        return SIZE_MAX;
    };
    // Joins the corners of both ends of the edge (a, b) in triangles k0 and k1.
    const auto JoinAcross = [&](size_t k0, size_t k1, unsigned a, unsigned b) {
        for (unsigned vID : {a, b}) {
            const size_t c0 = CornerOf(k0, vID), c1 = CornerOf(k1, vID);
            if (c0 != SIZE_MAX && c1 != SIZE_MAX) {
                vParent[Find(c0)] = Find(c1);
            }
        }
    };

    // Each undirected edge (lower id first) with a triangle slot, sorted so
    // that the slots of one edge are adjacent.
    std::vector<std::pair<uint64_t, size_t>> vEdgeSlots;
    vEdgeSlots.reserve(3 * vCorners.size());
    for (size_t k = 0; k < vCorners.size(); ++k) {
        for (size_t j = 0; j < 3; ++j) {
            const unsigned a = vCorners[k][j], b = vCorners[k][(j + 1) % 3];
            const uint64_t nKey = (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            vEdgeSlots.emplace_back(nKey, k);
        }
    }
    std::sort(vEdgeSlots.begin(), vEdgeSlots.end());
    std::vector<size_t> vOn;
    for (size_t nFirst = 0; nFirst < vEdgeSlots.size();) {
        size_t nEnd = nFirst;
        vOn.clear();
        while (nEnd < vEdgeSlots.size() && vEdgeSlots[nEnd].first == vEdgeSlots[nFirst].first) {
            vOn.push_back(vEdgeSlots[nEnd].second);
            ++nEnd;
        }
        const unsigned a = static_cast<unsigned>(vEdgeSlots[nFirst].first >> 32);
        const unsigned b = static_cast<unsigned>(vEdgeSlots[nFirst].first & 0xffffffffu);
        nFirst = nEnd;
        if (vOn.size() == 2) {
            JoinAcross(vOn[0], vOn[1], a, b);
        }
        if (vOn.size() <= 2) {
            continue;
        }
        // Around the edge's axis from a to b, a triangle that runs from a to
        // b faces the way the angle grows; the inside lies behind it.
        Wm4::Vector3d pa, pb;
        mesh.GetVertex(a, pa);
        mesh.GetVertex(b, pb);
        Wm4::Vector3d d = pb - pa;
        const double dLength = d.Length();
        bool bPaired = dLength > 0.0;
        struct Around
        {
            double dAngle;
            bool bForward;
            size_t k;
        };
        std::vector<Around> vAround;
        Wm4::Vector3d u, v;
        if (bPaired) {
            d /= dLength;
            for (size_t k : vOn) {
                unsigned cOther = a;
                bool bForward = false;
                for (size_t j = 0; j < 3; ++j) {
                    const unsigned c = vCorners[k][j];
                    if (c != a && c != b) {
                        cOther = c;
                    }
                    if (c == a && vCorners[k][(j + 1) % 3] == b) {
                        bForward = true;
                    }
                }
                Wm4::Vector3d pc;
                mesh.GetVertex(cOther, pc);
                Wm4::Vector3d w = pc - pa;
                w -= d * w.Dot(d);
                if (w.Length() <= 0.0) {
                    bPaired = false;
                    break;
                }
                if (vAround.empty()) {
                    u = w / w.Length();
                    v = d.Cross(u);
                }
                vAround.push_back({std::atan2(w.Dot(v), w.Dot(u)), bForward, k});
            }
        }
        if (bPaired) {
            std::stable_sort(vAround.begin(), vAround.end(),
                             [](const Around& l, const Around& r) { return l.dAngle < r.dAngle; });
            // A triangle facing back is followed by one facing forward: they
            // close one wedge of the inside.
            const size_t n = vAround.size();
            for (size_t i = 0; i < n && bPaired; ++i) {
                if (vAround[i].bForward == vAround[(i + 1) % n].bForward) {
                    bPaired = false;
                }
            }
        }
        if (bPaired) {
            const size_t n = vAround.size();
            for (size_t i = 0; i < n; ++i) {
                if (!vAround[i].bForward) {
                    JoinAcross(vAround[i].k, vAround[(i + 1) % n].k, a, b);
                }
            }
        } else {
            for (size_t i = 1; i < vOn.size(); ++i) {
                JoinAcross(vOn[0], vOn[i], a, b);
            }
        }
    }

    // The first fan of a vertex keeps it; each other fan moves to a copy.
    std::vector<size_t> vFirstFan(mesh.GetMaxVertexID(), SIZE_MAX);
    std::map<size_t, unsigned> mapCopies;
    std::vector<unsigned> vNewCorner(vParent.size());
    unsigned nAdded = 0;
    for (size_t i = 0; i < vParent.size(); ++i) {
        const unsigned vID = vCorners[i / 3][i % 3];
        const size_t nRoot = Find(i);
        vNewCorner[i] = vID;
        if (vFirstFan[vID] == SIZE_MAX) {
            vFirstFan[vID] = nRoot;
        } else if (vFirstFan[vID] != nRoot) {
            auto found = mapCopies.find(nRoot);
            if (found == mapCopies.end()) {
                Wm4::Vector3f p, vNormal;
                mesh.GetVertex(vID, p, &vNormal);
                found = mapCopies.emplace(nRoot, mesh.AppendVertex(p, &vNormal)).first;
                ++nAdded;
            }
            vNewCorner[i] = found->second;
        }
    }
    if (nAdded == 0) {
        return 0;
    }
    for (size_t k = 0; k < vTris.size(); ++k) {
        const unsigned* c = &vNewCorner[3 * k];
        if (c[0] != vCorners[k][0] || c[1] != vCorners[k][1] || c[2] != vCorners[k][2]) {
            mesh.SetTriangle(vTris[k], c[0], c[1], c[2]);
        }
    }
    DebugPrintf("[MeshToSolid] split %d vertices where sheets of the solid touch\n", static_cast<int>(nAdded));
    return nAdded;
}

}  // namespace xgm
