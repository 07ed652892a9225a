#pragma once
// The composite undo record of one edit of a surface: an ordered list of
// change records of seven kinds. Forward applies them in order; backward
// applies each backward in reverse order, nested composites included, so the
// whole tree of changes is undone in exact reverse order.
//
// Records are shared, not copied: the same record may sit in several entries
// or composites and lives as long as anyone holds it. A composite must not
// contain itself, directly or through nested ones.

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"

namespace xgm {

class FaceGroupChange;
class GSurface;
class MaterialSetChange;
class MeshChange;
class MeshChangeSet;
class VertexChange;

class SurfaceChange
{
public:
    // Exactly one pointer set by construction.
    struct ChangeEntry
    {
        std::shared_ptr<MeshChange> m_pMeshChange;
        std::shared_ptr<VertexChange> m_pVertexChange;
        std::shared_ptr<FaceGroupChange> m_pFaceGroupChange;
        std::shared_ptr<MeshChangeSet> m_pMeshChangeSet;
        std::shared_ptr<SurfaceChange> m_pSurfaceChange;
        std::shared_ptr<MaterialSetChange> m_pMaterialSetChange;
        std::shared_ptr<ISurfaceChangeRecord> m_pRecord;
    };

    SurfaceChange();
    virtual ~SurfaceChange();

    // Each appends one entry holding only the given pointer (an empty pointer
    // is appended as well).
    void AddChange(std::shared_ptr<MeshChange> pChange);
    void AddChange(std::shared_ptr<VertexChange> pChange);
    void AddChange(std::shared_ptr<FaceGroupChange> pChange);
    void AddChange(std::shared_ptr<MeshChangeSet> pChange);
    void AddChange(std::shared_ptr<SurfaceChange> pChange);
    void AddChange(std::shared_ptr<MaterialSetChange> pChange);
    void AddChange(std::shared_ptr<ISurfaceChangeRecord> pChange);

    // Region replacements keep the surface's polygon table in step (so that
    // it never names a triangle the mesh lacks). An entry without a record is
    // reported ("false") and skipped; the others are still applied.
    void Apply(GSurface& surface, bool bForward, bool bUpdateOctree);
    // The union over the entries.
    void GetBounds(ChangeBounds& bounds) const;
    // The sum over the entries; nothing for the composite itself.
    uint64_t GetMemorySize() const;

    const std::vector<ChangeEntry>& GetChanges() const { return m_vChanges; }

private:
    std::vector<ChangeEntry> m_vChanges;
};

}  // namespace xgm
