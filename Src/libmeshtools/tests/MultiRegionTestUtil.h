#pragma once
// Support of the multi-region edit tests: fixture surfaces, selections by
// triangle centroid, a configurable test operator over the base's hooks, and
// the checks every committed change must pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GSurfaceTestUtil.h"
#include "QuietMonitor.h"
#include "VFTriangleMeshCompactionTestUtil.h"
#include "Operators/MeshRefinementWatcher.h"
#include "Operators/MultiComponentMeshEdit.h"
#include "base/ProgressMonitor.h"
#include "image/Image.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshSurfaceFunction.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace mrtest {

using xgm::IMesh;
using surftest::StoredBytes;

// ---- Fixtures -------------------------------------------------------------------------

// An n x n grid of unit cells in the xy plane, lifted to z = fWave sin(x) cos(y)
// so that normals differ; vertex (i, j) has id j (n + 1) + i and cell (i, j)
// triangles 2 (j n + i) and 2 (j n + i) + 1. Normals are area-weighted.
inline void AddGrid(xgm::VFTriangleMesh& mesh, unsigned n, float fWave)
{
    std::vector<unsigned> ids;
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            ids.push_back(mesh.AppendVertex(Wm4::Vector3f(x, y, fWave * std::sin(x) * std::cos(y))));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = ids[j * (n + 1) + i];
            const unsigned b = a + 1;
            const unsigned c = ids[(j + 1) * (n + 1) + i];
            const unsigned d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

inline unsigned GridVertex(unsigned n, unsigned i, unsigned j)
{
    return j * (n + 1) + i;
}

inline void AddCell(std::set<unsigned>& sel, unsigned n, unsigned i, unsigned j)
{
    sel.insert(2 * (j * n + i));
    sel.insert(2 * (j * n + i) + 1);
}

inline std::set<unsigned> Block(unsigned n, unsigned i0, unsigned i1, unsigned j0, unsigned j1)
{
    std::set<unsigned> sel;
    for (unsigned j = j0; j <= j1; ++j) {
        for (unsigned i = i0; i <= i1; ++i) {
            AddCell(sel, n, i, j);
        }
    }
    return sel;
}

inline std::set<unsigned> Union(std::set<unsigned> a, const std::set<unsigned>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// A bump on a cap grid: its centre (x, y), radius and height.
struct CapBump
{
    float x = 0.0f;
    float y = 0.0f;
    float fRadius = 0.25f;
    float fHeight = 0.08f;
};

// An n x n grid of cells of side h lying on the sphere of radius R about
// (0, 0, -R), centred on the origin: vertex (i, j) at x = (i - n/2) h,
// y = (j - n/2) h, with ids and triangles as in AddGrid (Block selects its
// cells). Every vertex is lifted by fLift, and by (1 - (d/r)^2) x height within
// distance r of a bump's centre. Normals are area-weighted.
inline void AddCapGrid(xgm::VFTriangleMesh& mesh, unsigned n, float h, float R, const std::vector<CapBump>& vBumps,
                       float fLift = 0.0f)
{
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(n)) * h;
            const float y = (static_cast<float>(j) - 0.5f * static_cast<float>(n)) * h;
            float z = std::sqrt(R * R - x * x - y * y) - R + fLift;
            for (const CapBump& bump : vBumps) {
                const float d = std::sqrt((x - bump.x) * (x - bump.x) + (y - bump.y) * (y - bump.y));
                if (d < bump.fRadius) {
                    z += (1.0f - (d / bump.fRadius) * (d / bump.fRadius)) * bump.fHeight;
                }
            }
            mesh.AppendVertex(Wm4::Vector3f(x, y, z));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned a = j * (n + 1) + i, b = a + 1, c = (j + 1) * (n + 1) + i, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// The exact sphere about a centre as a spatial target, with outward normals.
class SphereTarget : public xgm::ISpatialTargetQuery
{
public:
    SphereTarget(const Wm4::Vector3f& vCentre, float fRadius) : m_vCentre(vCentre), m_fRadius(fRadius) {}
    bool FindNearestPoint(const Wm4::Vector3f& p, Wm4::Vector3f& q, Wm4::Vector3f* pNormal, float) override
    {
        Wm4::Vector3f n = p - m_vCentre;
        if (n.Normalize() == 0.0f) {
            return false;
        }
        q = m_vCentre + m_fRadius * n;
        if (pNormal != nullptr) {
            *pNormal = n;
        }
        return true;
    }
    bool HasNormals() override { return true; }
    // Distance of p from the sphere.
    float Distance(const Wm4::Vector3f& p) const { return std::fabs((p - m_vCentre).Length() - m_fRadius); }

private:
    Wm4::Vector3f m_vCentre;
    float m_fRadius;
};

// A closed latitude/longitude sphere of radius 2.
inline void AddSphere(xgm::VFTriangleMesh& mesh)
{
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 2.0f;
    sphere.m_nStacks = 12;
    sphere.m_nSlices = 16;
    sphere.Generate(mesh);
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// Two flat 4 x 4 sheets facing each other across the gap 4 < y < 5: the
// second sheet is the first moved by (0, 5, 0). Sheet 1 cell (i, j) has
// triangles 2 (4 j + i) and 2 (4 j + i) + 1; sheet 2 cells follow from 32.
inline void AddFacingSheets(xgm::VFTriangleMesh& mesh)
{
    for (int nSheet = 0; nSheet < 2; ++nSheet) {
        const unsigned nBase = mesh.GetVertexCount();
        for (unsigned j = 0; j <= 4; ++j) {
            for (unsigned i = 0; i <= 4; ++i) {
                mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), static_cast<float>(j) + 5.0f * nSheet, 0.0f));
            }
        }
        for (unsigned j = 0; j < 4; ++j) {
            for (unsigned i = 0; i < 4; ++i) {
                const unsigned a = nBase + j * 5 + i, b = a + 1, c = a + 5, d = c + 1;
                mesh.AppendTriangle(a, b, d);
                mesh.AppendTriangle(a, d, c);
            }
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// A cup: the side of a cylinder of radius 1 around the Y axis from y0 to y1,
// nSlices around and nRows of quads along, closed by a fan at one end and
// open at the other (the top with bOpenTop), wound outwards.
inline void AddCup(xgm::VFTriangleMesh& mesh, float y0, float y1, unsigned nSlices, unsigned nRows, bool bOpenTop)
{
    std::vector<std::vector<unsigned>> rings(nRows + 1);
    for (unsigned r = 0; r <= nRows; ++r) {
        const float y = y0 + (y1 - y0) * static_cast<float>(r) / static_cast<float>(nRows);
        for (unsigned k = 0; k < nSlices; ++k) {
            const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(nSlices);
            rings[r].push_back(mesh.AppendVertex(Wm4::Vector3f(std::cos(a), y, -std::sin(a))));
        }
    }
    for (unsigned r = 0; r < nRows; ++r) {
        for (unsigned k = 0; k < nSlices; ++k) {
            const unsigned a = rings[r][k], b = rings[r][(k + 1) % nSlices];
            const unsigned c = rings[r + 1][k], d = rings[r + 1][(k + 1) % nSlices];
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    const std::vector<unsigned>& cap = bOpenTop ? rings.front() : rings.back();
    const unsigned centre = mesh.AppendVertex(Wm4::Vector3f(0.0f, bOpenTop ? y0 : y1, 0.0f));
    for (unsigned k = 0; k < nSlices; ++k) {
        const unsigned a = cap[k], b = cap[(k + 1) % nSlices];
        if (bOpenTop) {
            mesh.AppendTriangle(centre, b, a);
        } else {
            mesh.AppendTriangle(centre, a, b);
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// Cells [i0, i1] x [j0, j1] of sheet nSheet of AddFacingSheets.
inline std::set<unsigned> SheetBlock(int nSheet, unsigned i0, unsigned i1, unsigned j0, unsigned j1)
{
    std::set<unsigned> sel;
    for (unsigned t : Block(4, i0, i1, j0, j1)) {
        sel.insert(t + 32u * static_cast<unsigned>(nSheet));
    }
    return sel;
}

// The closed 24 x 12 torus of the mesh tests (radii 2 and 1), with
// area-weighted normals; cell (i, j) has triangles 2 (24 j + i) and
// 2 (24 j + i) + 1, and row j = 6 runs along the inner equator (radius 1).
inline void AddTorus(xgm::VFTriangleMesh& mesh)
{
    meshtest::AddTorus(mesh, 24, 12);
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// Cells [i0, i1] x [j0, j1] of AddTorus.
inline std::set<unsigned> TorusCells(unsigned i0, unsigned i1, unsigned j0, unsigned j1)
{
    std::set<unsigned> sel;
    for (unsigned j = j0; j <= j1; ++j) {
        for (unsigned i = i0; i <= i1; ++i) {
            sel.insert(2 * (j * 24 + i));
            sel.insert(2 * (j * 24 + i) + 1);
        }
    }
    return sel;
}

// Two 2 x 2 disks on the inner equator, facing each other across the hole.
inline std::set<unsigned> TorusInnerDisks()
{
    return Union(TorusCells(0, 1, 5, 6), TorusCells(12, 13, 5, 6));
}

// The 8 x 8 grid with a fin standing on the line y = 4 from x = 2 to x = 6:
// the grid edges along it get a third triangle (non-manifold edges).
inline void AddFinnedGrid(xgm::VFTriangleMesh& mesh)
{
    AddGrid(mesh, 8, 0.0f);
    std::vector<unsigned> vTop;
    for (unsigned i = 2; i <= 6; ++i) {
        vTop.push_back(mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), 4.0f, 1.0f)));
    }
    for (unsigned k = 0; k + 1 < vTop.size(); ++k) {
        const unsigned a = GridVertex(8, 2 + k, 4), b = GridVertex(8, 3 + k, 4);
        mesh.AppendTriangle(a, b, vTop[k + 1]);
        mesh.AppendTriangle(a, vTop[k + 1], vTop[k]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// UV layer 0 from the xy positions / 8 with a seam along x = 4 (the two halves
// have their own UV vertices), triangles in material 0 (1 on the right half),
// and a material set with two materials carrying diffuse maps.
inline void AddTexture(xgm::GSurface& surface)
{
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, true);
    pLayer->Clear(false);
    std::map<std::pair<unsigned, int>, unsigned> mUV;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        Wm4::Vector3f c(0, 0, 0);
        for (int j = 0; j < 3; ++j) {
            c += mesh.GetVertexRef(t[j]);
        }
        const int nChart = c.X() / 3.0f < 4.0f ? 0 : 1;
        unsigned uv[3];
        for (int j = 0; j < 3; ++j) {
            auto key = std::make_pair(t[j], nChart);
            auto found = mUV.find(key);
            if (found == mUV.end()) {
                const Wm4::Vector3f& p = mesh.GetVertexRef(t[j]);
                found = mUV.emplace(key, pLayer->AppendVertex(Wm4::Vector3f(p.X() / 8.0f, p.Y() / 8.0f, 0.0f))).first;
            }
            uv[j] = found->second;
        }
        pLayer->InsertTriangle(*it, uv[0], uv[1], uv[2]);
        pLayer->SetTriangleGroup(*it, static_cast<unsigned>(nChart));
    }
    // Atlas maps start opaque black, the colour an undone image placement
    // leaves behind.
    const std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet(true);
    // Textures baked for new patches are sized by this; small keeps them quick.
    pSet->SetDefaultTextureSize(256);
    for (int k = 0; k < 2; ++k) {
        const std::shared_ptr<xgm::Material> pMaterial = pSet->AddGeneratedMaterial(true, 64, true);
        xgm::Image& map = *pMaterial->DiffuseMap();
        for (unsigned y = 0; y < map.Height(); ++y) {
            for (unsigned x = 0; x < map.Width(); ++x) {
                map.GetPixel(x, y)[3] = 255;
            }
        }
    }
}

// Every texel of every material map of the surface set to one colour.
inline void PaintMaps(xgm::GSurface& surface, const unsigned char rgba[4])
{
    for (const std::shared_ptr<xgm::Material>& pMaterial : surface.GetMaterialSet()->GetMaterials()) {
        xgm::Image& map = *pMaterial->DiffuseMap();
        for (unsigned y = 0; y < map.Height(); ++y) {
            for (unsigned x = 0; x < map.Width(); ++x) {
                std::copy(rgba, rgba + 4, map.GetPixel(x, y));
            }
        }
    }
}

// The texel layer 0 and its material show at the triangle's centroid.
inline Wm4::Vector4f TexelAtCentroid(xgm::GSurface& surface, unsigned tID)
{
    xgm::MeshMaterialSurfaceFunction colors;
    colors.SetMesh(surface.GetMesh(), &surface.GetOctree());
    colors.SetMaterials(surface.GetUVLayer(0, false), surface.GetMaterialSet().get());
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const unsigned* t = mesh.GetTriangle(tID);
    const Wm4::Vector3f c = (mesh.GetVertexRef(t[0]) + mesh.GetVertexRef(t[1]) + mesh.GetVertexRef(t[2])) / 3.0f;
    return colors.EvaluateAtTriangle(c, mesh.GetTriNormal(tID), c, tID, t,
                                     Wm4::Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f));
}

// Free id slots above the live ids, so that an edit adding elements reuses
// ids instead of growing the tables (which no undo shrinks).
inline void AddRoom(xgm::VFTriangleMesh& mesh)
{
    std::vector<unsigned> vSpare;
    for (int k = 0; k < 300; ++k) {
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(20.0f + k, 0, 0));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(20.0f + k, 1, 0));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(20.0f + k, 0, 1));
        vSpare.push_back(mesh.AppendTriangle(a, b, c));
    }
    for (unsigned t : vSpare) {
        mesh.RemoveTriangle(t);
    }
}

// Triangles whose centroid passes the test.
inline std::set<unsigned> SelectWhere(const xgm::VFTriangleMesh& mesh,
                                      const std::function<bool(const Wm4::Vector3f&)>& test)
{
    std::set<unsigned> sel;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        const Wm4::Vector3f c =
            (mesh.GetVertexRef(t[0]) + mesh.GetVertexRef(t[1]) + mesh.GetVertexRef(t[2])) / 3.0f;
        if (test(c)) {
            sel.insert(*it);
        }
    }
    return sel;
}

// Faces of the coarse box [0, 10]^3 a plane-cut case selects.
enum class BoxFaces
{
    All,
    ThreeFaces,       // +x, +y and +z, seen from a corner
    AllButTheBottom,  // y = 0 left out
};

// Whether the triangle centred at c lies on those faces.
inline bool OnBoxFaces(BoxFaces eFaces, const Wm4::Vector3f& c)
{
    switch (eFaces) {
    case BoxFaces::All:
        return true;
    case BoxFaces::ThreeFaces:
        return c.X() > 9.99f || c.Y() > 9.99f || c.Z() > 9.99f;
    case BoxFaces::AllButTheBottom:
        return c.Y() > 0.01f;
    }
    return false;
}

// Two cups of six rows facing each other across the gap: cup 1 (y 0..1, 16
// slices) open at the top, cup 2 (from 1 + gap, nSlices2 slices) open at the
// bottom (AddCup).
inline void AddFacingCups(xgm::VFTriangleMesh& mesh, float fGap, unsigned nSlices2 = 16)
{
    AddCup(mesh, 0.0f, 1.0f, 16, 6, true);
    AddCup(mesh, 1.0f + fGap, 2.0f + fGap, nSlices2, 6, false);
}

// The row of each of the facing cups along its open rim.
inline std::set<unsigned> CupRimRows(const xgm::VFTriangleMesh& mesh, float fGap)
{
    const float fRow = 1.0f / 6.0f;
    return SelectWhere(mesh, [fGap, fRow](const Wm4::Vector3f& c) {
        return (c.Y() > 1.0f - fRow && c.Y() < 1.0f) || (c.Y() > 1.0f + fGap && c.Y() < 1.0f + fGap + fRow);
    });
}

// Two stretches of cup 1's rim row two slices apart (slices 0 and 2): their
// bands, grown by a ring or two, overlap.
inline std::set<unsigned> NearbyRimStretches(const xgm::VFTriangleMesh& mesh)
{
    return SelectWhere(mesh, [](const Wm4::Vector3f& c) {
        const float fSlice = std::atan2(-c.Z(), c.X()) / (6.2831853f / 16.0f);
        return c.Y() > 1.0f - 1.0f / 6.0f && c.Y() < 1.0f &&
               ((fSlice > 0.0f && fSlice < 1.0f) || (fSlice > 2.0f && fSlice < 3.0f));
    });
}

// ---- A test operator ----------------------------------------------------------------------

// What ApplyEdit does.
enum class EditKind
{
    Identity,  // EditMesh left as copied
    Spikes,    // EditMesh rebuilt (renumbered): one upright triangle on every interior-loop vertex
    Lift       // every vertex not on an interior loop moves up by 0.25
};

struct TestOptions
{
    EditKind eEdit = EditKind::Identity;
    int nChangeType = xgm::MultiComponentMeshEdit::ReplaceRegions;
    bool bPreserveUVs = false;
    bool bKeepROITriangles = false;
    bool bAllowBoundary = false;
    bool bCancelable = false;
    bool bFollowUp = false;
    bool bWatchers = false;          // a watcher per region, mapping its loop vertices
    bool bWatchInterior = false;     // ... and its interior vertices, which the replacement removes
    int nCancelInRegion = -1;        // this region's ApplyEdit asks for cancel and stops
    int nGrowRegion = -1;            // ExpandROI grows this region by the given triangles
    std::set<unsigned> sGrowBy;
    std::string sRefuse;             // ValidateComponents refuses with this text
    bool bRequireTexture = false;    // RequireMaterialSet and RequireUVLayer
    bool bSingleLoop = false;        // AllowMultipleLoops refuses
    unsigned nBakeSize = 0;          // FinalizeEdit gives every region an image of this side
};

class TestEdit : public xgm::MultiComponentMeshEdit
{
public:
    explicit TestEdit(TestOptions options = TestOptions()) : m_Options(std::move(options)) {}

    int GetChangeType() override { return m_Options.nChangeType; }
    bool PreserveUVs() override { return m_Options.bPreserveUVs; }
    bool KeepROITriangles() override { return m_Options.bKeepROITriangles; }
    bool AllowMeshBoundaryEdges() override { return m_Options.bAllowBoundary; }
    bool AllowMeshBoundaryVertices() override { return m_Options.bAllowBoundary; }
    bool IsCancelable() override { return m_Options.bCancelable; }
    bool HasFollowUpChange() override { return m_Options.bFollowUp; }
    bool RequireMaterialSet() override { return m_Options.bRequireTexture; }
    bool AllowMultipleLoops(unsigned /*nLoops*/, const ROILoop* /*pLoops*/) override { return !m_Options.bSingleLoop; }
    bool RequireUVLayer() override { return m_Options.bRequireTexture; }

    bool ValidateComponents(std::string& sError) override
    {
        if (m_Options.sRefuse.empty()) {
            return true;
        }
        sError = m_Options.sRefuse;
        return false;
    }

    void ExpandROI(ComponentInfo& /*component*/, ROI& roi) override
    {
        if (static_cast<int>(&roi - m_vROIs.data()) == m_Options.nGrowRegion) {
            roi.sTriangles.insert(m_Options.sGrowBy.begin(), m_Options.sGrowBy.end());
        }
    }

    void BuildFollowUpChange(std::shared_ptr<xgm::SurfaceChange> pChange) override
    {
        // Recolours vertex 0 of the surface.
        auto pColor = std::make_shared<xgm::VertexChange>();
        xgm::VFTriangleMesh& mesh = Mesh();
        Wm4::Vector3f p, nrm;
        mesh.GetVertex(0, p, &nrm);
        Wm4::Vector4f c;
        mesh.GetVertexColor(0, c);
        pColor->AddVertex(mesh, 0, p, nrm, c, p, nrm, Wm4::Vector4f(0.25f, 0.5f, 0.75f, 1.0f));
        pChange->AddChange(pColor);
    }

    bool ApplyEdit(EditROI& eroi, unsigned nROI) override
    {
        ++m_nApplyCalls;
        if (static_cast<int>(nROI) == m_Options.nCancelInRegion) {
            m_bSawMonitor = m_bSawMonitor || m_pProgress != nullptr;
            if (m_pProgress != nullptr) {
                m_pProgress->Cancel();
            }
            if (IsCancelRequested() || m_pProgress == nullptr) {
                SetCancelled();
                return false;
            }
        }
        const ROI& roi = m_vROIs[nROI];
        std::set<unsigned> sFixed;
        for (const ROILoop& loop : roi.vLoops) {
            if (loop.bHasInteriorEdge) {
                for (unsigned v : loop.vLoop) {
                    sFixed.insert(roi.ROIVertexMap.GetNew(v));
                }
            }
        }
        if (m_Options.eEdit == EditKind::Lift) {
            for (auto it = eroi.EditMesh.VerticesBegin(); it != eroi.EditMesh.VerticesEnd(); ++it) {
                if (sFixed.count(*it) == 0) {
                    eroi.EditMesh.SetVertex(*it, eroi.EditMesh.GetVertexRef(*it) + Wm4::Vector3f(0, 0, 0.25f));
                }
            }
        } else if (m_Options.eEdit == EditKind::Spikes) {
            xgm::VFTriangleMesh spikes;
            eroi.EditToNewMap = xgm::IDMap(xgm::IDMap::Sparse);
            for (unsigned v : sFixed) {
                const Wm4::Vector3f p = eroi.EditMesh.GetVertexRef(v);
                const unsigned a = spikes.AppendVertex(p);
                eroi.EditToNewMap.SetMapping(v, a);
                const unsigned b = spikes.AppendVertex(p + Wm4::Vector3f(0.1f, 0.0f, 0.5f));
                const unsigned c = spikes.AppendVertex(p + Wm4::Vector3f(-0.1f, 0.0f, 0.5f));
                spikes.AppendTriangle(a, b, c);
            }
            eroi.EditMesh.Copy(spikes, false);
            eroi.bRenumbered = true;
        }
        if (m_Options.bWatchers) {
            // Maps the region's interior-loop vertices onto their edit copies.
            xgm::IDMap map(xgm::IDMap::Sparse);
            std::vector<std::pair<unsigned, unsigned>> vEdges;
            for (const ROILoop& loop : roi.vLoops) {
                if (!loop.bHasInteriorEdge) {
                    continue;
                }
                for (size_t k = 0; k < loop.vLoop.size(); ++k) {
                    map.SetMapping(loop.vLoop[k], roi.ROIVertexMap.GetNew(loop.vLoop[k]));
                    vEdges.emplace_back(loop.vLoop[k], loop.vLoop[(k + 1) % loop.vLoop.size()]);
                }
            }
            if (m_Options.bWatchInterior) {
                for (auto it = eroi.EditMesh.VerticesBegin(); it != eroi.EditMesh.VerticesEnd(); ++it) {
                    const unsigned vSurface = roi.ROIVertexMap.GetOld(*it);
                    if (map.GetNew(vSurface) == IMesh::InvalidID) {
                        map.SetMapping(vSurface, *it);
                    }
                }
            }
            SetRefinementWatcher(nROI, std::make_unique<xgm::MeshRefinementWatcher>(m_pSurface->GetMesh(),
                                                                                    &eroi.EditMesh, vEdges, map));
        }
        return true;
    }

    bool FinalizeEdit(unsigned nROI) override
    {
        ++m_nFinalizeCalls;
        if (m_Options.nBakeSize > 0) {
            const unsigned n = m_Options.nBakeSize;
            auto pImage = std::make_shared<xgm::Image>(n, n, 4);
            for (unsigned y = 0; y < n; ++y) {
                for (unsigned x = 0; x < n; ++x) {
                    unsigned char* p = pImage->GetPixel(x, y);
                    p[0] = static_cast<unsigned char>(40 * nROI + 7);
                    p[3] = 255;
                }
            }
            m_vUVROIs[nROI].pMatImage = pImage;
        }
        return MultiComponentMeshEdit::FinalizeEdit(nROI);
    }

    TestOptions m_Options;
    int m_nApplyCalls = 0;
    int m_nFinalizeCalls = 0;
    bool m_bSawMonitor = false;
};

// A progress monitor that keeps nothing.
using NullMonitor = xgm::test::QuietMonitor;

// ---- Checks ---------------------------------------------------------------------------------

struct MeshCounts
{
    int nBoundaryEdges = 0;
    int nNonManifoldEdges = 0;
};

inline MeshCounts CountEdges(const xgm::VFTriangleMesh& mesh)
{
    MeshCounts counts;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        vTris.clear();
        mesh.GetEdgeTriangles(*it, vTris);
        const size_t n = std::count_if(vTris.begin(), vTris.end(), [](unsigned t) { return t != IMesh::InvalidID; });
        counts.nBoundaryEdges += n == 1 ? 1 : 0;
        counts.nNonManifoldEdges += n > 2 ? 1 : 0;
    }
    return counts;
}

// Only live ids in triangles, no vertex without triangles, no triangle twice.
inline ::testing::AssertionResult MeshIsSound(const xgm::VFTriangleMesh& mesh)
{
    std::set<std::vector<unsigned>> seen;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        std::vector<unsigned> key(t, t + 3);
        for (unsigned v : key) {
            if (!mesh.IsVertex(v)) {
                return ::testing::AssertionFailure() << "triangle " << *it << " names dead vertex " << v;
            }
        }
        std::sort(key.begin(), key.end());
        if (!seen.insert(key).second) {
            return ::testing::AssertionFailure() << "triangle " << *it << " repeats another";
        }
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (mesh.GetTriangleCount(*it) == 0) {
            return ::testing::AssertionFailure() << "vertex " << *it << " has no triangle";
        }
    }
    return ::testing::AssertionSuccess();
}

// Positions of the live triangles as sorted corner triples (rounded), for
// "same geometry" comparisons whatever the ids.
inline std::multiset<std::vector<long>> GeometryOf(const xgm::VFTriangleMesh& mesh)
{
    std::multiset<std::vector<long>> out;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        std::vector<std::vector<long>> corners;
        for (int j = 0; j < 3; ++j) {
            const Wm4::Vector3f& p = mesh.GetVertexRef(t[j]);
            corners.push_back({std::lround(p.X() * 1e4), std::lround(p.Y() * 1e4), std::lround(p.Z() * 1e4)});
        }
        // Keep the winding: rotate the smallest corner to the front.
        const size_t k = std::min_element(corners.begin(), corners.end()) - corners.begin();
        std::vector<long> key;
        for (int j = 0; j < 3; ++j) {
            key.insert(key.end(), corners[(k + j) % 3].begin(), corners[(k + j) % 3].end());
        }
        out.insert(key);
    }
    return out;
}

}  // namespace mrtest
