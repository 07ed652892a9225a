#pragma once
// The fixed normal offset: every selected region's vertices move outwards
// along their stored vertex normals by the region's average edge length,
// except the vertices of the region's interior loops, which stay where they
// are; the region's normals are then recomputed and the region replaces the
// old one on the surface. Regions may reach the mesh's open boundary; loops
// lying on it are not held. No parameters.

#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"

namespace xgm {

class PythonMultiComponentMeshEdit : public MultiComponentMeshEdit
{
public:
    struct OpROI
    {
        /// The component's triangles as ROIMesh ids.
        std::set<unsigned> vTriangles;
        float fMinEdgeLength = 0.0f;
        float fMaxEdgeLength = 0.0f;
        /// Average edge length: the offset distance.
        float fAvgEdgeLength = 0.0f;
        /// ROIMesh ids of the vertices of the interior loops (held in place).
        std::set<unsigned> sBoundaryVertices;
    };

    PythonMultiComponentMeshEdit() = default;
    ~PythonMultiComponentMeshEdit() override = default;

    /// Nothing to set up.
    void InitializeParameters() {}
    static bool IsFixedVertex(const OpROI& oproi, unsigned vID) { return oproi.sBoundaryVertices.count(vID) != 0; }

    const std::vector<OpROI>& GetOpROIs() const { return m_vOpROIs; }

    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    void ExpandROI(ComponentInfo& /*component*/, ROI& /*roi*/) override {}
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override {}
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;

protected:
    std::vector<OpROI> m_vOpROIs;
};

}  // namespace xgm
