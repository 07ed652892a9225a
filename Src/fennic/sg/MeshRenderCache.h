#pragma once
// A short list of meshes, each with its colour and colour mode, recorded into
// one display list and replayed until the list changes. Tool renderers keep
// their preview meshes in one; they decide when to refill (a changed preview,
// or a moved renderer state counter, since the drawing state is frozen into
// the list). UI thread only, with the view's context current (also when it
// is destroyed: the list goes to the OpenGL manager).

#include <cstdint>
#include <vector>

#include "wm4/Wm4Vector4.h"

namespace fc {
class Renderer;
struct MeshDrawOptions;
}  // namespace fc

namespace xgm {

class VFTriangleMesh;

class MeshRenderCache
{
public:
    struct Entry
    {
        /// Not owned: kept alive by the caller while it is in the cache.
        const VFTriangleMesh* pMesh = nullptr;
        /// 0 plain colour, 1 vertex colours, other: the renderer's colouring.
        int nMode = 0;
        Wm4::Vector4f Color;
    };

    MeshRenderCache();
    virtual ~MeshRenderCache();
    MeshRenderCache(const MeshRenderCache&) = delete;
    MeshRenderCache& operator=(const MeshRenderCache&) = delete;

    /// A mesh already in the cache is reported and not added again.
    virtual void AddMesh(const VFTriangleMesh* pMesh, const Wm4::Vector4f& color, int nMode);
    virtual bool IsEmpty() const { return m_vEntries.empty(); }
    /// Replays the list, recording it first when the entries changed.
    virtual void Render(fc::Renderer* pRenderer, const fc::MeshDrawOptions* pOptions);
    /// Drops the entries; the list name is kept for the next recording.
    virtual void Clear();

    bool IsValid() const { return m_bValid; }
    uint32_t GetDisplayList() const { return m_nDisplayList; }

private:
    std::vector<Entry> m_vEntries;
    uint32_t m_nDisplayList = 0;
    bool m_bValid = false;
};

}  // namespace xgm
