// The print tool's analyses of its first selected object: the strength
// colours, the layers' too small and too thin contours, where it touches the
// bed and its mass properties.

#include <cfloat>
#include <limits>

#include "SceneGraph/MeshSO.h"
#include "Operators/MeshSliceAnalysis.h"
#include "fabrication/MeshStrengthAnalysis.h"
#include "mesh/core/LengthUnits.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "prx/model/PRXTool.h"
#include "wm4/Wm4Vector4.h"

#include "Core/ToolManager.h"

namespace prx {
namespace {

// Null stands for both a missing object and a missing surface, so callers need one test. The
// pointer is borrowed from the surface and must not be kept beyond it.
const xgm::VFTriangleMesh* MeshOf(const std::shared_ptr<fc::MeshSO>& pObject)
{
    if (pObject == nullptr || pObject->GetSurface() == nullptr) {
        return nullptr;
    }
    return pObject->GetSurface()->GetMesh();
}

}  // namespace

void PRXTool::ResetAnalyses()
{
    m_bStrengthValid = false;
    m_bStabilityAnalysisOn = false;
    m_bSlicingAnalysisOn = false;
    // Must come before the object changes: the saved colours are indexed by the vertex ids of the
    // old object's mesh, and RestoreAnalysisColors writes to whatever m_pAnalysisObject then
    // holds.
    RestoreAnalysisColors();
    m_pAnalysisObject = m_vSelectedObjects.empty() ? nullptr : m_vSelectedObjects.front();
}

// Measures nothing itself. Clearing the two valid flags makes the next getter run ComputeContacts
// or ComputeMassProperties, and later calls reuse that result.
void PRXTool::StartStabilityAnalysis()
{
    ResetAnalyses();
    m_bMassPropertiesValid = false;
    m_bContactsValid = false;
    m_bStabilityAnalysisOn = true;
    m_dVolume = 0.0;
}

void PRXTool::StartSlicingAnalysis()
{
    ResetAnalyses();
    m_bSlicingAnalysisOn = true;
    if (m_pAnalysisObject == nullptr || m_pAnalysisObject->GetSurface() == nullptr) {
        return;
    }
    const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
    const float fScale = pManager != nullptr ? float(pManager->GetSceneToWorldScale()) : 1.0f;
    m_pSliceAnalysis->SetSurface(m_pAnalysisObject->GetSurface(), fScale);
    m_pSliceAnalysis->ComputeDefaultParameters();
    // A millimetre in scene units.
    const int nUnits = pManager != nullptr ? pManager->GetSceneUnits() : 3;
    const float F = float(xgm::GetUnitsConversionFactor(3, nUnits));
    // Both values follow ComputeDefaultParameters, so that they replace its defaults, and precede
    // RebuildSlicer, so that it works with them. In a scene of centimetres F is 0.1, giving slices
    // of 0.025 and a smallest feature of 0.1.
    m_pSliceAnalysis->SetSliceHeight(0.25f * F);
    m_pSliceAnalysis->SetMinFeatureSize(F);
    m_pSliceAnalysis->RebuildSlicer();
}

void PRXTool::UpdateSliceAnalysis()
{
    if (m_pAnalysisObject == nullptr || m_pAnalysisObject->GetSurface() == nullptr) {
        return;
    }
    // A repair or hollowing gives the object a new surface: slice that one.
    if (m_pSliceAnalysis->GetSurface() != m_pAnalysisObject->GetSurface()) {
        // Only the surface is replaced: the scale chosen by StartSlicingAnalysis is handed back
        // unchanged, as the scene's units do not depend on the repair.
        m_pSliceAnalysis->SetSurface(m_pAnalysisObject->GetSurface(), m_pSliceAnalysis->GetScale());
    }
    const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
    m_pSliceAnalysis->Update(pManager != nullptr ? pManager->GetJobManager() : nullptr);
}

std::shared_ptr<xgm::MeshSliceAnalysis> PRXTool::GetSliceSet(bool bUpdate)
{
    if (bUpdate) {
        UpdateSliceAnalysis();
    }
    return m_pSliceAnalysis;
}

// Each call first updates the slices. An empty list can also mean that the analysis is off or its
// features are not valid yet, so it does not prove that the object has no warnings.
std::vector<PRXTool::SliceWarning> PRXTool::GetSliceWarnings()
{
    std::vector<SliceWarning> vWarnings;
    if (!m_bSlicingAnalysisOn) {
        return vWarnings;
    }
    const std::shared_ptr<xgm::MeshSliceAnalysis> pSlices = GetSliceSet(true);
    if (!pSlices->AreFeaturesValid()) {
        return vWarnings;
    }
    for (const xgm::MeshSliceAnalysis::Feature& feature : pSlices->GetFeatures()) {
        SliceWarning warning;
        warning.nKind = feature.nKind;
        warning.bClosed = feature.bClosed;
        for (unsigned i = 0; i < feature.Contour.VertexCount(); ++i) {
            warning.vPoints.push_back(feature.Contour.GetVertex(i));
        }
        vWarnings.push_back(std::move(warning));
    }
    return vWarnings;
}

// False comes only from a ComputeStrength that did not finish, and then neither the colours nor
// m_bStrengthValid change. Having no surface to analyse counts as success. The same three steps
// can be called one by one, in this order.
bool PRXTool::StartStrengthAnalysis(xgm::ProgressMonitor* pMonitor)
{
    if (!BeginStrengthAnalysis()) {
        return true;  // nothing to analyse
    }
    if (!ComputeStrength(pMonitor)) {
        return false;
    }
    ShowStrengthAnalysis();
    return true;
}

bool PRXTool::BeginStrengthAnalysis()
{
    ResetAnalyses();
    if (m_pAnalysisObject == nullptr || m_pAnalysisObject->GetSurface() == nullptr) {
        return false;
    }
    const std::shared_ptr<fc::ToolManager> pManager = GetToolManager();
    // Converting a length of 1 gives the factor from scene units to millimetres, so a scene in
    // centimetres gives 10.
    const float fScale = pManager != nullptr ? pManager->SceneToMillimeters(1.0f) : 1.0f;
    m_pStrengthAnalysis->SetSurface(m_pAnalysisObject->GetSurface(), fScale);
    return true;
}

bool PRXTool::ComputeStrength(xgm::ProgressMonitor* pMonitor) { return m_pStrengthAnalysis->ComputeStrength(pMonitor); }

void PRXTool::ShowStrengthAnalysis()
{
    m_bStrengthValid = true;
    // Saving has to precede colouring, or the strength colours would be kept as the object's own.
    // A repeated run is covered too, as BeginStrengthAnalysis restores the old colours through
    // ResetAnalyses.
    SaveAnalysisColors();
    SetVertexColorsFromStrength();
}

void PRXTool::SaveAnalysisColors()
{
    m_vSavedVertexColors.clear();
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_pAnalysisObject);
    if (pMesh == nullptr) {
        return;
    }
    // One entry per possible vertex id, so that restoring can look colours up by id. Ids without a
    // vertex keep the white filler, which is not written back while they stay unused.
    m_vSavedVertexColors.assign(pMesh->GetMaxVertexID(), {1.0f, 1.0f, 1.0f, 1.0f});
    Wm4::Vector4f c;
    for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
        if (pMesh->IsVertex(v)) {
            pMesh->GetVertexColor(v, c);
            m_vSavedVertexColors[v] = {c[0], c[1], c[2], c[3]};
        }
    }
}

