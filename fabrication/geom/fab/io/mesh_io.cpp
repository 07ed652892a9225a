#include "fab/io/mesh_io.h"

#include "quill/ClassicLocale.h"
#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/IO/MeshIO.hh>
#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <iostream>
#include <stdexcept>
#include <vector>

#include "fab/common/paths.h"
#include "fab/io/safe_tri_mesh_importer.h"
#include "fab/io/stl.h"
#include "fab/io/tri_mesh_importer.h"
#include "fab/mesh/detail/quiet_openmesh.h"
#include "fab/mesh/nonmanifold_mesh.h"
#include "quill/TriMesh.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

bool is_stl_extension(const std::string& ext)
{
    return ext == "stl" || ext == "STL" || ext == "stlb" || ext == "stla";
}

/// The most vertices and faces a file of this size can describe (every
/// format spends at least a byte on each), with room for tiny files.
uint64_t element_limit(const std::string& name)
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 1024;
    return 2 * static_cast<uint64_t>(st.st_size) + 1024;
}

bool is_ply_type(const std::string& t)
{
    static const char* const types[] = {"char",   "uchar",  "short",   "ushort",  "int",     "uint",
                                        "float",  "double", "int8",    "uint8",   "int16",   "uint16",
                                        "int32",  "uint32", "float32", "float64"};
    for (const char* type : types)
        if (t == type) return true;
    return false;
}

/// Whether the word is a number as written in files: a decimal point,
/// whatever the locale of the program reading it (the window program takes
/// the user's, where the point may be a comma); a leading '+' is allowed.
bool is_decimal_number(const std::string& word)
{
    const size_t first = !word.empty() && word[0] == '+' ? 1 : 0;
    // One sign at most ("+-1" is none).
    if (first == 1 && word.size() > 1 && word[1] == '-') return false;
    double value = 0;
    const char* end = word.data() + word.size();
    const auto read = std::from_chars(word.data() + first, end, value);
    return read.ec == std::errc() && read.ptr == end;
}

