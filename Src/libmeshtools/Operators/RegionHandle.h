#pragma once
// Handle: cuts two selected regions out of a mesh and joins the two openings
// with a tube of new triangles, refined to the openings' edge length and put
// in region 1's reserved face group. Each region is edited together with one
// ring of surrounding triangles, so the rims of the openings lie inside the
// replaced part and the border where the result meets the rest of the
// surface stays as it was.

#include <string>
#include <vector>

#include "Operators/TwoRegionMeshEdit.h"

namespace xgm {

class RegionHandle : public TwoRegionMeshEdit
{
public:
    RegionHandle();
    ~RegionHandle() override;

    /// Exactly two components, each with a single border loop (a selection
    /// with more loops would leave holes the tube does not close).
    bool ValidateComponents(std::string& sError) override;
    /// Grows the region by one ring.
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;

    /// Builds the tube between the open-boundary loops A and B of mesh (a
    /// separate strip, refined trunc(20 fRefine) times, welded onto the rims)
    /// in nGroupID; the new triangle ids go to *pNewFaces.
    static void AppendTubeMesh(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoopA,
                               const std::vector<unsigned>& vLoopB, bool bFlip, float fRefine,
                               std::vector<unsigned>* pNewFaces, int nGroupID);

    const std::vector<unsigned>& GetTubeFaces() const { return m_vTubeFaces; }

protected:
    const std::vector<unsigned>& NewFaces() const override { return m_vTubeFaces; }
    std::vector<unsigned>& NewFaces() override { return m_vTubeFaces; }
    const char* NewFaceCheckText() const override
    {
        return "eroi.EditMesh.IsTriangle(m_vTubeFaces[k]) && inputMesh.IsTriangle(tOutputID)";
    }
    bool CompactBeforeInsert() const override { return false; }
    bool RemoveFromEveryUVLayer() const override { return true; }

private:
    std::vector<unsigned> m_vTubeFaces;
};

}  // namespace xgm
