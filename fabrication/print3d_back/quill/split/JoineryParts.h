#pragma once
// The connector parts that splitting joins pieces with: for each joinery type
// the male connector and the female socket, as mesh files under the resource
// folder "resources".

#include <string>
#include <utility>

namespace quill {

/// The (male, female) connector files of the joinery type, relative to the
/// resource folder "resources". An unknown type raises KeyError
/// "Unrecognized joinery_type: \"<type>\"".
std::pair<std::string, std::string> joinery_part_files(const std::string& joinery_type);

}  // namespace quill
