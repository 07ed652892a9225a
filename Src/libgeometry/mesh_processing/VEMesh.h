#pragma once
// A small mesh of integer-indexed vertices and directed edges in which every
// vertex joins at most two edges: the cavity polygons that the 2-D Delaunay
// triangulation opens and refills. Adding an edge links it to the edges
// already at its vertices. Vertex and edge records come from pluggable record
// sources, so that a user can pool them and extend the edge record.

#include <map>
#include <memory>
#include <utility>

namespace xgm {

class VEMesh
{
public:
    class Edge;

    class Vertex
    {
    public:
        virtual ~Vertex() {}
        int V = 0;
        // First and second edge at this vertex; null when absent.
        Edge* E[2] = {nullptr, nullptr};
    };

    class Edge
    {
    public:
        virtual ~Edge() {}
        // Directed V[0] -> V[1].
        int V[2] = {0, 0};
        // E[0]: the other edge at V[0]; E[1]: the other edge at V[1].
        Edge* E[2] = {nullptr, nullptr};
    };

    class VertexSource
    {
    public:
        virtual ~VertexSource() {}
        virtual Vertex* NewVertex(int v) = 0;
        virtual void FreeVertex(Vertex* pVertex) = 0;
    };

    class EdgeSource
    {
    public:
        virtual ~EdgeSource() {}
        virtual Edge* NewEdge(int u, int w) = 0;
        virtual void FreeEdge(Edge* pEdge) = 0;
    };

    // A null source is replaced by a heap-allocating one.
    VEMesh(std::shared_ptr<VertexSource> pVertexSource, std::shared_ptr<EdgeSource> pEdgeSource);
    VEMesh(const VEMesh&) = delete;
    VEMesh& operator=(const VEMesh&) = delete;
    // Returns every record to its source.
    virtual ~VEMesh();

    // The directed edge u -> w linked to the edges already at u and w. Null when
    // it exists already, or when a vertex already has two edges (the edge then
    // stays in the edge map with the links made so far).
    Edge* AddEdge(int u, int w);
    // Removes u -> w and the vertices it leaves without edges.
    bool DeleteEdge(int u, int w);
    // Every vertex has two edges (true for an empty mesh).
    bool IsClosed() const;

    std::shared_ptr<VertexSource> m_pVertexSource;
    std::map<int, Vertex*> m_kVertexMap;
    std::shared_ptr<EdgeSource> m_pEdgeSource;
    std::map<std::pair<int, int>, Edge*> m_kEdgeMap;
};

class BasicVertexSource : public VEMesh::VertexSource
{
public:
    VEMesh::Vertex* NewVertex(int v) override;
    void FreeVertex(VEMesh::Vertex* pVertex) override;
};

class BasicEdgeSource : public VEMesh::EdgeSource
{
public:
    VEMesh::Edge* NewEdge(int u, int w) override;
    void FreeEdge(VEMesh::Edge* pEdge) override;
};

}  // namespace xgm
