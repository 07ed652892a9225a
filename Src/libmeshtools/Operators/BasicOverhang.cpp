/*
 * Prepares a support generator for a region of a surface and later runs it to produce support
 * geometry as a surface change. Initialize either samples the region for tip points or takes over
 * a ready graph, and both ways lead through CreateGenerator. GenerateGeometry then copies the
 * tracker's current settings into the generator and runs it, so Initialize has to come first. The
 * empty flag links the two stages: when sampling finds nothing to support, generation returns
 * null. Tracker lengths are multiplied by the world-to-scene scale before the generator sees them.
 */
#include "Operators/BasicOverhang.h"

#include <cmath>
#include <set>

#include "Operators/OTGeomGenAdapter.h"
#include "Operators/OverhangTracker.h"
#include "base/ProgressMonitor.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportGenPolicy.h"
#include "fabrication/SupportPostGraph.h"
#include "geometry/GeometryBuffer.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshPointSampler.h"
#include "mesh_processing/MeshUtilsMeasures.h"

namespace xgm {

namespace {

// Beyond this estimated sample count the search gives up (result 3).
constexpr double MaxEstimatedSamples = 100000.0;

// Lets callers report progress without testing for a missing monitor themselves.
void Message(ProgressMonitor* pProgress, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetText(pText);
    }
}

}  // namespace

BasicOverhang::BasicOverhang() : m_pTracker(nullptr), m_bEmpty(false) {}

BasicOverhang::~BasicOverhang() = default;

int BasicOverhang::Initialize(std::shared_ptr<GSurface> pSurface, std::shared_ptr<SupportGenPolicy> pPolicy,
                              const std::vector<unsigned>& vRegionTriangles,
                              const std::vector<std::vector<unsigned>>& vRegionLoops, OverhangTracker* pTracker,
                              const Frame3f& baseFrame, ProgressMonitor* pProgress, IParallelJobManager* pJobManager,
                              std::shared_ptr<SupportPostGraph> pGraph)
{
    m_pSurface = std::move(pSurface);
    m_pPolicy = std::move(pPolicy);
    m_vRegionTriangles = vRegionTriangles;
    m_vRegionLoops = vRegionLoops;
    // The tracker is kept as a plain pointer and read again on each generation, so it must outlive
    // its use here.
    m_pTracker = pTracker;
    m_BaseFrame = baseFrame;
    // This comes before either path because CreateGenerator passes the adapter on as a raw
    // pointer. The member keeps it alive for the generator.
    m_pGeomGen = std::make_shared<OTGeomGenAdapter>(pTracker);
    if (pGraph) {
        // A given graph replaces sampling altogether, so the progress monitor is not used on this
        // path.
        return InitializeFromGraph(pGraph, pJobManager);
    }
    return InitializeFromSamples(pProgress, pJobManager);
}

void BasicOverhang::DrawRegionLoops(GeometryBuffer* pBuffer)
{
    if (pBuffer == nullptr || !m_pSurface) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    for (const std::vector<unsigned>& vLoop : m_vRegionLoops) {
        GeometryBuffer::Polyline& line = pBuffer->AppendLineLoop();
        for (unsigned vID : vLoop) {
            // Ids that are not in the mesh are skipped, so a loop may be drawn with fewer points
            // than it lists.
            if (mesh.IsVertex(vID)) {
                Wm4::Vector3f p;
                mesh.GetVertex(vID, p);
                line.vPoints.push_back(p);
            }
        }
    }
}

Wm4::Vector3f BasicOverhang::GetFirstLoopPoint(Wm4::Vector3f* pAlso)
{
    // The origin is the answer when there is no surface, no loop, an empty first loop or a first
    // vertex that is not in the mesh.
    Wm4::Vector3f p(0.0f, 0.0f, 0.0f);
    if (m_pSurface && !m_vRegionLoops.empty() && !m_vRegionLoops.front().empty() &&
        m_pSurface->GetMesh()->IsVertex(m_vRegionLoops.front().front())) {
        m_pSurface->GetMesh()->GetVertex(m_vRegionLoops.front().front(), p);
    }
    if (pAlso != nullptr) {
        *pAlso = p;
    }
    return p;
}

std::vector<unsigned> BasicOverhang::GetRegionTriangles()
{
    return m_vRegionTriangles;
}

float BasicOverhang::WatershedHeightLimit() const
{
    if (!m_pPolicy || m_pTracker == nullptr) {
        return 0.0f;
    }
    // Two factors take the policy's limit to scene units: first the millimetre scale, then the
    // world-to-scene scale.
    return m_pPolicy->GetWatershedHeightLimit() * m_pTracker->GetMillimetreScale() *
           m_pTracker->GetWorldToSceneScale();
}

