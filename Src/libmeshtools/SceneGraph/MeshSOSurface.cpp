// The mesh object as a scene object: the surface it holds and maps as a whole,
// queries, copies and storage. The change protocol is in MeshSO.cpp.

#include "SceneGraph/MeshSO.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSOHistoryNodes.h"
#include "SceneGraph/SceneArchive.h"
#include "SceneGraph/SceneHitInfo.h"
#include "base/BinarySerializer.h"
#include "base/SerializerRecord.h"
#include "mesh/changes/ISurfaceChangeRecord.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshExpMap.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

// Rays cast by the inside test, and its mode (odd crossings mean inside).
constexpr int kInsideRays = 8;

// What the archive's surface readers and writers take, and its format version.
xgm::ICompressor* ArchiveCompressor(const std::shared_ptr<xgm::DataStore>& pStore)
{
    // A store that is not a SceneArchive has no compressor, and the surface readers and writers
    // then get null. The pointer returned is borrowed, so use it only while pStore is held.
    const auto pArchive = std::dynamic_pointer_cast<SceneArchive>(pStore);
    return pArchive ? pArchive->GetSharedResource().get() : nullptr;
}

// A plain data store carries its number in its version text; one without a
// number counts as the oldest form.
uint32_t ArchiveVersion(const std::shared_ptr<xgm::DataStore>& pStore)
{
    if (const auto pArchive = std::dynamic_pointer_cast<SceneArchive>(pStore)) {
        return pArchive->GetVersionNumber();
    }
    // The 1 stands for a null store as well as for one without a number. It makes Restore skip
    // both file transform steps, which start at versions 2 and 3.
    uint32_t nVersion = 1;
    if (pStore) {
        SceneArchive::ParseVersion(pStore->GetVersion(), nVersion);
    }
    return nVersion;
}

// The file transform as 152 raw bytes: centre, rotation row by row, scale and
// translation as little-endian doubles, the translate-first flag byte and
// seven zero bytes.
void WriteRawTransform(xgm::BinarySerializer& s, const xgm::XForm3d& transform)
{
    // The elements are doubles, so each Write puts out 8 bytes. Three vectors and nine rotation
    // entries give 18 * 8 = 144 bytes; the flag and the padding bring that to 152.
    auto WriteVector = [&s](const Wm4::Vector3d& v) {
        for (int i = 0; i < 3; ++i) {
            s.Write(v[i]);
        }
    };
    WriteVector(transform.GetCenter());
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            s.Write(transform.GetRotation()(r, c));
        }
    }
    WriteVector(transform.GetScale());
    WriteVector(transform.GetTranslation());
    // The cast fixes the width at one byte. Without it the conditional would be an int and select
    // a wider Write, shifting everything after it.
    s.Write(static_cast<uint8_t>(transform.GetTranslateFirst() ? 1 : 0));
    for (int i = 0; i < 7; ++i) {
        s.Write(static_cast<uint8_t>(0));
    }
}

}  // namespace

// Both boxes start empty rather than at the origin, so a later union is not stretched to include
// (0,0,0). The map object exists from the start, which lets GetExpMap dereference it unchecked; it
// is bound to a mesh only on demand.
MeshSO::MeshSO()
    : m_CachedBounds(xgm::MakeEmptyChangeBox()), m_AccumulatedBounds(xgm::MakeEmptyChangeBox()),
      m_pExpMap(std::make_unique<xgm::MeshExpMap>())
{
}

// Defined here, where MeshExpMap is a complete type, because deleting the owned map needs its full
// definition.
MeshSO::~MeshSO() = default;

// ---- scene object ------------------------------------------------------------------------

std::string MeshSO::GetTypeName() const { return "MeshSO"; }

// Clone builds its result through this hook, so a derived class that overrides it gets clones of
// its own type without rewriting Clone.
std::shared_ptr<MeshSO> MeshSO::MakeEmpty() const { return std::make_shared<MeshSO>(); }

