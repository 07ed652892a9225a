/*
 * Turns a set of selected triangles into a closed solid part. SetSelection extracts the triangles
 * through PartMaker, lets CloseCopy fill the rims, and takes the bounds and a frame at their
 * centre from the result. GetPart then hands out that copy, scaled on request, and refuses when
 * closing failed. The order is SetSurface, SetSelection, GetPart; a new selection replaces the
 * copy, the frame and the closed flag together.
 */
#include "Parts/SolidPartMaker.h"

#include "Parts/MeshPart.h"
#include "Parts/PartMaker.h"
#include "base/DebugAssert.h"
#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/SimpleHoleFiller.h"

namespace xgm {

namespace {

// Fills every boundary loop of the copy (each fill one new face group, over
// the loop's own vertices); whether the copy is then closed and manifold.
bool CloseCopy(GSurface& surface)
{
    VFTriangleMesh& mesh = *surface.GetMesh();
    // An empty mesh has no open edges either, so without this check it would pass as closed and
    // make a part with nothing in it.
    if (mesh.GetTriangleCount() == 0) {
        return false;
    }
    if (mesh.CountOpenEdges() == 0) {
        return true;
    }
    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    filler.FillAllHoles(SimpleHoleFiller::FillOptions());
    std::vector<unsigned> vAdded;
    filler.GetAddedTriangles(vAdded, true);
    if (!vAdded.empty()) {
        mesh.SetTriangleGroup(vAdded, mesh.AllocateGroupID());
        // The rim vertices now join the cap to the fill.
        MeshUtils::EstimateNormals(mesh, 1, false);
        // The structures built during the extraction predate the added triangles, so they are
        // brought up to date once the fill is in place.
        surface.UpdateSpatialStructures(false, false, false);
    }
    return mesh.CountOpenEdges() == 0;
}

}  // namespace

SolidPartMaker::SolidPartMaker() : m_pSurface(nullptr), m_bValid(false)
{
    m_Bounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
}

bool SolidPartMaker::SetSurface(GSurface* pSurface)
{
    m_pSurface = pSurface;
    m_bValid = true;
    return true;
}

bool SolidPartMaker::SetSelection(const std::set<unsigned>& triangles)
{
    if (m_pSurface == nullptr) {
        lgASSERT_AS(false, "m_pSurface != NULL");
        return false;
    }
    m_Bounds =
        PartMaker::ExtractSelection(*m_pSurface, triangles, m_SelectedTriangles, m_PartSurface, m_PartVertexMap);
    m_bClosed = CloseCopy(m_PartSurface);
    // The frame below is centred on the closed copy's own bounds; an empty copy keeps those the
    // extraction returned.
    if (m_PartSurface.GetMesh()->GetTriangleCount() > 0) {
        m_Bounds = m_PartSurface.GetMesh()->GetBounds();
    }

    m_bValid = false;
    const Wm4::Vector3f vCentre(0.5f * (m_Bounds.Min[0] + m_Bounds.Max[0]), 0.5f * (m_Bounds.Min[1] + m_Bounds.Max[1]),
                                0.5f * (m_Bounds.Min[2] + m_Bounds.Max[2]));
    m_Frame = Frame3f(vCentre);
    m_Frame.SetFromNormal(Wm4::Vector3f::UNIT_Y);
    return true;
}

bool SolidPartMaker::Validate()
{
    m_bValid = true;
    return true;
}

const GSurface& SolidPartMaker::GetSurface()
{
    m_bValid = true;
    return m_PartSurface;
}

bool SolidPartMaker::GetPart(MeshPart& part, double fScale)
{
    m_bValid = true;
    if (!m_bClosed) {
        return false;
    }
    part.m_nPartType = 1;
    part.SetSurface(m_PartSurface);
    part.m_Frame = m_Frame;
    // Scale 1 is the copy itself: transforming would only re-round normals.
    if (fScale != 1.0) {
        const Wm4::Vector3f& o = m_Frame.GetOrigin();
        const Wm4::Vector3d vCentre(o.X(), o.Y(), o.Z());
        const XForm3d transform(Wm4::Vector3d::ZERO, fScale, Wm4::Matrix3d::IDENTITY, vCentre);
        MeshUtils::Transform(part.Mesh(), transform);
        part.Surface().UpdateSpatialStructures(false, false, false);
    }
    // Materials are read from the source again, so the surface given to SetSurface must still
    // exist when a part is made.
    PartMaker::CopyUsedMaterials(*m_pSurface, part.Surface());
    return true;
}

}  // namespace xgm