int BasicOverhang::InitializeFromSamples(ProgressMonitor* pProgress, IParallelJobManager* pJobManager)
{
    m_bEmpty = false;
    // Results 1 and 2 both set the empty flag: 1 means there was nothing to sample, 2 that
    // sampling gave no points.
    if (!m_pSurface || m_pTracker == nullptr) {
        m_bEmpty = true;
        return 1;
    }
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    MeshPointSampler sampler;
    sampler.SetMesh(&mesh);

    // The region less the triangles around its border vertices.
    std::set<unsigned> sampled(m_vRegionTriangles.begin(), m_vRegionTriangles.end());
    MeshIndexUtil::ContractByOneRings(mesh, sampled);

    Message(pProgress, "Sampling...");
    const float s = m_pTracker->GetWorldToSceneScale();
    const float fTop = m_pTracker->GetPostTopSize(false) * s;
    const float d = m_pTracker->GetDensity();
    // Three post diameters at density 0, a quarter of one at density 1.
    const float fSpacing = fTop * ((1.0f - d) * 3.0f + d * 0.25f);

    const std::vector<unsigned> vSampled(sampled.begin(), sampled.end());
    const double dArea = MeshUtils::ComputeArea(mesh, vSampled);
    const double dHalf = 0.5 * static_cast<double>(fSpacing);
    // Counts how many discs with the spacing as diameter would fill the area: area 100 at spacing
    // 2 gives 100 / pi, about 31.8. The test below is written as a negated comparison so that NaN,
    // as from zero area over zero spacing, is turned away too.
    const double dEstimate = dArea / (M_PI * dHalf * dHalf);
    // A spacing of zero (or a damaged size) estimates without bound.
    if (!(dEstimate <= MaxEstimatedSamples)) {
        return 3;
    }
    // The cast must follow the limit test, because converting a double too large for unsigned is
    // undefined behaviour.
    const unsigned nEstimate = static_cast<unsigned>(dEstimate);
    if (pProgress != nullptr) {
        pProgress->SetTextArgs(nEstimate, 0);
    }
    Message(pProgress, "Sampling (estimated %1)...");

    sampler.SetTriangles(sampled);
    sampler.Initialize(2.0f * fSpacing);
    if (m_pPolicy && m_pPolicy->GetSampleLocalMinima()) {
        // Every local minimum is kept; the watershed samples below are then
        // thinned against them. Minima are taken among the region's vertices.
        sampler.SetRejectNearby(false);
        sampler.AppendLocalMinimumVertices(fSpacing, 0.25f * fTop, m_pSurface->GetOctree(), m_BaseFrame, true,
                                           false);
        // Rejection has to be on again before the watershed call, or its samples would not be
        // thinned against the minima.
        sampler.SetRejectNearby(true);
    }
    // Contraction can leave a narrow region without triangles. That alone does not end the search
    // if local minima have already given samples.
    if (sampled.empty() && sampler.GetSamples().empty()) {
        m_bEmpty = true;
        return 1;
    }
    if (m_pPolicy && m_pPolicy->GetSampleHeightWatershed()) {
        // The tracker holds the angle in degrees, and the sampler is given radians.
        const float fAngle = m_pTracker->GetOverhangAngleTolerance() * static_cast<float>(M_PI / 180.0);
        sampler.Append_Uniform_HeightWatershed(fSpacing, m_BaseFrame, fAngle, nullptr, WatershedHeightLimit());
    }
    if (sampler.GetSamples().empty()) {
        m_bEmpty = true;
        return 2;
    }

    // The generator is made only once there are samples, and it must exist before the tips are
    // handed to it.
    CreateGenerator(pProgress, pJobManager);
    Message(pProgress, "Initializing Graph...");
    m_pGenerator->InitializeWithTips(sampler);
    // The monitor is the caller's and may not outlive this call.
    m_pGenerator->m_pProgress = nullptr;
    return 0;
}

int BasicOverhang::InitializeFromGraph(std::shared_ptr<SupportPostGraph> pGraph, IParallelJobManager* pJobManager)
{
    m_bEmpty = false;
    // This path needs a tracker as well, because CreateGenerator reads it without a test.
    CreateGenerator(nullptr, pJobManager);
    m_pGenerator->SetSupportGraph(std::move(pGraph));
    return 0;
}

