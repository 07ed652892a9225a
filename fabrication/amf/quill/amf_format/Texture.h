#pragma once
// AMF textures: grids of one-channel 8-bit texels that the expression function
// tex() samples, and the document's table of them keyed by texture id.

#include "quill/Object.h"
#include "quill/Ref.h"

#include <boost/unordered_map.hpp>

#include <string>

namespace quill {

class AMFTexture : public Object
{
public:
    QUILL_DECLARE_TYPE(AMFTexture);

    /// An empty texture of the given size (the reader fills `data` and checks
    /// its length). A tiled texture needs at least one texel along each axis:
    /// a zero or negative size throws quill::ValueError, as does a negative
    /// size of an untiled one.
    AMFTexture(int id, int width, int height, int depth, const std::string& type, bool tiled);
    AMFTexture(const AMFTexture& other);

    /// byte/255 of texel (x, y, z). Tiled: each index wraps around its size.
    /// Untiled: an index outside 0..size-1 gives 0. A texel beyond the bytes
    /// held (a texture whose data was never filled) also gives 0.
    double texel(int x, int y, int z) const;

    /// The value tex() returns at (u, v, w): trilinear over the eight texels
    /// around the point, bilinear in u and v for a flat texture. Untiled, any
    /// coordinate outside 0..1 gives 0; a coordinate that is not finite gives
    /// 0 either way.
    double sample(double u, double v, double w) const;

    int id;
    int width;
    int height;
    int depth;
    std::string type;  ///< the file's texture type text, kept and written back
    bool tiled;
    std::string data;  ///< width*height*depth bytes, u fastest, then v, then w
};

/// The texture table of a document. Made by quill::make_ref<AMFTextures>() only
/// (its type record is `pytype`); empty at first.
class AMFTextures : public Object, public boost::unordered_map<int, Ref<AMFTexture>>
{
public:
    QUILL_DECLARE_TYPE(AMFTextures);

private:
    AMFTextures() = default;

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

}  // namespace quill
