// The polygon table of a mesh: building and editing, the queries of selection
// growth and drawing, the bulk operations of undo, copies and compaction, and
// the stored block.

#include "mesh/core/MeshPolygons.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// The three list getters return this by reference for an unknown polygon id, so a caller gets a
// valid empty list. An unknown polygon and one whose list is empty look the same there; HasPolygon
// tells them apart.
const std::vector<unsigned> s_EmptyList;

// The stored tag, terminating NUL included.
const char s_Tag[] = "MeshPolygons 1.0";
// Sixteen characters and the NUL make 17 bytes. Restore compares the length as well as the bytes,
// so the NUL has to be written too.
constexpr uint32_t TagBytes = sizeof(s_Tag);

// Polygon ids run from 1 to the largest int32: what AddPolygon hands out and
// what a stored block may hold.
constexpr int MaxPolygonID = 0x7FFFFFFF;

// Smallest stored polygon: its id and three empty lists.
constexpr uint32_t MinPolygonBytes = 16;

// The mapped id, or the id itself when it does not map.
unsigned MapOrKeep(const IDMap& map, unsigned nID)
{
    const unsigned nNew = map.GetNew(nID);
    return nNew != IMesh::InvalidID ? nNew : nID;
}

void ReportRefusal(const char* pReason)
{
    DebugPrintf("MeshPolygons::Restore: block refused: %s\n", pReason);
}

}  // namespace

// ---- Construction ------------------------------------------------------------------

MeshPolygons::MeshPolygons() : m_nLastID(0)
{
}

// Gives each triangle a polygon of its own, numbered from 1 in iteration order, with the
// triangle's three vertices as corners and no UVs.
MeshPolygons::MeshPolygons(const VFTriangleMesh& mesh) : m_nLastID(0)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = mesh.GetTriangle(*it);
        const int pid = AddPolygon();
        AddTriangle(pid, *it);
        SetPolygon(pid, std::vector<unsigned>(pTri, pTri + 3));
    }
}

MeshPolygons::MeshPolygons(const MeshPolygons& from, const IDMap& triangleMap, const IDMap* pVertexMap)
    : m_nLastID(0)
{
    CopyWithMaps(from, triangleMap, pVertexMap);
}

MeshPolygons::~MeshPolygons() = default;

// ---- Building and editing ------------------------------------------------------------

int MeshPolygons::AddPolygon()
{
    // Polygons put back under their saved ids (RestorePolygons) may hold ids
    // above the last one handed out; those are skipped, never shared.
    do {
        // Tested before the increment, because stepping past the largest int32 would overflow a
        // signed integer.
        if (m_nLastID >= MaxPolygonID) {
            lgASSERT(m_nLastID < MaxPolygonID);
            return InvalidID;
        }
        // With m_nLastID at 3 and restored polygons 4 and 5 in the map, the loop passes over both
        // and hands out 6.
        ++m_nLastID;
    } while (m_mapPolygons.count(m_nLastID) != 0);
    Polygon& polygon = m_mapPolygons[m_nLastID];
    polygon.nID = m_nLastID;
    return m_nLastID;
}

// Triangles that already have a polygon are left where they are, since the result of AddTriangle
// is ignored here. The returned polygon can therefore hold fewer than nCount triangles, or none.
int MeshPolygons::AddPolygon(const unsigned* pTriangles, int nCount)
{
    const int pid = AddPolygon();
    for (int i = 0; i < nCount && pid != InvalidID; ++i) {
        AddTriangle(pid, pTriangles[i]);
    }
    return pid;
}

// Keeps the polygon's triangle list and the triangle index in step, so editing code should add
// triangles through here. A triangle belongs to one polygon at most and the first claim wins: a
// second one returns false and changes nothing, even when it names the same polygon.
bool MeshPolygons::AddTriangle(int pid, unsigned tID)
{
    auto found = m_mapPolygons.find(pid);
    if (found == m_mapPolygons.end() || m_mapTriangleToPolygon.count(tID) != 0) {
        return false;
    }
    found->second.vTriangles.push_back(tID);
    m_mapTriangleToPolygon[tID] = pid;
    return true;
}

