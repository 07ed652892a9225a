/*
 * Finds the parts of a surface that need support, has a BasicOverhang and its generator plan the
 * posts, and keeps account of the support meshes inserted into the object's own mesh. Compute
 * places the base plane, collects overhanging triangles, drops enclosed ones and builds the
 * generator. Later edits go through RunEdit to that generator, and finished meshes come back
 * through AppendSupportGeometry. Support and object triangles share one mesh and differ only by
 * face group, so m_SupportGroups and the octree's group filter must both learn of each new group.
 * Edits fail until a surface is set and Compute has run.
 */
#include "Operators/OverhangTracker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Operators/BasicOverhang.h"
#include "Operators/OctreeFaceGroupFilter.h"
#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/Generic3DPrintPolicy.h"
#include "fabrication/ISupportGeometryGenerator.h"
#include "fabrication/StandardSupportPolicies.h"
#include "fabrication/SupportForestGenerator.h"
#include "fabrication/SupportPostGraph.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/IndexTagMapChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;

// A strut closer to horizontal than 7.5 degrees (its sine) is a horizontal strut.
constexpr float kHorizontalStrutSine = 0.13052619f;

// Installs a triangle filter on an octree for the length of a scope and
// clears it again on every way out.
class ScopedTriangleFilter
{
public:
    // Keeps a reference, so the octree must outlive the scope. The destructor sets null rather
    // than the former filter, so scopes on one octree must not be nested: the inner one would end
    // the outer one's filtering.
    ScopedTriangleFilter(IMeshOctree& octree, ITriangleFilter* pFilter) : m_Octree(octree)
    {
        m_Octree.SetTriangleFilter(pFilter);
    }
    ~ScopedTriangleFilter() { m_Octree.SetTriangleFilter(nullptr); }
    // A copy would clear the filter when it is destroyed, while the first object still relies on
    // it.
    ScopedTriangleFilter(const ScopedTriangleFilter&) = delete;
    ScopedTriangleFilter& operator=(const ScopedTriangleFilter&) = delete;

private:
    IMeshOctree& m_Octree;
};

// Signed distance from the origin along u, which must be of unit length for the result to be a
// length.
float Height(const V3f& p, const V3f& u)
{
    return p.Dot(u);
}

V3f BoxCenter(const Wm4::AxisAlignedBox3f& box)
{
    return V3f(0.5f * (box.Min[0] + box.Max[0]), 0.5f * (box.Min[1] + box.Max[1]), 0.5f * (box.Min[2] + box.Max[2]));
}

Frame3f PlaneFrame(const V3f& vOrigin, const V3f& vNormal)
{
    Frame3f frame(vOrigin);
    frame.SetFromNormal(vNormal);
    return frame;
}

// ---- overhangs inside enclosed pockets ---------------------------------------------------

// Directions spread evenly over the sphere (a Fibonacci spiral), fixed so
// that the result never depends on a seed.
const std::vector<V3f>& SphereDirections()
{
    // Built on the first call and shared afterwards; the initialisation of a function-local static
    // is thread-safe.
    static const std::vector<V3f> vDirections = [] {
        constexpr int kCount = 64;
        const float fGolden = static_cast<float>(M_PI * (3.0 - std::sqrt(5.0)));
        std::vector<V3f> v;
        v.reserve(kCount);
        for (int i = 0; i < kCount; ++i) {
            // Takes the middle of 64 equal slices of z: i = 0 gives 0.984375, i = 63 gives
            // -0.984375, and the step is 0.03125. Equal slices in z cover equal areas of the
            // sphere, and the poles themselves are never hit.
            const float z = 1.0f - (2.0f * static_cast<float>(i) + 1.0f) / static_cast<float>(kCount);
            // Radius of the circle at height z; the maximum with 0 keeps a rounding error from
            // reaching the square root as a negative number.
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            // Turning by the golden angle, about 137.5 degrees, from one point to the next keeps
            // neighbouring slices from lining up.
            const float a = fGolden * static_cast<float>(i);
            v.emplace_back(r * std::cos(a), r * std::sin(a), z);
        }
        return v;
    }();
    return vDirections;
}

// Whether the space just outside the triangle is closed in by the model all
// round: straight down meets the model, and out of the spread directions at
// most two get away (the ones an escape hole lets through). This is the
// cavity of a hollowed model; an open pocket, even a deep one, sees out
// through its mouth.
bool IsEnclosed(IMeshOctree& octree, const VFTriangleMesh& mesh, unsigned tID, const V3f& u, float fLift)
{
    constexpr int kMaxEscapes = 2;
    const V3f n = mesh.GetTriNormal(tID);
    // The start is lifted off the face along its normal, so that the rays leave from the space
    // outside and do not hit the triangle they start on.
    const V3f p = mesh.GetTriCentroid(tID) + n * fLift;
    V3f vHit;
    unsigned tHit = IMesh::InvalidID;
    // The cheapest test comes first: with nothing of the model below, the face is open to the bed
    // and the 64 rays are not needed.
    if (!octree.FindRayIntersection(p, -u, vHit, tHit)) {
        return false;
    }
    int nEscapes = 0;
    for (const V3f& d : SphereDirections()) {
        // The count rises only for rays that hit nothing, and the third such ray settles the
        // answer, so open faces usually finish early.
        if (!octree.FindRayIntersection(p, d, vHit, tHit) && ++nEscapes > kMaxEscapes) {
            return false;
        }
    }
    return true;
}

