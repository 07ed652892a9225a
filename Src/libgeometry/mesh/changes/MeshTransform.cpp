/*
 * Carries meshes, points, directions and frames through a list of transforms, computing in double
 * and rounding to float once, after the last transform. Applying to a mesh prepares the list for
 * the chosen direction first and then runs each vertex through it, whereas single values go
 * through ThroughList, which inverts as it goes. Because of the final rounding, going forward and
 * then backward restores values only approximately.
 */
#include "mesh/changes/MeshTransform.h"

#include "geometry/VectorUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {


// Maps v (in double) through every transform of the list in order, or through
// their inverses in reverse order; each inverse is formed on the spot.
template <class Map>
Wm4::Vector3f ThroughList(const std::vector<XForm3d>& vTransforms, const Wm4::Vector3f& v, bool bForward, Map map)
{
    Wm4::Vector3<double> d = ToDouble(v);
    const size_t nCount = vTransforms.size();
    for (size_t k = 0; k < nCount; ++k) {
        // With three transforms, backward steps k = 0, 1, 2 use the inverses of transforms 2, 1,
        // 0. An empty list returns v unchanged.
        d = bForward ? map(vTransforms[k], d) : map(vTransforms[nCount - 1 - k].GetInverse(), d);
    }
    return ToFloat(d);
}

}  // namespace

MeshTransform::MeshTransform() = default;

MeshTransform::~MeshTransform() = default;

void MeshTransform::Set(const XForm3d& xform)
{
    m_vTransforms.assign(1, xform);
}

void MeshTransform::Append(const XForm3d& xform)
{
    m_vTransforms.push_back(xform);
}

void MeshTransform::GetEffectiveList(bool bForward, std::vector<XForm3d>& vList) const
{
    if (bForward) {
        vList = m_vTransforms;
        return;
    }
    // The inverse of transform i goes to index count - 1 - i.
    const size_t nCount = m_vTransforms.size();
    // Sized before the loop because the slots are filled from the back: of three transforms, the
    // inverse of transform 0 lands in slot 2.
    vList.resize(nCount);
    for (size_t i = 0; i < nCount; ++i) {
        m_vTransforms[i].GetInverse(vList[nCount - 1 - i]);
    }
}

void MeshTransform::Apply(VFTriangleMesh& mesh, bool bForward, IMeshOctree& octree)
{
    // Inverses once per application, not per vertex.
    std::vector<XForm3d> vInverses;
    if (!bForward) {
        GetEffectiveList(false, vInverses);
    }
    // Forward reads the member list directly without a copy; vInverses is declared outside the
    // branch so that this reference stays valid through the vertex loop.
    const std::vector<XForm3d>& vList = bForward ? m_vTransforms : vInverses;

    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        Wm4::Vector3f vPosition, vNormal;
        mesh.GetVertex(vID, vPosition, &vNormal);
        Wm4::Vector3<double> p = ToDouble(vPosition);
        Wm4::Vector3<double> n = ToDouble(vNormal);
        for (const XForm3d& xform : vList) {
            p = xform.TransformPoint(p);
            // Normals have their own mapping because under uneven scale a normal mapped like a
            // direction would no longer be perpendicular to the surface.
            n = xform.TransformNormal(n);
        }
        const Wm4::Vector3f vNewNormal = ToFloat(n);
        mesh.SetVertex(vID, ToFloat(p), &vNewNormal);
    }
    octree.Clear();
}

void MeshTransform::Apply(GSurface& surface, bool bForward)
{
    // Without a mesh nothing moves, so both spatial indices are left as they are.
    if (surface.GetMesh() == nullptr) {
        return;
    }
    Apply(*surface.GetMesh(), bForward, surface.GetOctree());
    // Every box of the BV tree moved with the vertices.
    surface.GetBVTree().Clear();
}

void MeshTransform::TransformPoint(Wm4::Vector3f& vPoint, bool bForward) const
{
    vPoint = ThroughList(m_vTransforms, vPoint, bForward,
                         [](const XForm3d& xform, const Wm4::Vector3<double>& p) { return xform.TransformPoint(p); });
}

void MeshTransform::TransformPoint(float vPoint[3], bool bForward) const
{
    Wm4::Vector3f v(vPoint[0], vPoint[1], vPoint[2]);
    TransformPoint(v, bForward);
    vPoint[0] = v[0];
    vPoint[1] = v[1];
    vPoint[2] = v[2];
}

void MeshTransform::TransformVector(Wm4::Vector3f& vVector, bool bForward) const
{
    vVector = ThroughList(m_vTransforms, vVector, bForward,
                          [](const XForm3d& xform, const Wm4::Vector3<double>& d) { return xform.TransformVector(d); });
}

void MeshTransform::TransformFrame(Frame3f& frame, bool bForward) const
{
    Wm4::Vector3f vOrigin = frame.GetOrigin();
    TransformPoint(vOrigin, bForward);
    // The axes are copied out, like the origin, because frame is replaced only once everything has
    // been mapped.
    Wm4::Vector3f vAxes[3] = {frame.GetAxis(0), frame.GetAxis(1), frame.GetAxis(2)};
    for (Wm4::Vector3f& vAxis : vAxes) {
        // Scale in the transforms can change an axis's length here; the lengths are dropped when
        // the new frame is built.
        TransformVector(vAxis, bForward);
    }
    // A new frame: scale (1, 1, 1), axes normalised but not orthogonalised.
    frame = Frame3f(vOrigin, vAxes[0], vAxes[1], vAxes[2]);
}

uint64_t MeshTransform::GetMemorySize() const
{
    // Counts the transforms held, not spare vector capacity or the object itself, so an empty list
    // gives 0.
    return uint64_t(m_vTransforms.size()) * sizeof(XForm3d);
}

}  // namespace xgm