bool MeshPolygons::SetPolygon(int pid, const std::vector<unsigned>& vCorners, const std::vector<unsigned>* pUVs)
{
    auto found = m_mapPolygons.find(pid);
    if (found == m_mapPolygons.end()) {
        return false;
    }
    found->second.vVertices = vCorners;
    // UVs run parallel to the corners, so a list of another length is not taken and the polygon
    // keeps the UVs it had. The return value is still true; false only means that the polygon is
    // unknown.
    if (pUVs != nullptr && pUVs->size() == vCorners.size()) {
        found->second.vUVs = *pUVs;
    }
    return true;
}

bool MeshPolygons::RemovePolygon(int pid)
{
    auto found = m_mapPolygons.find(pid);
    if (found == m_mapPolygons.end()) {
        return false;
    }
    for (unsigned tID : found->second.vTriangles) {
        // After a Remap two polygons may name one triangle; its entry belongs
        // to the one that kept it and stays with that polygon.
        auto entry = m_mapTriangleToPolygon.find(tID);
        if (entry != m_mapTriangleToPolygon.end() && entry->second == pid) {
            m_mapTriangleToPolygon.erase(entry);
        }
    }
    m_mapPolygons.erase(found);
    return true;
}

// The list must not be one that GetPolygonTriangles returned for a polygon being removed, because
// RemovePolygon destroys that list while this loop still reads it. Once a polygon is gone, its
// other triangles look up as InvalidID and are passed over.
void MeshPolygons::RemovePolygonsOfTriangles(const std::vector<unsigned>& vTriangles)
{
    for (unsigned tID : vTriangles) {
        const int pid = GetPolygonID(tID);
        if (pid != InvalidID) {
            RemovePolygon(pid);
        }
    }
}

void MeshPolygons::Clear()
{
    m_mapPolygons.clear();
    m_mapTriangleToPolygon.clear();
    // Numbering starts again at 1, so an id kept from before the call may later name a different
    // polygon.
    m_nLastID = 0;
}

// Leaves existing polygons alone and gives each triangle missing from the index a three-cornered
// polygon of its own, without UVs.
void MeshPolygons::AddUnassignedTriangles(const VFTriangleMesh& mesh)
{
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (m_mapTriangleToPolygon.count(*it) != 0) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(*it);
        const int pid = AddPolygon();
        AddTriangle(pid, *it);
        SetPolygon(pid, std::vector<unsigned>(pTri, pTri + 3));
    }
}

// The source supplies only the triangle ids to walk; polygons are made in this table, which is the
// one indexed by target ids. If two source triangles map to one target triangle, the second finds
// it taken and is skipped.
void MeshPolygons::AddTrianglePolygons(const VFTriangleMesh& target, const VFTriangleMesh& source,
                                       const IDMap& triangleMap)
{
    for (auto it = source.TrianglesBegin(); it != source.TrianglesEnd(); ++it) {
        const unsigned tNewID = triangleMap.GetNew(*it);
        // Corners are read from the target: the triangle must be there, and a
        // polygon of its own needs a triangle that has none yet.
        const bool bMapsToFreeTriangle = target.IsTriangle(tNewID) && m_mapTriangleToPolygon.count(tNewID) == 0;
        lgASSERT(bMapsToFreeTriangle);
        if (!bMapsToFreeTriangle) {
            continue;
        }
        const unsigned* pTri = target.GetTriangle(tNewID);
        const int pid = AddPolygon();
        AddTriangle(pid, tNewID);
        SetPolygon(pid, std::vector<unsigned>(pTri, pTri + 3));
    }
}

// ---- Queries -------------------------------------------------------------------------

int MeshPolygons::GetPolygonID(unsigned tID) const
{
    auto found = m_mapTriangleToPolygon.find(tID);
    return found != m_mapTriangleToPolygon.end() ? found->second : InvalidID;
}