void BasicOverhang::CreateGenerator(ProgressMonitor* pProgress, IParallelJobManager* pJobManager)
{
    // A factory set on the tracker takes precedence over the standard generator.
    m_pGenerator = m_pTracker->m_GeneratorFactory ? m_pTracker->m_GeneratorFactory()
                                                  : std::make_shared<SupportForestGenerator>();
    // Scene units per millimetre.
    m_pGenerator->m_fMillimetre = m_pTracker->GetWorldToSceneScale() * m_pTracker->GetMillimetreScale();
    m_pGenerator->m_pPolicy = m_pPolicy;
    m_pGenerator->m_pProgress = pProgress;
    m_pGenerator->m_pJobManager = pJobManager;
    m_pGenerator->m_pGeometrySink = m_pGeomGen.get();
    m_pGenerator->m_pSurface = m_pSurface;
    // Only the origin of the base frame survives. The axes are replaced by X, -Z and Y, a
    // right-handed set whose third axis is scene +Y however the base frame was turned.
    Frame3f groundFrame = m_BaseFrame;
    groundFrame.SetAxes(Wm4::Vector3f(1.0f, 0.0f, 0.0f), Wm4::Vector3f(0.0f, 0.0f, -1.0f),
                        Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    m_pGenerator->m_GroundFrame = groundFrame;
    if (m_pTracker->HasBedBounds()) {
        m_pGenerator->m_bUseBedRegion = true;
        m_pGenerator->m_BedRegion = m_pTracker->GetSceneBedBounds();
    }
    // Sizes are filled in here so that the generator already has them when it receives its tips or
    // graph.
    SyncGeneratorParameters();
}

void BasicOverhang::SyncGeneratorParameters()
{
    if (!m_pGenerator || m_pTracker == nullptr) {
        return;
    }
    const OverhangTracker& t = *m_pTracker;
    const float s = t.GetWorldToSceneScale();
    SupportForestGenerator& g = *m_pGenerator;
    g.m_pPolicy = m_pPolicy;
    g.m_fMaxDraftAngle = t.GetMaxDraftAngle();
    g.m_fLayerHeight = t.GetLayerHeight(false) * s;
    // The tracker gives full widths and the generator takes radii, hence the half: a post size of
    // 4 at scale 0.5 becomes radius 1. Tip and disc sizes are treated alike, but heights are only
    // scaled.
    g.m_fPostRadius = t.GetPostTopSize(false) * s * 0.5f;
    g.m_fTipRadius = t.GetPostTipSize(false) * s * 0.5f;
    g.m_fTipHeight = t.GetPostTipHeight(false) * s;
    g.m_fDiscRadius = t.GetPostDiscSize(false) * s * 0.5f;
    g.m_fDiscHeight = t.GetPostDiscHeight(false) * s;
    g.m_fClearance = t.GetObjectClearance(false) * s;
    g.m_nMeshSides = static_cast<uint32_t>(t.GetPostResolution());
    g.m_nOptimizeRounds = t.GetOptimizeRounds();
    // The root raises low densities: 0.25 becomes 0.5, while 0 and 1 stay as they are.
    g.m_fSurfaceSampleDensity = std::sqrt(t.GetDensity());
    g.m_bAllowTopSupport = t.GetAllowTopSupport();
}

std::shared_ptr<SurfaceChange> BasicOverhang::GenerateGeometry(ProgressMonitor* pProgress)
{
    if (m_bEmpty || !m_pGenerator) {
        return nullptr;
    }
    m_pGenerator->m_pProgress = pProgress;
    // Settings changed on the tracker since Initialize take effect here, but the tips are not
    // sampled again, so a new density does not alter their spacing.
    SyncGeneratorParameters();
    // A density of 0.5 gives 27.5, cut to 27. At zero or below, the generator keeps the threshold
    // it already has.
    const float x = m_pTracker->GetStrutDensity();
    if (x > 0.0f) {
        // Close to 50 rounds for a small density, 5 at 1.
        m_pGenerator->m_nStrutThreshold = static_cast<int32_t>((1.0f - x) * 50.0f + x * 5.0f);
    }
    auto pChange = std::make_shared<SurfaceChange>();
    m_pGenerator->Generate(pChange);
    // The progress monitor is the caller's: do not keep it past the call.
    m_pGenerator->m_pProgress = nullptr;
    // A run that recorded no changes is reported as null, so callers need only test the pointer.
    return pChange->GetChanges().empty() ? nullptr : pChange;
}

bool BasicOverhang::GenerateGeometryInto(std::shared_ptr<SurfaceChange> pChange, ProgressMonitor* pProgress)
{
    std::shared_ptr<SurfaceChange> pMade = GenerateGeometry(pProgress);
    if (!pMade) {
        return false;
    }
    // Without a change to add to, the geometry is still generated and the result is still true,
    // but the record of it is dropped.
    if (pChange) {
        pChange->AddChange(pMade);
    }
    return true;
}

}  // namespace xgm
