#pragma once
// A small stamp edit of the tests' own: it splits the region triangle whose
// UVs hold the stamp point into three around its centroid, in a face group of
// its own, so a closed surface stays closed and the region's boundary stays
// as it was. With bFail it refuses every region.

#include <memory>
#include <string>
#include <vector>

#include "Stamps/LocalMeshEdit.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {
namespace test {

class CentreSplitEdit : public xgm::LocalMeshEditUV
{
public:
    explicit CentreSplitEdit(bool bFail = false) : m_bFail(bFail) {}

    std::shared_ptr<xgm::LocalMeshEditUV> MakeNewUV() const override
    {
        return std::make_shared<CentreSplitEdit>(m_bFail);
    }
    std::string GetTypeName() const override { return "CentreSplitEdit"; }
    std::string GetDisplayName() const override { return "CentreSplit"; }
    void GetNewGroupIDs(std::vector<unsigned>& vGroups) const override
    {
        if (m_nGroup != xgm::IMesh::InvalidID) {
            vGroups.push_back(m_nGroup);
        }
    }

    bool Apply(xgm::LocalEditROI& roi, const float[2], xgm::ISurfaceProjector&) override
    {
        m_nGroup = xgm::IMesh::InvalidID;
        if (m_bFail) {
            return false;
        }
        xgm::VFTriangleMesh& mesh = roi.RegionMesh;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            unsigned t[3];
            mesh.GetTriangle(*it, t);
            const Wm4::Vector2f a = mesh.GetVertexAux(t[0]), b = mesh.GetVertexAux(t[1]), c = mesh.GetVertexAux(t[2]);
            auto side = [](const Wm4::Vector2f& p, const Wm4::Vector2f& q) { return p.X() * q.Y() - p.Y() * q.X(); };
            const float s0 = side(b - a, -a), s1 = side(c - b, -b), s2 = side(a - c, -c);
            if (!((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))) {
                continue;
            }
            Wm4::Vector3f p[3];
            for (int k = 0; k < 3; ++k) {
                mesh.GetVertex(t[k], p[k]);
            }
            const unsigned tOld = *it;
            mesh.RemoveTriangle(tOld);
            const unsigned m = mesh.AppendVertex((p[0] + p[1] + p[2]) / 3.0f);
            mesh.SetVertexAux(m, (a + b + c) / 3.0f);
            m_nGroup = mesh.AllocateGroupID();
            for (int k = 0; k < 3; ++k) {
                const unsigned tNew = mesh.AppendTriangle(t[k], t[(k + 1) % 3], m);
                mesh.SetTriangleGroup(tNew, m_nGroup);
            }
            return true;
        }
        return false;
    }

private:
    bool m_bFail;
    unsigned m_nGroup = xgm::IMesh::InvalidID;
};

}  // namespace test
}  // namespace fc