void PRXTool::RestoreAnalysisColors()
{
    // An empty array means that nothing is saved, which makes repeated calls harmless.
    if (m_vSavedVertexColors.empty()) {
        return;
    }
    if (m_pAnalysisObject != nullptr && m_pAnalysisObject->GetSurface() != nullptr) {
        xgm::VFTriangleMesh& mesh = *m_pAnalysisObject->GetSurface()->GetMesh();
        // The box starts inside out, so the first vertex sets both of its ends. If no vertex is
        // restored it stays that way, and the test on Min and Max below keeps it out of the
        // object's bounds.
        Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        Wm4::Vector3f p;
        // Both limits are needed because the mesh may have changed since the colours were saved:
        // vertices with ids past the saved array keep their present colour, and saved entries past
        // the mesh's end are ignored.
        for (unsigned v = 0; v < mesh.GetMaxVertexID() && v < m_vSavedVertexColors.size(); ++v) {
            if (!mesh.IsVertex(v)) {
                continue;
            }
            const std::array<float, 4>& c = m_vSavedVertexColors[v];
            mesh.SetVertexColor(v, Wm4::Vector4f(c[0], c[1], c[2], c[3]));
            mesh.GetVertex(v, p);
            for (int k = 0; k < 3; ++k) {
                box.Min[k] = std::min(box.Min[k], p[k]);
                box.Max[k] = std::max(box.Max[k], p[k]);
            }
        }
        if (box.Min[0] <= box.Max[0]) {
            m_pAnalysisObject->AccumulateBounds(box);
        }
    }
    // Dropped even when the object has no surface any more, so that these colours cannot be
    // applied to the next analysis object.
    m_vSavedVertexColors.clear();
}

