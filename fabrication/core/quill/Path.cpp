/*
 * Splits and joins file names as plain text, copies files, and locates shipped resources. The text
 * helpers accept both slashes as separators and do not touch the disk. A resource path is built by
 * checking its two parts, finding the root, then joining them.
 */
#include "quill/Path.h"

#include "quill/Error.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace quill {
namespace path {

namespace {

size_t last_separator(const std::string& name)
{
    return name.find_last_of("/\\");
}

}  // namespace

std::string extension(const std::string& name)
{
    // A dot before the last separator belongs to a folder: "a.b/c" has no extension. A leading dot
    // counts, so ".profile" is all extension.
    const size_t dot = name.find_last_of('.');
    const size_t separator = last_separator(name);
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return "";
    return name.substr(dot);
}

std::string remove_extension(const std::string& name)
{
    return name.substr(0, name.size() - extension(name).size());
}

std::string basename(const std::string& name)
{
    const size_t separator = last_separator(name);
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string join(const std::string& a, const std::string& b)
{
    // An empty b falls through to the lines below, so "a" and "" give "a/".
    if (a.empty() || (!b.empty() && (b[0] == '/' || b[0] == '\\'))) return b;
    if (a.back() == '/' || a.back() == '\\') return a + b;
    return a + "/" + b;
}

void copy_file(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) throw IOError("quill::path::copy_file: cannot read " + from);
    // The copy is written beside the target so that the rename stays within one folder, and the
    // process id keeps two processes from sharing a pending file.
    const std::string pending = to + ".copying-" + std::to_string(::getpid());
    {
        std::ofstream out(pending, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
        // Flushing brings buffered write errors into the stream's state before it is tested.
        out.flush();
        if (!out || in.bad()) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(pending, ignored);
            throw IOError("quill::path::copy_file: cannot write " + to);
        }
    }
    std::error_code error;
    std::filesystem::rename(pending, to, error);
    if (error) {
        std::filesystem::remove(pending, error);
        throw IOError("quill::path::copy_file: cannot write " + to);
    }
}

}  // namespace path

namespace {

bool stays_inside(const std::string& part)
{
    const std::filesystem::path p(part);
    if (p.is_absolute() || (!part.empty() && (part[0] == '/' || part[0] == '\\'))) return false;
    for (const auto& component : p) {
        if (component == "..") return false;
    }
    // Where a backslash is an ordinary character, "..\x" is a single component that the loop lets
    // through, so a backslash together with ".." is refused here.
    return part.find('\\') == std::string::npos || part.find("..") == std::string::npos;
}

std::string resource_root()
{
    // An empty variable counts as unset.
    if (const char* root = std::getenv("QUILL_RESOURCE_ROOT")) {
        if (*root) return root;
    }
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "share/fennic";
    // A program at /opt/x/bin/tool gives /opt/x/share/fennic.
    return (program.parent_path().parent_path() / "share" / "fennic").string();
}

}  // namespace

std::string resource(const std::string& folder, const std::string& name)
{
    // This must come before the joins, because join drops its first argument when the second
    // starts with a separator, and the root would be lost.
    if (!stays_inside(folder) || !stays_inside(name)) {
        throw ValueError("quill::resource: \"" + folder + "\", \"" + name + "\" is not a resource inside the resource folder");
    }
    return path::join(path::join(resource_root(), folder), name);
}

}  // namespace quill