/// OpenMesh's PLY reader trusts the header's layout (a property before any
/// element brings it down): only a well-formed header is handed over. The
/// header is read to its end_header line however many lines it has, as the
/// program's reader reads it; each line is read once, so the time taken
/// follows the file's bytes.
template <typename Refuse>
void check_ply_header(std::istream& in, uint64_t bytes, const Refuse& refuse)
{
    std::string line;
    auto next_line = [&]() {
        if (!std::getline(in, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    };
    if (!next_line() || line != "ply") refuse("it does not begin with a PLY header");
    bool format = false, element = false;
    while (next_line()) {
        std::istringstream words(line);
        std::string word, a, b, c;
        words >> word;
        if (word == "comment" || word == "obj_info") continue;
        if (word == "end_header") {
            if (!format) refuse("its PLY header has no format line");
            return;
        }
        if (word == "format") {
            // The version is read as a number: a word that is none leaves
            // OpenMesh's header loop on a failed stream that never ends.
            if (!(words >> a >> b) || (a != "ascii" && a != "binary_little_endian" && a != "binary_big_endian") ||
                !is_decimal_number(b))
                refuse("its PLY format line names no known format and version");
            format = true;
        } else if (word == "element") {
            unsigned long long count = 0;
            if (!(words >> a >> count)) refuse("a PLY element line gives no name and count");
            if (count > bytes) refuse("a PLY element count is more than the file can hold");
            element = true;
        } else if (word == "property") {
            if (!element || !(words >> a)) refuse("a PLY property line comes before any element or names no type");
            const bool ok = a == "list" ? (words >> a >> b >> c) && is_ply_type(a) && is_ply_type(b)
                                        : (words >> b) && is_ply_type(a);
            if (!ok) refuse("a PLY property line names a type that is none of PLY's");
        } else {
            refuse("its PLY header holds a line that is no header line");
        }
    }
    refuse("its PLY header has no end_header line");
}

/// OpenMesh's ASCII OFF reader takes three numbers per vertex and skips the
/// rest of its line, then reads each face as a corner count and that many
/// indices. The count is read unsigned, so a negative or huge one has it
/// collect corners until memory runs out: such a face is refused first.
/// OpenMesh's ASCII OFF reader takes the keyword line whole, then three
/// counts, three numbers per vertex (skipping the rest of its line), and each
/// face as a corner count and that many indices, all through unsigned and
/// float stream reads. A word such a read refuses leaves the stream failed,
/// and the reader goes on with counts it never read: a negative or huge
/// count, a word that is no number, or a file that ends early has it collect
/// corners until memory or time runs out. Such files are refused first.
bool is_off_count(const std::string& word, uint64_t bytes)
{
    if (word.size() > 19 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    return std::stoull(word) <= bytes;
}

bool is_off_number(const std::string& word)
{
    return word.find_first_not_of("+-.0123456789eE") == std::string::npos && is_decimal_number(word);
}

template <typename Refuse>
void check_off_body(std::istream& in, uint64_t bytes, const Refuse& refuse)
{
    std::string word, rest;
    auto count = [&]() {
        if (!(in >> word) || !is_off_count(word, bytes)) refuse("an OFF count is missing, is no count or is more than the file can hold");
        return std::stoull(word);
    };
    const unsigned long long vertices = count(), faces = count();
    count();
    for (unsigned long long v = 0; v < vertices; ++v) {
        for (int k = 0; k < 3; ++k)
            if (!(in >> word) || !is_off_number(word)) refuse("an OFF vertex has a coordinate that is missing or is no number");
        std::getline(in, rest);
    }
    for (unsigned long long f = 0; f < faces; ++f) {
        const unsigned long long corners = count();
        for (unsigned long long c = 0; c < corners; ++c) count();
    }
}

/// OpenMesh's PLY and OFF readers size their arrays from the counts a file
/// states. Counts beyond what the file's bytes can hold are refused before
/// it is handed over.
void check_declared_counts(const std::string& name, const std::string& ext, uint64_t bytes)
{
    std::ifstream in(name, std::ios::binary);
    std::string line;
    auto refuse = [&](const std::string& what) {
        throw std::runtime_error(
            quill::format_helper("error reading file %s: %s", name.c_str(), what.c_str()));
    };
    const std::string lower = quill::ascii_lower(ext);
    if (lower == "ply") {
        check_ply_header(in, bytes, refuse);
    } else if (lower == "off") {
        if (!std::getline(in, line) || line.find("BINARY") != std::string::npos) return;
        check_off_body(in, bytes, refuse);
    }
}

std::string upper(std::string text)
{
    return quill::ascii_upper(std::move(text));
}

std::string lowered(std::string text)
{
    return quill::ascii_lower(std::move(text));
}

/// Whether OpenMesh has a reader for files of the suffix (".obj").
bool is_openmesh_suffix(const std::string& suffix)
{
    const std::string lower = lowered(suffix);
    return lower == ".obj" || lower == ".off" || lower == ".ply" || lower == ".om" || lower == ".stl" ||
           lower == ".stla" || lower == ".stlb";
}

bool is_obj(const std::string& name)
{
    return lowered(extension(name)) == "obj";
}

/// The material files an OBJ file's "mtllib" lines name, each as its line
/// gives it (the rest of the line, trimmed, as OpenMesh's OBJ reader takes
/// it); none for a file of another kind.
std::vector<std::string> material_file_names(const std::string& name)
{
    std::vector<std::string> names;
    if (lowered(extension(name)) != "obj")
        return names;
    std::ifstream in(name, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 6, "mtllib") != 0) continue;
        std::string file = line.substr(start + 6);
        file.erase(0, file.find_first_not_of(" \t"));
        while (!file.empty() && std::isspace(static_cast<unsigned char>(file.back()))) file.pop_back();
        names.push_back(file);
    }
    return names;
}

/// OpenMesh's OBJ reader opens the material files that "mtllib" lines
/// name, relative to the file's folder. The first name that would lead out
/// of that folder (absolute, or through ".."), or "" when there is none.
std::string material_outside_folder(const std::string& name)
{
    for (const std::string& file : material_file_names(name)) {
        if (!file.empty() && (file[0] == '/' || file[0] == '\\')) return file;
        std::string part;
        for (size_t i = 0; i <= file.size(); ++i) {
            if (i == file.size() || file[i] == '/' || file[i] == '\\') {
                if (part == "..") return file;
                part.clear();
            } else {
                part += file[i];
            }
        }
    }
    return "";
}

/// The texture files a material file's "map_Kd" lines name (the rest of
/// the line, trimmed, without enclosing double quotes), against the OBJ's
/// folder, where the program's reader looks for them.
std::vector<std::string> texture_files(const std::string& material, const std::filesystem::path& obj_folder)
{
    std::vector<std::string> files;
    std::ifstream in(material, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 6, "map_Kd") != 0) continue;
        std::string file = line.substr(start + 6);
        if (!file.empty() && !std::isspace(static_cast<unsigned char>(file[0]))) continue;
        file.erase(0, file.find_first_not_of(" \t"));
        while (!file.empty() && std::isspace(static_cast<unsigned char>(file.back()))) file.pop_back();
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
        if (!file.empty()) files.push_back((obj_folder / file).string());
    }
    return files;
}

