/*
 * Places a part lazily and commits it to the base as new vertices and triangles. SetPart keeps an
 * untouched copy of the part, and InitializePart derives from it the centred, possibly mirrored
 * copy and the group map. ValidateMeshes then rebuilds the result mesh from that centred copy,
 * using the seed frame, scale and offset. Setters only clear the two flags, so the placement is
 * redone on the next GetResultMesh, GetStatus or GetChange. ComputeChange inserts the result, and
 * the triangle map from that insertion drives the octree update, the mesh change and the UV layers
 * alike. GetChange ends the session by dropping the base and the map.
 */
#include "Parts/MeshPasteSolid.h"

#include <chrono>
#include <cmath>
#include <set>
#include <vector>

#include "Parts/MeshPasteLayers.h"
#include "geometry/VectorUtil.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// A shift map with shift 0 hands back the id it is given, so it needs no entries.
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

}  // namespace

MeshPasteSolid::MeshPasteSolid()
    : m_fOffset(0.0f),
      m_fScale(1.0f),
      m_bFlip(false),
      m_pBaseSurface(nullptr),
      m_pBaseMesh(nullptr),
      m_pBasePolygons(nullptr),
      m_fBaseSize(0.0f),
      m_pExpMap(nullptr),
      m_bPartSet(false),
      m_nReservedGroup(0),
      m_GroupMap(IDMap::Sparse),
      m_pKeptPart(std::make_unique<GSurface>()),
      m_pCentredPart(std::make_unique<GSurface>()),
      m_bResultValid(false),
      m_bMeshesValid(false)
{
}

MeshPasteSolid::~MeshPasteSolid() = default;

void MeshPasteSolid::ClearFlags()
{
    m_bResultValid = false;
    m_bMeshesValid = false;
}

void MeshPasteSolid::SetBaseSurface(GSurface* pSurface, MeshExpMap* pExpMap)
{
    m_pBaseSurface = pSurface;
    m_pBaseMesh = pSurface != nullptr ? pSurface->GetMesh() : nullptr;
    m_pBasePolygons = pSurface != nullptr ? pSurface->GetPolygons() : nullptr;
    m_pExpMap = pExpMap;
    if (m_pBaseMesh != nullptr) {
        m_fBaseSize = BoxMaxDimension(m_pBaseMesh->GetBounds());
        // Every call with a base takes one more id from it, so binding the same base twice uses up
        // two.
        m_nReservedGroup = m_pBaseMesh->AllocateGroupID();
    }
    ClearFlags();
}

void MeshPasteSolid::SetPart(const GSurface& part)
{
    // The kept copy is never mirrored or moved. SetFlip rebuilds from it, so flipping twice gives
    // the first shape again without mirroring a mirrored mesh.
    m_pKeptPart->Copy(part);
    InitializePart(*m_pKeptPart, m_bFlip);
}

void MeshPasteSolid::InitializePart(const GSurface& part, bool bFlip)
{
    // 1-2. Centred at the vertex centroid; mirrored in X when flipped.
    m_pCentredPart->Copy(part);
    VFTriangleMesh& mesh = *m_pCentredPart->GetMesh();
    // The centroid becomes the origin, about which the mirroring, the later scaling and the
    // placement rotation all act, and which lands on the drop point when the offset is 0.
    MeshUtils::Translate(mesh, -MeshUtils::GetVertexCentroid(mesh));
    if (bFlip) {
        MeshUtils::Scale(mesh, Wm4::Vector3f(-1.0f, 1.0f, 1.0f), Wm4::Vector3f::ZERO);
        // Scaling X by -1 turns the triangles inside out, so their winding is reversed to face
        // outwards again, and the normals are then estimated from the corrected triangles.
        mesh.ReverseOrientation(false);
        MeshUtils::EstimateNormals(mesh, 1, false);
    }
    // 3.
    m_ResultMesh.Copy(mesh, false);
    // 4. A new base group for every part group.
    m_GroupMap = IDMap(IDMap::Sparse);
    std::vector<unsigned> vGroups;
    FaceGroupUtils::GetGroupIDs(mesh, vGroups);
    std::set<unsigned> sorted(vGroups.begin(), vGroups.end());
    unsigned nMax = 0;
    // The map must cover both old and new ids. With part groups 0 and 3 and new ids 7 and 8, nMax
    // goes from 4 to 8 to 9.
    for (unsigned g : sorted) {
        nMax = std::max(nMax, g + 1);
    }
    std::vector<unsigned> vOld, vNew;
    for (unsigned g : sorted) {
        vOld.push_back(g);
        // Without a base there is nothing to allocate from, and each group maps to itself.
        vNew.push_back(m_pBaseMesh != nullptr ? m_pBaseMesh->AllocateGroupID() : g);
        nMax = std::max(nMax, vNew.back() + 1);
    }
    m_GroupMap.Initialize(nMax, nMax);
    m_GroupMap.SetMappings(vOld, vNew);
    // 5.
    m_bPartSet = true;
    ClearFlags();
}

