#pragma once
// quill::print3d_debug: the print back end's debug switch. True when the
// environment variable PRINT3D_DEBUG exists (with any value, an empty one
// included) as the library is loaded; set once and never changed. Code that
// can write intermediate meshes for inspection does so when it is set.

namespace quill {

extern const bool print3d_debug;

}  // namespace quill