void PRXTool::SetVertexColorsFromStrength()
{
    xgm::DebugOutput("[StrengthTool::SetVertexColorsFromStrength] preprocessing...\n");
    if (m_pAnalysisObject == nullptr || m_pAnalysisObject->GetSurface() == nullptr) {
        return;
    }
    // StartStrengthAnalysis gave the analysis this object's surface.
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    m_pAnalysisObject->GetSurface()->GetMesh()->GetEdgeLengthStats(fMin, fMax, fAverage);
    Wm4::AxisAlignedBox3f box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
    // Of the three edge lengths only the average is used. The box goes in inside out, and unless
    // the call fills it the bounds are left alone.
    m_pStrengthAnalysis->ColorVerticesByStrength(fAverage, box);
    if (box.Min[0] <= box.Max[0]) {
        m_pAnalysisObject->AccumulateBounds(box);
    }
}

// Looks at the first selected object at the time of the call, not at m_pAnalysisObject. Without a
// mesh the default footprint is kept and marked valid, so it stays until the flag is cleared.
void PRXTool::ComputeContacts()
{
    if (m_bContactsValid) {
        return;
    }
    m_Contacts = ContactFootprint();
    const std::shared_ptr<fc::MeshSO> pObject = m_vSelectedObjects.empty() ? nullptr : m_vSelectedObjects.front();
    if (const xgm::VFTriangleMesh* pMesh = MeshOf(pObject)) {
        ComputeContactFootprint(*pMesh, m_Contacts);
    }
    m_ContactFrame = m_Contacts.frame;
    m_fContactTolerance = m_Contacts.fTolerance;
    m_bContactsValid = true;
}

const ContactFootprint& PRXTool::GetContacts()
{
    ComputeContacts();
    return m_Contacts;
}

void PRXTool::ComputeMassProperties()
{
    if (m_bMassPropertiesValid) {
        return;
    }
    m_dVolume = m_dSurfaceArea = 0.0;
    m_vCenterOfMass = m_vCenterOfMassTransformed = Wm4::Vector3d(0.0, 0.0, 0.0);
    // In Wm4 the argument true asks for the zero matrix, not the identity.
    m_mInertia = Wm4::Matrix3d(true);
    const std::shared_ptr<fc::MeshSO> pObject = m_vSelectedObjects.empty() ? nullptr : m_vSelectedObjects.front();
    const xgm::VFTriangleMesh* pMesh = MeshOf(pObject);
    if (pMesh != nullptr && pMesh->GetTriangleCount() > 0) {
        const xgm::XForm3d& X = m_PrintTransform.Pending;
        const xgm::XForm3d Xi = X.GetInverse();
        // Measured through the inverse, so volume, centre and inertia are those from before the
        // pending print transform. TransformPoint then carries the centre forward to where the
        // object stands now.
        MeshUtils::ComputeMassProperties(*pMesh, Xi, m_dVolume, m_vCenterOfMass, m_mInertia);
        m_vCenterOfMassTransformed = X.TransformPoint(m_vCenterOfMass);
        // The uniform scale of the inverse, read from the length of a transformed diagonal, which
        // rotation does not alter. If X doubles the size, the diagonal becomes (0.5, 0.5, 0.5), k
        // is 0.5, and a mesh area of 24 becomes 6. This relies on X scaling all axes alike.
        const double k = Xi.TransformVector(Wm4::Vector3d(1.0, 1.0, 1.0)).Length() / std::sqrt(3.0);
        m_dSurfaceArea = k * MeshUtils::ComputeArea(*pMesh) * k;
    }
    m_bMassPropertiesValid = true;
}

double PRXTool::GetVolume()
{
    ComputeMassProperties();
    return m_dVolume;
}

double PRXTool::GetSurfaceArea()
{
    ComputeMassProperties();
    return m_dSurfaceArea;
}

// Given in the space before the pending transform. Without triangles all three coordinates are
// NaN, which callers must test with an isnan check, as NaN never equals itself.
Wm4::Vector3d PRXTool::GetCentreOfMass()
{
    ComputeMassProperties();
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_vSelectedObjects.empty() ? nullptr : m_vSelectedObjects.front());
    if (pMesh == nullptr || pMesh->GetTriangleCount() == 0) {
        const double fNaN = std::numeric_limits<double>::quiet_NaN();
        return Wm4::Vector3d(fNaN, fNaN, fNaN);  // nothing to mark
    }
    return m_vCenterOfMass;
}

xgm::Frame3f PRXTool::GetContactFrame() { return GetContacts().frame; }

std::vector<Wm4::Vector2f> PRXTool::GetContactHull() { return GetContacts().vHull; }

// Unlike GetCentreOfMass, this gives the origin when there is no mesh. The reference is to a
// member, so a later recomputation changes what it shows.
const Wm4::Vector3d& PRXTool::GetCentreOfMassTransformed()
{
    ComputeMassProperties();
    return m_vCenterOfMassTransformed;
}

const Wm4::Matrix3d& PRXTool::GetInertia()
{
    ComputeMassProperties();
    return m_mInertia;
}

}  // namespace prx
