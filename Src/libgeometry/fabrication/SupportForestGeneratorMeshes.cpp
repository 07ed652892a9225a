// The support meshes: one closed tube per path of the graph, one rod per
// connector edge.
#include <algorithm>
#include <cmath>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "fabrication/ISupportGeometryGenerator.h"
#include "fabrication/SupportForestGenerator.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshGenerators.h"

namespace xgm {

namespace {

// Turns the support graph into triangle meshes and hands them to the geometry sink one path at a
// time. GenerateSupportMeshes extracts the paths and builds each in the shared m_TestMesh, through
// AppendRod for a connector edge and BuildPathMesh for the others. The ID the sink gives back is
// then stored on the path's edges, so the graph must not change during the run.
typedef Wm4::Vector3f V3f;

struct PathSection
{
    V3f vCenter;
    V3f vDirection = V3f(0.0f, 0.0f, 0.0f);
    float fRadius = 0.0f;
};

}  // namespace

void SupportForestGenerator::AppendRod(const V3f& a, const V3f& b, float ra, float rb, VFTriangleMesh& mesh) const
{
    V3f d = b - a;
    const float fLength = d.Normalize();
    // Written this way round so that a NaN length returns as well as a zero one.
    if (!(fLength > 0.0f)) {
        return;
    }
    // Section axes across the rod with A x B = -d, so that the sides face out.
    V3f vA = (std::fabs(d.X()) < 0.9f) ? V3f(1.0f, 0.0f, 0.0f) : V3f(0.0f, 1.0f, 0.0f);
    // The helper axis is x unless the rod runs within about 26 degrees of x, so it is never nearly
    // parallel to d and the projection leaves enough length to normalize.
    vA -= d * vA.Dot(d);
    vA.Normalize();
    const V3f vB = vA.Cross(d);
    CylinderGenerator rod;
    rod.m_nSlices = std::max(3u, m_nMeshSides);
    const float fSegment = 0.5f * m_fMillimetre;
    // One segment per started half millimetre: with m_fMillimetre at 1, a rod of length 3.2 gets
    // ceil(6.4) = 7.
    rod.m_nSegments = fSegment > 0.0f ? std::max(1u, static_cast<unsigned>(std::ceil(fLength / fSegment))) : 1u;
    rod.m_nSegments = std::min(rod.m_nSegments, 10000u);
    rod.m_StartCircle.vOrigin = a;
    rod.m_StartCircle.fRadius = ra;
    rod.m_StartCircle.vAxisA = vA;
    rod.m_StartCircle.vAxisB = vB;
    rod.m_EndCircle = rod.m_StartCircle;
    rod.m_EndCircle.vOrigin = b;
    rod.m_EndCircle.fRadius = rb;
    rod.Generate(mesh);
}

bool SupportForestGenerator::BuildPathMesh(const std::vector<NodeHandle>& vNodes, VFTriangleMesh& mesh)
{
    const V3f vUp = UpAxis();
    const float fFlare = m_fDiscFlare * m_fDiscHeight;
    std::vector<PathSection> vSections;
    // Radii of the last two plain sections. The start values differ from each other, so the first
    // nodes cannot pass the equality test below.
    float fLast = -1.0f;
    float fBefore = -2.0f;
    for (size_t i = 0; i < vNodes.size(); ++i) {
        const NodeHandle hNode = vNodes[i];
        if (!hNode->bIsGround || m_fDiscHeight <= 0.0f) {
            // Without a disc the post meets the ground at the width of the node above.
            const float fRadius = (hNode->bIsGround && i > 0) ? vNodes[i - 1]->fRadius : hNode->fRadius;
            PathSection section;
            section.vCenter = hNode->vPosition;
            section.fRadius = fRadius;
            // A middle section may go only if three radii in a row are equal; otherwise a change
            // of width would be lost.
            if (i > 0 && !vSections.empty() && fLast == fBefore && fLast == fRadius) {
                V3f vDirection = hNode->vPosition - vSections.back().vCenter;
                vDirection.Normalize();
                section.vDirection = vDirection;
                // The bend is under about 0.8 degrees, so the previous section adds nothing. The
                // second section has no direction to compare with, so a straight post of five
                // equal nodes keeps nodes 0, 1 and 4.
                if (vDirection.Dot(vSections.back().vDirection) > 0.9999f) {
                    vSections.pop_back();
                }
            }
            vSections.push_back(section);
            fBefore = fLast;
            fLast = fRadius;
            continue;
        }
        const bool bStraight = fFlare == 0.0f || vNodes.size() < 3 || i < 2 || vNodes[i - 2]->fY <= fFlare;
        if (bStraight || vSections.size() < 2) {
            PathSection section;
            section.fRadius = m_fDiscRadius;
            section.vCenter = hNode->vPosition + vUp * m_fDiscHeight;
            vSections.push_back(section);
            section.vCenter = hNode->vPosition;
            vSections.push_back(section);
            continue;
        }
        // The flare replaces the section just above the ground. The size test before this ensures
        // that another is left to serve as top.
        vSections.pop_back();
        const PathSection top = vSections.back();
        V3f d = top.vCenter - hNode->vPosition;
        d.Normalize();
        for (int k = 0; k <= 5; ++k) {
            const float t = static_cast<float>(k) / 5.0f;
            PathSection section;
            section.vCenter = (hNode->vPosition + d * fFlare) * (1.0f - t) + hNode->vPosition * t;
            // The squared blend stays slim at first and widens near the ground: from radius 1 to a
            // disc of 3 it gives 1 at t = 0, 1.32 at 0.4 and 3 at 1.
            section.fRadius = (1.0f - t * t) * top.fRadius + t * t * m_fDiscRadius;
            vSections.push_back(section);
        }
    }
    std::reverse(vSections.begin(), vSections.end());
    GeneralizedCylinderGenerator tube;
    tube.m_nSlices = std::max(3u, m_nMeshSides);
    tube.m_bHalfStepOffset = false;
    tube.m_bCapStart = true;
    tube.m_bCapEnd = true;
    for (const PathSection& s : vSections) {
        GeneralizedCylinderGenerator::Section section;
        section.vOrigin = s.vCenter;
        section.fRadius = s.fRadius;
        // Rings lie along the ground frame's axes, not across the post, so the foot is flat on the
        // ground and rings of paths meeting at a node line up.
        section.vAxisA = m_GroundFrame.GetAxisX();
        section.vAxisB = m_GroundFrame.GetAxisY();
        tube.m_vSections.push_back(section);
    }
    tube.Generate(mesh);
    return true;
}

bool SupportForestGenerator::GenerateSupportMeshes(std::shared_ptr<SurfaceChange> pChange)
{
    if (!m_pGraph) {
        return false;
    }
    if (m_pProgress != nullptr) {
        m_pProgress->SetProgress(0u, 1u, std::string("Extracting paths..."));
    }
    std::vector<SupportPostGraph::Path> vPaths;
    m_pGraph->ExtractPaths(vPaths, true);
    const unsigned nPaths = static_cast<unsigned>(vPaths.size());
    if (m_pProgress != nullptr) {
        m_pProgress->SetTextArgs(nPaths, 0u);
        m_pProgress->SetProgress(0u, 1u, std::string("Generating %1 connections..."));
    }
    bool bAny = false;
    for (unsigned i = 0; i < nPaths; ++i) {
        const SupportPostGraph::Path& path = vPaths[i];
        // One scratch mesh serves all paths; without clearing, the sink would get the earlier
        // paths again.
        m_TestMesh.Clear(false);
        if (!path.vEdges.empty() && path.vEdges.front()->nKind == 1) {
            lgASSERT_AS(path.vNodes.size() == 2, "vPaths[k].vPath.size() == 2");
            AppendRod(path.vNodes.front()->vPosition, path.vNodes.back()->vPosition,
                      0.75f * path.vNodes.front()->fRadius, 0.75f * path.vNodes.back()->fRadius, m_TestMesh);
        } else {
            BuildPathMesh(path.vNodes, m_TestMesh);
        }
        // A path of one node gives no triangles; the sink gets no empty mesh.
        int nID = SupportPostGraph::InvalidTag;
        // Without a sink the meshes are still built, but none is handed on and the result is
        // false.
        if (m_pGeometrySink != nullptr && m_TestMesh.GetTriangleCount() > 0 &&
            m_pGeometrySink->GenerateGeometry(m_TestMesh, pChange, nID)) {
            // Reached only when the sink accepted the mesh, so the edges of a refused path keep
            // their old tags.
            for (SupportPostGraph::Edge* pEdge : path.vEdges) {
                pEdge->nTag = nID;
            }
            bAny = true;
        }
        if (m_pProgress != nullptr) {
            if (i % 25 == 0) {
                m_pProgress->SetTextArgs(i, nPaths);
            }
            m_pProgress->SetProgress(i, nPaths, std::string("Generated %1 of %2 connections\n"));
        }
    }
    return bAny;
}

}  // namespace xgm