std::shared_ptr<SceneObject> MeshSO::Clone()
{
    // The clone gets a GSurface object of its own, and SetSurface then prepares that copy: its
    // non-manifold boundary vertices are disconnected, its polygons cleared and its normals
    // estimated anew. It can therefore differ in detail from the source. Accumulated bounds and
    // the render displacement are not carried over.
    const std::shared_ptr<MeshSO> pClone = MakeEmpty();
    if (m_pSurface) {
        pClone->SetSurface(std::make_shared<xgm::GSurface>(*m_pSurface));
    }
    // Stored without applying it, since the vertices were copied as they stand; passing true would
    // transform them once more.
    pClone->SetFileTransform(m_FileTransform, false);
    pClone->SetFilename(m_sFilename);
    pClone->SetFrame(GetFrame(), false);
    return pClone;
}

Wm4::AxisAlignedBox3f MeshSO::GetBounds(bool bAllowCached)
{
    // The cached box is returned unchecked, so whoever changes vertices must refresh it first. The
    // uncached path measures the mesh but does not update the cache.
    if (bAllowCached) {
        return m_CachedBounds;
    }
    Wm4::AxisAlignedBox3f box = xgm::MakeEmptyChangeBox();
    // Without triangles the box stays empty, even if the mesh has loose vertices.
    if (m_pSurface && m_pSurface->GetMesh()->GetTriangleCount() > 0) {
        m_pSurface->GetMesh()->GetTriangleBounds(box);
    }
    return box;
}

bool MeshSO::FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit)
{
    if (!m_pSurface) {
        return false;
    }
    Wm4::Vector3f vHit;
    unsigned tID = 0;
    // The ray goes to the octree as given; m_LocalFrame plays no part. On a miss hit is left
    // untouched, so callers must go by the return value.
    if (!m_pSurface->GetOctree().FindRayIntersection(ray.Origin, ray.Direction, vHit, tID)) {
        return false;
    }
    hit.nHitElement = static_cast<int32_t>(tID);
    hit.HitFrame = xgm::Frame3f(vHit);
    // The frame's normal is interpolated at the hit point rather than taken flat from the
    // triangle, so it varies smoothly across neighbouring triangles.
    hit.HitFrame.SetFromNormal(m_pSurface->GetMesh()->TriInterpolatedNormal(tID, vHit));
    return true;
}

bool MeshSO::FindNearestFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut, unsigned* pTriangle)
{
    if (!m_pSurface) {
        return false;
    }
    Wm4::Vector3f vNearest;
    unsigned tID = 0;
    if (!m_pSurface->GetOctree().FindNearestPoint(frameIn.GetOrigin(), vNearest, tID)) {
        return false;
    }
    if (pTriangle != nullptr) {
        *pTriangle = tID;
    }
    const Wm4::Vector3f vNormal = m_pSurface->GetMesh()->TriInterpolatedNormal(tID, vNearest);
    // Starting from frameIn keeps its orientation as the basis, and AlignZAxis then turns it onto
    // the surface normal instead of building arbitrary tangent axes. On the failure paths above,
    // neither frameOut nor the triangle index is written.
    frameOut = frameIn;
    frameOut.SetOrigin(vNearest);
    frameOut.AlignZAxis(vNormal);
    return true;
}

bool MeshSO::ProjectFrame(const xgm::Frame3f& frameIn, xgm::Frame3f& frameOut)
{
    return FindNearestFrame(frameIn, frameOut, nullptr);
}

bool MeshSO::IsMeshObject() const { return true; }

bool MeshSO::IsPointInside(const Wm4::Vector3f& vPoint)
{
    // Without a surface no point is inside. The parity rule needs a closed surface to be
    // meaningful, since a ray through a hole loses a crossing.
    return m_pSurface && m_pSurface->GetOctree().IsInside(vPoint, kInsideRays, xgm::IMeshOctree::InsideByParity);
}

