/*
 * Wraps one GL display list: Generate obtains the id, BeginList opens the list, Color and
 * DrawPolyline record into it, EndList closes it and Call replays it. The valid flag, set by
 * BeginList and cleared by Release, gates each step after the opening.
 */
#include "libgui/renderers/GLDisplayList.h"

#include "platform/GLApi.h"

namespace fc {

uint32_t GLDisplayList::Generate()
{
    m_nListID = xgm::GL().GenLists(1);
    return m_nListID;
}

void GLDisplayList::BeginList()
{
    // GL_COMPILE records without drawing, so nothing shows until Call.
    xgm::GL().NewList(m_nListID, GL_COMPILE);
    m_bValid = true;
}

void GLDisplayList::Color(float r, float g, float b)
{
    if (m_bValid) {
        xgm::GL().Color3f(r, g, b);
    }
}

void GLDisplayList::DrawPolyline(const float* pPoints, unsigned nCount, unsigned eMode, float fWidth)
{
    if (!m_bValid) {
        return;
    }
    xgm::IGLApi& gl = xgm::GL();
    gl.LineWidth(fWidth);
    gl.Begin(eMode);
    // Points are packed as x, y, z, so point 2 starts at float 6; a null pointer gives an empty
    // primitive.
    for (unsigned k = 0; pPoints != nullptr && k < nCount; ++k) {
        gl.Vertex3f(pPoints[3 * k], pPoints[3 * k + 1], pPoints[3 * k + 2]);
    }
    gl.End();
}

void GLDisplayList::EndList()
{
    if (m_bValid) {
        xgm::GL().EndList();
    }
}

void GLDisplayList::Call()
{
    if (m_bValid) {
        xgm::GL().CallList(m_nListID);
    }
}

void GLDisplayList::Release()
{
    if (m_bValid) {
        xgm::GL().DeleteLists(m_nListID, 1);
        // Clearing the flag makes a second Release do nothing. The id is given up, so Generate
        // must run before the next BeginList.
        m_bValid = false;
    }
}

void GLDisplayList::ReleaseForRecompile() { Release(); }

}  // namespace fc