void MeshPasteSolid::SetFlip(bool bFlip)
{
    if (bFlip == m_bFlip) {
        return;
    }
    m_bFlip = bFlip;
    // Before SetPart the kept mesh is empty and only the setting is stored; SetPart applies it
    // later. With a part and a base, each real flip allocates a fresh set of group ids.
    if (m_pKeptPart->GetMesh()->GetTriangleCount() > 0) {
        InitializePart(*m_pKeptPart, m_bFlip);
    }
    ClearFlags();
}

void MeshPasteSolid::SetScale(float fScale)
{
    m_fScale = fScale;
    ClearFlags();
}

void MeshPasteSolid::SetOffset(float fOffset)
{
    m_fOffset = fOffset;
    ClearFlags();
}

void MeshPasteSolid::Invalidate(int) { ClearFlags(); }

Wm4::Matrix3f MeshPasteSolid::ComputePlacementRotation(const Frame3f& frame)
{
    const Wm4::Vector3f vZ = frame.GetAxis(2);
    Wm4::Matrix3f R1;
    ComputeAlignRotation(Wm4::Vector3f(0.0f, 1.0f, 0.0f), vZ, R1);
    // R1 (1, 0, 0) and the frame's X axis both lie in the plane normal to Z:
    // the turn between them is about Z. (Aligning them directly would pick an
    // arbitrary axis when they point opposite ways and could tip the part off
    // the normal.)
    const Wm4::Vector3f vFrom = R1 * Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    const Wm4::Vector3f vTo = frame.GetAxis(0);
    // The cross product along Z gives the sine and the dot product the cosine, so the angle is
    // signed. From (1, 0, 0) to (0, 1, 0) about Z this is atan2(1, 0), a quarter turn.
    const float fAngle = std::atan2(vFrom.Cross(vTo).Dot(vZ), vFrom.Dot(vTo));
    const Wm4::Matrix3f R2(vZ, fAngle);
    // R1 acts first. R2 turns about Z, so it leaves the part's up axis where R1 put it.
    return R2 * R1;
}

Wm4::Matrix3f MeshPasteSolid::GetPlacementRotation() const
{
    if (m_pExpMap == nullptr) {
        return Wm4::Matrix3f::IDENTITY;
    }
    return ComputePlacementRotation(m_pExpMap->GetSeedFrame());
}