bool MeshPolygons::HasPolygon(int pid) const
{
    return m_mapPolygons.count(pid) != 0;
}

void MeshPolygons::GetPolygonIDs(std::vector<int>& vIDs) const
{
    vIDs.clear();
    vIDs.reserve(m_mapPolygons.size());
    for (const auto& entry : m_mapPolygons) {
        vIDs.push_back(entry.first);
    }
}

// The reference points into the table and stays valid while this polygon exists. Adding or
// removing other polygons does not move it, since the table is a std::map.
const std::vector<unsigned>& MeshPolygons::GetPolygonTriangles(int pid) const
{
    auto found = m_mapPolygons.find(pid);
    return found != m_mapPolygons.end() ? found->second.vTriangles : s_EmptyList;
}

const std::vector<unsigned>& MeshPolygons::GetPolygonVertices(int pid) const
{
    auto found = m_mapPolygons.find(pid);
    return found != m_mapPolygons.end() ? found->second.vVertices : s_EmptyList;
}

const std::vector<unsigned>& MeshPolygons::GetPolygonUVs(int pid) const
{
    auto found = m_mapPolygons.find(pid);
    return found != m_mapPolygons.end() ? found->second.vUVs : s_EmptyList;
}

// A triangle without a polygon stands for itself. For example, if polygon 1 holds triangles 4 and
// 5 and triangle 9 has none, the input {4, 9} adds 4, 5 and 9. The output is not cleared first.
void MeshPolygons::ExpandToPolygons(const std::set<unsigned>& triangles, std::set<unsigned>& out) const
{
    for (unsigned tID : triangles) {
        const int pid = GetPolygonID(tID);
        if (pid == InvalidID) {
            out.insert(tID);
        } else {
            const std::vector<unsigned>& vTris = GetPolygonTriangles(pid);
            out.insert(vTris.begin(), vTris.end());
        }
    }
}

// Appends copies, so they outlast the removal of the polygons and can be handed to RestorePolygons
// later.
void MeshPolygons::GetPolygonsOfTriangles(const std::vector<unsigned>& vTriangles, std::vector<Polygon>& out) const
{
    std::vector<int> vIDs;
    for (unsigned tID : vTriangles) {
        const int pid = GetPolygonID(tID);
        if (pid != InvalidID) {
            vIDs.push_back(pid);
        }
    }
    // Several triangles may share a polygon; sorting and dropping repeats yields each polygon
    // once, in ascending id order.
    std::sort(vIDs.begin(), vIDs.end());
    vIDs.erase(std::unique(vIDs.begin(), vIDs.end()), vIDs.end());
    for (int pid : vIDs) {
        auto found = m_mapPolygons.find(pid);
        if (found != m_mapPolygons.end()) {
            out.push_back(found->second);
        }
    }
}

void MeshPolygons::Validate(const VFTriangleMesh& mesh) const
{
    for (const auto& entry : m_mapPolygons) {
        const Polygon& polygon = entry.second;
        bool bValid = true;
        for (unsigned tID : polygon.vTriangles) {
            bValid = bValid && mesh.IsTriangle(tID);
        }
        for (unsigned vID : polygon.vVertices) {
            bValid = bValid && mesh.IsVertex(vID);
        }
        if (!bValid) {
            lgDebugBreak();
        }
    }
}

// ---- Bulk operations -------------------------------------------------------------------

unsigned MeshPolygons::RestorePolygons(const std::vector<Polygon>& saved, bool bRemove)
{
    for (const Polygon& polygon : saved) {
        if (bRemove) {
            RemovePolygon(polygon.nID);
            continue;
        }
        // Only ids of the table's own range, so that Store writes what Restore reads.
        const bool bValidID = polygon.nID >= 1 && polygon.nID <= MaxPolygonID;
        lgASSERT(bValidID);
        if (!bValidID) {
            continue;
        }
        // Creates the entry or reuses one that already has this id. Triangles are then added to
        // what the entry holds, and those claimed elsewhere stay with their present polygon, while
        // the corners are replaced.
        m_mapPolygons[polygon.nID].nID = polygon.nID;
        for (unsigned tID : polygon.vTriangles) {
            AddTriangle(polygon.nID, tID);
        }
        SetPolygon(polygon.nID, polygon.vVertices, &polygon.vUVs);
    }
    return static_cast<unsigned>(saved.size());
}

