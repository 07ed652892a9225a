/*
 * Passes vertex edits through to a bound mesh while remembering each touched vertex's first and
 * latest state. Every setter goes through Record before it writes, because Record reads the old
 * values from the mesh. Without a mesh the setters and GetChange do nothing.
 */
#include "mesh/changes/VertexChangeTracker.h"

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/changes/VertexChange.h"

namespace xgm {

VertexChangeTracker::VertexChangeTracker() : m_pMesh(nullptr) {}

VertexChangeTracker::~VertexChangeTracker() = default;

void VertexChangeTracker::SetMesh(VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    // Records hold ids and old values of the previously bound mesh, which mean nothing for another
    // one.
    m_Records.clear();
}

void VertexChangeTracker::Reset()
{
    m_Records.clear();
}

// Needs a bound mesh; the setters check that before calling.
VertexChangeTracker::VertexChangeRecord& VertexChangeTracker::Record(unsigned vID)
{
    auto it = m_Records.find(vID);
    if (it != m_Records.end()) {
        return it->second;
    }
    VertexChangeRecord& record = m_Records[vID];
    m_pMesh->GetVertex(vID, record.vOldPosition, &record.vOldNormal);
    m_pMesh->GetVertexColor(vID, record.vOldColor);
    // The new side starts equal to the old one, so a vertex whose colour alone is written later
    // replays its position and normal unchanged.
    record.vNewPosition = record.vOldPosition;
    record.vNewNormal = record.vOldNormal;
    record.vNewColor = record.vOldColor;
    return record;
}

void VertexChangeTracker::SetVertex(unsigned vID, const Wm4::Vector3f& vPosition, const Wm4::Vector3f* pNormal)
{
    if (m_pMesh == nullptr) {
        return;
    }
    VertexChangeRecord& record = Record(vID);
    record.vNewPosition = vPosition;
    if (pNormal != nullptr) {
        record.vNewNormal = *pNormal;
    }
    m_pMesh->SetVertex(vID, vPosition, pNormal);
}

void VertexChangeTracker::SetVertexNormal(unsigned vID, const Wm4::Vector3f& vNormal)
{
    if (m_pMesh == nullptr) {
        return;
    }
    Record(vID).vNewNormal = vNormal;
    m_pMesh->SetNormal(vID, vNormal);
}

void VertexChangeTracker::SetVertexColor(unsigned vID, const Wm4::Vector4f& vColor)
{
    if (m_pMesh == nullptr) {
        return;
    }
    Record(vID).vNewColor = vColor;
    m_pMesh->SetVertexColor(vID, vColor);
}

void VertexChangeTracker::GetChange(VertexChange& change) const
{
    if (m_pMesh == nullptr) {
        return;
    }
    change.Reserve(m_Records.size());
    for (const auto& entry : m_Records) {
        const VertexChangeRecord& r = entry.second;
        // AddVertex reads neighbour positions from the mesh as it is now, with the recorded edits
        // already in place.
        change.AddVertex(*m_pMesh, entry.first, r.vOldPosition, r.vOldNormal, r.vOldColor, r.vNewPosition,
                         r.vNewNormal, r.vNewColor);
    }
}

}  // namespace xgm
