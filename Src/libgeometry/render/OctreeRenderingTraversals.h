#pragma once
// The frustum walks of OctreeMeshRenderer: one that draws the triangles of the
// visible cells in a single GL_TRIANGLES batch, and one that sums up a cell too
// small on screen into at most five points (centroid, mean normal and mean
// colour of its first triangles), drawn together as a vertex array at the end.

#include <cstdint>
#include <memory>
#include <vector>

#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class IMaterialProvider;
class MeshDisplacement;
class OctreeMeshRenderer;
class UVLayerMesh;
class VFTriangleMesh;

class OctreePointAccumTraversal : public IMeshOctree::IFrustumTraversal
{
public:
    // Points per cell: the collection stops once the count exceeds this.
    static constexpr int MaxPointsPerCell = 4;

    // The per-cell count becomes 0.
    void Begin(const Wm4::AxisAlignedBox3f& rootBox, const int nPlaneCorners[10], int nRootClass) override;
    bool VisitNode(const IMeshOctree::OctreeNode* pNode, bool bInside) override;
    void VisitTriangle(unsigned tID) override;

    // Empties the three arrays.
    void ClearPoints();
    // One GL_POINTS vertex-array draw of everything collected (nothing when empty).
    void DrawPoints();
    size_t GetPointCount() const { return m_vPositions.size() / 3; }

    const OctreeMeshRenderer* m_pRenderer = nullptr;
    const VFTriangleMesh* m_pMesh = nullptr;
    const MeshDisplacement* m_pDisplacement = nullptr;
    std::vector<float> m_vPositions;
    std::vector<float> m_vNormals;
    std::vector<float> m_vColors;
    int m_nCellCount = 0;
    bool m_bColors = false;
};

class OctreeRenderingTraversal : public IMeshOctree::IFrustumTraversal
{
public:
    // Prepares the point collector and opens the triangle batch.
    void Begin(const Wm4::AxisAlignedBox3f& rootBox, const int nPlaneCorners[10], int nRootClass) override;
    // Cells under 1.25 pixels go to the point collector instead.
    bool VisitNode(const IMeshOctree::OctreeNode* pNode, bool bInside) override;
    void VisitTriangle(unsigned tID) override;
    // Closes the batch, unbinds materials, draws the collected points.
    bool End() override;

    const OctreeMeshRenderer* m_pRenderer = nullptr;
    const VFTriangleMesh* m_pMesh = nullptr;
    IMeshOctree* m_pOctree = nullptr;
    const MeshDisplacement* m_pDisplacement = nullptr;
    const UVLayerMesh* m_pUVLayer = nullptr;
    std::shared_ptr<IMaterialProvider> m_pMaterialProvider;
    bool m_bOverrideColor = false;
    Wm4::Vector4f m_cOverrideColor;
    bool m_bInBatch = false;
    unsigned m_nTrianglesDrawn = 0;
    OctreePointAccumTraversal* m_pPointAccum = nullptr;
};

}  // namespace xgm