// Takes out of the overhang set every connected piece of it that lies in an
// enclosed pocket (judged on up to 16 of its triangles spread over the piece,
// by majority): a support post there could never be taken out of the print.
// The octree's triangle filter must already leave out support geometry.
void DropEnclosedOverhangs(IMeshOctree& octree, const VFTriangleMesh& mesh, const V3f& u, float fLift,
                           std::set<unsigned>& overhang)
{
    constexpr size_t kSamples = 16;
    // Holds the overhang triangles not yet assigned to a piece. It is a copy, because pieces are
    // erased from the overhang set while the loop runs.
    std::set<unsigned> unvisited = overhang;
    std::vector<unsigned> vPiece;
    std::vector<unsigned> vStack;
    while (!unvisited.empty()) {
        vPiece.clear();
        // Flood fill from the lowest remaining id over shared edges; triangles outside the
        // overhang set are not in unvisited and so bound the piece.
        vStack.assign(1, *unvisited.begin());
        unvisited.erase(unvisited.begin());
        while (!vStack.empty()) {
            const unsigned tID = vStack.back();
            vStack.pop_back();
            vPiece.push_back(tID);
            unsigned nNeighbours[3];
            mesh.GetTriNeighbourTris(tID, nNeighbours);
            for (unsigned tNext : nNeighbours) {
                // Erasing at the moment of pushing marks the triangle as taken, so it enters the
                // stack once even if several neighbours reach it.
                if (tNext != IMesh::InvalidID && unvisited.erase(tNext) != 0) {
                    vStack.push_back(tNext);
                }
            }
        }
        // The fill order depends on the connectivity; sorted ids make the choice of samples below
        // independent of it.
        std::sort(vPiece.begin(), vPiece.end());
        const size_t nSamples = std::min(kSamples, vPiece.size());
        size_t nEnclosed = 0;
        for (size_t k = 0; k < nSamples; ++k) {
            // Spaces the samples evenly over the sorted ids: for 40 triangles and 16 samples the
            // indices are 0, 2, 5, 7 and so on up to 37. A piece of 16 or fewer is tested
            // completely.
            if (IsEnclosed(octree, mesh, vPiece[k * vPiece.size() / nSamples], u, fLift)) {
                ++nEnclosed;
            }
        }
        // A strict majority is needed: of 16 samples 9 must be enclosed, and with 8 the piece
        // stays. The piece goes or stays as a whole, so no ragged remainder is left to support.
        if (2 * nEnclosed > nSamples) {
            for (unsigned tID : vPiece) {
                overhang.erase(tID);
            }
        }
    }
}

}  // namespace

OverhangTracker::OverhangTracker()
    : m_pJobManager(nullptr),
      m_bHaveBedBounds(false),
      m_nUnits(0),
      m_nSupportTagID(0),
      m_fWorldToSceneScale(1.0f),
      m_fOverhangAngleTolerance(25.0f),
      m_fContactTolerance(0.0001f),
      m_nResultCode(0),
      m_fMaxDraftAngle(45.0f),
      m_fDensity(0.75f),
      m_fLayerHeight(0.0f),
      m_fPostTopSize(0.0f),
      m_fPostBaseSize(0.0f),
      m_fPostTipHeight(0.0f),
      m_fPostTipSize(0.0f),
      m_fPostDiscHeight(0.0f),
      m_fPostDiscSize(0.0f),
      m_fObjectClearance(0.0f),
      m_fStrutDensity(0.0f),
      m_fVerticalOffset(0.0f),
      m_nPostResolution(16),
      m_nOptimizeRounds(50),
      m_bAllowTopSupport(true),
      m_vBasePoint(0.0f, 0.0f, 0.0f),
      m_vUpDirection(0.0f, 1.0f, 0.0f)
{
    const Wm4::AxisAlignedBox3f empty(0, 0, 0, 0, 0, 0);
    m_SurfaceBounds = empty;
    m_BedBoundsWorld = empty;
    m_BedBoundsScene = empty;
    // The policy has to exist before ResetSupportParameters, which dereferences it to replace the
    // zero lengths set above.
    m_pPolicy = std::make_shared<Generic3DPrintPolicy>(StandardFDMPolicy());
    ResetSupportParameters();
}

OverhangTracker::~OverhangTracker() = default;

// ---- configuration -----------------------------------------------------------------

void OverhangTracker::SetSurface(std::shared_ptr<GSurface> pSurface)
{
    // The group filter is tied to one mesh, and its excluded ids mean nothing in another, so each
    // surface gets a new one. The bounds are taken here once for IsOverBasePlane.
    m_pSurface = std::move(pSurface);
    if (!m_pSurface) {
        m_pFaceGroupFilter.reset();
        return;
    }
    m_SurfaceBounds = m_pSurface->GetOctree().GetBounds();
    m_pFaceGroupFilter = std::make_shared<OctreeFaceGroupFilter>(m_pSurface->GetMesh());
}

void OverhangTracker::SetWorldToSceneXForm(std::shared_ptr<ICoordinateXForm3<float>> pXForm, int nUnits)
{
    m_pWorldToSceneXForm = std::move(pXForm);
    DebugPrintf("Units are %s - scale is %f\n", GetUnitsName(nUnits).c_str(),
                GetUnitsConversionFactor(m_nUnits, nUnits));
    // Assigned after the message, whose conversion factor needs both the former unit and the new
    // one.
    m_nUnits = nUnits;
    m_fWorldToSceneScale = 1.0f;
    if (m_pWorldToSceneXForm) {
        // Measures the scale as the mapped length of a unit diagonal. A uniform factor of 2 gives
        // 2; unequal factors are blended, so 1, 2 and 3 along the axes give the root of 14/3,
        // about 2.16. Without a transform the scale is 1.
        V3f vDiagonal(1.0f, 1.0f, 1.0f);
        vDiagonal.Normalize();
        m_fWorldToSceneScale = m_pWorldToSceneXForm->MapVector(vDiagonal).Length();
    }
}

