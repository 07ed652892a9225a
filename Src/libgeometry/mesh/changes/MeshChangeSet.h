#pragma once
// A group of mesh-only changes of one surface made by one edit: region
// replacements, vertex changes and nested sets, in the order the edit made
// them. Forward applies them in order; backward applies them backward in
// reverse order, nested sets included. The records are shared with their
// creators. A set must not contain itself, directly or through nested sets.

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"

namespace xgm {

class GSurface;
class MeshChange;
class VertexChange;

class MeshChangeSet
{
public:
    // Exactly one pointer set by construction.
    struct ChangeEntry
    {
        std::shared_ptr<MeshChange> m_pMeshChange;
        std::shared_ptr<VertexChange> m_pVertexChange;
        std::shared_ptr<MeshChangeSet> m_pMeshChangeSet;
    };

    MeshChangeSet();
    virtual ~MeshChangeSet();

    // Each appends one entry holding only the given pointer (not checked).
    void AddChange(std::shared_ptr<MeshChange> pChange);
    void AddChange(std::shared_ptr<MeshChangeSet> pChange);
    void AddChange(std::shared_ptr<VertexChange> pChange);

    // An entry without a record is reported ("false") and skipped. After a
    // vertex change the surface's BV tree is cleared (it rebuilds on its next
    // query); region replacements clear it themselves.
    void Apply(GSurface& surface, bool bForward, bool bUpdateOctree, bool bUpdatePolygons);
    // The UV parts of the region replacements, at any depth.
    void ApplyUVLayers(GSurface& surface, bool bForward);
    // Every region replacement without a UV part captures the removed part's
    // triangles of the surface's UV layers (run before the first forward
    // application).
    void CaptureUVLayers(GSurface& surface);
    // Some region replacement at any depth has a UV part.
    bool HasSubMeshUV() const;

    void GetBounds(ChangeBounds& bounds) const;
    // The sum over the entries; the set's own object and array are not counted.
    uint64_t GetMemorySize() const;

    const std::vector<ChangeEntry>& GetChanges() const { return m_vChanges; }

private:
    std::vector<ChangeEntry> m_vChanges;
};

}  // namespace xgm