// Replaces this table by the polygons whose triangles all map; one unmapped triangle drops the
// whole polygon. Survivors are renumbered from 1 in source order, so of source polygons 2, 5 and 9
// with 5 dropped, 2 becomes 1 and 9 becomes 2. Without a vertex map, the copies have neither
// corners nor UVs.
void MeshPolygons::CopyWithMaps(const MeshPolygons& from, const IDMap& triangleMap, const IDMap* pVertexMap)
{
    // Clear below would empty the source when a table is copied onto itself, so the work is done
    // from a temporary copy.
    if (&from == this) {
        const MeshPolygons copy(from);
        CopyWithMaps(copy, triangleMap, pVertexMap);
        return;
    }
    Clear();
    std::vector<unsigned> vMapped;
    for (const auto& entry : from.m_mapPolygons) {
        const Polygon& polygon = entry.second;
        vMapped.clear();
        bool bAllMapped = true;
        for (unsigned tID : polygon.vTriangles) {
            const unsigned tNewID = triangleMap.GetNew(tID);
            if (tNewID == IMesh::InvalidID) {
                bAllMapped = false;
                break;
            }
            vMapped.push_back(tNewID);
        }
        if (!bAllMapped) {
            continue;
        }
        const int pid = AddPolygon();
        for (unsigned tID : vMapped) {
            AddTriangle(pid, tID);
        }
        if (pVertexMap != nullptr) {
            std::vector<unsigned> vCorners(polygon.vVertices);
            for (unsigned& vID : vCorners) {
                vID = pVertexMap->GetNew(vID);
            }
            SetPolygon(pid, vCorners, &polygon.vUVs);
        }
    }
}

// Adds the source polygons under new ids and keeps what is already here. Unlike CopyWithMaps, a
// polygon with unmapped triangles is still added, with the triangles that do map. UV indices are
// carried over unchanged when there is no UV map.
void MeshPolygons::AppendWithMaps(const MeshPolygons& from, const IDMap& vertexMap, const IDMap& triangleMap,
                                  const IDMap* pUVMap)
{
    // Appending a table to itself would insert into the map being walked, and the loop would then
    // meet the polygons it had just added.
    if (&from == this) {
        const MeshPolygons copy(from);
        AppendWithMaps(copy, vertexMap, triangleMap, pUVMap);
        return;
    }
    for (const auto& entry : from.m_mapPolygons) {
        const Polygon& polygon = entry.second;
        const int pid = AddPolygon();
        if (pid == InvalidID) {
            return;
        }
        for (unsigned tID : polygon.vTriangles) {
            // InvalidID is no triangle: it must not enter the triangle index.
            const unsigned tNewID = triangleMap.GetNew(tID);
            if (tNewID != IMesh::InvalidID) {
                AddTriangle(pid, tNewID);
            }
        }
        std::vector<unsigned> vCorners(polygon.vVertices);
        for (unsigned& vID : vCorners) {
            vID = vertexMap.GetNew(vID);
        }
        std::vector<unsigned> vUVs(polygon.vUVs);
        if (pUVMap != nullptr) {
            for (unsigned& nUV : vUVs) {
                nUV = pUVMap->GetNew(nUV);
            }
        }
        SetPolygon(pid, vCorners, &vUVs);
    }
}

