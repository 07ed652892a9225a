#pragma once
// A draw the renderer runs later in the same frame (Renderer::QueueDeferredDraw,
// Renderer::RunDeferredDraws): the render loop runs the queue once the whole
// scene is drawn, so what such a callback draws comes after every object.

namespace fc {

class Renderer;

class IDrawable
{
public:
    virtual ~IDrawable() = default;
    virtual void Draw(Renderer* pRenderer) = 0;
};

}  // namespace fc
