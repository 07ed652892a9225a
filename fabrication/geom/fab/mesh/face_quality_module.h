#pragma once
// quillfab::FaceQualityModule, a veto for OpenMesh's decimater: a halfedge
// collapse is refused when it would leave a surviving face of poor shape (a
// sliver or a needle). It never ranks collapses.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Tools/Decimater/ModBaseT.hh>

#include <string>

#include "fab/basics/triangle.h"
#include "quill/OVec.h"

namespace quillfab {

/// The shape quality of a triangle: 4/sqrt(3) times its area over the mean
/// squared length of its sides. 1 for an equilateral triangle, towards 0 for
/// slivers and needles, exactly 0 without area; independent of scale.
double triangle_quality(const triangle_t<3>& tri);

template <class MeshT>
class FaceQualityModule : public OpenMesh::Decimater::ModBaseT<MeshT>
{
public:
    using Base = OpenMesh::Decimater::ModBaseT<MeshT>;
    using Handle = OpenMesh::Decimater::ModHandleT<FaceQualityModule<MeshT>>;
    using CollapseInfo = typename Base::CollapseInfo;

    /// A binary module: it only vetoes.
    explicit FaceQualityModule(MeshT& mesh) : Base(mesh, true) {}

    const std::string& name() const override
    {
        static const std::string name("FaceQuality");
        return name;
    }

    /// ILLEGAL_COLLAPSE when a face around the removed vertex, other than the
    /// two faces of the collapsed edge, would fall below the minimum quality
    /// with that vertex's corner moved onto the kept vertex; else LEGAL_COLLAPSE.
    float collapse_priority(const CollapseInfo& ci) override
    {
        MeshT& mesh = Base::mesh();
        for (auto h : mesh.voh_range(ci.v0)) {
            const auto f = mesh.face_handle(h);
            if (!f.is_valid() || f == ci.fl || f == ci.fr) continue;
            triangle_t<3> tri;
            quill::Vector<double, 3>* corner[3] = {&tri.p0, &tri.p1, &tri.p2};
            int i = 0;
            for (auto v : mesh.fv_range(f))
                *corner[i++] = quill::to_vector(v == ci.v0 ? ci.p1 : mesh.point(v));
            if (triangle_quality(tri) < m_min_quality) return float(Base::ILLEGAL_COLLAPSE);
        }
        return float(Base::LEGAL_COLLAPSE);
    }

    void set_min_quality(double quality) { m_min_quality = quality; }

private:
    double m_min_quality = 0.00001;
};

}  // namespace quillfab
