#pragma once
// Per-vertex data kept in step with a mesh.
//
// A mesh holds registered attributes by pointer (it never owns or deletes
// them) and tells each one, in registration order, about every vertex it
// creates, removes or makes from others. None of the calls returns anything
// the mesh reads, and none of them fails.

#include <cstddef>

namespace xgm {

class VertexAttribute
{
public:
    virtual ~VertexAttribute() {}

    // Makes room for every vertex id below nCount.
    virtual void Resize(unsigned nCount) = 0;
    // A vertex was created at vID (growing the storage when vID lies beyond it
    // is the attribute's job); its entry starts afresh.
    virtual void OnVertexAdded(unsigned vID) = 0;
    // The vertex vID was removed.
    virtual void OnVertexRemoved(unsigned vID) = 0;
    // The vertex vID now stands for the nCount source vertices (an edge
    // collapse or an edge split); the entry is set from theirs.
    virtual void OnVertexInterpolated(unsigned vID, const unsigned* pSourceIDs, size_t nCount) = 0;
};

}  // namespace xgm