void OverhangTracker::SetBedBounds(const Wm4::AxisAlignedBox3f& box)
{
    // The world box is stored in any case, but the scene box needs the transform, so
    // SetWorldToSceneXForm has to come first. The scene box is computed here only and does not
    // follow a later change of transform.
    m_bHaveBedBounds = true;
    m_BedBoundsWorld = box;
    lgASSERT_AS(m_pWorldToSceneXForm, "m_pWorldToSceneXForm");
    if (m_pWorldToSceneXForm) {
        const V3f vMin = m_pWorldToSceneXForm->MapPoint(V3f(box.Min[0], box.Min[1], box.Min[2]));
        const V3f vMax = m_pWorldToSceneXForm->MapPoint(V3f(box.Max[0], box.Max[1], box.Max[2]));
        // The box constructor takes minimum and maximum in pairs per axis, not two corner points.
        m_BedBoundsScene = Wm4::AxisAlignedBox3f(vMin[0], vMax[0], vMin[1], vMax[1], vMin[2], vMax[2]);
    }
}

void OverhangTracker::SetBasePlanePoint(const V3f& vPoint)
{
    // Without a surface the origin stands in for the centre of the mesh.
    V3f c(0.0f, 0.0f, 0.0f);
    if (m_pSurface) {
        c = BoxCenter(m_pSurface->GetMesh()->GetBounds());
    }
    const V3f& u = m_vUpDirection;
    // Drops the centre onto the plane through vPoint and lowers it by the offset, converted to
    // scene units. With up +Y, centre (2, 5, 3), vPoint (9, 1, 9) and no offset the base point is
    // (2, 1, 3): only the height of vPoint matters.
    m_vBasePoint = c - u * (c - vPoint).Dot(u) - u * (m_fVerticalOffset * m_fWorldToSceneScale);
    m_BaseFrame = PlaneFrame(m_vBasePoint, u);
    // Remembered for Compute, which places the base plane anew. The height is stored without the
    // vertical offset because Compute subtracts that itself; including it here would apply it
    // twice.
    m_bHaveFloor = true;
    m_fFloorHeight = Height(vPoint, u);
}

void OverhangTracker::ResetSearchParameters()
{
    m_fOverhangAngleTolerance = 25.0f;
    m_fVerticalOffset = 0.0f;
}

float OverhangTracker::GetMillimetreScale() const
{
    return static_cast<float>(GetUnitsConversionFactor(m_nUnits, 3));
}

void OverhangTracker::ResetSupportParameters()
{
    // The policy's lengths are converted with the unit in force at this moment.
    // SetWorldToSceneXForm does not convert them again, so the reset has to follow a change of
    // unit for them to match it.
    const float k = GetMillimetreScale();
    const SupportGenPolicy& policy = *m_pPolicy;
    m_fMaxDraftAngle = 45.0f;
    m_fDensity = 0.75f;
    m_fLayerHeight = policy.GetLayerHeight() * k;
    m_fPostTopSize = policy.GetPostDiameter() * k;
    m_fPostBaseSize = policy.GetPostDiameter() * k;
    m_fPostTipHeight = policy.GetTipHeight() * k;
    m_fPostTipSize = policy.GetTipDiameter() * k;
    // Derived from the layer height just set, so the order of these lines matters: a layer of 0.2
    // gives a disc of 0.4.
    m_fPostDiscHeight = 2.0f * m_fLayerHeight;
    m_fPostDiscSize = policy.GetBaseDiscDiameter() * k;
    m_fObjectClearance = policy.GetObjectClearance() * k;
    m_fStrutDensity = 0.0f;
    m_nPostResolution = 16;
    m_nOptimizeRounds = 50;
    m_bAllowTopSupport = policy.GetAllowTopSupport();
}

void OverhangTracker::SetGeneratorFactory(GeneratorFactory factory)
{
    m_GeneratorFactory = std::move(factory);
}

// ---- parameters with ranges ------------------------------------------------------------

void OverhangTracker::SetOverhangAngleTolerance(float fDegrees)
{
    // The angle is measured from facing straight down. At 0 the cosine in Compute is 1 and no unit
    // normal can exceed it; near 90 almost every downward-facing triangle counts as overhang.
    m_fOverhangAngleTolerance = std::clamp(fDegrees, 0.0f, 90.0f);
}

void OverhangTracker::SetMaxDraftAngle(float fDegrees)
{
    m_fMaxDraftAngle = std::clamp(fDegrees, 10.0f, 70.0f);
}

void OverhangTracker::SetDensity(float f)
{
    m_fDensity = std::clamp(f, 0.0f, 1.0f);
}

void OverhangTracker::SetStrutDensity(float f)
{
    m_fStrutDensity = std::clamp(f, 0.0f, 1.0f);
}

void OverhangTracker::SetOptimizeRounds(int n)
{
    m_nOptimizeRounds = std::clamp(n, 0, 1000);
}

// ---- search ----------------------------------------------------------------------------

void OverhangTracker::Message(ProgressMonitor* pProgress, const char* pText)
{
    if (pProgress != nullptr) {
        pProgress->SetText(pText);
    }
}

void OverhangTracker::Reset()
{
    // Dropping the overhang also drops the tracker's way to the generator and its graph, so edits
    // return false until Compute has built a new one.
    m_SupportGroups.clear();
    m_pOverhang.reset();
}

