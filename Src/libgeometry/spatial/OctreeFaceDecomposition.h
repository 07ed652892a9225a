#pragma once
// Cuts the triangles of a mesh into render buffers along the cells of the
// mesh's octree, so that an edit rebuilds only the few buffers whose cells it
// touched.
//
// Each buffer holds the triangles of one octree node's whole subtree, for the
// highest node whose subtree holds fewer triangles than the limit; triangles
// stored directly in larger nodes share one buffer. After every pass each taken
// triangle lies in exactly one active buffer. The decomposition does not draw:
// it fills buffers handed out by a buffer manager through a buffer appender
// (by default its own internal ones) and reports the active buffers to a
// callback.
//
// Use: Initialize(mesh, octree); optionally install the application's manager
// and appender and a limit; before each frame UpdateBuffers(box of the changes)
// or ValidateBuffers(), then ProcessActiveBuffers(). Mesh edits do not
// invalidate the buffers by themselves: call Invalidate or UpdateBuffers. A node
// the octree releases (compaction, rebuild, root growth) loses its buffer at once.
// UI thread only; passes of two decompositions must not overlap.

#include <cstdint>
#include <vector>

#include "base/Signal.h"
#include "spatial/RenderBuffers.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class BitSet;
class BufferedDecompositionOctreeTraversal;
class VFTriangleMesh;

// A run of the shared buffer's records: those of the triangles one node holds
// itself (three records each, in the buffer's order), and the box of their
// positions.
struct SharedBufferSpan
{
    uint32_t nFirstVertex = 0;
    uint32_t nVertexCount = 0;
    Wm4::AxisAlignedBox3f Bounds;
};

class OctreeFaceDecomposition
{
public:
    // No mesh, no octree, no filter, limit 1000, own internal manager and
    // appender, buffers invalid.
    OctreeFaceDecomposition();
    OctreeFaceDecomposition(const OctreeFaceDecomposition&) = delete;
    OctreeFaceDecomposition& operator=(const OctreeFaceDecomposition&) = delete;
    virtual ~OctreeFaceDecomposition();

    // Stores the mesh, clears the filter, binds the own default appender (if
    // that is the current one) to the mesh, then SetOctree.
    void Initialize(const VFTriangleMesh* pMesh, IMeshOctree* pOctree);
    // Moves the node-release connection to the new octree, invalidates and
    // drops the pass state.
    void SetOctree(IMeshOctree* pOctree);
    // Replace the manager / appender (the previous one is deleted when owned);
    // both invalidate. A new manager also empties the active list.
    void SetBufferManager(IVertex3BufferManager* pManager, bool bTakeOwnership);
    void SetBufferAppender(IBufferAppender* pAppender, bool bTakeOwnership);
    void SetMaxTrianglesPerBuffer(uint32_t nMax);
    // See DecompositionFilter (render/OctreeFaceDecompositionTraversals.h); a
    // null set removes the filter. The set is not owned and must live until the
    // next pass has run.
    void SetTriangleFilter(const BitSet* pSet, bool bFlagSetTriangles, bool bKeepFlagged);
    void Invalidate() { m_bBuffersValid = false; }
    // With it on, UpdateBuffers keeps what each buffer it fills holds, and a
    // later update rewrites such a buffer's changed records in place instead
    // of rebuilding it, where its cell still holds the same triangles and
    // the buffer can replace records (see IGenericBuffer::ReplaceVertices):
    // only the records of triangles meeting the update box are written
    // again. Off by default.
    void SetRewriteInPlace(bool bRewrite) { m_bRewriteInPlace = bRewrite; }
    bool GetRewriteInPlace() const { return m_bRewriteInPlace; }
    // On by default; with rewriting in place it has the shared buffer kept
    // and rewritten by update passes as the node buffers are (off: filled
    // afresh by every pass, for comparing the two).
    void SetKeepSharedBuffer(bool bKeep) { m_bKeepSharedBuffer = bKeep; }

    // Rebuilds every buffer unless they are valid.
    void ValidateBuffers();
    // Rebuilds the buffers whose cells meet the box and the shared buffer,
    // keeping every other buffer as it is (a full validation the first time).
    // A non-zero nRebuiltMax cuts the cells meeting the box into buffers of
    // fewer triangles than the usual limit (an edit that goes on changing the
    // same place rebuilds less each time); the rest of a released buffer's
    // cell gets buffers of its own.
    void UpdateBuffers(const Wm4::AxisAlignedBox3f& changedBox, uint32_t nRebuiltMax = 0);
    // ProcessBuffer for each active buffer, shared buffer first; nothing before
    // the first pass.
    void ProcessActiveBuffers(IProcessBufferCallback& callback);
    // Slot of the octree's node-released signal: releases the node's buffer.
    void OnOctreeNodeRemoved(const IMeshOctree::OctreeNode* pNode);

    bool AreBuffersValid() const { return m_bBuffersValid; }
    uint32_t GetMaxTrianglesPerBuffer() const { return m_nMaxTrianglesPerBuffer; }
    IVertex3BufferManager* GetBufferManager() const { return m_pBufferManager; }
    IBufferAppender* GetBufferAppender() const { return m_pAppender; }
    const VFTriangleMesh* GetMesh() const { return m_pMesh; }
    IMeshOctree* GetOctree() const { return m_pOctree; }
    // Buffers made and reused by the last pass (0 before the first).
    int GetLastBuffersMade() const;
    int GetLastBuffersReused() const;
    // Of the reused, those rewritten in place, and the triangles written again in them.
    int GetLastBuffersRewritten() const;
    int GetLastTrianglesRewritten() const;
    // With rewriting in place: the runs of the shared buffer's records by the
    // node whose own triangles they are, in the buffer's order and covering
    // every record, while pBuffer is the shared buffer as the last pass left
    // it (a draw of part of the view can leave out the runs outside it);
    // otherwise null.
    const std::vector<SharedBufferSpan>* GetSharedBufferSpans(const IVertex3Buffer* pBuffer) const;

private:
    void PrepareTraversal();

    const VFTriangleMesh* m_pMesh;
    IMeshOctree* m_pOctree;
    const BitSet* m_pFilterTriangles;
    bool m_bFlagSetTriangles;
    int32_t m_bKeepFlagged;
    uint32_t m_nMaxTrianglesPerBuffer;
    bool m_bRewriteInPlace = false;
    bool m_bKeepSharedBuffer = true;
    IVertex3BufferManager* m_pBufferManager;
    bool m_bOwnsBufferManager;
    bool m_bBuffersValid;
    BufferedDecompositionOctreeTraversal* m_pTraversal;
    IBufferAppender* m_pAppender;
    bool m_bOwnsAppender;
    SignalConnection m_NodeReleasedConnection;
};

}  // namespace xgm
