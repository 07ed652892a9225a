#pragma once
// One OpenGL display list that records simple coloured line geometry: an
// owner whose lines change rarely records them again when they change
// (ReleaseForRecompile, Generate, BeginList, Color / DrawPolyline, EndList),
// replays them each frame (Call) and releases the list itself (Release).
// Nothing is issued while no list is open or compiled, so a second Release
// issues nothing. A plain value; UI thread, with its GL context current.

#include <cstdint>

namespace fc {

class GLDisplayList
{
public:
    GLDisplayList() = default;

    /// A new list name (the old list is not deleted, the valid flag stays).
    uint32_t Generate();
    /// Opens the list for compiling and marks it valid.
    void BeginList();
    void Color(float r, float g, float b);
    /// One primitive of the mode over the points (x, y, z each), at the width.
    void DrawPolyline(const float* pPoints, unsigned nCount, unsigned eMode, float fWidth);
    void EndList();
    void Call();
    /// Deletes the list; the name is kept.
    void Release();
    void ReleaseForRecompile();

    uint32_t GetListID() const { return m_nListID; }
    bool IsValid() const { return m_bValid; }

private:
    uint32_t m_nListID = 0;
    bool m_bValid = false;
};

}  // namespace fc
