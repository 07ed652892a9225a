#include "Operators/MeshRefinementWatcher.h"

#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

// The replays onto the base mesh come with the remesh and reduce operators;
// until then an entry only records.
void EdgeCollapseHistoryEntry::Apply(MeshRefinementWatcher& /*watcher*/) {}
void EdgeSplitHistoryEntry::Apply(MeshRefinementWatcher& /*watcher*/) {}
void TipCollapseHistoryEntry::Apply(MeshRefinementWatcher& /*watcher*/) {}

MeshRefinementWatcher::MeshRefinementWatcher(VFTriangleMesh* pOriginalMesh, VFTriangleMesh* pEditMesh,
                                             const std::vector<std::pair<unsigned, unsigned>>& vEdges,
                                             const IDMap& originalToEdit)
    : m_originalMesh(*pOriginalMesh),
      m_editMesh(*pEditMesh),
      m_TrackedEdges(vEdges.begin(), vEdges.end()),
      m_originalToEdit(originalToEdit)
{
}

MeshRefinementWatcher::~MeshRefinementWatcher() = default;

void MeshRefinementWatcher::OnEdgeCollapse(unsigned vKept, unsigned vRemoved)
{
    m_vHistory.push_back(std::make_shared<EdgeCollapseHistoryEntry>(vKept, vRemoved));
}

void MeshRefinementWatcher::OnEdgeSplit(unsigned a, unsigned b, unsigned vNew)
{
    m_vHistory.push_back(std::make_shared<EdgeSplitHistoryEntry>(a, b, vNew));
}

void MeshRefinementWatcher::OnTipCollapse(unsigned vRemoved, unsigned tID)
{
    unsigned nTriangle[3] = {IDMap::InvalidID, IDMap::InvalidID, IDMap::InvalidID};
    if (m_editMesh.IsTriangle(tID)) {
        m_editMesh.GetTriangle(tID, nTriangle);
    }
    m_vHistory.push_back(std::make_shared<TipCollapseHistoryEntry>(vRemoved, nTriangle));
}

void MeshRefinementWatcher::ApplyHistory()
{
    for (const std::shared_ptr<HistoryEntry>& pEntry : m_vHistory) {
        pEntry->Apply(*this);
    }
}

}  // namespace xgm
