#pragma once
// The programs of a renderer by name, with one default program per shader
// type, so that tool renderers can ask for the x-ray or the overhang program
// by its type. Types of the built-in programs: 0 phong, 1 x-ray, 2 UV checker,
// 3 textured, 4 textured unlit, 5 textured tiled, 6 overhang.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fc {

class Shader;

class ShaderManager
{
public:
    ShaderManager();
    ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    /// Appends the program; false (logged) when a program of that name is
    /// registered already, which stays.
    bool RegisterShader(const std::shared_ptr<Shader>& pShader);
    /// RegisterShader, then the program becomes the default of its type
    /// (replacing an earlier one); a refused registration changes no default.
    bool RegisterDefaultShader(const std::shared_ptr<Shader>& pShader, int nShaderType);
    /// The first registered program of exactly that name, or empty.
    std::shared_ptr<Shader> FindShader(const std::string& sName) const;
    /// The type's default, or empty (logged).
    std::shared_ptr<Shader> FindDefaultShader(int nShaderType) const;

    const std::vector<std::shared_ptr<Shader>>& GetShaders() const { return m_vShaders; }

private:
    std::vector<std::shared_ptr<Shader>> m_vShaders;
    std::map<int, std::shared_ptr<Shader>> m_Defaults;
};

}  // namespace fc
