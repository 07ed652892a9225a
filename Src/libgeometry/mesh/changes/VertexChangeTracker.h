#pragma once
// Undo recorder for edits that move vertices or change their normals or
// colours without touching connectivity (smoothing and sculpting strokes).
//
// The editing code writes vertex attributes through the tracker instead of
// writing them to the mesh. Each write goes on to the mesh; for every vertex
// touched the tracker keeps the values before its first write and the latest
// values written. GetChange turns the records into one VertexChange. Writes
// that bypass the tracker are not recorded: a vertex's old values are whatever
// the mesh held at its first write through the tracker.
//
// Vertex ids are not checked here; the mesh's own setters report invalid ones.
// One tracker serves one edit on one thread.

#include <map>

#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class VertexChange;
class VFTriangleMesh;

class VertexChangeTracker
{
public:
    struct VertexChangeRecord
    {
        Wm4::Vector3f vOldPosition;
        Wm4::Vector3f vOldNormal;
        Wm4::Vector4f vOldColor;
        Wm4::Vector3f vNewPosition;
        Wm4::Vector3f vNewNormal;
        Wm4::Vector4f vNewColor;
    };

    VertexChangeTracker();
    virtual ~VertexChangeTracker();

    // Binds the mesh (not owned) and drops every record.
    void SetMesh(VFTriangleMesh* pMesh);
    VFTriangleMesh* GetMesh() const { return m_pMesh; }
    // Drops every record.
    void Reset();

    // Record, then write to the mesh. SetVertex without a normal leaves the
    // vertex's normal (and its recorded new normal) as it is.
    void SetVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal = nullptr);
    void SetVertexNormal(unsigned vID, const Wm4::Vector3f& vNormal);
    void SetVertexColor(unsigned vID, const Wm4::Vector4f& vColor);

    // Adds every record, in ascending vertex id. The records stay, so a second
    // call adds the same content again.
    void GetChange(VertexChange& change) const;

    const std::map<unsigned, VertexChangeRecord>& GetRecords() const { return m_Records; }

private:
    // The vertex's record, created from the mesh's current values on first use.
    VertexChangeRecord& Record(unsigned vID);

    VFTriangleMesh* m_pMesh;
    std::map<unsigned, VertexChangeRecord> m_Records;
};

}  // namespace xgm
