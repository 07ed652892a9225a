#pragma once
// Preview of a displacement at a finer resolution than the mesh: every
// registered triangle carries a regular barycentric grid of samples, each with
// a displacement vector, drawn as small triangles at base position plus
// displacement. The displacement comes from a brush's UV function evaluated at
// the per-vertex UVs (the vertex aux pair) blended over the triangle. The mesh
// itself is not changed; the grid keeps only triangle ids, so it must be
// cleared when those change.
//
// Samples of a level-L triangle (n = L + 1) have barycentric weights
// (k/n, l/n, 1 - k/n - l/n) on its corners, k = 0..n, l = 0..n-k, numbered row
// by row: (L + 2)(L + 3)/2 samples.

#include <map>
#include <vector>

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IDisplacementUVto3D;
class VFTriangleMesh;
class ViewFrustum;

class TriangleDisplacementGrid
{
public:
    struct GridEntry
    {
        int nLevel;
        std::vector<Wm4::Vector3f> vSamples;
    };

    TriangleDisplacementGrid();

    void SetMesh(const VFTriangleMesh* pMesh) { m_pMesh = pMesh; }
    // Level given to newly registered triangles.
    void SetLevel(int nLevel) { m_nLevel = nLevel; }
    int GetLevel() const { return m_nLevel; }

    // Registers the triangles not registered yet, with zero samples.
    void AddTriangles(const std::vector<unsigned>& vTriangles);
    // Re-evaluates the samples of the listed registered triangles; with a
    // view, the rectangle grows to hold the old and new displaced points.
    void UpdateSamples(const std::vector<unsigned>& vTriangles, IDisplacementUVto3D& function,
                       const ViewFrustum* pView, Wm4::AxisAlignedBox2f& rect);
    // Draws every registered grid as one triangle batch (needs the GL context).
    void Render() const;
    void Clear();

    // The entry of a registered triangle, or null.
    const GridEntry* GetEntry(unsigned tID) const;
    size_t GetEntryCount() const { return m_vEntries.size(); }

    // (L + 2)(L + 3) / 2.
    static size_t SampleCount(int nLevel);

private:
    const VFTriangleMesh* m_pMesh;
    int m_nLevel;
    std::map<unsigned, size_t> m_TriangleEntries;
    std::vector<GridEntry> m_vEntries;
};

}  // namespace xgm