void OverhangTracker::LoadTaggedSupportGroups()
{
    // A tag id of 0 means that supports are not tagged; the group set then holds only what
    // AppendSupportGeometry adds.
    if (m_nSupportTagID == 0 || !m_pSurface) {
        return;
    }
    // The tags live with the surface and outlast Reset, so supports that are already in the mesh
    // are recognised again after the group set has been emptied.
    for (uint32_t nGroup : m_pSurface->GetTagMap().GetIndices(m_nSupportTagID)) {
        m_SupportGroups.insert(static_cast<int>(nGroup));
    }
    if (m_pFaceGroupFilter) {
        m_pFaceGroupFilter->ExcludeGroups(m_SupportGroups);
    }
}

// Collects by face normal. A triangle qualifies when it faces down more steeply than the tolerance
// and lies wholly above the threshold; triangles of support groups never do.
void OverhangTracker::FindOverhangTriangles(float fCosT, float fThreshold, std::set<unsigned>& overhang) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const V3f& u = m_vUpDirection;
    // Ids can have gaps after removals, so the loop runs to the maximum id and tests each one.
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID) || m_SupportGroups.count(static_cast<int>(mesh.GetTriangleGroup(tID))) != 0) {
            continue;
        }
        const V3f n = mesh.GetTriNormal(tID);
        // At a tolerance of 25 degrees fCosT is about 0.906: a face pointing straight down gives 1
        // and is taken, one tilted 30 degrees from that gives 0.866 and is not. The negated
        // comparison also skips a normal that is NaN.
        if (!(-n.Dot(u) > fCosT)) {
            continue;
        }
        V3f v[3];
        mesh.GetTriVertices(tID, v);
        // The lowest corner decides, so a triangle that touches the base is left out even if the
        // rest of it rises away.
        const float fLowest = std::min(Height(v[0], u), std::min(Height(v[1], u), Height(v[2], u)));
        if (fLowest > fThreshold) {
            overhang.insert(tID);
        }
    }
}

// Adds what the face test misses: at the tip of a downward cone every side may be too steep to
// count, yet the vertex normal points down and the tip hangs free. All triangles around such a
// vertex are added, whatever their own normals.
void OverhangTracker::FindOverhangVertexTriangles(float fCosT, float fThreshold, std::set<unsigned>& overhang) const
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const V3f& u = m_vUpDirection;
    std::vector<unsigned> vTriangles;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        V3f p, n;
        mesh.GetVertex(vID, p, &n);
        // A normal that is not of unit length says nothing reliable.
        if (Height(p, u) <= fThreshold || std::fabs(n.Dot(n) - 1.0f) > 0.0001f || -n.Dot(u) <= fCosT) {
            continue;
        }
        vTriangles.clear();
        mesh.GetVertexTriangles(vID, vTriangles, false);
        for (unsigned tID : vTriangles) {
            // The first support triangle ends the walk round this vertex, and the triangles after
            // it are not added.
            if (m_SupportGroups.count(static_cast<int>(mesh.GetTriangleGroup(tID))) != 0) {
                break;
            }
            overhang.insert(tID);
        }
    }
}

// Rebuilds everything from the current surface and parameters; with a graph, the generator is
// given that as well. The order matters: base plane, known support groups, search, pocket test,
// generator. The change signal is emitted on both ways out, since Reset has already dropped the
// former supports.
int OverhangTracker::Compute(ProgressMonitor* pProgress, std::shared_ptr<SupportPostGraph> pGraph)
{
    Reset();
    Message(pProgress, "Initializing...");
    if (!m_pSurface) {
        m_SupportsChanged.Emit();
        return ResultNothingToSupport;
    }
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const V3f u = m_vUpDirection;
    // The searches compare dot products with this cosine, so no angle has to be computed per
    // triangle.
    const float fCosT = std::cos(m_fOverhangAngleTolerance * static_cast<float>(M_PI / 180.0));
    const float fOffset = m_fVerticalOffset * m_fWorldToSceneScale;

    const Wm4::AxisAlignedBox3f bounds = mesh.GetBounds();
    float hLow = std::min(Height(V3f(bounds.Min[0], bounds.Min[1], bounds.Min[2]), u),
                          Height(V3f(bounds.Max[0], bounds.Max[1], bounds.Max[2]), u));
    // An object floating above the bed stands on the bed, not on its own
    // lowest point; a bed above that point would cut into it and is ignored.
    if (m_bHaveFloor && m_fFloorHeight < hLow) {
        hLow = m_fFloorHeight;
    }
    // The point below the centre on the plane at height hLow - offset.
    const V3f c = BoxCenter(bounds);
    // With the object's low point at 0 and an offset of 0.5 the base plane lies at -0.5 and the
    // threshold at -0.4999. The underside at height 0 is then above the threshold and gets
    // support, whereas with no offset it would rest on the plane. The contact tolerance absorbs
    // rounding in a flat underside.
    m_vBasePoint = c - u * (Height(c, u) - hLow) - u * fOffset;
    const float fThreshold = hLow + m_fContactTolerance - fOffset;
    m_BaseFrame = PlaneFrame(m_vBasePoint, u);

    // Must come before the searches and the ray tests, which rely on the group set and on the
    // filter to leave out existing supports.
    LoadTaggedSupportGroups();

    std::set<unsigned> overhang;
    Message(pProgress, "Searching for Overhangs (T)...");
    // Both passes write to the same set, so a triangle found by its face and by a vertex counts
    // once.
    FindOverhangTriangles(fCosT, fThreshold, overhang);
    Message(pProgress, "Searching for Overhangs (V)...");
    FindOverhangVertexTriangles(fCosT, fThreshold, overhang);
    // Without octree contents every ray would miss and no pocket could be recognised, so the test
    // is left out.
    if (!overhang.empty() && !m_pSurface->GetOctree().IsEmpty()) {
        IMeshOctree& octree = m_pSurface->GetOctree();
        // Existing supports must be invisible to the rays; otherwise a face surrounded by posts
        // could look enclosed and lose its support. The filter goes at the end of this block.
        ScopedTriangleFilter filter(octree, m_pFaceGroupFilter.get());
        // The lift follows the size of the object: with a largest box side of 100 the rays start
        // 0.01 above the face.
        DropEnclosedOverhangs(octree, mesh, u, 0.0001f * BoxMaxDimension(bounds), overhang);
    }

    // The region is widened before its boundary loops are traced, so the loops enclose the grown
    // region and not the bare overhang.
    std::vector<unsigned> vRegion(overhang.begin(), overhang.end());
    MeshIndexUtil::ExpandByOneRings(mesh, vRegion);
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindROIBoundaryLoops(mesh, std::set<unsigned>(vRegion.begin(), vRegion.end()), vLoops);

    Message(pProgress, "Creating Support Generator...");
    m_pOverhang = std::make_shared<BasicOverhang>();
    // The region may be empty here; the returned code, read below, tells the cases apart.
    const int r = m_pOverhang->Initialize(m_pSurface, m_pPolicy, vRegion, vLoops, this, m_BaseFrame, pProgress,
                                          m_pJobManager, pGraph);

    // The checks run in order of precedence: too many samples wins over a too small object, and
    // that wins over nothing to support. The overhang object is kept whatever the result.
    int nResult = ResultCanGenerate;
    if (r == 3) {
        nResult = ResultTooManySamples;
    } else if (3.0f * m_fPostTopSize * m_fWorldToSceneScale > BoxMaxDimension(bounds)) {
        // Reached when three post tops side by side would exceed the largest box side: with a top
        // size of 4 and scale 1, any object less than 12 across.
        nResult = ResultTooSmall;
    } else if (r == 1 || r == 2) {
        nResult = ResultNothingToSupport;
    }
    m_SupportsChanged.Emit();
    return nResult;
}

