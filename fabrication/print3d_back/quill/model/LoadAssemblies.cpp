/*
 * Turns a file into print objects and groups them into assemblies, each on one printer. An AMF
 * document is read, its printer looked up and its objects checked; only then are meshes taken from
 * it, given their print settings and wrapped. Another file is read as one mesh, cut into pieces if
 * asked and wrapped directly, with no print settings step. Both paths end in object_of and
 * make_ref<Assembly>, and nothing here catches an error on the way.
 */
#include "quill/model/LoadAssemblies.h"

#include "quill/ClassicLocale.h"
#include "quill/model/Assembly.h"
#include "quill/model/Print3dObject.h"
#include "quill/model/PrintInfo.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"

#include "quill/TriMesh.h"
#include "quill/Tuple.h"
#include "quill/amf_format/Document.h"
#include "quill/amf_format/Metadata.h"
#include "quill/amf_format/ReadAmf.h"
#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/Path.h"

#include "fab/io/mesh_io.h"

#include <sstream>

namespace quill {

namespace {

const char* const default_printer = "MakerBot Replicator 2";

/// The last path element without its extension: box.stl gives box.
std::string stem(const std::string& file_name)
{
    const std::string last = path::basename(file_name);
    // The extension counts its dot, as the ".amf" test below relies on: for box.stl, 7 - 4 = 3
    // characters remain.
    return last.substr(0, last.size() - path::extension(last).size());
}

std::string lower(std::string text)
{
    return ascii_lower(std::move(text));
}

Ref<Print3dObject> object_of(const Ref<TriMesh>& mesh)
{
    return make_ref<Print3dObject>(Ref<const TriMesh>(mesh), true);
}

/// Reads `text` into `field`; a value that does not parse leaves it.
template <class T>
void parse_into(const std::string& text, T& field)
{
    std::istringstream in(text);
    // Extraction goes through a temporary because a failed numeric read stores zero: "abc" read
    // straight into a thickness would wipe it. Text after the value is ignored, so "0.5 mm" gives
    // a floating-point field 0.5.
    T value;
    if (in >> value) field = value;
}

}  // namespace

std::vector<Ref<Assembly>> assemblies_from_file(const std::string& file_name, const PrinterSet& printers,
                                                const Ptr<Printer>& printer)
{
    if (lower(path::extension(file_name)) == ".amf") return assemblies_from_amf(file_name, printers);
    // The set is asked for the default only when no printer was passed, so a set without it still
    // works for callers that bring their own.
    const Printer& target = printer ? *printer : printers.get(default_printer);
    return {assembly_from_file(file_name, target, true)};
}

Ref<Assembly> assembly_from_file(const std::string& file_name, const Printer& printer, bool split)
{
    const Ref<TriMesh> mesh = make_ref<TriMesh>();
    quillfab::safe_read_mesh(*mesh, file_name, 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
    std::vector<Ref<TriMesh>> pieces;
    if (!split) {
        pieces.push_back(mesh);
    } else if (mesh->has_boundary()) {
        // Which shell lies inside which has a clear answer only for closed surfaces, so a mesh
        // with a boundary is split by connectivity alone.
        pieces = mesh->component_meshes();
    } else {
        pieces = mesh->nested_components();
    }
    std::vector<Ref<Print3dObject>> objects;
    objects.reserve(pieces.size());
    for (const Ref<TriMesh>& piece : pieces) objects.push_back(object_of(piece));
    return make_ref<Assembly>(stem(file_name), printer, objects);
}

std::vector<Ref<Assembly>> assemblies_from_amf(const std::string& file_name, const PrinterSet& printers)
{
    const Ref<AMF> amf = read_amf(file_name);
    const std::string base = stem(file_name);
    std::string printer_name = default_printer;
    // The loop runs on after a match, so the last printer entry wins.
    for (const AMFMetadata& entry : amf->metadata) {
        if (entry.type == "printer") printer_name = entry.data;
    }
    // Looked up ahead of the object checks, so an unknown printer is reported before a malformed
    // object.
    const Printer& printer = printers.get(printer_name);

    // A malformed document is refused as a whole, before anything is made
    // from it.
    const bool constellations = !amf->constellations.empty();
    for (const Ref<AMFObject>& object : amf->objects) {
        if (!object->mesh) {
            throw ValueError(format_helper("assemblies_from_amf: object %d of '%s' has no mesh", object->id,
                                           file_name.c_str()));
        }
        // Volumes are required only here, where each object becomes an assembly of its own; the
        // mesh check above applies either way.
        if (!constellations && object->mesh->volumes.empty()) {
            throw ValueError(format_helper("assemblies_from_amf: object %d of '%s' has no volumes", object->id,
                                           file_name.c_str()));
        }
    }

    std::vector<Ref<Assembly>> assemblies;
    if (!constellations) {
        const auto volumes = amf->volume_meshes(4);
        const auto outer = amf->outer_object_meshes(4);
        // Every object was checked to have volumes, so each outer mesh has
        // its volume list.
        int k = 0;
        for (const auto& entry : outer) {
            std::vector<Ref<Print3dObject>> objects;
            for (const Ref<TriMesh>& mesh : volumes.at(entry.first)) {
                // Settings go on while the mesh is still writable; object_of passes it on as
                // const.
                print_info_from_metadata(*mesh);
                objects.push_back(object_of(mesh));
            }
            // k is the position in this loop, not the AMF object id: two objects in box.amf give
            // box-0 and box-1.
            assemblies.push_back(make_ref<Assembly>(format_helper("%s-%d", base.c_str(), k), printer, objects));
            ++k;
        }
    } else {
        // Declared outside the loops so that the volumes of all pieces collect in one assembly.
        std::vector<Ref<Print3dObject>> objects;
        for (const auto& piece : amf->constellation_meshes(4)) {
            for (const Ref<TriMesh>& mesh : std::get<1>(piece)) {
                print_info_from_metadata(*mesh);
                objects.push_back(object_of(mesh));
            }
        }
        assemblies.push_back(make_ref<Assembly>(base, printer, objects));
    }
    return assemblies;
}

void print_info_from_metadata(TriMesh& mesh)
{
    OpenMesh::MPropHandleT<PrintInfo> info_handle;
    if (!mesh.get_property_handle(info_handle, "print_info")) {
        mesh.add_property(info_handle, "print_info");
        mesh.property(info_handle) = PrintInfo();
    }
    OpenMesh::MPropHandleT<std::vector<AMFMetadata>> metadata_handle;
    // By now print_info exists, so a mesh without metadata still leaves with a full set of
    // settings.
    if (!mesh.get_property_handle(metadata_handle, "metadata")) return;
    PrintInfo& info = mesh.property(info_handle);
    // Entries apply in order and a bad one changes nothing: a thickness of "0.4" followed by "x"
    // stays 0.4.
    for (const AMFMetadata& entry : mesh.property(metadata_handle)) {
        if (entry.type == "print::hollow_shell_thickness") {
            parse_into(entry.data, info.hollow_shell_thickness);
        } else if (entry.type == "print::coating_thickness") {
            parse_into(entry.data, info.coating_thickness);
        } else if (entry.type == "print::coating_material") {
            parse_into(entry.data, info.coating_material);
        } else if (entry.type == "print::glossy") {
            // Read as a number, so any nonzero value means glossy, while a word such as "true"
            // fails to parse and leaves the setting alone.
            int glossy = 0;
            std::istringstream in(entry.data);
            if (in >> glossy) info.glossy = glossy != 0;
        }
    }
}

}  // namespace quill
