/*
 * Compares the depth of the override stack before and after the push, so that the destructor pops
 * only what this object's own constructor added.
 */
#include "libgui/renderers/ScopedOverrideShader.h"

#include "sg/Renderer.h"

namespace fc {

ScopedOverrideShader::ScopedOverrideShader(Renderer& renderer, int nShaderType) : m_Renderer(renderer)
{
    const size_t nDepth = m_Renderer.m_vOverrideShaderStack.size();
    m_Renderer.PushDefaultOverrideShader(nShaderType);
    m_bPushed = m_Renderer.m_vOverrideShaderStack.size() > nDepth;
}

ScopedOverrideShader::~ScopedOverrideShader()
{
    if (m_bPushed) {
        m_Renderer.PopOverrideShader();
    }
}

}  // namespace fc