int OverhangTracker::Update(ProgressMonitor* pProgress)
{
    m_nResultCode = Compute(pProgress, nullptr);
    return m_nResultCode;
}

bool OverhangTracker::RestoreFromGraph(std::shared_ptr<SupportPostGraph> pGraph)
{
    // The result code is stored as in Update, but the answer comes from the graph: true means that
    // there are supports, whatever the code says.
    m_nResultCode = Compute(nullptr, std::move(pGraph));
    return HasSupports();
}

std::shared_ptr<SupportPostGraph> OverhangTracker::GetSupportGraph() const
{
    // A graph without edges is reported as null, so callers need to test only the pointer.
    if (!m_pOverhang || !m_pOverhang->GetGenerator()) {
        return nullptr;
    }
    std::shared_ptr<SupportPostGraph> pGraph = m_pOverhang->GetGenerator()->GetSupportGraph();
    return (pGraph && !pGraph->vEdges.empty()) ? pGraph : nullptr;
}

bool OverhangTracker::HasSupports() const
{
    std::shared_ptr<SupportPostGraph> pGraph = GetSupportGraph();
    return pGraph && !pGraph->bIsEmpty;
}

int OverhangTracker::GenerateSupports(std::shared_ptr<SurfaceChange> pChange, ProgressMonitor* pProgress)
{
    if (!m_pOverhang) {
        return 0;
    }
    // Everything generated gathers in a change of its own, which joins the caller's as a single
    // entry when generation succeeds.
    auto pInner = std::make_shared<SurfaceChange>();
    if (m_pOverhang->GenerateGeometryInto(pInner, pProgress) && pChange) {
        pChange->AddChange(pInner);
    }
    return 0;
}

// Inserts one finished support mesh into the object's mesh under a new face group and brings the
// group set, the filter, the tags, the undo record and the octree up to date. Both the bulk
// generation and the single edits depend on it, and nGroupID is what the graph later stores as an
// edge's tag.
bool OverhangTracker::AppendSupportGeometry(const VFTriangleMesh& mesh, std::shared_ptr<SurfaceChange> pChange,
                                            int& nGroupID)
{
    if (!m_pSurface) {
        return false;
    }
    VFTriangleMesh& target = *m_pSurface->GetMesh();
    // The incoming mesh is const and the new group has to be written to its triangles, so a copy
    // is labelled and inserted.
    VFTriangleMesh copy(mesh);
    // A new id per mesh makes the group the identity of one support: removal finds all of its
    // triangles by this number alone.
    const unsigned g = target.AllocateGroupID();
    FaceGroupUtils::SetAllTrianglesGroup(copy, g);
    nGroupID = static_cast<int>(g);

    std::shared_ptr<MeshChange> pMeshChange;
    if (pChange) {
        // Nothing is removed; the empty removed part keeps the id bounds from
        // before the insertion, so that an undo leaves the mesh as it was.
        pMeshChange = std::make_shared<MeshChange>();
        pMeshChange->SetRemovedTriangles(target, std::vector<unsigned>(), nullptr);
    }
    IDMap vertexMap(IDMap::Dense);
    IDMap triangleMap(IDMap::Dense);
    // The copy's group goes in unchanged.
    IDMap groupMap(IDMap::Shift);
    groupMap.SetShift(0);
    IDMap group2Map(IDMap::Shift);
    group2Map.SetShift(0);
    // Fills the vertex and triangle maps from ids in the copy to ids in the target; the undo
    // record and the octree update below both read them.
    target.InsertMeshAtIDs(copy, vertexMap, &triangleMap, nullptr, &groupMap, &group2Map, false);

    // From here on the new triangles count as support, so the next search skips them and filtered
    // rays pass through them.
    m_SupportGroups.insert(nGroupID);
    if (m_pFaceGroupFilter) {
        m_pFaceGroupFilter->ExcludeGroup(g);
    }

    std::shared_ptr<FaceGroupTagChange> pTagChange;
    if (m_nSupportTagID != 0) {
        m_pSurface->GetTagMap().AddTag(m_nSupportTagID, g);
        pTagChange = std::make_shared<FaceGroupTagChange>();
        pTagChange->AddInsertedTag(m_nSupportTagID, g);
    }
    if (pChange) {
        // Has to follow the insertion, because it needs the filled maps and the target's new ids.
        pMeshChange->SetAddedPart(copy, target, vertexMap, triangleMap);
        // The tag record goes in ahead of the mesh record, the same order as in RemoveSupportAt.
        if (pTagChange) {
            pChange->AddChange(std::shared_ptr<ISurfaceChangeRecord>(pTagChange));
        }
        pChange->AddChange(pMeshChange);
    }

    IMeshOctree& octree = m_pSurface->GetOctree();
    // A filled octree is extended by the new triangles alone. An empty one is left alone: given
    // only the support, it would no longer report empty and yet lack the object.
    if (!octree.IsEmpty()) {
        std::vector<unsigned> vInserted;
        for (unsigned tID = 0; tID < copy.GetMaxTriangleID(); ++tID) {
            if (copy.IsTriangle(tID)) {
                const unsigned tNew = triangleMap.GetNew(tID);
                // Triangles that the map has no target id for are passed over; an invalid id must
                // not reach the octree.
                if (tNew != IMesh::InvalidID) {
                    vInserted.push_back(tNew);
                }
            }
        }
        octree.InsertTriangles(vInserted, target.GetMaxTriangleID());
    }
    return true;
}

