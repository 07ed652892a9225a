#pragma once
// File names and output folders of the fabrication libraries: base name and
// extension of a file name, joining path parts, a bounded search of a folder tree
// for a file, and the clean-up of an output folder before a new run writes into it.

#include <filesystem>
#include <string>

namespace quillfab {

/// The file name after the last '/' up to (not including) its last '.'.
/// "dir/sub/part.old.eps" -> "part.old"; "dir/.hidden" -> "".
std::string base_filename(const std::string& name);

/// The text after the last '.', without the dot; the whole name when there is no
/// dot; empty when the dot starts the last component ("dir/.hidden").
std::string extension(const std::string& name);

std::string ensure_string(const std::string& text);
std::string ensure_string(const std::filesystem::path& path);

/// Joins the parts with one separator between them: none is added after a
/// part that ends in '/' or before one that starts with '/', and an empty part
/// adds nothing.
std::string join_path(const std::string& a, const std::string& b);
std::string join_path(const std::string& a, const std::string& b, const std::string& c);
std::string join_path(const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d);
std::string join_path(const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d, const std::string& e);
std::string join_path(const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d, const std::string& e, const std::string& f);

/// Searches `directory` depth first for a non-folder entry called `name`.
/// `depth` 0 looks only in `directory`, k also k levels below, negative without
/// limit. Linked folders are followed, but a folder already on the current
/// search path (a link loop) is not entered again. Returns false for a missing
/// directory; other file system failures throw std::filesystem::filesystem_error.
bool find_file(const std::filesystem::path& directory, const std::string& name,
               std::filesystem::path& found, int depth);

/// Creates `directory` (and its parents) when missing, then removes the entries
/// directly in it whose name begins with `prefix` and whose extension is one of
/// .pdf .eps .ps .dxf .txt (exact case; the extension runs from the name's last
/// dot, so an entry named ".eps" has one). Failures throw filesystem_error.
void prepare_directory(const std::string& directory, const std::string& prefix);

}  // namespace quillfab