// Renames ids in place; polygon ids stay the same and ids without a mapping are kept.
void MeshPolygons::Remap(const IDMap& vertexMap, const IDMap& triangleMap)
{
    // The index is keyed by triangle id, so it is rebuilt from the renamed lists. Updating it
    // entry by entry could overwrite a key not yet renamed, as when 3 becomes 4 and 4 becomes 5.
    m_mapTriangleToPolygon.clear();
    for (auto& entry : m_mapPolygons) {
        Polygon& polygon = entry.second;
        for (unsigned& tID : polygon.vTriangles) {
            tID = MapOrKeep(triangleMap, tID);
            // insert leaves an existing entry alone, so when triangles of polygons 1 and 2 both
            // become triangle 4, the index names polygon 1, the lower id. Polygon 2 still lists
            // the triangle.
            m_mapTriangleToPolygon.insert(std::make_pair(tID, entry.first));
        }
        for (unsigned& vID : polygon.vVertices) {
            vID = MapOrKeep(vertexMap, vID);
        }
    }
}

void MeshPolygons::RemapVertices(const IDMap& vertexMap)
{
    for (auto& entry : m_mapPolygons) {
        for (unsigned& vID : entry.second.vVertices) {
            vID = MapOrKeep(vertexMap, vID);
        }
    }
}

void MeshPolygons::OffsetUVs(int n)
{
    for (auto& entry : m_mapPolygons) {
        for (unsigned& nUV : entry.second.vUVs) {
            // A negative offset works through unsigned wraparound: index 5 with n = -2 becomes 3.
            // No index may be smaller than the amount subtracted, or it wraps to a huge value.
            nUV += static_cast<unsigned>(n);
        }
    }
}

// ---- Stored form -------------------------------------------------------------------------

bool MeshPolygons::Store(BinarySerializer& s) const
{
    // All or nothing: a block that would pass the buffer's size limit is not begun.
    uint64_t nBytes = 4 + TagBytes + 4;
    for (const auto& entry : m_mapPolygons) {
        const Polygon& polygon = entry.second;
        // Sixteen bytes cover the id and three list lengths, and each list entry takes four more.
        // A polygon with 2 triangles, 4 corners and 4 UVs counts 16 + 4 * 10 = 56 bytes. The sum
        // is kept in 64 bits so that it cannot wrap before the size test. It must match the writes
        // below.
        nBytes += 16 + 4 * (uint64_t(polygon.vTriangles.size()) + polygon.vVertices.size() + polygon.vUVs.size());
    }
    if (uint64_t(s.GetSize()) + nBytes > BinarySerializer::MaxSize) {
        DebugPrintf("MeshPolygons::Store: block of %llu bytes does not fit the buffer\n",
                    static_cast<unsigned long long>(nBytes));
        return false;
    }
    bool bOK = s.WriteString(s_Tag);
    bOK = s.WriteUInt(static_cast<uint32_t>(m_mapPolygons.size())) && bOK;
    for (const auto& entry : m_mapPolygons) {
        const Polygon& polygon = entry.second;
        bOK = s.WriteInt(polygon.nID) && bOK;
        bOK = s.WriteVector(polygon.vTriangles) && bOK;
        bOK = s.WriteVector(polygon.vVertices) && bOK;
        bOK = s.WriteVector(polygon.vUVs) && bOK;
    }
    return bOK;
}