void OverhangTracker::ApplyTransform(std::shared_ptr<MeshTransform> pTransform, bool bForward)
{
    if (!pTransform) {
        return;
    }
    pTransform->TransformPoint(m_BaseFrame.GetOrigin(), bForward);
    pTransform->TransformPoint(m_vBasePoint, bForward);
    if (m_pOverhang) {
        // The overhang holds a base frame of its own, so the origin is copied to keep the two in
        // step.
        m_pOverhang->GetBaseFrame().SetOrigin(m_BaseFrame.GetOrigin());
    }
}

void OverhangTracker::DrawRegionLoops(GeometryBuffer* pBuffer)
{
    if (m_pOverhang) {
        m_pOverhang->DrawRegionLoops(pBuffer);
    }
}

// ---- edits and queries ---------------------------------------------------------------------

bool OverhangTracker::IsOnSupport(unsigned tID) const
{
    // An invalid id, like a missing surface, gives false. Callers that negate the result therefore
    // treat a pick without a triangle as lying on the object.
    if (!m_pSurface || !m_pSurface->GetMesh()->IsTriangle(tID)) {
        return false;
    }
    return m_SupportGroups.count(static_cast<int>(m_pSurface->GetMesh()->GetTriangleGroup(tID))) != 0;
}

// Common frame for the edits that add geometry: checks that a generator exists, prepares it and
// runs the given function on it. It returns false without calling the function when there is no
// overhang, generator or surface.
bool OverhangTracker::RunEdit(const std::function<bool(SupportForestGenerator&)>& fEdit)
{
    if (!m_pOverhang || !m_pOverhang->GetGenerator() || !m_pSurface) {
        return false;
    }
    // Tracker parameters may have changed since the generator was built, so they are brought over
    // before each edit.
    m_pOverhang->SyncGeneratorParameters();
    // For the length of the edit, queries to the octree see the object without its supports, so
    // that a new post is not blocked by its neighbours.
    ScopedTriangleFilter filter(m_pSurface->GetOctree(), m_pFaceGroupFilter.get());
    return fEdit(*m_pOverhang->GetGenerator());
}

bool OverhangTracker::AddSupportAtPoint(const V3f& p, unsigned tID, std::shared_ptr<SurfaceChange> pChange)
{
    // Decides between branching off an existing support and starting a new one on the object. It
    // is read before the edit, which may itself change the mesh.
    const bool bOnSupport = IsOnSupport(tID);
    return RunEdit([&](SupportForestGenerator& gen) {
        return bOnSupport ? gen.AddBranchFromNode(p, pChange) : gen.AddSupportFromSurface(p, pChange);
    });
}

bool OverhangTracker::AddPost(const V3f& p, unsigned tID, const V3f& q, std::shared_ptr<SurfaceChange> pChange,
                              bool bSkipCheck)
{
    const bool bOnObject = !IsOnSupport(tID);
    return RunEdit([&](SupportForestGenerator& gen) {
        // The generator's flag asks for the check, the caller's asks to skip it, hence the
        // negation.
        return gen.AddSupportToGround(p, bOnObject, q, pChange, !bSkipCheck);
    });
}

bool OverhangTracker::IsNearlyHorizontal(const V3f& p, const V3f& q) const
{
    V3f d = q - p;
    // Coinciding points have no direction; they count as not horizontal, so AddStrut hands them to
    // the general method.
    if (d.Normalize() <= 0.0f) {
        return false;
    }
    // After normalising, the dot product is the sine of the angle above the horizontal. A rise of
    // 1 over a run of 10 gives 0.0995 and counts as horizontal; a rise of 2 gives 0.196 and does
    // not.
    return std::fabs(d.Dot(m_vUpDirection)) < kHorizontalStrutSine;
}

bool OverhangTracker::AddStrut(const V3f& p, unsigned tID, const V3f& q, unsigned uID,
                               std::shared_ptr<SurfaceChange> pChange, bool bSkipCheck)
{
    // Nearly level struts are built by the tracker itself, at one height; the others are left to
    // the generator.
    if (IsNearlyHorizontal(p, q)) {
        return AddHorizontalStrut(p, tID, q, uID, pChange, bSkipCheck);
    }
    const bool bPOnObject = !IsOnSupport(tID);
    const bool bQOnObject = !IsOnSupport(uID);
    return RunEdit([&](SupportForestGenerator& gen) {
        return gen.AddSupportBetweenPoints(p, bPOnObject, q, bQOnObject, pChange, !bSkipCheck);
    });
}

