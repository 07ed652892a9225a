/*
 * Cuts a surface into pieces, flattens them to true area in the XZ plane, colours them by stretch
 * and lays them out. Validate runs three stages in order, ExtractElements, Parameterize and
 * PackElements, and a flag per stage lets finished work be skipped. A changed setting clears the
 * flag of the first stage it affects and of those after it. The stages pass their results on
 * through m_vElements, whose entries keep source triangle ids so that the 3-D shape can be fetched
 * again. A stop through the progress monitor makes a stage return false, and Validate then
 * discards everything.
 */
#include "Operators/SurfaceUnwrapper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "Operators/PrintBedOptimization.h"
#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/PlanarParameterization.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

namespace {

const Wm4::Vector4f kPlainColor(0.97f, 0.97f, 0.97f, 1.0f);
const Wm4::Vector4f kStretchedColor(0.83f, 0.07f, 0.07f, 1.0f);
// Lower bound of the stretch that gets the full colour. It keeps the divisor S - 1 in ColorElement
// at 0.05 or more, so nearly undistorted pieces do not show full red through tiny differences.
const float kMinColorScale = 1.05f;
// Upper bound of that stretch: vertices averaging 1.5 or more are fully coloured, however bad the
// worst one is.
const float kMaxColorScale = 1.5f;
const float kRetrySmoothing = 0.05f;
const float kFailedOffset = 0.001f;
const int kRotationSteps = 60;

bool Stopped(ProgressMonitor* pProgress) { return pProgress != nullptr && pProgress->IsCancelled(); }

// NaN counts as a change, so a setter given one drops the cached layout.
bool DiffersOrNaN(float a, float b)
{
    return a != b || std::isnan(a) || std::isnan(b);
}

// Sander et al.'s L-infinity stretch of the map from the UV triangle q to the
// 3-D triangle p: the larger singular value of its Jacobian. FLT_MAX for a UV
// triangle of no or negative area.
float TriangleStretch(const Wm4::Vector3f p[3], const Wm4::Vector2f q[3])
{
    const double s1 = q[0].X(), t1 = q[0].Y(), s2 = q[1].X(), t2 = q[1].Y(), s3 = q[2].X(), t3 = q[2].Y();
    // Signed, so a flipped UV triangle comes out negative; the negated test below also sends NaN
    // to FLT_MAX.
    const double dTwiceArea = (s2 - s1) * (t3 - t1) - (s3 - s1) * (t2 - t1);
    if (!(dTwiceArea > 0.0)) {
        return FLT_MAX;
    }
    // Derivatives of the 3-D position along the two UV axes, constant over the triangle.
    double Ss[3], St[3];
    for (int k = 0; k < 3; ++k) {
        Ss[k] = (p[0][k] * (t2 - t3) + p[1][k] * (t3 - t1) + p[2][k] * (t1 - t2)) / dTwiceArea;
        St[k] = (p[0][k] * (s3 - s2) + p[1][k] * (s1 - s3) + p[2][k] * (s2 - s1)) / dTwiceArea;
    }
    // Entries of the symmetric 2x2 matrix J^T J; the root of its larger eigenvalue is the largest
    // singular value. Example: p = (0,0,0), (2,0,0), (0,1,0) over q = (0,0), (1,0), (0,1) gives a
    // = 4, b = 0, c = 1, and so sqrt(0.5 * (5 + 3)) = 2, the doubling along X.
    const double a = Ss[0] * Ss[0] + Ss[1] * Ss[1] + Ss[2] * Ss[2];
    const double b = Ss[0] * St[0] + Ss[1] * St[1] + Ss[2] * St[2];
    const double c = St[0] * St[0] + St[1] * St[1] + St[2] * St[2];
    const double dMax = std::sqrt(0.5 * ((a + c) + std::sqrt((a - c) * (a - c) + 4.0 * b * b)));
    return std::isfinite(dMax) ? static_cast<float>(dMax) : FLT_MAX;
}

// One flattening attempt into the vertices' UV pairs; an exception counts as failure.
bool RunParameterization(VFTriangleMesh& mesh, int nAlgorithm, bool bSmooth, ProgressMonitor* pProgress)
{
    try {
        PlanarParameterization param;
        if (nAlgorithm == 0) {
            param.SetMethod(8);
        } else if (nAlgorithm == 1) {
            param.SetMethod(7);
        } else {
            // An unknown algorithm is merely logged; the run goes on with the method the
            // parameterization starts with.
            DebugOutput("false");
        }
        param.m_nBoundaryMode = 3;
        param.m_nOutputMode = 1;
        if (bSmooth) {
            param.SetPositionSmoothing(true, kRetrySmoothing);
        }
        param.SetProgressMonitor(pProgress);
        param.SetMesh(&mesh);
        const bool bOK = param.Compute();
        param.SetMesh(nullptr);
        // The area is read back from the mesh, so an attempt that reports success but leaves a
        // non-finite UV area still counts as failed.
        return bOK && std::isfinite(MeshUtils::ComputeUVArea(mesh));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

SurfaceUnwrapper::SurfaceUnwrapper() = default;
SurfaceUnwrapper::~SurfaceUnwrapper() = default;

// Keeps the plain pointer and reads it again in all three stages, so the surface must outlive its
// use here. The flags are cleared even for the same surface, which makes this the way to pick up a
// changed mesh.
void SurfaceUnwrapper::Initialize(GSurface* pSurface, const Wm4::Vector3f& vOrigin, float fScale)
{
    m_pSource = pSurface;
    m_vOrigin = vOrigin;
    m_fScale = fScale;
    m_bExtracted = m_bParameterized = m_bPacked = false;
}

// Restores the modes and the algorithm; border, width, height, source, origin and scale keep their
// values.
void SurfaceUnwrapper::Reset()
{
    m_nElementMode = 1;
    m_nAlgorithm = 0;
    m_nPackingMode = 2;
    m_bExtracted = m_bParameterized = m_bPacked = false;
}

void SurfaceUnwrapper::SetElementMode(int nMode)
{
    // Setting the current value again keeps the cached results.
    if (nMode != m_nElementMode) {
        m_nElementMode = nMode;
        m_bExtracted = m_bParameterized = m_bPacked = false;
    }
}

void SurfaceUnwrapper::SetAlgorithm(int nAlgorithm)
{
    if (nAlgorithm != m_nAlgorithm) {
        m_nAlgorithm = nAlgorithm;
        // The extracted pieces stay valid, because flattening fetches their shape from the source
        // again.
        m_bParameterized = m_bPacked = false;
    }
}

void SurfaceUnwrapper::SetPackingMode(int nMode)
{
    if (nMode != m_nPackingMode) {
        m_nPackingMode = nMode;
        // Flattened pieces are kept and merely placed anew.
        m_bPacked = false;
    }
}

void SurfaceUnwrapper::SetBorder(float fBorder)
{
    if (DiffersOrNaN(fBorder, m_fBorder)) {
        m_fBorder = fBorder;
        m_bPacked = false;
    }
}

void SurfaceUnwrapper::SetWidth(float fWidth)
{
    if (DiffersOrNaN(fWidth, m_fWidth)) {
        m_fWidth = fWidth;
        m_bPacked = false;
    }
}

void SurfaceUnwrapper::SetHeight(float fHeight)
{
    if (DiffersOrNaN(fHeight, m_fHeight)) {
        m_fHeight = fHeight;
        m_bPacked = false;
    }
}

bool SurfaceUnwrapper::Validate(ProgressMonitor* pProgress)
{
    // The short circuit keeps a later stage from running on the unfinished results of an earlier
    // one.
    if (ExtractElements(pProgress) && Parameterize(pProgress) && PackElements(pProgress)) {
        return true;
    }
    // Stopped by the user: half-flattened elements are no preview.
    m_vElements.clear();
    m_bExtracted = m_bParameterized = m_bPacked = false;
    return false;
}

unsigned SurfaceUnwrapper::GetElementCount()
{
    // The getters validate first, so the first call after a change may run the whole pipeline. The
    // count includes pieces that failed to flatten.
    Validate();
    return static_cast<unsigned>(m_vElements.size());
}

bool SurfaceUnwrapper::IsElementValid(unsigned nIndex)
{
    Validate();
    return nIndex < m_vElements.size() && m_vElements[nIndex].bUnwrapped;
}

std::shared_ptr<GSurface> SurfaceUnwrapper::GetElementSurface(unsigned nIndex)
{
    Validate();
    // A failed piece also returns its surface, in 3-D shape; IsElementValid tells the two apart.
    // An index past the end gives null.
    return nIndex < m_vElements.size() ? m_vElements[nIndex].pSurface : nullptr;
}

bool SurfaceUnwrapper::ExtractElements(ProgressMonitor* pProgress)
{
    if (m_bExtracted) {
        return true;
    }
    m_vElements.clear();
    if (m_pSource == nullptr || m_pSource->GetMesh() == nullptr) {
        // No source counts as a finished extraction with no pieces, so the later stages succeed
        // with nothing to do.
        m_bExtracted = true;
        return true;
    }
    if (pProgress != nullptr) {
        pProgress->SetProgress(0, 1, std::string("Finding pieces..."));
    }
    VFTriangleMesh& mesh = *m_pSource->GetMesh();
    std::vector<std::vector<unsigned>> vComponents;
    if (m_nElementMode == 0) {
        MeshUtils::GetConnectedComponents(mesh, vComponents);
    } else if (m_nElementMode == 1) {
        std::set<unsigned> all(mesh.TrianglesBegin(), mesh.TrianglesEnd());
        MeshUtils::GetConnectedComponents(mesh, all, vComponents, false);
    } else {
        DebugOutput("false");
        m_bExtracted = true;
        return true;
    }
    for (std::vector<unsigned>& vTris : vComponents) {
        if (Stopped(pProgress)) {
            return false;
        }
        UnwrapElement element;
        element.pSurface = std::make_shared<GSurface>();
        MeshUtils::GetSubMesh(mesh, *element.pSurface->GetMesh(), vTris, nullptr, nullptr, false);
        MeshUtils::FindBoundaryLoops(*element.pSurface->GetMesh(), element.vBoundaryLoops);
        // A closed piece has no border to open it out from. Mode 0 drops it, while mode 1 keeps it
        // and Parameterize marks it as failed.
        if (m_nElementMode == 0 && element.vBoundaryLoops.empty()) {
            continue;
        }
        // Read before the move below empties vTris. The first triangle's group stands for the
        // whole piece.
        element.nGroup = m_nElementMode == 1 ? mesh.GetTriangleGroup(vTris.front()) : 0xFFFFFFFFu;
        element.vTriangles = std::move(vTris);
        m_vElements.push_back(std::move(element));
    }
    m_bExtracted = true;
    // A stop during the last piece is still reported here; Validate then clears the flag just set.
    return !Stopped(pProgress);
}

// Expects the element's mesh in its 3-D shape and leaves it flat, or returns false with the mesh
// in an undefined state that Parameterize restores. Stretch is measured before the positions are
// overwritten, since it needs both the 3-D and the UV coordinates.
bool SurfaceUnwrapper::FlattenElement(UnwrapElement& element, ProgressMonitor* pProgress)
{
    VFTriangleMesh& submesh = *element.pSurface->GetMesh();
    bool bOK = RunParameterization(submesh, m_nAlgorithm, false, pProgress);
    // A stop also makes the first attempt fail, and must not start a second one.
    if (!bOK && !Stopped(pProgress)) {
        // Again from the 3-D shape, with the weights taken from slightly smoothed positions.
        MeshUtils::GetSubMesh(*m_pSource->GetMesh(), submesh, element.vTriangles, nullptr, nullptr, false);
        bOK = RunParameterization(submesh, m_nAlgorithm, true, pProgress);
    }
    if (!bOK) {
        return false;
    }
    const double dArea = MeshUtils::ComputeArea(submesh);
    const double dUVArea = MeshUtils::ComputeUVArea(submesh);
    // Factor that gives the flat piece its 3-D area: area 8 over UV area 2 gives w = 2. A zero UV
    // area makes w non-finite or is caught by the comparisons below.
    const float w = static_cast<float>(std::sqrt(dArea / dUVArea));
    // A piece without 3-D area would become a point: no flat object.
    if (!(dUVArea > 0.0) || !(dArea > 0.0) || !std::isfinite(w)) {
        return false;
    }
    const unsigned nTris = static_cast<unsigned>(element.vTriangles.size());
    if (submesh.GetMaxTriangleID() != nTris) {
        DebugOutput("submesh.GetMaxTriangleID() == nTris");
    }
    // Indexed by triangle id; FLT_MAX marks a triangle without a usable stretch.
    element.vStretch.assign(submesh.GetMaxTriangleID(), FLT_MAX);
    element.fMaxStretch = 0.0f;
    for (auto it = submesh.TrianglesBegin(); it != submesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = submesh.GetTriangle(*it);
        Wm4::Vector3f p[3];
        Wm4::Vector2f q[3];
        for (int k = 0; k < 3; ++k) {
            submesh.GetVertex(pTri[k], p[k]);
            // With the UVs at true scale, a stretch of 1 means that lengths are kept.
            q[k] = submesh.GetVertexAux(pTri[k]) * w;
        }
        const float fStretch = TriangleStretch(p, q);
        element.vStretch[*it] = fStretch;
        // Degenerate triangles stay out of the maximum, which ColorElement uses as their
        // substitute value.
        if (fStretch != FLT_MAX) {
            element.fMaxStretch = std::max(element.fMaxStretch, fStretch);
        }
    }
    const int nAxes[2] = {0, 2};
    MeshUtils::FlattenToUV(submesh, Wm4::Vector3f(0.0f, 1.0f, 0.0f), nAxes, nullptr, nullptr, true);
    // U runs along X and V along Z, and X cross Z points to -Y, so a counter-clockwise UV triangle
    // would face down without this reversal.
    submesh.ReverseOrientation(false);
    // Scales X and Z alone, about the origin; the piece is flat in Y.
    MeshUtils::Scale(submesh, Wm4::Vector3f(w, 1.0f, w), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    return true;
}

void SurfaceUnwrapper::ColorElement(UnwrapElement& element)
{
    VFTriangleMesh& submesh = *element.pSurface->GetMesh();
    // A failed piece keeps its 3-D shape and would coincide with the source surface, so it is
    // lifted slightly along its normals and coloured throughout.
    if (element.bFailed) {
        for (auto it = submesh.VerticesBegin(); it != submesh.VerticesEnd(); ++it) {
            Wm4::Vector3f vPos, vNormal;
            submesh.GetVertex(*it, vPos, &vNormal);
            submesh.SetVertex(*it, vPos + vNormal * kFailedOffset);
            submesh.SetVertexColor(*it, kStretchedColor);
        }
        return;
    }
    std::vector<float> vSum(submesh.GetMaxVertexID(), 0.0f), vCount(submesh.GetMaxVertexID(), 0.0f);
    for (auto it = submesh.TrianglesBegin(); it != submesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = submesh.GetTriangle(*it);
        // Caps the FLT_MAX marks at the piece's largest measured stretch; otherwise one degenerate
        // triangle would swamp the averages of its three vertices.
        const float fStretch = std::min(element.vStretch[*it], element.fMaxStretch);
        for (int k = 0; k < 3; ++k) {
            vSum[pTri[k]] += fStretch;
            vCount[pTri[k]] += 1.0f;
        }
    }
    float fLargest = 0.0f;
    for (auto it = submesh.VerticesBegin(); it != submesh.VerticesEnd(); ++it) {
        if (vCount[*it] > 0.0f) {
            vSum[*it] /= vCount[*it];
            fLargest = std::max(fLargest, vSum[*it]);
        }
    }
    // The colour range adapts to the piece within the two bounds. With a largest average of 1.2, a
    // vertex at 1.1 gets t = 0.5; with a largest average of 1.01, S is raised to 1.05 and that
    // vertex gets t = 0.2.
    const float S = std::clamp(fLargest, kMinColorScale, kMaxColorScale);
    for (auto it = submesh.VerticesBegin(); it != submesh.VerticesEnd(); ++it) {
        // Averages below 1 and vertices without triangles get the plain colour.
        const float t = vCount[*it] > 0.0f ? std::clamp((vSum[*it] - 1.0f) / (S - 1.0f), 0.0f, 1.0f) : 0.0f;
        submesh.SetVertexColor(*it, kStretchedColor * t + kPlainColor * (1.0f - t));
    }
}

bool SurfaceUnwrapper::Parameterize(ProgressMonitor* pProgress)
{
    if (m_bParameterized) {
        return true;
    }
    const unsigned nCount = static_cast<unsigned>(m_vElements.size());
    for (unsigned i = 0; i < nCount; ++i) {
        if (pProgress != nullptr) {
            // The arguments fill the %1 and %2 of the text passed next.
            pProgress->SetTextArgs(i + 1, nCount);
            pProgress->SetProgress(i, nCount, std::string("Unwrapping %1 of %2..."));
        }
        if (Stopped(pProgress)) {
            return false;
        }
        UnwrapElement& element = m_vElements[i];
        // Results of an earlier run are cleared first, so that a piece failing now does not keep
        // old stretch values.
        element.bUnwrapped = false;
        element.bFailed = false;
        element.vStretch.clear();
        element.fMaxStretch = 0.0f;
        if (element.vBoundaryLoops.empty()) {
            element.bFailed = true;
        } else {
            // Each run starts from the element's 3-D shape.
            MeshUtils::GetSubMesh(*m_pSource->GetMesh(), *element.pSurface->GetMesh(), element.vTriangles, nullptr,
                                  nullptr, false);
            element.bUnwrapped = FlattenElement(element, pProgress);
            element.bFailed = !element.bUnwrapped;
            if (element.bFailed) {
                // The failed attempts may have altered the mesh, so the 3-D shape is fetched again
                // for display.
                MeshUtils::GetSubMesh(*m_pSource->GetMesh(), *element.pSurface->GetMesh(), element.vTriangles,
                                      nullptr, nullptr, false);
            }
        }
        // The vertices may have moved, which leaves a search tree built earlier out of date.
        element.pSurface->GetOctree().ClearTree();
    }
    // Catches a stop during the last piece, which the test at the top of the loop no longer sees.
    if (Stopped(pProgress)) {
        return false;
    }
    // Colouring waits until the whole loop is through, so a stopped run spends no time on it.
    for (UnwrapElement& element : m_vElements) {
        ColorElement(element);
    }
    m_bParameterized = true;
    return true;
}

bool SurfaceUnwrapper::PackElements(ProgressMonitor* pProgress)
{
    if (m_bPacked) {
        return true;
    }
    // Failed pieces are not packed and stay where they are. The order of this list matters: the
    // packer's nIndex refers back to it.
    std::vector<UnwrapElement*> vUnwrapped;
    for (UnwrapElement& element : m_vElements) {
        if (element.bUnwrapped) {
            vUnwrapped.push_back(&element);
        }
    }
    if (m_nPackingMode == 2) {
        std::vector<std::shared_ptr<GSurface>> vSurfaces;
        for (UnwrapElement* pElement : vUnwrapped) {
            pElement->pSurface->GetOctree().ClearTree();
            vSurfaces.push_back(pElement->pSurface);
        }
        if (!vSurfaces.empty()) {
            PrintBedOptimization packer;
            packer.SetObjects(vSurfaces, m_fScale);
            packer.SetJobManager(m_pJobManager);
            const Wm4::AxisAlignedBox3f bed(0.0f, m_fScale * m_fWidth, 0.0f, 1.0f, 0.0f, m_fScale * m_fHeight);
            // Shifts the bed by half its size so that its centre lies on the origin in X and Z.
            // With width 200, scale 1 and origin X = 0, it starts at -100.
            const Wm4::Vector3d vOffset(m_vOrigin.X() - 0.5 * bed.Max[0], m_vOrigin.Y(),
                                        m_vOrigin.Z() - 0.5 * bed.Max[2]);
            packer.SetBed(vOffset, bed);
            packer.SetBorderWidth(m_fBorder);
            packer.SetBedOrigin(1);
            packer.SetPackMetric(0);
            packer.SetRotationCount(kRotationSteps);
            packer.SetCellSize(1.0f);
            packer.Compute(pProgress);
            // Tested before the layout is applied, so a stop moves no piece.
            if (Stopped(pProgress)) {
                return false;
            }
            for (const std::shared_ptr<PackedObjectInfo>& pInfo : packer.GetLayout(false)) {
                // Entries without a piece of ours are skipped; such a piece stays where it was.
                if (pInfo == nullptr || pInfo->nIndex < 0 || pInfo->nIndex >= static_cast<int>(vUnwrapped.size())) {
                    continue;
                }
                UnwrapElement& element = *vUnwrapped[pInfo->nIndex];
                // Rotation comes first, because turning after the shift would swing the piece away
                // from its place.
                MeshUtils::Transform(*element.pSurface->GetMesh(), pInfo->rotation);
                MeshUtils::Transform(*element.pSurface->GetMesh(), pInfo->translation);
                element.pSurface->GetOctree().ClearTree();
            }
        }
    } else {
        Wm4::AxisAlignedBox3f sourceBox;
        if (m_pSource != nullptr && m_pSource->GetMesh() != nullptr) {
            m_pSource->GetMesh()->GetBounds(sourceBox);
        }
        // X position where the next piece of the row begins, starting at the right side of the
        // source's box.
        float a = sourceBox.Max[0];
        for (UnwrapElement* pElement : vUnwrapped) {
            VFTriangleMesh& submesh = *pElement->pSurface->GetMesh();
            Wm4::AxisAlignedBox3f box;
            submesh.GetBounds(box);
            // Centres the piece on the origin, wherever an earlier packing left it. Outside mode 1
            // it stays there, so the pieces overlap.
            MeshUtils::Translate(submesh, Wm4::Vector3f(-0.5f * (box.Min[0] + box.Max[0]),
                                                        -0.5f * (box.Min[1] + box.Max[1]),
                                                        -0.5f * (box.Min[2] + box.Max[2])));
            if (m_nPackingMode == 1) {
                const float d = box.Max[0] - box.Min[0];
                // Example: with a = 10, a piece 4 wide and a scaled border of 1, the centre goes
                // to 12, the piece spans 10 to 14 and the next one begins at 15. In Y the piece
                // lies level with the bottom of the source's box.
                MeshUtils::Translate(submesh, Wm4::Vector3f(a + 0.5f * d, sourceBox.Min[1], 0.0f));
                a += d + m_fBorder * m_fScale;
            }
            pElement->pSurface->GetOctree().ClearTree();
        }
    }
    m_bPacked = true;
    return true;
}

}  // namespace xgm