bool MeshPolygons::Restore(BinarySerializer& s, const VFTriangleMesh* pMesh)
{
    // Remembered so that a refused block leaves the cursor where the caller had it.
    const uint32_t nStart = s.GetCursor();

    // The whole block is read and checked into a table of its own; this one is
    // replaced only when all of it is sound.
    std::map<int, Polygon> polygons;
    std::map<unsigned, int> triangleToPolygon;
    int nLastID = 0;
    const char* pRefusal = nullptr;
    // Reading can also end in an exception. Both handlers turn it into a refusal, so the cursor is
    // still put back and this table stays untouched.
    try {
        const char* pTag = nullptr;
        uint32_t nTagBytes = 0;
        uint32_t nCount = 0;
        if (!s.ReadString(pTag, nTagBytes) || nTagBytes != TagBytes || std::memcmp(pTag, s_Tag, TagBytes) != 0) {
            pRefusal = "not a \"MeshPolygons 1.0\" block";
        } else if (!s.ReadUInt(nCount)) {
            // Bounds the loop before anything is read: with 40 bytes left, at most 40 / 16 = 2
            // polygons can follow, so a count of 3 is refused.
            pRefusal = "the polygon count is missing";
        } else if (nCount > (s.GetSize() - s.GetCursor()) / MinPolygonBytes) {
            pRefusal = "more polygons than the bytes left can hold";
        }
        for (uint32_t k = 0; k < nCount && pRefusal == nullptr; ++k) {
            Polygon polygon;
            bool bOK = s.ReadInt(polygon.nID);
            bOK = bOK && s.ReadVector(polygon.vTriangles);
            bOK = bOK && s.ReadVector(polygon.vVertices);
            bOK = bOK && s.ReadVector(polygon.vUVs);
            lgASSERT_STRICT(bOK);
            if (!bOK) {
                pRefusal = "a polygon ends early or holds a malformed list";
            } else if (polygon.nID < 1 || polygon.nID > MaxPolygonID) {
                pRefusal = "a polygon id is out of range";
            } else if (polygons.count(polygon.nID) != 0) {
                pRefusal = "a polygon id is stored twice";
            }
            for (unsigned tID : polygon.vTriangles) {
                if (pRefusal != nullptr) {
                    break;
                }
                // Without a mesh only InvalidID is refused, and the vertex checks below are left
                // out altogether.
                if (tID == IMesh::InvalidID || (pMesh != nullptr && !pMesh->IsTriangle(tID))) {
                    // The first reason found is kept; it ends this loop, the vertex loop and the
                    // loop over polygons.
                    pRefusal = "a polygon names a triangle that does not exist";
                } else if (!triangleToPolygon.insert(std::make_pair(tID, polygon.nID)).second) {
                    // The insert also fails when one polygon lists the same triangle twice, so
                    // that block is refused as well.
                    pRefusal = "a triangle belongs to two polygons";
                }
            }
            for (unsigned vID : polygon.vVertices) {
                if (pRefusal != nullptr) {
                    break;
                }
                if (pMesh != nullptr && !pMesh->IsVertex(vID)) {
                    pRefusal = "a polygon names a vertex that does not exist";
                } else if (pMesh != nullptr && pMesh->GetTriangleCount(vID) == 0) {
                    // Compaction drops such a vertex, and the corner would
                    // then name another vertex or none.
                    pRefusal = "a polygon names a vertex that no triangle uses";
                }
            }
            if (pRefusal == nullptr) {
                // The counter is not stored but recovered as the largest id read. After a block
                // with polygons 2 and 7, the next new polygon is 8.
                nLastID = std::max(nLastID, polygon.nID);
                const int nID = polygon.nID;
                polygons.emplace(nID, std::move(polygon));
            }
        }
    } catch (const BreakToDebugger&) {
        pRefusal = "the block ends early or holds a malformed list";
    } catch (const std::bad_alloc&) {
        pRefusal = "out of memory while reading the block";
    }

    if (pRefusal != nullptr) {
        ReportRefusal(pRefusal);
        s.SetCursor(nStart);
        return false;
    }
    // Nothing here changes until every check has passed, and all three members are replaced
    // together because the index and the counter describe this very set of polygons.
    m_mapPolygons.swap(polygons);
    m_mapTriangleToPolygon.swap(triangleToPolygon);
    m_nLastID = nLastID;
    return true;
}

// Restore takes UV indices as they come, since it is given no UV count; this check covers them
// once the count is known. With nUVCount 4 the indices 0 to 3 pass, and a table without UVs passes
// for any count.
bool MeshPolygons::CheckUVIndices(size_t nUVCount) const
{
    for (const auto& entry : m_mapPolygons) {
        for (unsigned nUV : entry.second.vUVs) {
            if (nUV >= nUVCount) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace xgm
