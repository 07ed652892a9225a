/*
 * Turns a library entry into a part that a drop tool accepts, working on a local copy that is
 * loaded, scaled, checked and then handed over. OnBeforeActivate picks the open or the solid route
 * by the tool's type, and both routes begin with LoadPartFor and end with HandOver. In between,
 * ComputeScale decides the factor and ScalePartMesh applies it; the open route also scales,
 * rebuilds and tests the boundary. Scaling has to come before the boundary tests, because these
 * compare lengths measured on the mesh with lengths measured in UV space. A failing step reports
 * through the tool and returns AbortAll, so nothing later sees a half-prepared part.
 */
#include "tools/PartLibraryInitializer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/DropSolidPartTool.h"
#include "EditTools/DropTool.h"
#include "Parts/BoundaryEmbedder.h"
#include "Parts/MeshPart.h"
#include "SceneGraph/DecalSO.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "platform/DebugOutput.h"

namespace fc {

namespace {

// A part whose largest side is not above this has nothing to fit.
constexpr float MinimumExtent = 1e-12f;
// The decal radius of a solid part.
constexpr float SolidPartDecalRadius = 0.001f;

// Scales the part mesh about the centre of the target's box.
void ScalePartMesh(xgm::MeshPart& part, const MeshSO& target, float fScale)
{
    // The pivot is the target's centre, not the part's, so a part lying off that centre also
    // shifts. With the centre at x = 10 and a factor of 2, a part vertex at x = 12 ends at x = 14.
    const Wm4::Vector3f vCentre = xgm::BoxCenter(target.GetSurface()->GetMesh()->GetBounds());
    MeshUtils::Scale(part.Mesh(), Wm4::Vector3f(fScale, fScale, fScale), vCentre);
}

}  // namespace

// The scale starts at FLT_MAX, the mark by which ComputeScale knows that no explicit scale was
// set.
PartLibraryInitializer::PartLibraryInitializer(std::shared_ptr<PartLibrary> pLibrary, PartLibrary::PartHandle hPart,
                                               const xgm::Frame3f& placement)
    : m_pLibrary(std::move(pLibrary)), m_hPart(hPart), m_Placement(placement), m_fScale(FLT_MAX)
{
}

int32_t PartLibraryInitializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    if (pTool == nullptr) {
        return AbortAll;
    }
    // The type only selects the route; LoadPartFor still checks the real class with a dynamic
    // cast.
    switch (pTool->GetType()) {
    case ToolTypeId::DragDrop:
        return InitializeOpenPart(pTool);
    case ToolTypeId::DragDropSolid:
        return InitializeSolidPart(pTool);
    default:
        return AbortAll;
    }
}

// Dereferences the library without a test, so it may run only after LoadPartFor has found the
// library non-null. A missing icon is logged and returned as null, which does not stop the
// activation.
std::shared_ptr<xgm::Image> PartLibraryInitializer::LoadIcon()
{
    std::shared_ptr<xgm::Image> pIcon = m_pLibrary->GetPartIcon(m_hPart);
    if (pIcon == nullptr) {
        xgm::DebugOutput("[PartLibraryInitializer::InitializeTool] Warning: could not get part icon");
    }
    return pIcon;
}

// An explicit scale is returned as it is, without looking at the part's extent. Otherwise a target
// of 30 x 60 x 90 has a mean side of 60, a quarter of that is 15, and a part whose largest side is
// 5 gets the factor 3.
bool PartLibraryInitializer::ComputeScale(const xgm::MeshPart& part, const MeshSO& target, float& fScale) const
{
    if (m_fScale != FLT_MAX) {
        fScale = m_fScale;
        return true;
    }
    // The part's largest side becomes a quarter of the target's mean side. A
    // part without extent (or without vertices) cannot be fitted.
    const float fLargest = part.Mesh().GetVertexCount() > 0 ? xgm::BoxMaxDimension(part.Mesh().GetBounds()) : 0.0f;
    // The negated comparison also turns away a NaN extent, which a plain "not above" test would
    // let through. This keeps the division below from a zero or undefined divisor.
    if (!(fLargest > MinimumExtent) || !std::isfinite(fLargest)) {
        return false;
    }
    const Wm4::AxisAlignedBox3f targetBox = target.GetSurface()->GetMesh()->GetBounds();
    const float fMean =
        (xgm::BoxDimension(targetBox, 1) + xgm::BoxDimension(targetBox, 0) + xgm::BoxDimension(targetBox, 2)) / 3.0f;
    fScale = fMean * 0.25f / fLargest;
    // A target box without size gives a factor of 0, which would collapse the part to a point, so
    // it counts as a failure too.
    return std::isfinite(fScale) && fScale > 0.0f;
}

