#pragma once
// Writing AMF files: a document as AMF text to a stream or a file, or a list
// of triangle meshes as a minimal AMF file; the file forms can write a zip
// archive holding the text under the file's own name (compressed AMF).
//
// Each call keeps its own state, so documents may be written from several
// threads at once. Numbers are written in the C locale whatever the process
// locale is. A file is replaced only once the whole text (or archive) is
// written; a failure raises quill::IOError and leaves any earlier file as it
// was.

#include "quill/Ref.h"

#include <ostream>
#include <string>
#include <vector>

namespace quill {

class AMF;
class TriMesh;

/// The document as AMF text. Write errors of the stream are the caller's to
/// check.
void write_amf(std::ostream& out, const AMF& amf);

/// The document into the file at `path` (compressed: a zip archive with one
/// entry named like the file). A file that cannot be written raises
/// quill::IOError "failed to open '<path>' for writing" or, for a failure
/// after opening, "failed to write '<path>'".
void write_amf(const std::string& path, Ref<const AMF> amf, bool compress);

/// The meshes as a minimal AMF file: object i holds mesh i as one volume.
void write_amf(const std::string& path, const std::vector<Ref<const TriMesh>>& meshes, bool compress);

namespace amf {

/// Text content as AMF writes it: unchanged unless it holds '<', '>', '&' or
/// "]]>", else one CDATA section in which every "]]>" is split across two.
std::string escaped_text(const std::string& text);

/// An attribute value with '&', '<', '>', '"' and '\'' written as entities.
std::string escaped_attribute(const std::string& text);

}  // namespace amf
}  // namespace quill
