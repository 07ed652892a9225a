/*
 * Splits and joins file names as plain text, and searches or clears real folders through
 * std::filesystem. The text functions never touch the disk and treat only '/' as a separator.
 * find_file checks the starting folder and hands over to the recursive search, which carries the
 * list of folders it is currently inside. prepare_directory first collects matching entries and
 * then removes them.
 */
#include "fab/common/paths.h"

#include <array>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace quillfab {

namespace {

/// Position where the last path component starts (after the last '/').
std::size_t component_start(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

bool is_output_extension(const std::string& ext)
{
    // The comparison is exact, so ".PDF" is not an output extension.
    static const std::array<const char*, 5> kinds = {".pdf", ".eps", ".ps", ".dxf", ".txt"};
    for (const char* kind : kinds)
        if (ext == kind)
            return true;
    return false;
}

bool has_prefix(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, and an empty prefix matches every name.
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// The entry name's extension with its dot, from the last dot on (".eps" for
/// "part.eps" and for ".eps"); empty without a dot.
std::string name_extension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name == "." || name == "..")
        return std::string();
    return name.substr(dot);
}

/// Folders on the current search path, by their file identity, so that a link
/// that leads back up the tree is not followed again.
bool search(const fs::path& directory, const std::string& name, fs::path& found, int depth,
            std::vector<fs::path>& ancestors)
{
    // Only the folders above this one are compared, so a folder reachable by two separate links
    // can be searched twice, but never inside itself.
    for (const fs::path& ancestor : ancestors)
        if (fs::equivalent(ancestor, directory))
            return false;
    ancestors.push_back(directory);
    for (fs::directory_iterator it(directory), end; it != end; ++it) {
        const fs::path& entry = it->path();
        // status follows links, so a link to a folder counts as a folder and is entered, never
        // matched by name.
        if (fs::is_directory(fs::status(entry))) {
            // Each level passes on depth - 1. Counting down from 1 stops at 0 one level below,
            // while a negative depth moves away from 0 and so sets no limit.
            if (depth != 0 && search(entry, name, found, depth - 1, ancestors))
                return true;
        } else if (entry.filename().string() == name) {
            found = entry;
            return true;
        }
    }
    // Undoes the push above, so that sibling folders do not see this one as an ancestor. On
    // success the list is left as it is, since the whole search ends.
    ancestors.pop_back();
    return false;
}

}  // namespace

std::string base_filename(const std::string& name)
{
    const std::size_t start = component_start(name);
    const std::size_t dot = name.rfind('.');
    // A dot before the last component belongs to a folder: "v1.2/part" gives "part".
    if (dot == std::string::npos || dot < start)
        return name.substr(start);
    return name.substr(start, dot - start);
}

std::string extension(const std::string& name)
{
    const std::size_t start = component_start(name);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return name;
    if (dot == start)
        return std::string();
    return name.substr(dot + 1);
}

std::string ensure_string(const std::string& text) { return text; }

std::string ensure_string(const fs::path& path) { return path.string(); }

std::string join_path(const std::string& a, const std::string& b)
{
    // The empty tests come before back() and front(), which need a non-empty string.
    if (b.empty())
        return a;
    // An empty first part also ends here, so "" and "x" give "x" and not the absolute "/x".
    if (a.empty() || a.back() == '/' || b.front() == '/')
        return a + b;
    return a + '/' + b;
}

std::string join_path(const std::string& a, const std::string& b, const std::string& c)
{
    // Joining from the left lets an empty middle part vanish: "a", "", "c" gives "a/c".
    return join_path(join_path(a, b), c);
}

std::string join_path(const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d)
{
    return join_path(join_path(a, b, c), d);
}

std::string join_path(const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d, const std::string& e)
{
    return join_path(join_path(a, b, c, d), e);
}

std::string join_path(const std::string& a, const std::string& b, const std::string& c,
                      const std::string& d, const std::string& e, const std::string& f)
{
    return join_path(join_path(a, b, c, d, e), f);
}

bool find_file(const fs::path& directory, const std::string& name, fs::path& found, int depth)
{
    std::error_code ec;
    // The error_code form reports a missing folder through the type instead of throwing. A path
    // that names a plain file passes this test and makes the directory iterator throw.
    const fs::file_status st = fs::status(directory, ec);
    if (st.type() == fs::file_type::not_found || st.type() == fs::file_type::none)
        return false;
    std::vector<fs::path> ancestors;
    return search(directory, name, found, depth, ancestors);
}

void prepare_directory(const std::string& directory, const std::string& prefix)
{
    const fs::path dir(directory);
    fs::create_directories(dir);
    std::vector<fs::path> doomed;
    for (fs::directory_iterator it(dir), end; it != end; ++it) {
        const fs::path& entry = it->path();
        const std::string name = entry.filename().string();
        // With prefix "part", "part.eps" and "part2.pdf" are collected, while "part.log" and
        // "part.EPS" stay.
        if (has_prefix(name, prefix) && is_output_extension(name_extension(name)))
            doomed.push_back(entry);
    }
    // Removed after the listing so that the iteration never sees a changing folder.
    for (const fs::path& entry : doomed)
        fs::remove(entry);
}

}  // namespace quillfab
