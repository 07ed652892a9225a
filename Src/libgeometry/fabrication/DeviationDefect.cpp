/*
 * Keeps one defect region alive for drawing and navigation. Initialize stores the surface and
 * triangle list and derives the boundary loops once, as vertex ids rather than points. Drawing and
 * the centre query then look positions up in the mesh at each call, so they follow moved vertices,
 * while the loops stay as traced until Initialize runs again. Without a surface or mesh, both fall
 * back to harmless results.
 */
#include "fabrication/DeviationDefect.h"

#include <set>

#include "geometry/GeometryBuffer.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsROI.h"

namespace xgm {

GenericDeviationDefect::~GenericDeviationDefect() = default;

void GenericDeviationDefect::Initialize(const std::shared_ptr<GSurface>& pSurface,
                                        const std::vector<unsigned>& vTriangles)
{
    // Shared ownership keeps the mesh alive for the later calls.
    m_pSurface = pSurface;
    m_vTriangles = vTriangles;
    m_vBoundaryLoops.clear();
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    // The set is only for the tracing call; m_vTriangles keeps the caller's order, because
    // GetCenter relies on the seed being first.
    const std::set<unsigned> region(m_vTriangles.begin(), m_vTriangles.end());
    MeshUtils::FindROIBoundaryLoops(*m_pSurface->GetMesh(), region, m_vBoundaryLoops);
}

void GenericDeviationDefect::AppendBoundaryLoops(GeometryBuffer& buffer)
{
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    for (const std::vector<unsigned>& vLoop : m_vBoundaryLoops) {
        GeometryBuffer::Polyline& line = buffer.AppendLineLoop();
        line.vPoints.reserve(vLoop.size());
        for (unsigned vID : vLoop) {
            Wm4::Vector3f p(0.0f, 0.0f, 0.0f);
            // An id no longer in the mesh keeps the zero point, so the line still has one point
            // per loop vertex.
            if (mesh.IsVertex(vID)) {
                mesh.GetVertex(vID, p);
            }
            line.vPoints.push_back(p);
        }
    }
}

Wm4::Vector3f GenericDeviationDefect::GetCenter(Wm4::Vector3f& vCenter, Wm4::Vector3f* pNormal)
{
    // Defaults come first, so an early return still leaves a defined centre and a unit normal
    // along +Z.
    vCenter = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    if (pNormal != nullptr) {
        *pNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
    }
    if (m_vTriangles.empty() || m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr ||
        !m_pSurface->GetMesh()->IsTriangle(m_vTriangles.front())) {
        return vCenter;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    unsigned v[3];
    mesh.GetTriangle(m_vTriangles.front(), v);
    Wm4::Vector3f p[3];
    for (int j = 0; j < 3; ++j) {
        mesh.GetVertex(v[j], p[j]);
    }
    vCenter = (p[0] + p[1] + p[2]) * 0.33333334f;
    if (pNormal != nullptr) {
        *pNormal = TriangleNormal<float>(p[0], p[1], p[2]);
    }
    return vCenter;
}

void GenericDeviationDefect::GetTriangles(std::vector<unsigned>& vTriangles) { vTriangles = m_vTriangles; }

}  // namespace xgm
