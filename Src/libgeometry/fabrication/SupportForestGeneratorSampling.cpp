// Terminator sampling of the support forest generator: evenly spaced landing
// points on the object's upward-facing faces, and a lattice of ground points
// where a support foot can stand.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/ProgressMonitor.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportForestGeneratorJobs.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRasterizer.h"

namespace xgm {

namespace {

typedef Wm4::Vector3f V3f;

// Rounding allowance of a trilinear blend of eight equal values.
const float kGridRounding = 1e-5f;

// Every edge of the triangle has a squared length of at least FLT_EPSILON.
bool HasUsableEdges(const V3f p[3])
{
    // FLT_EPSILON is about 1.2e-7, so an edge shorter than roughly 0.00035 units rules the
    // triangle out. NaN corners fail the comparisons too, which keeps them away from the normal
    // computed by the caller.
    return (p[1] - p[0]).SquaredLength() >= FLT_EPSILON && (p[2] - p[1]).SquaredLength() >= FLT_EPSILON &&
           (p[0] - p[2]).SquaredLength() >= FLT_EPSILON;
}

// The world axis closest to the direction.
int DominantAxis(const V3f& v)
{
    // The sign is ignored and a tie keeps the lower index: (0, -1, 0) gives 1, and (1, 1, 0) gives
    // 0.
    int n = 0;
    for (int k = 1; k < 3; ++k) {
        if (std::fabs(v[k]) > std::fabs(v[n])) {
            n = k;
        }
    }
    return n;
}

}  // namespace

// Appends to vPoints without clearing it. fAngle is in degrees and is the widest tilt between a
// face normal and vUpAxis that still counts as a landing face. The surface must be set, since it
// is dereferenced without a test; Generate checks that before any stage runs.
void SupportForestGenerator::SampleObjectTerminators(std::vector<V3f>& vPoints, const V3f& vUpAxis, float fAngle)
{
    // 1.
    if (!(m_fSurfaceSampleDensity > 0.0f)) {
        // The negated comparison also catches a NaN density. A density of zero or less switches
        // object landing points off.
        return;
    }
    // 2. Candidate triangles.
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const float fAngleRadians = fAngle * static_cast<float>(M_PI / 180.0);
    const float fCos = std::cos(fAngleRadians);
    std::vector<unsigned> vCandidates;
    // Triangle IDs can have gaps, so the loop runs to the maximum ID and skips the unused ones.
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        V3f p[3];
        mesh.GetTriVertices(tID, p);
        if (!HasUsableEdges(p)) {
            continue;
        }
        V3f n = (p[1] - p[0]).Cross(p[2] - p[0]);
        n.Normalize();
        // Both vectors are meant to have unit length, so the dot product is the cosine of the
        // tilt. At 45 degrees fCos is about 0.707: a level face scores 1 and passes, a vertical
        // wall scores 0 and fails.
        if (n.Dot(vUpAxis) >= fCos) {
            vCandidates.push_back(tID);
        }
    }
    if (vCandidates.empty()) {
        return;
    }
    // 3-4. Uniform samples of the faces that look up: the sampler looks for
    // faces facing down along its frame's Z axis, so that axis is -up.
    const float fSpacing = m_fPostRadius / m_fSurfaceSampleDensity;
    // A tiny density can overflow the quotient to infinity and a post radius of zero makes it
    // zero; neither is a usable spacing. A radius of 1 with a density of 0.5 gives samples 2
    // apart.
    if (!(fSpacing > 0.0f) || !std::isfinite(fSpacing)) {
        return;
    }
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);
    sampler.SetTriangles(vCandidates);
    sampler.Initialize(4.0f * fSpacing);
    V3f vDown = -vUpAxis;
    vDown.Normalize();
    const V3f vX = m_GroundFrame.GetAxisX();
    // Down cross X gives the second axis, which keeps the frame right-handed although its Z axis
    // is flipped against the ground frame.
    Frame3f frame(m_GroundFrame.GetOrigin(), vX, vDown.Cross(vX), vDown);
    sampler.Append_Uniform_HeightWatershed(fSpacing, frame, fAngleRadians, m_pJobManager, FLT_MAX);
    // 5.
    for (const MeshPointSampler::Sample& sample : sampler.GetSamples()) {
        // The post radius goes into the bed test along with the point, so a landing point is
        // judged as a post with width and not as a bare position.
        if (IsInBedRegion(sample.vPosition, m_fPostRadius)) {
            vPoints.push_back(sample.vPosition);
        }
    }
}

