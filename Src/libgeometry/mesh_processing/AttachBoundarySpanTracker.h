#pragma once
// Follows one boundary loop or open span through a remeshing pass as an
// ordered vertex sequence: splits of a sequence edge insert the new vertex,
// collapses of a sequence edge drop the removed vertex, ear clips and
// triangle removals drop vertices that left the mesh. An edit that touches
// the sequence in a way it cannot place (a collapse or flip across it) marks
// the tracker failed.

#include <list>
#include <map>
#include <vector>

#include "base/Signal.h"

namespace xgm {

class MeshRefinement;
class VFTriangleMesh;

class AttachBoundarySpanTracker
{
public:
    void Initialize(VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertices, bool bClosed);
    void Connect(MeshRefinement& refine);
    void Disconnect();

    // True when b is a's predecessor (tested first) or successor.
    bool FindNeighbour(unsigned a, unsigned b, std::list<unsigned>::iterator& itA,
                       std::list<unsigned>::iterator& itB);
    void CheckConsistency() const;

    void OnCollapse(unsigned nKept, unsigned nRemoved);
    void OnSplit(unsigned a, unsigned b, unsigned nNew);
    void OnFlip(unsigned a, unsigned b, unsigned c, unsigned d);
    void OnEarClip(unsigned a, unsigned b, unsigned c);
    void OnTriangleRemoved(unsigned a, unsigned b, unsigned c);

    // The sequence in order; empty when the tracker failed or a vertex is no
    // longer a live boundary vertex.
    void GetSequence(std::vector<unsigned>& vOut) const;
    bool Failed() const { return m_bFailed; }
    const std::list<unsigned>& Sequence() const { return m_Sequence; }

    bool m_bCheck = false;
    bool m_bTrace = false;

private:
    void RemoveIfDead(unsigned v);

    VFTriangleMesh* m_pMesh = nullptr;
    std::list<unsigned> m_Sequence;
    std::map<unsigned, std::list<unsigned>::iterator> m_Index;
    bool m_bClosed = true;
    bool m_bFailed = false;
    std::vector<SignalConnection> m_vConnections;
};

}  // namespace xgm
