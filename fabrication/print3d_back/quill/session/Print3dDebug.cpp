/*
 * Reads the environment during static initialisation, so earlier initialisers cannot rely on it.
 */
#include "quill/session/Print3dDebug.h"

#include <cstdlib>

namespace quill {

const bool print3d_debug = std::getenv("PRINT3D_DEBUG") != nullptr;

}  // namespace quill
