#pragma once
// A small undirected graph of points in space: vertices carry a position, an
// integer tag and a radius; edges join two vertices and carry a tag of their
// own. The make-pattern operator builds its lattice of struts in it, cleans
// it up with the removal operations and reconnects loose strut ends.
//
// Vertices and edges live in lists in creation order. A handle is a position
// in its list: it stays valid while other elements come and go and becomes
// invalid when its own element is removed; the list's end names no element.
// Ids come from two counters that start at 1 and only grow, so an id is never
// given twice.
//
// Tag arguments select elements: a negative tag selects every element, any
// other value the elements with that tag. FindEdge is the exception: only -1
// stands for any tag there.
//
// One thread at a time.

#include <cstdint>
#include <list>
#include <vector>

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class EdgeNetwork3
{
public:
    struct Vertex;
    struct Edge;
    typedef std::list<Vertex>::iterator VertexHandle;
    typedef std::list<Edge>::iterator EdgeHandle;

    struct Vertex
    {
        /// From the vertex counter; -1 once the vertex is being removed.
        int32_t nID = 0;
        int32_t nTag = 0;
        Wm4::Vector3d vPosition;
        double dRadius = 0.0;
        /// The edges touching the vertex; a loop (both ends here) is listed twice.
        std::vector<EdgeHandle> vEdges;
    };

    struct Edge
    {
        /// From the edge counter; -1 once the edge is being removed.
        int32_t nID = 0;
        int32_t nTag = 0;
        VertexHandle pV0;
        VertexHandle pV1;
    };

    EdgeNetwork3() = default;
    EdgeNetwork3(const EdgeNetwork3&) = delete;
    EdgeNetwork3& operator=(const EdgeNetwork3&) = delete;

    VertexHandle NoVertex() { return m_lVertices.end(); }
    EdgeHandle NoEdge() { return m_lEdges.end(); }
    size_t VertexCount() const { return m_lVertices.size(); }
    size_t EdgeCount() const { return m_lEdges.size(); }
    /// The elements in creation order, for walks.
    std::list<Vertex>& Vertices() { return m_lVertices; }
    const std::list<Vertex>& Vertices() const { return m_lVertices; }
    std::list<Edge>& Edges() { return m_lEdges; }
    const std::list<Edge>& Edges() const { return m_lEdges; }

    /// A new vertex without edges at the end of the vertex list.
    VertexHandle AppendVertex(const Wm4::Vector3d& vPosition, int32_t nTag, double dRadius);
    /// A new edge at the end of the edge list, listed at vertex A, then at
    /// vertex B. An existing edge between the two is not looked for.
    EdgeHandle AppendEdge(VertexHandle hA, VertexHandle hB, int32_t nTag);

    /// Takes the edge out of both ends and frees it; with bRemoveOrphans an
    /// end left without edges is removed too.
    void RemoveEdge(EdgeHandle hEdge, bool bRemoveOrphans);
    /// Removes the vertex with its edges, and every other end that is left
    /// without edges.
    void RemoveVertex(VertexHandle hVertex);
    /// Removes every selected vertex that has no edge.
    void RemoveIsolatedVertices(int32_t nTag);
    /// Removes every selected edge whose two ends touch no other edge, with
    /// both ends.
    void RemoveIsolatedEdges(int32_t nTag);
    /// Joins loose ends: each vertex of tag A (any with a negative tag) that
    /// has exactly one edge hands that edge's other end a new edge (same tag)
    /// to the nearest vertex of tag B, and goes with its old edge. Without a
    /// vertex of tag B the loose end is removed when bRemoveUnmatched is set,
    /// else it stays.
    void ReconnectDanglingEnds(int32_t nTagA, int32_t nTagB, bool bRemoveUnmatched);

    /// The first edge joining the two vertices, in either direction, with the
    /// tag (-1: any tag); NoEdge() when there is none.
    EdgeHandle FindEdge(VertexHandle hA, VertexHandle hB, int32_t nTag);
    /// The selected vertex nearest to the point (the first among equals);
    /// NoVertex() when none is selected.
    VertexHandle FindNearestVertex(const Wm4::Vector3d& vPoint, int32_t nTag);
    /// The box around the selected vertices; the empty box (minimum +DBL_MAX,
    /// maximum -DBL_MAX) when none is selected.
    Wm4::AxisAlignedBox3d GetBounds(int32_t nTag) const;

private:
    static bool Selects(int32_t nTag, int32_t nElementTag) { return nTag < 0 || nTag == nElementTag; }

    std::list<Edge> m_lEdges;
    std::list<Vertex> m_lVertices;
    int32_t m_nNextVertexID = 1;
    int32_t m_nNextEdgeID = 1;
};

}  // namespace xgm