template <class TDrop>
std::shared_ptr<TDrop> PartLibraryInitializer::LoadPartFor(const std::shared_ptr<Tool>& pTool, xgm::MeshPart& part,
                                                           std::shared_ptr<xgm::Image>& pIcon)
{
    const auto pDrop = std::dynamic_pointer_cast<TDrop>(pTool);
    if (pDrop == nullptr) {
        pTool->ReportFatalError(WrongTool);
        return nullptr;
    }
    // The order of the tests matters: the library is checked for null before GetPart is called on
    // it, and the part is loaded only once a target is known. The callers rely on this and use the
    // target without testing it again.
    if (m_pLibrary == nullptr || pDrop->GetTargetSO() == nullptr || !m_pLibrary->GetPart(m_hPart, part)) {
        pTool->ReportFatalError(MissingEntry);
        return nullptr;
    }
    pIcon = LoadIcon();
    return pDrop;
}

template <class TDrop>
int32_t PartLibraryInitializer::HandOver(TDrop& drop, xgm::MeshPart& part, float fRadius,
                                         const std::shared_ptr<xgm::Image>& pIcon)
{
    if (const std::shared_ptr<DecalSO> pDecal = drop.GetDecal()) {
        pDecal->SetFrame(m_Placement);
        pDecal->SetRadius(fRadius);
    }
    // Without a library icon the part keeps whatever icon it was loaded with. The icon must be set
    // before SetPart, which receives the part.
    if (pIcon != nullptr) {
        part.m_pIcon = pIcon;
    }
    if (drop.SetPart(part, m_pLibrary) == 0) {
        drop.ReportFatalError(PartRefused);
        return AbortAll;
    }
    return Continue;
}

