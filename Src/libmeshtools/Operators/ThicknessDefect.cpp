/*
 * Keeps a region of a surface as triangle ids and answers drawing and navigation queries from
 * them. The boundary loops are traced once, when the region is set; drawing then only looks up the
 * positions of the stored vertex ids. Moved vertices therefore show up at once, while a changed
 * outline needs another Initialize.
 */
#include "Operators/ThicknessDefect.h"

#include "geometry/GeometryBuffer.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsROI.h"

namespace xgm {

GenericThinRegionDefect::~GenericThinRegionDefect() = default;

void GenericThinRegionDefect::Initialize(const std::shared_ptr<GSurface>& pSurface,
                                         const std::vector<unsigned>& vTriangles)
{
    m_pSurface = pSurface;
    m_vTriangles = vTriangles;
    m_vBoundaryLoops.clear();
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    // The set drops duplicate ids for the tracing only; m_vTriangles keeps the list and its order
    // as given, because its first entry decides the location.
    const std::set<unsigned> region(m_vTriangles.begin(), m_vTriangles.end());
    MeshUtils::FindROIBoundaryLoops(*m_pSurface->GetMesh(), region, m_vBoundaryLoops);
}

void GenericThinRegionDefect::Initialize(const std::shared_ptr<GSurface>& pSurface, const std::set<unsigned>& triangles)
{
    // A set iterates in ascending order, so {9, 4, 7} is stored as 4, 7, 9 and triangle 4 becomes
    // the one GetLocation uses.
    Initialize(pSurface, std::vector<unsigned>(triangles.begin(), triangles.end()));
}

void GenericThinRegionDefect::AppendToGeometryBuffer(GeometryBuffer* pBuffer)
{
    if (pBuffer == nullptr || m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    for (const std::vector<unsigned>& vLoop : m_vBoundaryLoops) {
        GeometryBuffer::Polyline& line = pBuffer->AppendLineLoop();
        line.vPoints.reserve(vLoop.size());
        for (unsigned vID : vLoop) {
            Wm4::Vector3f p(0.0f, 0.0f, 0.0f);
            if (mesh.IsVertex(vID)) {
                mesh.GetVertex(vID, p);
            }
            line.vPoints.push_back(p);
        }
    }
}

void GenericThinRegionDefect::GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal)
{
    // Defaults go in first, so the early return below still leaves defined results: the origin and
    // +Z.
    vPosition = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    if (pNormal != nullptr) {
        *pNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    }
    if (m_vTriangles.empty() || m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr ||
        !m_pSurface->GetMesh()->IsTriangle(m_vTriangles.front())) {
        return;
    }
    Wm4::Vector3f p[3];
    m_pSurface->GetMesh()->GetTriVertices(m_vTriangles.front(), p);
    // Corners (0,0,0), (3,0,0) and (0,3,0) give about (1,1,0).
    vPosition = (p[0] + p[1] + p[2]) * 0.33333334f;
    if (pNormal != nullptr) {
        *pNormal = TriangleNormal<float>(p[0], p[1], p[2]);
    }
}

void GenericThinRegionDefect::GetTriangles(std::vector<unsigned>& vTriangles) { vTriangles = m_vTriangles; }

bool GenericThinRegionDefect::TryRepair(const std::shared_ptr<SurfaceChange>&) { return false; }

}  // namespace xgm
