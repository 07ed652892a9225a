#pragma once
// Closes a crack between two boundary spans (vertex lists running along the
// two sides of the crack). Each vertex of span 1 is paired with one of span 2,
// by index or by nearest position; where neighbouring pairs agree, the paired
// boundary edges are merged (their vertices become one) or joined with new
// triangles. Pairs that disagree are left open; optionally the small holes
// they leave are filled afterwards.
//
// Both spans are treated as closed for pairing: the edge after the last
// vertex leads back to the first. For an open span that edge does not exist
// in the mesh and is skipped. Pairing by position compares every vertex of
// one span with every vertex of the other.

#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class MeshChangeTracker;
class VFTriangleMesh;

class EdgeWelder
{
public:
    EdgeWelder();

    // Binds the welder; the tracker (may be null) hears of every vertex
    // before it is welded.
    void Initialize(VFTriangleMesh* pMesh, MeshChangeTracker* pChangeTracker = nullptr);
    // Fill holes of fewer than nMaxHoleVertices vertices after a weld whose
    // pairs did not all agree (merge mode only).
    void SetOptions(bool bFillSmallHoles, int nMaxHoleVertices);

    // Span 2 is used reversed. False for an empty span, and (reported as
    // "nCount1 == nCount2") for spans of different lengths matched by index.
    bool WeldEdgeSpans(const std::vector<unsigned>& vSpan1, const std::vector<unsigned>& vSpan2, bool bJoin,
                       bool bMatchByIndex);
    // Merge mode; span 2 is reversed only when matched by position and its
    // last vertex lies nearer to span 1's first vertex than its first does.
    // Disagreeing pairs are reported on the debug output.
    bool WeldEdgeSpansVerified(const std::vector<unsigned>& vSpan1, const std::vector<unsigned>& vSpan2,
                               bool bMatchByIndex);

    // True when no edge of the span is shorter than 1e-5 times the mean edge
    // length (edge sum over the vertex count); reports each short edge.
    bool DebugCheckEdgeSpan(const std::vector<unsigned>& vSpan, bool bClosed) const;
    // Index of the span vertex nearest to the point (the first of equals), -1
    // for an empty span.
    int FindNearestSpanVertex(const Wm4::Vector3f& vPoint, const std::vector<unsigned>& vSpan) const;
    // The smallest distance between a vertex of a and one of b, with their
    // indices (the first pair wins ties; sqrt(FLT_MAX) and indices -1 when
    // nothing was compared).
    float FindClosestSpanPair(const std::vector<unsigned>& vSpanA, const std::vector<unsigned>& vSpanB,
                              float& fDistance, int& nIndexA, int& nIndexB) const;

private:
    bool Weld(const std::vector<unsigned>& vSpan1, const std::vector<unsigned>& vSpan2, bool bReverse2, bool bJoin,
              bool bMatchByIndex, bool bReport);

    VFTriangleMesh* m_pMesh;
    MeshChangeTracker* m_pChangeTracker;
    bool m_bFillSmallHoles;
    int m_nMaxHoleVertices;
};

}  // namespace xgm