int32_t PartLibraryInitializer::InitializeOpenPart(const std::shared_ptr<Tool>& pTool)
{
    xgm::MeshPart part;
    std::shared_ptr<xgm::Image> pIcon;
    const std::shared_ptr<DropTool> pDrop = LoadPartFor<DropTool>(pTool, part, pIcon);
    if (pDrop == nullptr) {
        return AbortAll;
    }
    const std::shared_ptr<MeshSO> pTarget = pDrop->GetTargetSO();

    float s = 1.0f;
    if (!ComputeScale(part, *pTarget, s)) {
        pTool->ReportFatalError(EmptyLoop);
        return AbortAll;
    }
    // A factor of exactly 1 leaves the stored vertices untouched, so no rounding creeps in.
    if (s != 1.0f) {
        ScalePartMesh(part, *pTarget, s);
    }

    xgm::PartBoundary& boundary = part.m_Boundary;
    if (!boundary.m_vUVs.empty()) {
        // The UVs get the same factor as the mesh; otherwise the length ratio and the decal radius
        // below would refer to the unscaled part.
        boundary.ScaleUVs(s, s);
    } else {
        // A part stored without boundary UVs: its first boundary loop with the
        // UVs of that loop's vertices.
        const bool bHasUVs = part.Mesh().HasUVSet(0);
        if (bHasUVs) {
            // Scaling about (0, 0) keeps the UV origin in place, and the origin is what the box
            // test and the radius are measured from.
            MeshUtils::ScaleUVs(part.Mesh(), 0, Wm4::Vector2f(s, s), Wm4::Vector2f(0.0f, 0.0f));
        }
        boundary = xgm::PartBoundary();
        boundary.SetFirstLoop(part.Mesh());
        xgm::BoundaryEmbedder embedder;
        embedder.SetBoundary(&boundary);
        if (!embedder.EmbedExact(part.Mesh())) {
            // A loop the mesh's UVs do not cover has no UVs at all, rather
            // than some filled and the rest zero.
            boundary.m_vUVs.clear();
            boundary.m_vNormals.clear();
        }
        // The mesh's own UV set has done its work once the boundary is embedded, so clearing it
        // must stay after EmbedExact.
        if (bHasUVs) {
            part.Mesh().ClearUVSet(0);
        }
        if (part.Surface().GetPolygons() != nullptr) {
            part.Surface().GetPolygons()->Clear();
        }
    }

    if (!boundary.HasValidUVs()) {
        pTool->ReportFatalError(NoUVs);
        return AbortAll;
    }
    Wm4::AxisAlignedBox2f uvBox;
    boundary.GetUVBounds(uvBox);
    // Touching the edge of the box counts as inside. A box from 1 to 3 in U is refused, one from 0
    // to 3 passes, and NaN bounds fail because of the negated form.
    if (!(uvBox.Min[0] <= 0.0f && uvBox.Max[0] >= 0.0f && uvBox.Min[1] <= 0.0f && uvBox.Max[1] >= 0.0f)) {
        pTool->ReportFatalError(OriginOutsideUVs);
        return AbortAll;
    }
    if (boundary.m_vLoop.empty()) {
        pTool->ReportFatalError(EmptyLoop);
        return AbortAll;
    }
    // Must precede GetLoopLength3D, which measures the loop on the vertices of this mesh.
    if (!boundary.AreLoopVerticesValid(part.Mesh())) {
        pTool->ReportFatalError(InvalidLoopVertex);
        return AbortAll;
    }

    const float fLength3D = boundary.GetLoopLength3D(part.Mesh());
    const float fLengthUV = boundary.GetUVLoopLength();
    const float fRatio = fLength3D / fLengthUV;
    // A loop of length 12 with a UV length of 2 gives a ratio of 6 and asks the user; with a UV
    // length of 4 the ratio is 3 and no question comes up.
    if (fRatio > 5.0f || fRatio < 0.2f) {
        xgm::DebugPrintf("Perim 3D: %f  UV: %f\n", fLength3D, fLengthUV);
        if (!pTool->ReportAbortContinueError(InconsistentLengths)) {
            return AbortAll;
        }
    }

    // The decal reaches as far as the boundary UV farthest from the origin: UVs at (1, 0) and (3,
    // 4) give a radius of 5.
    float fRadius = 0.0f;
    for (const Wm4::Vector2f& uv : boundary.m_vUVs) {
        fRadius = std::max(fRadius, uv.Length());
    }
    return HandOver(*pDrop, part, fRadius, pIcon);
}

int32_t PartLibraryInitializer::InitializeSolidPart(const std::shared_ptr<Tool>& pTool)
{
    xgm::MeshPart part;
    std::shared_ptr<xgm::Image> pIcon;
    const std::shared_ptr<DropSolidPartTool> pDrop = LoadPartFor<DropSolidPartTool>(pTool, part, pIcon);
    if (pDrop == nullptr) {
        return AbortAll;
    }
    const std::shared_ptr<MeshSO> pTarget = pDrop->GetTargetSO();

    float s = 1.0f;
    // The hint takes precedence over both the automatic fit and a scale given through SetScale,
    // since ComputeScale is not called on this branch. Without a tool manager the stored size is
    // used unchanged.
    if (part.m_bFixedSizeHint) {
        // Stored in millimetres.
        const std::shared_ptr<ToolManager> pManager = pTool->GetToolManager();
        s = pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0f;
    } else if (!ComputeScale(part, *pTarget, s)) {
        pTool->ReportFatalError(EmptyLoop);
        return AbortAll;
    }
    if (s != 1.0f) {
        ScalePartMesh(part, *pTarget, s);
    }

    return HandOver(*pDrop, part, SolidPartDecalRadius, pIcon);
}

}  // namespace fc
