#pragma once
// File-name helpers (quill::path) and the location of shipped resource files
// (quill::resource).

#include <string>

namespace quill {
namespace path {

/// The extension with its dot ("part.STL" gives ".STL"; none gives "").
std::string extension(const std::string& name);
/// The name without its extension ("C:/models/part.obj" gives
/// "C:/models/part").
std::string remove_extension(const std::string& name);
/// The last component, after the last '/' or '\\' ("C:\\models\\part.obj"
/// gives "part.obj").
std::string basename(const std::string& name);
/// a and b with one '/' between them; b alone when it is absolute or a is empty.
std::string join(const std::string& a, const std::string& b);
/// Copies the file; the target is replaced only once the copy is complete.
/// quill::IOError when the source cannot be read or the target written.
void copy_file(const std::string& from, const std::string& to);

}  // namespace path

/// The path of a shipped resource file: `name` inside `folder` of the
/// resource root (the environment's QUILL_RESOURCE_ROOT, else the folder
/// "share/fennic" beside the program's own folder). A folder or name that
/// is absolute or climbs out with ".." throws quill::ValueError.
std::string resource(const std::string& folder, const std::string& name);

}  // namespace quill
