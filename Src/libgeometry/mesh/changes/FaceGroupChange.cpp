/*
 * Records, for a set of triangles, the face group each had and the one it is to get, and writes
 * either value back into a mesh. The AddTriangles overloads read the current group and pass it to
 * AddTriangle, which stores the entry and widens the box; Apply replays the entries. Because the
 * old group is read while recording, triangles must be recorded before the mesh is given the new
 * ids.
 */
#include "mesh/changes/FaceGroupChange.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

static_assert(sizeof(FaceGroupChange::GroupEntry) == 12, "a group entry is three 32-bit values");

FaceGroupChange::FaceGroupChange()
    : m_Bounds(MakeEmptyChangeBox())
{
}

FaceGroupChange::~FaceGroupChange() = default;

void FaceGroupChange::Reserve(size_t n)
{
    m_vEntries.reserve(n);
}

void FaceGroupChange::AddTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles, int nNewGroupID)
{
    for (unsigned tID : triangles) {
        if (mesh.IsTriangle(tID)) {
            AddTriangle(mesh, tID, static_cast<int>(mesh.GetTriangleGroup(tID)), nNewGroupID);
        }
    }
}

void FaceGroupChange::AddTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                                   int nNewGroupID)
{
    // A triangle listed twice gives two equal entries, since the mesh does not change in between,
    // so replaying both does no harm.
    for (unsigned tID : vTriangles) {
        if (mesh.IsTriangle(tID)) {
            AddTriangle(mesh, tID, static_cast<int>(mesh.GetTriangleGroup(tID)), nNewGroupID);
        }
    }
}

void FaceGroupChange::AddTriangle(const VFTriangleMesh& mesh, unsigned tID, int nOldGroupID, int nNewGroupID)
{
    // The entry is stored even if tID is no triangle of the mesh; only the box growth is skipped
    // then.
    m_vEntries.push_back(GroupEntry{tID, nOldGroupID, nNewGroupID});
    GrowBounds(mesh, tID);
}

void FaceGroupChange::GrowBounds(const VFTriangleMesh& mesh, unsigned tID)
{
    if (!mesh.IsTriangle(tID)) {
        return;
    }
    Wm4::Vector3f vCorners[3];
    mesh.GetTriVertices(tID, vCorners);
    for (const Wm4::Vector3f& v : vCorners) {
        GrowChangeBox(m_Bounds, v);
    }
}

void FaceGroupChange::Apply(VFTriangleMesh& mesh, bool bForward)
{
    for (const GroupEntry& entry : m_vEntries) {
        // An id that is no triangle (a caller's error) is passed over rather
        // than written into a free or missing slot.
        if (!mesh.IsTriangle(entry.tID)) {
            continue;
        }
        const int nGroup = bForward ? entry.nNewGroupID : entry.nOldGroupID;
        // Raises the next free group id on the unsigned value: -1 never does.
        mesh.SetTriangleGroup(entry.tID, static_cast<unsigned>(nGroup));
    }
}

void FaceGroupChange::GetBounds(ChangeBounds& bounds) const
{
    // Regrouping takes no triangle away, so only the second box carries a region.
    bounds.RemovedBox = MakeEmptyChangeBox();
    bounds.ChangedBox = m_Bounds;
}

uint64_t FaceGroupChange::GetMemorySize() const
{
    return 12 * uint64_t(m_vEntries.size());
}

}  // namespace xgm
