#pragma once
// Puts one of the renderer's default override programs on top of its
// override stack for the lifetime of the object and takes it off again. A
// renderer without that program pushes nothing, and then nothing is popped,
// so an outer override stays in place. UI thread only.

namespace fc {

class Renderer;

class ScopedOverrideShader
{
public:
    /// Pushes the default override program of the kind (1 is the x-ray program).
    ScopedOverrideShader(Renderer& renderer, int nShaderType);
    ~ScopedOverrideShader();
    ScopedOverrideShader(const ScopedOverrideShader&) = delete;
    ScopedOverrideShader& operator=(const ScopedOverrideShader&) = delete;

    /// Whether the program was there and went onto the stack.
    bool IsPushed() const { return m_bPushed; }

private:
    Renderer& m_Renderer;
    bool m_bPushed = false;
};

}  // namespace fc
