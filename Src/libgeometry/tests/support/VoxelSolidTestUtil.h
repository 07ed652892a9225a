#pragma once
// Helpers of the rasterizer and make-solid tests: box meshes, a progress
// monitor that cancels on cue, and grid comparisons.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/ProgressMonitor.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshRasterizer.h"
#include "mesh_processing/VoxelGrid.h"
#include "wm4/Wm4Vector3.h"

namespace voxeltest {

using Grid = xgm::VoxelGrid<float, float>;
using V3f = Wm4::Vector3f;

// Appends the box [vMin, vMax] as 12 triangles facing outwards (inwards with
// bInward). Each face is split along the diagonal from its lowest corner.
inline void AppendBox(xgm::VFTriangleMesh& mesh, const V3f& vMin, const V3f& vMax, bool bInward = false)
{
    unsigned v[8];
    for (int c = 0; c < 8; ++c) {
        v[c] = mesh.AppendVertex(V3f((c & 1) ? vMax.X() : vMin.X(), (c & 2) ? vMax.Y() : vMin.Y(),
                                     (c & 4) ? vMax.Z() : vMin.Z()));
    }
    // Corner quads in counter-clockwise order seen from outside.
    const int nQuads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (const auto& q : nQuads) {
        if (bInward) {
            mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[1]]);
            mesh.AppendTriangle(v[q[0]], v[q[3]], v[q[2]]);
        } else {
            mesh.AppendTriangle(v[q[0]], v[q[1]], v[q[2]]);
            mesh.AppendTriangle(v[q[0]], v[q[2]], v[q[3]]);
        }
    }
}

inline void AppendSphere(xgm::VFTriangleMesh& mesh, const V3f& vCenter, float fRadius, int nStacks, int nSlices)
{
    xgm::SphereGenerator gen;
    gen.m_fRadius = fRadius;
    gen.m_nStacks = nStacks;
    gen.m_nSlices = nSlices;
    gen.m_vOrigin = vCenter;
    gen.Generate(mesh);
}

// A surface owning a new mesh, filled by fBuild.
template <class BuildFunction>
std::unique_ptr<xgm::GSurface> MakeSurface(BuildFunction fBuild)
{
    auto pSurface = std::make_unique<xgm::GSurface>();
    fBuild(*pSurface->GetMesh());
    return pSurface;
}

// A grid over the box sized as the rasterizer sizes it.
inline void SizeGrid(Grid& grid, const Wm4::AxisAlignedBox3f& box, unsigned nResolution, int nBorder)
{
    float h;
    V3f vOrigin;
    unsigned n[3];
    xgm::MeshRasterizer::ComputeGridDimensions(box, nResolution, h, vOrigin, n, nBorder);
    grid.Initialize(vOrigin, h, n[0], n[1], n[2]);
}

inline Wm4::AxisAlignedBox3f Box(const V3f& vMin, const V3f& vMax)
{
    return Wm4::AxisAlignedBox3f(vMin.X(), vMax.X(), vMin.Y(), vMax.Y(), vMin.Z(), vMax.Z());
}

// Counts progress reports and cancels once nCancelAfter values were reported
// (never when it is negative).
class CancellingMonitor : public xgm::ProgressMonitor
{
public:
    explicit CancellingMonitor(int nCancelAfter = -1) : m_nCancelAfter(nCancelAfter) {}

    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override
    {
        if (++m_nValues == m_nCancelAfter) {
            Cancel();
        }
    }
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string& sText) override { vTexts.push_back(sText); }

    int GetValueCount() const { return m_nValues; }

    std::vector<std::string> vTexts;

private:
    int m_nCancelAfter;
    std::atomic<int> m_nValues{0};
};

}  // namespace voxeltest