float MeshSO::FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest)
{
    xgm::Frame3f nearest;
    // FLT_MAX means there is no nearest point, and vNearest then keeps its old value. It compares
    // as farther than any real distance, so a search for the closest object needs no special case.
    if (!FindNearestFrame(xgm::Frame3f(vPoint), nearest, nullptr)) {
        return FLT_MAX;
    }
    vNearest = nearest.GetOrigin();
    return (vNearest - vPoint).Length();
}

void MeshSO::ApplyHistoryNode(const std::shared_ptr<SOHistoryNode>& pNode, bool bRedo)
{
    if (pNode) {
        // The node calls back into this object through its own Apply, which selects the operation
        // by node type. shared_from_this requires that a shared_ptr already owns the object, so
        // this cannot be used on one living on the stack.
        pNode->Apply(shared_from_this(), bRedo);
    }
}

// Counts vertices, not triangles: a mesh of loose vertices is not empty, though GetBounds(false)
// gives an empty box for it.
bool MeshSO::IsEmpty() const { return !m_pSurface || m_pSurface->GetMesh()->GetVertexCount() == 0; }

xgm::Frame3f MeshSO::GetFrame() { return m_LocalFrame; }

void MeshSO::SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin)
{
    const xgm::Frame3f oldFrame = m_LocalFrame;
    m_LocalFrame = frame;
    if (bKeepOrigin) {
        m_LocalFrame.SetOrigin(oldFrame.GetOrigin());
    }
    // Records the frame as it ended up, not the argument. If the old origin is (1,0,0) and a frame
    // at (5,0,0) comes in with bKeepOrigin, the node holds (1,0,0), and redo can set it directly.
    RecordNode(std::make_shared<MeshSOLocalFrameChangedHistoryNode>(GetID(), oldFrame, m_LocalFrame));
}

// ---- storage -------------------------------------------------------------------------------

void MeshSO::Store(const std::shared_ptr<xgm::DataStore>& pStore, xgm::SerializerRecord& record)
{
    SceneObject::Store(pStore, record);
    if (!pStore) {
        return;
    }
    xgm::DataStore::DataBlock* pBlock = pStore->NewDataBlock();
    xgm::BinarySerializer& s = pBlock->GetSerializer();
    // An object without a surface still writes a surface record, because Restore fails when there
    // is no block to read. Such an object comes back with an empty surface instead of a null one.
    const xgm::GSurface emptySurface;
    if (!(m_pSurface ? *m_pSurface : emptySurface).Store(s, ArchiveCompressor(pStore))) {
        // A surface record that could not be written whole (or would not read
        // again) must not reach a file: the store refuses to be written.
        pStore->SetStoreFailure("the mesh of object " + GetTypeAndIDString() + " could not be stored");
    }
    // Follows the surface in the same block. Restore stops reading after the surface and takes the
    // transform from the record, so the surface must stay first.
    WriteRawTransform(s, m_FileTransform);

    record.SetString("Filename", m_sFilename);
    record.SetUInt("MeshBlockID", pBlock->GetID());
    record.SetXForm3d("FileTransform", m_FileTransform);
    record.SetFrame3f("LocalFrame", m_LocalFrame);
}

