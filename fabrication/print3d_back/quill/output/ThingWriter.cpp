/*
 * Turns assemblies and their placements into a .thing archive. write_thing_files writes one STL
 * per print object, builds the manifest from the names and slots gathered on that walk, and
 * returns the paths, which write_thing passes to zip_files. The later walks over the assemblies
 * must keep the order of the first, because STL names, transforms and instances are matched by
 * position.
 */
#include "quill/output/ThingWriter.h"

#include "quill/model/Assembly.h"
#include "quill/output/PendingFile.h"
#include "quill/output/ScopedTemporaryDirectory.h"
#include "quill/output/ZipWriter.h"

#include "quill/TriMesh.h"
#include "quill/amf_format/Material.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/Path.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;

constexpr const char* kNamespace = "http://spec.makerbot.com/ns/thing.0.1.1.1";

/// Whether the warning about combined materials is still to be given.
std::atomic<bool> g_warn_combined{true};

std::string json_string(const std::string& text)
{
    // Bytes that are not UTF-8 become U+FFFD instead of failing the write.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

/// The rotation block of the frame's quaternion as stored, the translation
/// in the last column.
void write_matrix(std::ostream& out, const Frame<Vec3>& f)
{
    // The formula gives a pure rotation only for a unit quaternion, and nothing is normalised
    // here. For example s = z = 0.7071 with x = y = 0 gives the rows (0, -1, 0), (1, 0, 0), (0, 0,
    // 1), a quarter turn about z.
    const double w = f.r.s, x = f.r.x, y = f.r.y, z = f.r.z;
    const double R[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * w * z, 2 * x * z + 2 * w * y},
                            {2 * x * y + 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * w * x},
                            {2 * x * z - 2 * w * y, 2 * y * z + 2 * w * x, 1 - 2 * x * x - 2 * y * y}};
    for (int r = 0; r < 3; ++r) {
        // %g keeps six significant digits, so 123.4567 is written as 123.457. These three rows end
        // in a comma because the constant last row follows; that one has none, as JSON allows no
        // trailing comma.
        out << format_helper("            [ %g, %g, %g, %g],\n", R[r][0], R[r][1], R[r][2], f.t[r]);
    }
    out << "            [ 0.0, 0.0, 0.0, 1.0]\n";
}

}  // namespace

std::string get_material_name(const TriMesh& mesh)
{
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> handle;
    // The lookup matches the property's type as well as its name. It has to be checked before the
    // handle is used, since a handle that was not found refers to no property.
    const bool found = mesh.get_property_handle(handle, "material");
    QUILL_ASSERT("quill::get_material_name", found);
    const Ptr<AMFInstanceMaterial>& mat = mesh.property(handle);
    QUILL_ASSERT_MESSAGE("quill::get_material_name", mat, "While writing .thing file, material not found!");
    return mat->material->name();
}