// Builds a level rod from p to the point above or below q at the same height, has the sink insert
// it and then records it in the graph. It gives up when an end on a support finds no post, when
// the rod is too short, when the way is blocked or when the sink refuses the mesh.
bool OverhangTracker::AddHorizontalStrut(const V3f& p, unsigned tID, const V3f& q, unsigned uID,
                                         std::shared_ptr<SurfaceChange> pChange, bool bSkipCheck)
{
    if (uID == IMesh::InvalidID) {
        return false;
    }
    const bool bPOnSupport = IsOnSupport(tID);
    const bool bQOnSupport = IsOnSupport(uID);
    return RunEdit([&](SupportForestGenerator& gen) {
        // The rod needs both the graph, to find posts and to be recorded in, and the sink, to be
        // inserted.
        if (!gen.m_pGraph || gen.m_pGeometrySink == nullptr) {
            return false;
        }
        SupportPostGraph& graph = *gen.m_pGraph;
        const V3f vUp = gen.m_GroundFrame.GetZAxis();
        const float r = gen.m_fPostRadius;
        // Both ends at p's height; an end on a support moves onto the axis of
        // the nearest post there (the pick lies on the post's skin).
        V3f a = p;
        // With p at height 10 and q at 9, b lies 1 above q. A start at 9 and an end at 10 would
        // shift b down by 1 instead, so it is always q's end that moves.
        V3f b = q + vUp * (gen.HeightAboveGround(p) - gen.HeightAboveGround(q));
        const auto onPost = [&](V3f& e) {
            std::vector<V3f> vCrossings;
            graph.FindPostCrossings(e, vCrossings, 3.0f * r, vUp);
            if (vCrossings.empty()) {
                return false;
            }
            V3f vBest = vCrossings.front();
            for (const V3f& c : vCrossings) {
                // Squared lengths give the same order as lengths and save the roots.
                if ((c - e).SquaredLength() < (vBest - e).SquaredLength()) {
                    vBest = c;
                }
            }
            e = vBest;
            return true;
        };
        // Only ends on a support are moved; an end on the object stays where it was picked. The
        // call changes a and b, so the rod has to be measured after this line.
        if ((bPOnSupport && !onPost(a)) || (bQOnSupport && !onPost(b))) {
            return false;
        }
        const V3f vRod = b - a;
        const float fLength = vRod.Length();
        // The length must exceed one post diameter. Written as a negation, so that a NaN length is
        // refused too.
        if (!(fLength > 2.0f * r)) {
            return false;
        }
        if (!bSkipCheck) {
            // Ends on the object are tested two post radii short of it.
            const V3f vDir = vRod / fLength;
            const float fInset = 2.0f * r;
            const V3f a0 = bPOnSupport ? a : a + vDir * fInset;
            const V3f b0 = bQOnSupport ? b : b - vDir * fInset;
            // The insets can use up the rod: with both ends on the object and a length of 3.5
            // radii they overlap by half a radius, the product turns negative and the strut is
            // refused. Two object ends thus need more than 4 radii when the check is on.
            if ((b0 - a0).Dot(vDir) <= 0.0f ||
                gen.IsSegmentBlocked(a0, b0, SupportForestGenerator::RodSegment, -1.0f)) {
                return false;
            }
        }
        VFTriangleMesh mesh;
        // The rod is a quarter thinner than the post radius, equally at both ends.
        gen.AppendRod(a, b, 0.75f * r, 0.75f * r, mesh);
        int nID = SupportPostGraph::InvalidTag;
        // The sink comes before the graph, so a refused mesh leaves no nodes or edge behind. On
        // success nID holds the face group of the rod.
        if (!gen.m_pGeometrySink->GenerateGeometry(mesh, pChange, nID)) {
            return false;
        }
        const SupportPostGraph::NodeHandle hA = graph.AddNode(a, r);
        hA->bIsObject = !bPOnSupport;
        const SupportPostGraph::NodeHandle hB = graph.AddNode(b, r);
        hB->bIsObject = !bQOnSupport;
        const SupportPostGraph::EdgeHandle itEdge = graph.AddEdge(hA, hB, false);
        // Kind 0 is used only when both ends sit on supports; one end on the object is enough for
        // kind 1.
        itEdge->nKind = bPOnSupport && bQOnSupport ? 0 : 1;
        // Ties the edge to its triangles: RemoveSupportAt looks up the edge by the face group of
        // the picked triangle.
        itEdge->nTag = nID;
        return true;
    });
}

bool OverhangTracker::ExtendSupport(const V3f& p, unsigned tID, const V3f& q, unsigned uID,
                                    std::shared_ptr<SurfaceChange> pChange, bool bFlag)
{
    if (!m_pOverhang || !m_pOverhang->GetGenerator()) {
        return false;
    }
    // The rod must start on a support and end on some triangle, either of the object or of another
    // support.
    if (uID == IMesh::InvalidID || !IsOnSupport(tID)) {
        return false;
    }
    const bool bQOnSupport = IsOnSupport(uID);
    return RunEdit([&](SupportForestGenerator& gen) {
        // The last argument is true only when q lies on a support and bFlag is not set; for an end
        // on the object it is false whatever bFlag says.
        return gen.AddConnectorRod(p, q, !bQOnSupport, pChange, !bFlag && bQOnSupport);
    });
}