// Appends ground points in three steps: a plane patch is laid under the object, a hexagonal
// lattice is sampled on it, and each lattice point is kept only if a foot fits there. With a job
// manager the fit is tested in parallel, otherwise in a plain loop. An empty mesh or a spacing
// that is not above zero adds nothing.
void SupportForestGenerator::SampleGroundTerminators(std::vector<V3f>& vPoints, float fSpacing,
                                                     const Frame3f& groundFrame)
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    if (mesh.GetTriangleCount() == 0 || !(fSpacing > 0.0f)) {
        return;
    }
    // 1. Extents of the object's box along the ground axes, widened by a quarter.
    const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
    const V3f vCenter = (V3f(box.Min[0], box.Min[1], box.Min[2]) + V3f(box.Max[0], box.Max[1], box.Max[2])) * 0.5f;
    const V3f vX = groundFrame.GetAxisX();
    const V3f vY = groundFrame.GetAxisY();
    const V3f vUp = groundFrame.GetZAxis();
    // The ground axes need not match the world axes, so all eight corners are projected on them
    // and the largest distance from the centre is taken on each axis.
    float fHalfX = 0.0f, fHalfY = 0.0f;
    for (int nCorner = 0; nCorner < 8; ++nCorner) {
        const V3f vCorner((nCorner & 1) ? box.Max[0] : box.Min[0], (nCorner & 2) ? box.Max[1] : box.Min[1],
                          (nCorner & 4) ? box.Max[2] : box.Min[2]);
        fHalfX = std::max(fHalfX, std::fabs((vCorner - vCenter).Dot(vX)));
        fHalfY = std::max(fHalfY, std::fabs((vCorner - vCenter).Dot(vY)));
    }
    // The extra quarter leaves room for feet beside the object: a half width of 40 becomes 50.
    fHalfX *= 1.25f;
    fHalfY *= 1.25f;
    // 2. The plane under the object.
    VFTriangleMesh plane;
    PlaneGenerator planeGenerator;
    // Subtracting the centre's height above the ground drops it straight down onto the ground
    // plane.
    planeGenerator.m_vOrigin = vCenter - vUp * (vCenter - groundFrame.GetOrigin()).Dot(vUp);
    planeGenerator.m_vAxisX = vX;
    planeGenerator.m_vAxisY = vY;
    planeGenerator.m_vAxisZ = vUp;
    planeGenerator.m_fHalfWidth = fHalfX;
    planeGenerator.m_fHalfHeight = fHalfY;
    planeGenerator.m_nColumns = 2;
    planeGenerator.m_nRows = 2;
    planeGenerator.Generate(plane);
    // 3. The lattice.
    MeshPointSampler sampler;
    sampler.SetMesh(&plane);
    std::vector<unsigned> vAll;
    for (unsigned tID = 0; tID < plane.GetMaxTriangleID(); ++tID) {
        if (plane.IsTriangle(tID)) {
            vAll.push_back(tID);
        }
    }
    sampler.SetTriangles(vAll);
    // The lattice is anchored at the ground frame's origin and not at the object's centre, so the
    // object's position does not shift the pattern.
    sampler.AppendHexGridSamples(2.0f * fSpacing, groundFrame.GetOrigin(), vX, vY, false);
    const std::vector<MeshPointSampler::Sample>& vSamples = sampler.GetSamples();
    // The object's octree is built here, on this thread, before any worker
    // reads it.
    m_pSurface->GetOctree().GetRootBounds();

    // Everything starts as rejected. A job that fails or is cancelled leaves this as it is, and no
    // ground point is added.
    std::vector<uint8_t> vKeep(vSamples.size(), 0);
    if (m_pJobManager != nullptr) {
        // 4. The object's volume, read by the job before its geometry tests.
        const Wm4::AxisAlignedBox3f planeBox = plane.GetBounds();
        MeshRasterizer rasterizer(m_pSurface.get(), &planeBox);
        float fCellSize = 0.0f;
        V3f vOrigin;
        unsigned nCounts[3] = {0, 0, 0};
        MeshRasterizer::ComputeGridDimensions(planeBox, 512, fCellSize, vOrigin, nCounts, 2);
        // The volume is read just above the ground plane only, so a slab of eight cells along the
        // up direction replaces the full height.
        nCounts[DominantAxis(vUp)] = 8;
        MeshRasterizer::Grid grid;
        const bool bUseGrid = fCellSize > 0.0f;
        if (bUseGrid) {
            grid.Initialize(vOrigin, fCellSize, nCounts[0], nCounts[1], nCounts[2]);
            MeshRasterizer::VolumeParams params;
            params.m_fInsideValue = -1.0f;
            params.m_fOutsideValue = 0.0f;
            rasterizer.RasterizeVolume_RayCast(grid, params, m_pJobManager);
        }
        // 5. The visibility job.
        SupportForestGenerator_GroundVisibilityJob job;
        job.m_pSampler = &sampler;
        job.m_pGenerator = this;
        job.m_pGrid = bUseGrid ? &grid : nullptr;
        // The blend reaches less than one cell to either side, so reading 1.1 cells up keeps its
        // samples above the ground plane when up is a grid axis. Cells of 0.5 give an offset of
        // 0.55.
        job.m_fGridOffset = 1.1f * fCellSize;
        job.m_fFootRadius = m_fDiscRadius;
        job.m_fPostRadius = m_fPostRadius;
        job.m_fFootHeight = m_fDiscHeight;
        ProgressMonitor* pProgress = m_pProgress;
        // Returning false asks the job to stop. The monitor pointer is copied into the lambda, and
        // without a monitor the job runs to its end.
        const JobProgressFunction progress = [pProgress](unsigned nDone, unsigned nTotal) {
            if (pProgress == nullptr) {
                return true;
            }
            pProgress->SetProgress(nDone, nTotal);
            return !pProgress->IsCancelled();
        };
        // The size check guards the indexing below, which reads one flag per sample.
        if (m_pJobManager->RunJob(&job, &progress) && job.m_vVisible.size() == vSamples.size()) {
            vKeep = job.m_vVisible;
        }
    } else {
        for (size_t i = 0; i < vSamples.size(); ++i) {
            // This loop runs on one thread, so a single scratch mesh in the generator can be
            // reused for each sample.
            vKeep[i] = IsGroundSampleVisible(vSamples[i].vPosition, m_fDiscRadius, m_fPostRadius, m_fDiscHeight,
                                             &m_ScratchMesh)
                           ? 1
                           : 0;
        }
    }
    // 6.
    for (size_t i = 0; i < vSamples.size(); ++i) {
        if (vKeep[i] != 0) {
            vPoints.push_back(vSamples[i].vPosition);
        }
    }
}