std::vector<std::string> write_thing_files(const std::string& dir, const std::vector<Ref<const Assembly>>& assemblies,
                                           const AssemblyFrames& frames)
{
    // frames[i] holds the placements of assemblies[i], so the two lists must be equally long
    // before either is indexed.
    QUILL_ASSERT("quill::write_thing_files", frames.size() == assemblies.size());
    const std::vector<std::string> slots = {"plastic A", "plastic B"};
    // Maps a material name to its slot. Objects that share a material find the entry made by the
    // first of them and so print from the same slot.
    std::map<std::string, std::string> material_map;
    int next_slot = 0;
    int file_number = 0;
    std::vector<std::pair<std::string, std::string>> objects;
    std::vector<std::string> written;

    for (const Ref<const Assembly>& assembly : assemblies) {
        const std::string base = path::remove_extension(path::basename(assembly->name));
        for (const Ref<Print3dObject>& object : assembly->objects()) {
            object->mesh->pull();
            const TriMesh& mesh = *object->mesh->get();
            const std::string name = get_material_name(mesh);
            auto it = material_map.find(name);
            if (it == material_map.end()) {
                // The two named extruders have fixed slots and do not advance next_slot, so they
                // use up no turn of the other materials.
                if (name == "Left Extruder") {
                    it = material_map.emplace(name, "plastic B").first;
                } else if (name == "Right Extruder") {
                    it = material_map.emplace(name, "plastic A").first;
                } else {
                    // With four other materials a, b, c and d, a takes plastic A and b plastic B;
                    // at c next_slot is 2, so it returns to 0 and c shares plastic A, then d
                    // shares plastic B.
                    if (next_slot >= static_cast<int>(slots.size())) {
                        // exchange returns the previous value, so a single caller in the process
                        // sees true and warns, even when several threads get here together.
                        if (g_warn_combined.exchange(false)) {
                            debug::warning("More materials used than supported by .thing files. Combining materials",
                                           "quill::write_thing_files", __FILE__, __LINE__);
                        }
                        next_slot = 0;
                    }
                    it = material_map.emplace(name, slots[next_slot++]).first;
                }
            }
            QUILL_ASSERT("quill::write_thing_files", it != material_map.end());
            // The number runs on across assemblies, so two assemblies with the same file stem
            // cannot overwrite each other's files: "gear" twice, with one object each, gives
            // gear-0.stl and gear-1.stl.
            const std::string stl = format_helper("%s-%d.stl", base.c_str(), file_number++);
            objects.emplace_back(stl, it->second);
            const std::string target = path::join(dir, stl);
            mesh.write(target);
            written.push_back(target);
        }
    }

    std::ostringstream out;
    out << "{\n" << "  \"construction\" : {\n";
    for (size_t j = 0; j < material_map.size() && j < slots.size(); ++j) {
        if (j > 0) out << ",\n";
        out << "      " << json_string(slots[j]) << " : {}";
    }
    out << "\n   },\n" << "  \"namespace\" : " << json_string(kNamespace) << ",\n";
    out << "  \"transformations\" : {\n";
    // For each assembly, the numbers of its transforms in the manifest. The instances below refer
    // to transforms by these numbers, which start at 1.
    std::vector<std::vector<int>> transform_numbers(assemblies.size());
    int n = 0;
    for (size_t i = 0; i < assemblies.size(); ++i) {
        for (const Frame<Vec3>& f : frames[i]) {
            // The comma goes before each entry except the first, so n has to be tested before it
            // is incremented in the next statement.
            if (n > 0) out << ",\n";
            transform_numbers[i].push_back(++n);
            out << "      \"transform" << n << "\" : {\n" << "         \"matrix\" : [\n";
            write_matrix(out, f);
            out << "         ]\n" << "      }";
        }
    }
    out << "\n   },\n" << "  \"objects\" : {\n";
    for (size_t k = 0; k < objects.size(); ++k) {
        if (k > 0) out << ",\n";
        out << "      " << json_string(objects[k].first) << " : {}";
    }
    out << "\n   },\n" << "   \"instances\" : {\n";
    int m = 0;
    size_t object_index = 0;
    for (size_t i = 0; i < assemblies.size(); ++i) {
        const size_t count = assemblies[i]->objects().size();
        // object_index runs on over all assemblies while k restarts, which pairs each object with
        // the entry stored for it in the first walk. This relies on objects() giving the same
        // objects in the same order both times.
        for (size_t k = 0; k < count; ++k, ++object_index) {
            const auto& [stl, slot] = objects[object_index];
            // Each object appears once per placement of its assembly: 2 objects and 3 frames give
            // 6 instances that share 3 transforms. An assembly without frames still has its STL
            // files written and listed, but gets no instance.
            for (const int transform : transform_numbers[i]) {
                if (m > 0) out << ",\n";
                out << "      \"instance" << ++m << "\" : {\n"
                    << "         \"construction\" : " << json_string(slot) << ",\n"
                    << "         \"object\" : " << json_string(stl) << ",\n"
                    << "         \"scale\" : \"mm\",\n"
                    << "         \"xform\" : \"transform" << transform << "\"\n"
                    << "      }";
            }
        }
    }
    out << "\n   }\n}\n";

    const std::string manifest = path::join(dir, "manifest.json");
    std::ofstream file(manifest, std::ios::out | std::ios::trunc);
    if (!file) throw IOError(format_helper("failed to open '%s' for writing", manifest.c_str()));
    file << out.str();
    // Buffered text may reach the disk only on closing, so the stream is closed before the last
    // check; a full disk could otherwise go unnoticed.
    file.close();
    if (!file) throw IOError(format_helper("failed to write '%s'", manifest.c_str()));
    written.push_back(manifest);
    return written;
}

void write_thing(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames, const std::string& work_folder)
{
    if (work_folder.empty()) {
        // The other overload checks the name itself, so nothing has to be checked before this
        // call.
        write_thing(path, assemblies, frames);
        return;
    }
    detail::check_utf8_name(path, "write_thing");
    const std::string folder = std::filesystem::absolute(work_folder).string();
    const std::string output = std::filesystem::absolute(path).string();
    zip_files(output, write_thing_files(folder, assemblies, frames));
}

void write_thing(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames)
{
    detail::check_utf8_name(path, "write_thing");
    const std::string output = std::filesystem::absolute(path).string();
    // Declared before the archive is made and destroyed after zip_files returns or throws, so the
    // STL files and the manifest exist for as long as they are being read.
    const ScopedTemporaryDirectory work;
    zip_files(output, write_thing_files(work.path(), assemblies, frames));
}

}  // namespace quill
