#pragma once
// The render-buffer interfaces of the 3D view, on top of the geometry
// library's vertex-buffer interface: a buffer that knows its bounds and can
// draw itself, and the source of the plain sub-buffers a material-sorted
// buffer keeps per material.

#include <memory>

#include "spatial/RenderBuffers.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class Vertex3Buffer;

/// A vertex buffer that the 3D view can cull and draw.
class ISpatiallyBoundedBuffer : public IVertex3Buffer
{
public:
    /// Box of every appended position; the empty box (minima FLT_MAX, maxima
    /// -FLT_MAX) when nothing was appended.
    virtual const Wm4::AxisAlignedBox3f& GetBounds() const = 0;
    /// Draws the triangles. bIgnoreTexCoords moves every texture coordinate
    /// outside the texture; bIgnoreMaterials draws without binding materials
    /// (buffers without materials do not read it).
    virtual void Draw(bool bIgnoreTexCoords, bool bIgnoreMaterials) = 0;
    /// Draws the current contents like Draw, but without compiling what
    /// changed since the last compile: for contents that are about to change
    /// again (a brush stroke refreshes them every frame). The next Draw
    /// compiles them. By default the same as Draw.
    virtual void DrawWithoutCompiling(bool bIgnoreTexCoords, bool bIgnoreMaterials)
    {
        Draw(bIgnoreTexCoords, bIgnoreMaterials);
    }
    virtual bool IsDrawable() const = 0;
    /// The display list holds the current contents.
    virtual bool IsCompiled() const = 0;
    /// Centroid, unit normal and mean colour of the appended vertices, for
    /// drawing a far-away buffer as one point. Components that have no value
    /// (no vertices, normals that cancel out) are +infinity.
    virtual bool GetAverages(Wm4::Vector3f& vCentroid, Wm4::Vector3f& vNormal, Wm4::Vector3f& vColor) const = 0;
};

/// Makes the plain buffers a material-sorted buffer keeps per material.
class IVertex3BufferAllocator
{
public:
    virtual ~IVertex3BufferAllocator() = default;
    /// A new, empty buffer owned by the caller.
    virtual std::unique_ptr<Vertex3Buffer> AllocateBuffer() = 0;
};

}  // namespace xgm