bool MeshSO::Restore(const std::shared_ptr<xgm::DataStore>& pStore, const xgm::SerializerRecord& record)
{
    if (!SceneObject::Restore(pStore, record)) {
        return false;
    }
    std::string sFilename;
    if (!record.GetString("Filename", sFilename)) {
        return false;
    }
    const uint32_t nVersion = ArchiveVersion(pStore);
    if (nVersion >= 2) {
        if (!record.GetXForm3d("FileTransform", m_FileTransform, xgm::XForm3d())) {
            return false;
        }
        // From version 3 on, the centre is derived from the translation, whatever the record held.
        // This matches what NormalizeToUnitBox stores: a centre of 2 gives a translation of -2,
        // and 0 - (-2) gives 2 again.
        if (nVersion >= 3) {
            // 0 - t rather than -t: a zero translation gives a centre of +0,
            // not -0, so that the object stores again the text it was read from.
            const Wm4::Vector3d& vTranslation = m_FileTransform.GetTranslation();
            m_FileTransform.SetCenter(
                Wm4::Vector3d(0.0 - vTranslation[0], 0.0 - vTranslation[1], 0.0 - vTranslation[2]));
        }
    }
    uint32_t nBlockID = 0;
    if (!record.GetUInt("MeshBlockID", nBlockID, 0)) {
        return false;
    }
    // The result is not checked: unlike the filename and the block ID, a missing local frame does
    // not fail the restore.
    record.GetFrame3f("LocalFrame", m_LocalFrame, xgm::Frame3f());
    xgm::DataStore::DataBlock* pBlock = pStore ? pStore->GetDataBlock(nBlockID) : nullptr;
    if (pBlock == nullptr) {
        return false;
    }
    m_sFilename = sFilename;
    // Read into a surface of its own: a damaged block leaves the object's
    // surface as it was.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::BinarySerializer& s = pBlock->GetSerializer();
    // The block's serializer keeps its position between uses, for instance after Store wrote to
    // it, so reading has to be set back to the first byte.
    s.Rewind();
    if (!pSurface->Restore(s, ArchiveCompressor(pStore))) {
        return false;
    }
    m_pSurface = pSurface;
    RefreshCachedBounds();
    return true;
}

// ---- surface ----------------------------------------------------------------------------------

void MeshSO::SetSurface(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    // Takes the surface without copying, so the edits below also show to anyone else holding it.
    // Null is allowed and leaves the object without a surface. No history node is recorded.
    m_pSurface = pSurface;
    if (m_pSurface) {
        xgm::VFTriangleMesh& mesh = *m_pSurface->GetMesh();
        // Comes before the normals, since it can change which triangles share a vertex and with
        // that the vertex normals.
        mesh.DisconnectNonmanifoldBoundaryVertices();
        if (xgm::MeshPolygons* pPolygons = m_pSurface->GetPolygons()) {
            pPolygons->Clear();
            MeshUtils::EstimateNormals(mesh, 1, false);
            // Validate runs after the normal pass, so that it sees the mesh in its final state.
            pPolygons->Validate(mesh);
        } else {
            MeshUtils::EstimateNormals(mesh, 1, false);
        }
    }
    RefreshAfterReplace();
}

void MeshSO::RestoreSurface(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    // No repair and no new normals, because undo and redo have to bring back exactly the surface
    // that was recorded.
    m_pSurface = pSurface;
    RefreshAfterReplace();
}

void MeshSO::ReplaceSurface(const std::shared_ptr<xgm::GSurface>& pSurface, bool bShare)
{
    fcASSERT(pSurface);
    // Setting the surface already held is a no-op and leaves no undo step.
    if (!pSurface || pSurface == m_pSurface) {
        return;
    }
    // Held before the swap so that the node can keep the old surface alive for undo. It may be
    // null.
    const std::shared_ptr<xgm::GSurface> pOld = m_pSurface;
    // When sharing, the caller's surface is used as it is, normals included, and later edits
    // through either holder reach both. Otherwise the normals are estimated on the copy, and the
    // caller's mesh stays unchanged.
    if (bShare) {
        m_pSurface = pSurface;
    } else {
        auto pCopy = std::make_shared<xgm::GSurface>(*pSurface);
        MeshUtils::EstimateNormals(*pCopy->GetMesh(), 1, false);
        m_pSurface = pCopy;
    }
    if (const xgm::MeshPolygons* pPolygons = m_pSurface->GetPolygons()) {
        pPolygons->Validate(*m_pSurface->GetMesh());
    }
    RefreshAfterReplace();
    RecordNode(std::make_shared<MeshSOMeshReplacedHistoryNode>(GetID(), pOld, m_pSurface));
}

void MeshSO::SetFileTransform(const xgm::XForm3d& transform, bool bApply)
{
    m_FileTransform = transform;
    if (!bApply || !m_pSurface) {
        return;
    }
    // Moves the vertices in place, so applying the same transform twice moves them twice. The
    // spatial index has to follow before the next ray or nearest-point query.
    MeshUtils::Transform(*m_pSurface->GetMesh(), transform);
    UpdateSpatial(false);
    RefreshAfterReplace();
}