// Removes the support under the picked triangle; with nMode 1 also those that lead to it through
// the graph's parents. The mesh is changed at once, and pChange, when given, receives the records.
bool OverhangTracker::RemoveSupportAt(const V3f&, unsigned tID, std::shared_ptr<SurfaceChange> pChange, int nMode)
{
    if (!m_pOverhang || !m_pOverhang->GetGenerator() || !IsOnSupport(tID)) {
        return false;
    }
    // The surface needs no test of its own, because IsOnSupport returned true and does so only
    // with a surface.
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const int g = static_cast<int>(mesh.GetTriangleGroup(tID));
    // The picked group is always removed, even when there is no graph or no edge carries its tag.
    std::set<int> groups{g};
    std::shared_ptr<SupportPostGraph> pGraph = GetSupportGraph();
    if (nMode == 1 && pGraph) {
        auto itEdge = std::find_if(pGraph->vEdges.begin(), pGraph->vEdges.end(),
                                   [g](const SupportPostGraph::Edge& e) { return e.nTag == g; });
        if (itEdge != pGraph->vEdges.end()) {
            // Depth first up through the parents; every node is entered once,
            // so a damaged (cyclic) graph cannot hold the walk.
            std::vector<SupportPostGraph::NodeHandle> vStack{itEdge->hFrom};
            // Starts at the edge's from node: for a chain A to B to C with the edge B to C picked,
            // the walk begins at B and adds the edge A to B. Other branches that leave A or B are
            // not collected.
            std::set<const SupportPostGraph::Node*> visited{&*itEdge->hFrom};
            while (!vStack.empty()) {
                SupportPostGraph::NodeHandle hCur = vStack.back();
                vStack.pop_back();
                // Reversed, so that the first parent is walked first.
                for (auto it = hCur->vParents.rbegin(); it != hCur->vParents.rend(); ++it) {
                    SupportPostGraph::EdgeHandle hEdge = pGraph->FindEdge(*it, hCur);
                    // Only support groups go: an edge without a mesh, or a
                    // graph from a file whose tag names a group of the object
                    // itself, must not take the object's triangles with it.
                    if (hEdge != pGraph->vEdges.end() && m_SupportGroups.count(hEdge->nTag) != 0) {
                        groups.insert(hEdge->nTag);
                    }
                    // Only the node is guarded by the visited set; the edge above was already
                    // collected, so two edges that lead to the same parent are both removed.
                    if (visited.insert(&**it).second) {
                        vStack.push_back(*it);
                    }
                }
            }
        }
    }

    std::shared_ptr<FaceGroupTagChange> pTagChange;
    if (m_nSupportTagID != 0) {
        pTagChange = std::make_shared<FaceGroupTagChange>();
        for (int nGroup : groups) {
            // The tag goes with the group, so that LoadTaggedSupportGroups does not list a removed
            // support at the next search; the record keeps it for undo.
            m_pSurface->GetTagMap().RemoveTag(m_nSupportTagID, static_cast<uint32_t>(nGroup));
            pTagChange->AddRemovedTag(m_nSupportTagID, static_cast<uint32_t>(nGroup));
        }
    }
    std::vector<unsigned> vTriangles;
    for (int nGroup : groups) {
        FaceGroupUtils::GetGroupTriangles(mesh, static_cast<unsigned>(nGroup), vTriangles);
    }
    auto pMeshChange = std::make_shared<MeshChange>();
    // The triangles must be recorded while they are still in the mesh; Apply then takes them out.
    pMeshChange->SetRemovedTriangles(mesh, vTriangles, m_pSurface->GetPolygons());
    pMeshChange->Apply(*m_pSurface, true, true, true);
    // The removal itself does not depend on pChange; without one it is simply not recorded for the
    // caller.
    if (pChange) {
        if (pTagChange) {
            pChange->AddChange(std::shared_ptr<ISurfaceChangeRecord>(pTagChange));
        }
        pChange->AddChange(pMeshChange);
    }
    return true;
}

// For a pick on the object q is p unchanged. For a pick on a support q becomes the position of a
// nearby graph node, and the method returns false when the generator has no graph or finds no such
// node.
bool OverhangTracker::SnapToSupport(const V3f& p, unsigned tID, V3f& q, bool& bOnObject, bool& bSnapped)
{
    if (!m_pOverhang || !m_pOverhang->GetGenerator()) {
        return false;
    }
    bOnObject = !IsOnSupport(tID);
    if (bOnObject) {
        q = p;
        return true;
    }
    SupportForestGenerator& gen = *m_pOverhang->GetGenerator();
    bSnapped = gen.GetSupportGraph() != nullptr && gen.FindNearbyNodePosition(p, q);
    return bSnapped;
}

// Tells whether the ray meets the base plane near the object, so that a hit far out on the endless
// plane does not count.
bool OverhangTracker::IsOverBasePlane(const V3f& vOrigin, const V3f& vDirection, V3f& vHit)
{
    if (!m_BaseFrame.RayPlaneIntersection(vOrigin, vDirection, vHit, nullptr, 2)) {
        return false;
    }
    const Wm4::AxisAlignedBox3f& b = m_SurfaceBounds;
    // Centre of the box face at minimum Y, from the bounds stored by SetSurface.
    const V3f vBottom(0.5f * (b.Min[0] + b.Max[0]), b.Min[1], 0.5f * (b.Min[2] + b.Max[2]));
    const V3f vDiagonal(b.Max[0] - b.Min[0], b.Max[1] - b.Min[1], b.Max[2] - b.Min[2]);
    // The reach is half the box diagonal: a box of 6 by 2 by 3 has a diagonal of 7, so hits less
    // than 3.5 from the bottom centre count.
    return (vHit - vBottom).Length() < 0.5f * vDiagonal.Length();
}

}  // namespace xgm