/// Why an OBJ file cannot be read although it is a file: a material file it
/// names, or a texture file a material file names, is no file (a pipe would
/// keep the reader waiting for ever, a device would be read without end, a
/// folder would be read as nothing); empty when there is none.
std::string material_not_a_file(const std::string& name)
{
    for (const std::string& file : material_file_names(name)) {
        const std::string material = (std::filesystem::path(name).parent_path() / file).string();
        std::string reason = not_a_file_reason(material);
        if (!reason.empty()) return "the material file '" + material + "' cannot be read: " + reason;
        struct stat st;
        if (::stat(material.c_str(), &st) != 0) continue;
        for (const std::string& texture : texture_files(material, std::filesystem::path(name).parent_path())) {
            reason = not_a_file_reason(texture);
            if (!reason.empty())
                return "the texture file '" + texture + "' of its material file '" + material +
                       "' cannot be read: " + reason;
        }
    }
    return "";
}

/// One corner of an OBJ face: a vertex index, optionally followed by
/// "/texture" and "/normal" indices, either of which may be empty.
bool is_obj_corner(const std::string& token)
{
    size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i == token.size()) return true;
            if (token[i] != '/') return false;
            ++i;
        }
        const size_t start = i;
        if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
        const size_t digits = i;
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) ++i;
        const bool empty = i == start;
        if (!empty && i == digits) return false;  // a sign without digits
        if (part == 0 && empty) return false;     // every corner names its vertex
    }
    return i == token.size();
}

/// OpenMesh's OBJ reader stops the process on a face line whose corners
/// name no vertex ("f" alone, "f /2"). The first face line with a word that
/// is no corner, or with no corner at all, by its number; 0 when there is none.
size_t first_bad_obj_face(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::string line;
    size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword != "f") continue;
        std::string token;
        bool any = false;
        while (words >> token) {
            if (!is_obj_corner(token)) return number;
            any = true;
        }
        if (!any) return number;
    }
    return 0;
}

bool is_finite(const triangle_t<3>& t)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(t.p0[k]) || !std::isfinite(t.p1[k]) || !std::isfinite(t.p2[k])) return false;
    return true;
}

mesh_error_list read_stl_tolerantly(quill::TriMesh& mesh, const std::string& name, double weld, double edge, bool zip)
{
    std::vector<triangle_t<3>> soup;
    for (const auto& solid : stl_parser(name, false))
        for (const triangle_t<3>& t : solid->triangles)
            if (is_finite(t)) soup.push_back(t);
    // Solids a CAD tool exported touching one another (stacked, side by
    // side) come out as closed solids of their own.
    NonManifoldMesh store(soup, weld, edge, true);
    mesh_error_list errors = store.nonmanifold_errors();
    store.manifoldify(zip, false);
    const uint64_t edges = store.release_edges();
    store.add_to_trimesh(mesh, false, edges);
    return errors;
}

/// Welds what was read, lists its defects and appends it to the mesh made
/// manifold.
mesh_error_list weld_into(quill::TriMesh& mesh, const quill::TriMesh& read, double weld, double edge, bool zip)
{
    NonManifoldMesh store(read, weld, edge);
    mesh_error_list errors = store.nonmanifold_errors();
    store.manifoldify(zip, false);
    store.add_to_trimesh(mesh, false, 0);
    return errors;
}

}  // namespace

