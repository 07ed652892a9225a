#pragma once
// Reading AMF files into documents. The reader is lenient: most defects are
// reported (printed with "ERROR: " or "WARNING: ") and repaired or skipped,
// and the file is then flagged as not standard-conforming; malformed numbers,
// a texture without its size, empty or malformed expressions, incomplete or
// degenerate triangles, triangle indices outside the vertices and volumes that
// are not closed, consistently oriented surfaces end the read with
// quill::IOError.

#include "quill/Ref.h"

#include <istream>
#include <string>

namespace quill {

class AMF;

/// An uncompressed AMF document from the stream.
Ref<AMF> read_amf(std::istream& in);
/// The AMF file at the path, plain or zip-compressed.
Ref<AMF> read_amf(const std::string& path);

}  // namespace quill