// A mesh without extent has no scale that maps it into the box: it stays as it is.
void MeshSO::NormalizeToUnitBox(bool bStoreAsFileTransform)
{
    if (!m_pSurface) {
        return;
    }
    const Wm4::AxisAlignedBox3f box = m_pSurface->GetMesh()->GetBounds();
    double fSide = 0.0;
    Wm4::Vector3d vCenter;
    for (int i = 0; i < 3; ++i) {
        // Widened before subtracting, so that two large floats of opposite sign cannot overflow.
        // An inverted box gives negative differences, and fSide stays 0.
        fSide = std::max(fSide, double(box.Max[i]) - double(box.Min[i]));
        vCenter[i] = double((box.Min[i] + box.Max[i]) * 0.5f);
    }
    if (!(fSide > 0.0) || !std::isfinite(fSide)) {
        return;
    }
    xgm::XForm3d transform;
    transform.SetCenter(vCenter);
    // The longest side becomes 2 and the others keep their proportion: sides of 4, 2 and 1 give a
    // scale of 0.5 and end up as 2, 1 and 0.5.
    const double fScale = 2.0 / fSide;
    transform.SetScale(Wm4::Vector3d(fScale, fScale, fScale));
    transform.SetTranslation(-vCenter);
    MeshUtils::Transform(*m_pSurface->GetMesh(), transform);
    UpdateSpatial(false);
    if (bStoreAsFileTransform) {
        // Replaces the earlier file transform instead of combining with it. When the mesh has no
        // extent, the early return leaves the stored one alone too.
        m_FileTransform = transform;
    }
    RefreshAfterReplace();
}

// ---- derived data and renderer support ----------------------------------------------------------

xgm::MeshExpMap& MeshSO::GetExpMap()
{
    // Binding happens on the first call after the flag was cleared. A null mesh also sets the
    // flag, so code that installs or swaps the surface must clear it, or the map stays on the
    // previous mesh.
    if (!m_bExpMapValid) {
        m_pExpMap->SetSurface(m_pSurface ? m_pSurface->GetMesh() : nullptr);
        m_bExpMapValid = true;
    }
    return *m_pExpMap;
}

void MeshSO::AccumulateBounds(const Wm4::AxisAlignedBox3f& box)
{
    // The first box is taken over whole; later ones only enlarge it until ResetAccumulatedBounds.
    // The flag, not the box, tells whether anything was gathered.
    if (!m_bHasAccumulatedBounds) {
        m_AccumulatedBounds = box;
        m_bHasAccumulatedBounds = true;
    } else {
        xgm::GrowChangeBox(m_AccumulatedBounds, box);
    }
}

void MeshSO::ResetAccumulatedBounds()
{
    m_bHasAccumulatedBounds = false;
    m_AccumulatedBounds = xgm::MakeEmptyChangeBox();
}

void MeshSO::SetRenderDisplacement(xgm::MeshDisplacement* pDisplacement)
{
    // Kept as a raw pointer without ownership: the caller must keep the displacement alive until
    // it passes another one or null. The flag is set from the same argument, so the two agree.
    m_pRenderDisplacement = pDisplacement;
    m_bHasRenderDisplacement = pDisplacement != nullptr;
}

// ---- non-manifold mesh object --------------------------------------------------------------------

NonManifoldMeshSO::NonManifoldMeshSO() = default;

NonManifoldMeshSO::~NonManifoldMeshSO() = default;

std::string NonManifoldMeshSO::GetTypeName() const { return "NonManifoldMeshSO"; }

// Keeps the type through MeshSO::Clone, which would otherwise turn a non-manifold object into a
// plain MeshSO.
std::shared_ptr<MeshSO> NonManifoldMeshSO::MakeEmpty() const { return std::make_shared<NonManifoldMeshSO>(); }

}  // namespace fc
