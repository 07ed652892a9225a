/*
 * Keeps one grid of displacement vectors per registered triangle and draws it on top of the mesh's
 * current corner positions. AddTriangles creates the zeroed grids, UpdateSamples refills them from
 * the UV function, and Render turns them into small triangles. The map leads from a triangle id to
 * an index in m_vEntries, so the two containers are filled and cleared together. UpdateSamples and
 * Render walk the samples with the same double loop, and the running index is the only link
 * between a sample and its place on the triangle.
 */
#include "mesh_processing/TriangleDisplacementGrid.h"

#include <algorithm>

#include "geometry/VectorUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/GLApi.h"
#include "spatial/ViewFrustum.h"

namespace xgm {

namespace {

// Levels beyond this would make grids of millions of samples per triangle.
constexpr int kMaxLevel = 1024;

// Negative levels become 0, which still gives a valid grid: the three corners and one small
// triangle.
int ClampLevel(int nLevel)
{
    return std::max(0, std::min(nLevel, kMaxLevel));
}

// The rectangle only ever grows. One that starts as all zeros keeps the origin inside, so the
// caller's start value matters.
void GrowRect(Wm4::AxisAlignedBox2f& rect, const float p[2])
{
    for (int k = 0; k < 2; ++k) {
        rect.Min[k] = std::min(rect.Min[k], p[k]);
        rect.Max[k] = std::max(rect.Max[k], p[k]);
    }
}

}  // namespace

TriangleDisplacementGrid::TriangleDisplacementGrid() : m_pMesh(nullptr), m_nLevel(0) {}

size_t TriangleDisplacementGrid::SampleCount(int nLevel)
{
    // Level 0 gives 2 * 3 / 2 = 3 samples and level 1 gives 3 * 4 / 2 = 6. The clamp matches the
    // one in AddTriangles, so the count fits the level stored in the entry.
    const size_t L = static_cast<size_t>(ClampLevel(nLevel));
    return (L + 2) * (L + 3) / 2;
}

void TriangleDisplacementGrid::AddTriangles(const std::vector<unsigned>& vTriangles)
{
    for (unsigned tID : vTriangles) {
        if (m_TriangleEntries.count(tID) != 0) {
            continue;
        }
        // The level is fixed at registration. A later SetLevel leaves existing grids as they are,
        // and adding a registered triangle again keeps its samples.
        const int nLevel = ClampLevel(m_nLevel);
        m_vEntries.push_back(GridEntry{nLevel, std::vector<Wm4::Vector3f>(SampleCount(nLevel),
                                                                          Wm4::Vector3f(0.0f, 0.0f, 0.0f))});
        // An index stays valid when the vector reallocates, which a pointer to the entry would
        // not.
        m_TriangleEntries[tID] = m_vEntries.size() - 1;
    }
}

void TriangleDisplacementGrid::UpdateSamples(const std::vector<unsigned>& vTriangles, IDisplacementUVto3D& function,
                                             const ViewFrustum* pView, Wm4::AxisAlignedBox2f& rect)
{
    if (m_pMesh == nullptr) {
        return;
    }
    for (unsigned tID : vTriangles) {
        auto it = m_TriangleEntries.find(tID);
        // Ids that were not registered, or that the mesh no longer has, are skipped without an
        // error.
        if (it == m_TriangleEntries.end() || !m_pMesh->IsTriangle(tID)) {
            continue;
        }
        GridEntry& entry = m_vEntries[it->second];
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        const Wm4::Vector2f uv0 = m_pMesh->GetVertexAux(nTri[0]);
        const Wm4::Vector2f uv1 = m_pMesh->GetVertexAux(nTri[1]);
        const Wm4::Vector2f uv2 = m_pMesh->GetVertexAux(nTri[2]);
        Wm4::Vector3f p[3];
        if (pView != nullptr) {
            // The corner positions are needed only to project points into the view; without a view
            // the rectangle is left untouched.
            m_pMesh->GetTriVertices(tID, p);
        }
        const int n = entry.nLevel + 1;
        const float fN = static_cast<float>(n);
        size_t i = 0;
        for (int k = 0; k <= n; ++k) {
            // The index i runs on across the rows. With n = 2 the rows hold samples 0 to 2, 3 to 4
            // and 5; sample 0 has a = b = 0 and so lies on the third corner.
            for (int l = 0; l <= n - k; ++l, ++i) {
                const float a = static_cast<float>(k) / fN;
                const float b = static_cast<float>(l) / fN;
                const float c = 1.0f - (a + b);
                const Wm4::Vector2f uv = uv0 * a + uv1 * b + uv2 * c;
                Wm4::Vector3f& vSample = entry.vSamples[i];
                Wm4::Vector3f vNew;
                // The function also receives the current displacement, so its result can build on
                // it. A triangle listed twice is therefore evaluated twice, the second time from
                // the first result.
                function.GetDisplacement(vNew, uv, vSample);
                if (pView != nullptr) {
                    const Wm4::Vector3f vBase = p[0] * a + p[1] * b + p[2] * c;
                    float vPixel[2];
                    // Old and new points both count, so the rectangle covers what has to be erased
                    // as well as what has to be drawn. This needs the old sample, which is
                    // overwritten only afterwards.
                    pView->ProjectToViewRect(vBase + vSample, vPixel);
                    GrowRect(rect, vPixel);
                    pView->ProjectToViewRect(vBase + vNew, vPixel);
                    GrowRect(rect, vPixel);
                }
                vSample = vNew;
            }
        }
    }
}

void TriangleDisplacementGrid::Render() const
{
    if (m_pMesh == nullptr) {
        return;
    }
    IGLApi& gl = GL();
    gl.Begin(GL_TRIANGLES);
    std::vector<Wm4::Vector3f> vPoints;
    std::vector<size_t> vRowStart;
    for (const auto& item : m_TriangleEntries) {
        const unsigned tID = item.first;
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const GridEntry& entry = m_vEntries[item.second];
        Wm4::Vector3f p[3];
        m_pMesh->GetTriVertices(tID, p);
        const int n = entry.nLevel + 1;
        const float fN = static_cast<float>(n);
        vPoints.clear();
        vRowStart.clear();
        size_t i = 0;
        for (int k = 0; k <= n; ++k) {
            vRowStart.push_back(vPoints.size());
            for (int l = 0; l <= n - k; ++l, ++i) {
                const float a = static_cast<float>(k) / fN;
                const float b = static_cast<float>(l) / fN;
                // The weights must go to the same corners as in UpdateSamples, or the
                // displacements would appear at the wrong places.
                vPoints.push_back(p[0] * a + p[1] * b + p[2] * (1.0f - (b + a)) + entry.vSamples[i]);
            }
        }
        // A closing entry marks the end of the last row, so each row's length is the difference of
        // two neighbouring entries.
        vRowStart.push_back(vPoints.size());
        auto Emit = [&](size_t i0, size_t i1, size_t i2) {
            const Wm4::Vector3f vNormal = TriangleNormal(vPoints[i0], vPoints[i1], vPoints[i2]);
            gl.Normal3f(vNormal[0], vNormal[1], vNormal[2]);
            gl.Vertex3f(vPoints[i0][0], vPoints[i0][1], vPoints[i0][2]);
            gl.Vertex3f(vPoints[i1][0], vPoints[i1][1], vPoints[i1][2]);
            gl.Vertex3f(vPoints[i2][0], vPoints[i2][1], vPoints[i2][2]);
        };
        // With n = 2 the row starts are 0, 3, 5, 6. Row 0 gives (0,1,3), (4,3,1) and (1,2,4), row
        // 1 gives (3,4,5): n * n = 4 triangles. The last row is a single point and starts none.
        for (size_t r = 0; r + 2 < vRowStart.size(); ++r) {
            const size_t a = vRowStart[r];
            const size_t b = vRowStart[r + 1];
            for (size_t j = 0; a + j + 1 < b; ++j) {
                Emit(a + j, a + j + 1, b + j);
                // Each row is one point shorter than the one before, so the last step along a row
                // has no second triangle.
                if (a + j + 2 < b) {
                    Emit(b + j + 1, b + j, a + j + 1);
                }
            }
        }
    }
    gl.End();
}

void TriangleDisplacementGrid::Clear()
{
    m_vEntries.clear();
    m_TriangleEntries.clear();
}

// The pointer holds only until the next AddTriangles or Clear, since the entries live in a vector.
const TriangleDisplacementGrid::GridEntry* TriangleDisplacementGrid::GetEntry(unsigned tID) const
{
    auto it = m_TriangleEntries.find(tID);
    return it != m_TriangleEntries.end() ? &m_vEntries[it->second] : nullptr;
}

}  // namespace xgm