// Tells whether a foot with radius r1 at the bottom, r2 at the top and height h can stand at
// vSample. The tests run from cheap to costly: bed region, box against the octree, then the foot's
// mesh against the object. pMesh is scratch space whose content is lost; concurrent callers need
// separate meshes, and null makes the call use a local one.
bool SupportForestGenerator::IsGroundSampleVisible(const V3f& vSample, float r1, float r2, float h,
                                                   VFTriangleMesh* pMesh)
{
    // 1.
    if (!IsInBedRegion(vSample, r1)) {
        return false;
    }
    // 2. The box of the foot.
    const V3f vUp = UpAxis();
    const V3f vDiag = m_GroundFrame.GetAxisX() + m_GroundFrame.GetAxisY();
    // The small lift keeps the underside of the foot off the ground plane, so an object face lying
    // exactly in that plane does not count as a hit.
    const V3f P0 = vSample + vUp * 0.001f;
    const V3f P1 = P0 + vUp * h;
    const V3f vCorners[5] = {P0 - vDiag * r1, P0 + vDiag * r1, P0 - vUp * 0.0001f, P1 - vDiag * r2, P1 + vDiag * r2};
    // The box starts inverted, so the first corner sets both of its limits.
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    for (const V3f& c : vCorners) {
        for (int k = 0; k < 3; ++k) {
            box.Min[k] = std::min(box.Min[k], c[k]);
            box.Max[k] = std::max(box.Max[k], c[k]);
        }
    }
    // 3.
    IMeshOctree& octree = m_pSurface->GetOctree();
    // Nothing of the object lies in the box, so the mesh test can be skipped.
    if (!octree.TestBoxIntersection(box)) {
        return true;
    }
    // 4. The foot volume against the object.
    VFTriangleMesh temporary;
    VFTriangleMesh& mesh = (pMesh != nullptr) ? *pMesh : temporary;
    // The mesh may still hold the foot of an earlier sample, which would otherwise be tested again
    // here.
    mesh.Clear(true);
    GeneralizedCylinderGenerator foot;
    foot.m_nSlices = 16;
    GeneralizedCylinderGenerator::Section section;
    section.vAxisA = m_GroundFrame.GetAxisX();
    section.vAxisB = m_GroundFrame.GetAxisY();
    section.vOrigin = P0;
    section.fRadius = r1;
    foot.m_vSections.push_back(section);
    section.vOrigin = P1;
    section.fRadius = r2;
    foot.m_vSections.push_back(section);
    foot.Generate(mesh);
    return !octree.TestMeshIntersection(&mesh, true);
}

