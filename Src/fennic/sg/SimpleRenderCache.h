#pragma once
// One OpenGL display list that a caller records fixed geometry into once and
// replays every frame (Renderer::CreateSimpleRenderCache, BeginSimpleCache,
// EndSimpleCache, CallSimpleCache). Held by shared pointer; the list dies with
// the last holder and is handed to the OpenGL manager, which deletes it inside
// the render loop, so a cache may die outside a frame or after its renderer.

namespace fc {

class SimpleRenderCache
{
public:
    /// -1: no list.
    explicit SimpleRenderCache(int nDisplayList = -1) : m_nDisplayList(nDisplayList) {}
    virtual ~SimpleRenderCache();
    SimpleRenderCache(const SimpleRenderCache&) = delete;
    SimpleRenderCache& operator=(const SimpleRenderCache&) = delete;

    int GetDisplayList() const { return m_nDisplayList; }

private:
    int m_nDisplayList;
};

}  // namespace fc
