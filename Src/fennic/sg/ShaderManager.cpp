/*
 * Keeps a renderer's programs in a list searched by name and in a map from type number to default
 * program. Both hold shared pointers to the same objects, and a default has to pass RegisterShader
 * first, so every default can also be found by name.
 */
#include "sg/ShaderManager.h"

#include "sg/Shader.h"
#include "sys/fcLog.h"

namespace fc {

ShaderManager::ShaderManager() = default;

ShaderManager::~ShaderManager() = default;

bool ShaderManager::RegisterShader(const std::shared_ptr<Shader>& pShader)
{
    if (pShader == nullptr) {
        return false;
    }
    if (FindShader(pShader->GetName()) != nullptr) {
        fcLog::Printf("[ShaderManager::RegisterShader] shader named %s already registered!\n",
                      pShader->GetName().c_str());
        return false;
    }
    m_vShaders.push_back(pShader);
    return true;
}

bool ShaderManager::RegisterDefaultShader(const std::shared_ptr<Shader>& pShader, int nShaderType)
{
    if (!RegisterShader(pShader)) {
        return false;
    }
    m_Defaults[nShaderType] = pShader;
    return true;
}

std::shared_ptr<Shader> ShaderManager::FindShader(const std::string& sName) const
{
    // A linear scan over the names as they are now, so a name changed through GetName's reference
    // counts at once.
    for (const std::shared_ptr<Shader>& pShader : m_vShaders) {
        if (pShader->GetName() == sName) {
            return pShader;
        }
    }
    return nullptr;
}

std::shared_ptr<Shader> ShaderManager::FindDefaultShader(int nShaderType) const
{
    auto it = m_Defaults.find(nShaderType);
    if (it == m_Defaults.end()) {
        fcLog::Printf("Could not find default shader type %d in ShaderManager::FindDefaultShader", nShaderType);
        return nullptr;
    }
    return it->second;
}

}  // namespace fc
