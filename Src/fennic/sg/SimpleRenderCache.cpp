/*
 * Hands the display list to the OpenGL manager on destruction; 0 and -1 both mean that there is
 * nothing to delete.
 */
#include "sg/SimpleRenderCache.h"

#include "core/OpenGLManager.h"

namespace fc {

SimpleRenderCache::~SimpleRenderCache()
{
    if (m_nDisplayList > 0) {
        OpenGLManager::Get()->DeleteDisplayList(static_cast<uint32_t>(m_nDisplayList));
    }
}

}  // namespace fc