// ---- the ground visibility job ---------------------------------------------------------

void SupportForestGenerator_GroundVisibilityJob::Begin()
{
    // One byte per sample lets blocks write their own entries side by side without a lock; a
    // bit-packed vector would not allow that.
    m_vVisible.assign(NumBlocks(), 0);
}

unsigned SupportForestGenerator_GroundVisibilityJob::NumBlocks()
{
    return (m_pSampler != nullptr) ? static_cast<unsigned>(m_pSampler->GetSamples().size()) : 0u;
}

void SupportForestGenerator_GroundVisibilityJob::MakeBlockData(std::shared_ptr<IBlockData>& pData)
{
    pData = std::make_shared<SupportForestGenerator_GroundVisibilityJob_Data>();
}

void SupportForestGenerator_GroundVisibilityJob::ProcessBlock(IBlockData* pData, unsigned nBlock)
{
    // Without a sampler Begin sizes the flags to zero, so this test also protects the sampler
    // access below.
    if (nBlock >= m_vVisible.size() || m_pGenerator == nullptr) {
        return;
    }
    const V3f& p = m_pSampler->GetSamples()[nBlock].vPosition;
    if (m_pGrid != nullptr) {
        // The volume test comes first because one read can spare building and intersecting a foot
        // mesh.
        const V3f vRead = p + m_pGenerator->m_GroundFrame.GetZAxis() * m_fGridOffset;
        // Inside cells hold -1, so -1 means all eight cells around the point
        // are inside. The blend of eight weights can miss -1 by a rounding
        // step, which must not let a foot deep inside the object through.
        if (m_pGrid->TrilinearValue(vRead) <= -1.0f + kGridRounding) {
            m_vVisible[nBlock] = 0;
            return;
        }
    }
    // Data of another type or null gives a null mesh, and the visibility test then falls back on
    // its local one.
    auto* pBlockData = dynamic_cast<SupportForestGenerator_GroundVisibilityJob_Data*>(pData);
    VFTriangleMesh* pMesh = (pBlockData != nullptr) ? &pBlockData->m_Mesh : nullptr;
    m_vVisible[nBlock] =
        m_pGenerator->IsGroundSampleVisible(p, m_fFootRadius, m_fPostRadius, m_fFootHeight, pMesh) ? 1 : 0;
}

}  // namespace xgm