std::string not_a_file_reason(const std::string& name)
{
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::string();
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

bool read_mesh(quill::TriMesh& mesh, const std::string& name, OpenMesh::IO::Options options)
{
    const std::string outside = material_outside_folder(name);
    if (!outside.empty()) {
        std::cerr << "read_mesh: " << name << " names a material file outside its folder: " << outside << std::endl;
        return false;
    }
    const std::string material = material_not_a_file(name);
    if (!material.empty()) {
        std::cerr << "read_mesh: " << name << ": " << material << std::endl;
        return false;
    }
    if (is_obj(name)) {
        if (const size_t bad = first_bad_obj_face(name)) {
            std::cerr << "read_mesh: " << name << " has a face without vertices on line " << bad << std::endl;
            return false;
        }
    }
    TriMeshImporter importer(mesh);
    return OpenMesh::IO::IOManager().read(name, importer, options);
}

mesh_error_list safe_read_mesh(quill::TriMesh& mesh, const std::string& name, double weld, double edge, bool zip,
                               bool /*unused*/, OpenMesh::IO::Options options, std::vector<std::string>* warnings)
{
    // A pipe or a device would leave the reader waiting for data that may
    // never come, a folder would be read as an empty file.
    const std::string not_a_file = not_a_file_reason(name);
    if (!not_a_file.empty())
        throw std::runtime_error(quill::format_helper("error reading file %s: %s", name.c_str(), not_a_file.c_str()));
    if (is_stl_extension(extension(name))) return read_stl_tolerantly(mesh, name, weld, edge, zip);
    const std::string suffix = std::filesystem::path(name).extension().string();
    if (!is_openmesh_suffix(suffix))
        throw std::runtime_error(quill::format_helper(
            "error reading file %s: %s are not read here (STL, OBJ, OFF, PLY and OM files are)", name.c_str(),
            suffix.empty() ? "files without an extension" : ("files named " + suffix).c_str()));

    const quill::Ref<quill::TriMesh> read = quill::make_ref<quill::TriMesh>();
    {
        detail::quiet_openmesh quiet;
        check_declared_counts(name, extension(name), element_limit(name));
        const std::string outside = material_outside_folder(name);
        if (!outside.empty())
            throw std::runtime_error(quill::format_helper("error reading file %s: material file outside its folder: %s",
                                                          name.c_str(), outside.c_str()));
        const std::string material = material_not_a_file(name);
        if (!material.empty())
            throw std::runtime_error(
                quill::format_helper("error reading file %s: %s", name.c_str(), material.c_str()));
        if (is_obj(name)) {
            if (const size_t bad = first_bad_obj_face(name))
                throw std::runtime_error(quill::format_helper("error reading file %s: face without vertices on line %d",
                                                              name.c_str(), static_cast<int>(bad)));
        }
        SafeTriMeshImporter importer(*read, zip, element_limit(name));
        bool ok = false;
        try {
            ok = OpenMesh::IO::IOManager().read(name, importer, options);
        } catch (const nonmanifold_error&) {
            throw;
        } catch (const std::exception& e) {
            throw std::runtime_error(quill::format_helper("error reading file %s: %s", name.c_str(), e.what()));
        }
        // A failed read is an error for the caller, not an empty result.
        if (!ok)
            throw std::runtime_error(quill::format_helper("error reading file %s: it is not a readable %s file",
                                                          name.c_str(), upper(extension(name)).c_str()));
        if (warnings && importer.dropped_faces() > 0)
            warnings->push_back(quill::format_helper(
                "left out %llu of %llu %s faces that have fewer than three corners or name a vertex the file does "
                "not have",
                static_cast<unsigned long long>(importer.dropped_faces()),
                static_cast<unsigned long long>(importer.offered_faces()), upper(extension(name)).c_str()));
        read->remove_infinite_vertices();
        read->garbage_collection(true, true, true);
        return weld_into(mesh, *read, weld, edge, zip);
    }
}

mesh_error_list safe_read_mesh(quill::TriMesh& mesh, std::istream& in, const std::string& ext, double weld,
                               double edge, bool zip, bool /*unused*/, OpenMesh::IO::Options options)
{
    const quill::Ref<quill::TriMesh> read = quill::make_ref<quill::TriMesh>();
    read->clear();
    detail::quiet_openmesh quiet;
    OpenMesh::IO::ImporterT<quill::TriMesh> importer(*read);
    if (!OpenMesh::IO::IOManager().read(in, ext, importer, options))
        throw std::runtime_error(quill::format_helper("error reading %s data from a stream", ext.c_str()));
    return weld_into(mesh, *read, weld, edge, zip);
}

void write_mesh(const std::string& name, const quill::TriMesh& mesh)
{
    OpenMesh::IO::Options options;
    if (mesh.has_vertex_colors() && mesh.n_vertices() > 0) options += OpenMesh::IO::Options::VertexColor;
    if (mesh.has_face_colors() && mesh.n_faces() > 0) options += OpenMesh::IO::Options::FaceColor;
    OpenMesh::IO::ExporterT<quill::TriMesh> exporter(mesh);
    if (!OpenMesh::IO::IOManager().write(name, exporter, options))
        throw std::runtime_error(quill::format_helper("write_mesh: failed to write mesh to file '%s'", name.c_str()));
}

void write_obj(std::ostream& out, const quill::TriMesh& mesh)
{
    OpenMesh::IO::ExporterT<quill::TriMesh> exporter(mesh);
    // Numbers as OpenMesh's OBJ file writer gives them: fixed, six decimals.
    const std::ios::fmtflags flags = out.flags();
    out.setf(std::ios::fixed, std::ios::floatfield);
    const bool written = OpenMesh::IO::IOManager().write(out, "obj", exporter, OpenMesh::IO::Options());
    out.flags(flags);
    if (!written) throw std::runtime_error("write_obj: failed to write the mesh");
}

}  // namespace quillfab
