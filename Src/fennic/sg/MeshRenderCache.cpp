/*
 * Records a set of meshes through the renderer into one OpenGL display list and replays it on
 * later draws. AddMesh and Clear only edit the entries and drop m_bValid; the next Render then
 * records again under the same list name.
 */
#include "sg/MeshRenderCache.h"

#include "base/DebugAssert.h"
#include "core/OpenGLManager.h"
#include "platform/GLApi.h"
#include "sg/MeshDrawOptions.h"
#include "sg/Renderer.h"

namespace xgm {

MeshRenderCache::MeshRenderCache() = default;

MeshRenderCache::~MeshRenderCache()
{
    if (m_nDisplayList != 0) {
        OpenGLManager::Get()->DeleteDisplayList(m_nDisplayList);
    }
}

void MeshRenderCache::AddMesh(const VFTriangleMesh* pMesh, const Wm4::Vector4f& color, int nMode)
{
    for (const Entry& entry : m_vEntries) {
        if (entry.pMesh == pMesh) {
            lgASSERT(false);
            return;
        }
    }
    Entry entry;
    entry.pMesh = pMesh;
    entry.nMode = nMode;
    entry.Color = color;
    m_vEntries.push_back(entry);
    m_bValid = false;
}

void MeshRenderCache::Render(fc::Renderer* pRenderer, const fc::MeshDrawOptions* pOptions)
{
    IGLApi& gl = GL();
    if (m_nDisplayList == 0) {
        m_nDisplayList = gl.GenLists(1);
    }
    // On a replay neither argument is read: changed options show only after Clear or an added mesh
    // forces a new recording.
    if (m_bValid) {
        gl.CallList(m_nDisplayList);
        return;
    }
    gl.NewList(m_nDisplayList, GL_COMPILE);
    for (const Entry& entry : m_vEntries) {
        // Copied afresh for each entry, so flags set for one mesh do not reach the next.
        fc::MeshDrawOptions options = pOptions != nullptr ? *pOptions : fc::MeshDrawOptions();
        if (entry.nMode == 1) {
            options.bNoGroupColors = true;
        } else if (entry.nMode == 0) {
            options.bNoGroupColors = true;
            options.bNoVertexColors = true;
        }
        pRenderer->DrawMesh(entry.pMesh, entry.Color, nullptr, false, &options);
    }
    gl.EndList();
    // GL_COMPILE records without drawing, so this call is what shows the new list in the same
    // frame.
    gl.CallList(m_nDisplayList);
    m_bValid = true;
}

void MeshRenderCache::Clear()
{
    m_vEntries.clear();
    m_bValid = false;
}

}  // namespace xgm