bool MeshPasteSolid::ValidateMeshes()
{
    if (m_bMeshesValid) {
        return true;
    }
    if (!m_bPartSet || m_pExpMap == nullptr) {
        return false;
    }
    DebugPrintf("[MeshPasteSolid] ValidateMeshes start\n");
    const auto start = std::chrono::steady_clock::now();
    // Starting from the centred part each time keeps repeated placements from adding up.
    m_ResultMesh.Copy(*m_pCentredPart->GetMesh(), false);
    const Frame3f& frame = m_pExpMap->GetSeedFrame();
    const Wm4::Matrix3f R = ComputePlacementRotation(frame);
    // The offset is not multiplied by the scale: at scale 2 and offset 0.5 the part's centroid
    // still sits 0.5 from the drop point.
    const Wm4::Vector3f vTranslation = frame.GetOrigin() + m_fOffset * (R * Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    for (auto it = m_ResultMesh.BeginVertices(), itEnd = m_ResultMesh.EndVertices(); it != itEnd; ++it) {
        Wm4::Vector3f p, n;
        m_ResultMesh.GetVertex(*it, p, &n);
        p = m_fScale * (R * p) + vTranslation;
        // The scale is the same on all axes, so normals need only the rotation.
        n = R * n;
        n.Normalize();
        m_ResultMesh.SetVertex(*it, p, &n);
    }
    m_bMeshesValid = true;
    DebugPrintf("[MeshPasteSolid] ValidateMeshes time was %f\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return true;
}

const VFTriangleMesh* MeshPasteSolid::GetResultMesh(bool* pbValid)
{
    // After a failed validation the returned mesh is whatever m_ResultMesh last held. The pointer
    // stays the same, but the next placement overwrites the contents.
    if (!m_bResultValid) {
        m_bResultValid = ValidateMeshes();
    }
    if (pbValid != nullptr) {
        *pbValid = m_bResultValid;
    }
    return &m_ResultMesh;
}

int MeshPasteSolid::GetStatus()
{
    GetResultMesh(nullptr);
    return m_bResultValid ? StatusValid : StatusInvalid;
}

bool MeshPasteSolid::GetChange(SurfaceChange& change)
{
    bool bDone = false;
    if (m_pBaseSurface != nullptr) {
        GetResultMesh(nullptr);
        bDone = ComputeChange(*m_pBaseSurface, change);
    }
    // With the map gone, ValidateMeshes fails until SetBaseSurface is called again. The part stays
    // set, and its group map still holds ids taken from this base.
    m_pBaseSurface = nullptr;
    m_pBaseMesh = nullptr;
    m_pBasePolygons = nullptr;
    m_pExpMap = nullptr;
    ClearFlags();
    return bDone;
}

bool MeshPasteSolid::ComputeChange(GSurface& surface, SurfaceChange& change)
{
    // 1.
    if (!m_bResultValid) {
        m_bResultValid = ValidateMeshes();
        if (!m_bResultValid) {
            return false;
        }
    }
    // 2. A separate shell: no preset, every vertex and triangle new; the groups
    // those allocated for the part's groups.
    VFTriangleMesh& mesh = *surface.GetMesh();
    // Read before the insertion: an octree in use receives the new triangles, an empty one is left
    // empty.
    const bool bOctree = !surface.GetOctree().IsEmpty();
    IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
    // A copy, so the pass-through switch below does not alter m_GroupMap.
    IDMap groups = m_GroupMap;
    groups.m_bPassThrough = true;
    IDMap groups2 = IdentityMap();
    mesh.InsertMeshAtIDs(m_ResultMesh, vertexMap, &triangleMap, nullptr, &groups, &groups2, false);
    if (bOctree) {
        surface.GetOctree().InsertMappedTriangles(&mesh, triangleMap);
    }
    auto pMeshChange = std::make_shared<MeshChange>();
    pMeshChange->SetAddedPart(m_ResultMesh, mesh, vertexMap, triangleMap);

    // 3. Materials.
    GSurface& part = *m_pCentredPart;
    std::shared_ptr<MaterialSet> pSet;
    IDMap materialMap = IdentityMap();
    bool bMapMaterials = false;
    if (const std::shared_ptr<MaterialSet> pPartSet = part.GetMaterialSet()) {
        pSet = surface.GetMaterialSet(true);
        // The change opened here is closed by EndChange at the end, and no path returns in
        // between.
        pSet->BeginChange();
        MaterialSet::IDMap mNewIDs;
        pSet->AppendMaterials(*pPartSet, true, &mNewIDs, true);
        materialMap = IDMap(IDMap::Sparse);
        // Maps a material id of the part to the id it received in the base's set.
        for (const auto& entry : mNewIDs) {
            materialMap.SetMapping(static_cast<unsigned>(entry.first), static_cast<unsigned>(entry.second));
        }
        bMapMaterials = true;
    }
    // 4. The part's first layer into every layer of the base.
    const unsigned nLayers = surface.GetUVLayerCount();
    if (part.GetUVLayerCount() > 0 && nLayers > 0) {
        const UVLayerMesh& partLayer = *part.GetUVLayer(0, false);
        for (unsigned k = 0; k < nLayers; ++k) {
            if (UVLayerMesh* pLayer = surface.GetUVLayer(k, false)) {
                // UV triangles share ids with mesh triangles, so the map from the mesh insertion
                // places them here too.
                AppendLayerTriangles(*pLayer, partLayer, triangleMap, bMapMaterials ? &materialMap : nullptr);
            }
        }
        // Comes after the loop, once the layers hold the new triangles.
        pMeshChange->CaptureAddedUVLayer(surface);
    }
    // 5.
    change.AddChange(pMeshChange);
    // The material change follows the mesh change in the list, and is left out when EndChange
    // returns nothing.
    if (pSet) {
        if (const std::shared_ptr<MaterialSetChangeList> pMaterialChange = pSet->EndChange()) {
            change.AddChange(std::shared_ptr<MaterialSetChange>(pMaterialChange));
        }
    }
    return true;
}

}  // namespace xgm
