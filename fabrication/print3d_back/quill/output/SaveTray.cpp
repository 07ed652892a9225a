/*
 * Turns trays and lists of assemblies into files, choosing the route by the lower-cased extension.
 * Mesh routes fetch each object's mesh and write it directly, with tray placement applied to
 * copies. Job routes first bring the input into two parallel lists, assemblies and their frames,
 * and hand these to the job writers; the Objet forms also need a printer instance derived from a
 * tray. AMF output builds one document per assembly.
 */
#include "quill/output/SaveTray.h"

#include "quill/ClassicLocale.h"
#include "quill/model/Assembly.h"
#include "quill/output/ObjetJob.h"
#include "quill/output/PendingFile.h"
#include "quill/model/PrintInfo.h"
#include "quill/printers/Printer.h"
#include "quill/output/ThingWriter.h"
#include "quill/estimates/TrayEstimates.h"

#include "quill/TriMesh.h"
#include "quill/amf_format/Document.h"
#include "quill/amf_format/Metadata.h"
#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/Path.h"

#include <algorithm>
#include <stdexcept>

namespace quill {

namespace {

using Vec3 = Vector<double, 3>;

std::string lower(std::string text)
{
    return ascii_lower(std::move(text));
}

// pull() has to run before get(), so the mesh routes here all fetch through this helper to keep
// that order.
Ref<TriMesh> mesh_of(const Print3dObject& object)
{
    object.mesh->pull();
    return object.mesh->get();
}

/// Copies of every object mesh of every tray entry, moved by the entry's
/// frame; an assembly placed twice gives its objects twice.
std::vector<Ref<TriMesh>> placed_meshes(const Tray& tray)
{
    std::vector<Ref<TriMesh>> meshes;
    for (const Ref<AssemblyFrame>& entry : tray) {
        for (const Ref<Print3dObject>& object : entry->assembly->objects()) {
            // The points are moved on a copy; otherwise the object's own mesh would shift, and a
            // second placement of the same assembly would start from points already moved.
            Ref<TriMesh> copy = mesh_of(*object)->copy();
            for (Vec3& p : copy->X()) p = entry->frame * p;
            meshes.push_back(copy);
        }
    }
    return meshes;
}

// A merge of no meshes raises, while separate output of no meshes writes nothing. Separate files
// are written one after another, so a failure partway leaves the earlier ones in place.
void save_meshes(const std::string& file_name, const Tray& tray, bool merge)
{
    detail::check_utf8_name(file_name, "save_tray");
    const std::vector<Ref<TriMesh>> meshes = placed_meshes(tray);
    if (merge) {
        if (meshes.empty()) throw ValueError("save_tray: the tray holds no mesh to write to '" + file_name + "'");
        Ref<TriMesh> all = meshes.front()->copy();
        for (size_t k = 1; k < meshes.size(); ++k) all->add_mesh(*meshes[k]);
        all->write(file_name);
        return;
    }
    // Separate files keep the requested extension, so that an OBJ request
    // gives OBJ files.
    const std::string stem = path::remove_extension(file_name), extension = path::extension(file_name);
    // The index is added only for two or more meshes: "bin.obj" with two gives "bin0.obj" and
    // "bin1.obj", with one it stays "bin.obj".
    for (size_t k = 0; k < meshes.size(); ++k) {
        meshes[k]->write(meshes.size() == 1 ? file_name : stem + std::to_string(k) + extension);
    }
}

/// The tray's entries grouped by assembly (the same object), in order of
/// first appearance, each with its frames in tray order.
void group_by_assembly(const Tray& tray, std::vector<Ref<const Assembly>>& assemblies, AssemblyFrames& frames)
{
    for (const Ref<AssemblyFrame>& entry : tray) {
        // The comparison is by address, so two assemblies with equal content form two groups. A
        // tray A, B, A with frames f0, f1, f2 gives the assemblies [A, B] and the frames [[f0,
        // f2], [f1]].
        size_t i = 0;
        while (i < assemblies.size() && assemblies[i].get() != entry->assembly.get()) ++i;
        if (i == assemblies.size()) {
            // Both lists grow together, because frames[i] must belong to assemblies[i].
            assemblies.push_back(Ref<const Assembly>(entry->assembly));
            frames.emplace_back();
        }
        frames[i].push_back(entry->frame);
    }
}

/// The print settings of a mesh as AMF volume metadata.
std::vector<AMFMetadata> print_metadata(const TriMesh& mesh)
{
    OpenMesh::MPropHandleT<PrintInfo> handle;
    // A mesh without the "print_info" property gets the values of a default PrintInfo, so the
    // glossy entry is written for it too.
    const PrintInfo info = mesh.get_property_handle(handle, "print_info") ? mesh.property(handle) : PrintInfo();
    std::vector<AMFMetadata> entries;
    if (info.hollow_shell_thickness > 0) {
        entries.push_back({"print::hollow_shell_thickness", format_helper("%f", info.hollow_shell_thickness)});
    }
    // The coating thickness is written only along with a material; without one it is dropped,
    // whatever its value.
    if (!info.coating_material.empty()) {
        entries.push_back({"print::coating_thickness", format_helper("%f", info.coating_thickness)});
        entries.push_back({"print::coating_material", info.coating_material});
    }
    entries.push_back({"print::glossy", info.glossy ? "1" : "0"});
    return entries;
}

void save_amf(const std::string& base, const std::vector<Ref<Assembly>>& assemblies, bool compress)
{
    for (size_t i = 0; i < assemblies.size(); ++i) {
        const Assembly& assembly = *assemblies[i];
        std::vector<std::vector<Ref<TriMesh>>> volumes;
        std::vector<AMF::VolumeMetadata> metadata;
        for (const Ref<Print3dObject>& object : assembly.objects()) {
            const Ref<TriMesh> mesh = mesh_of(*object);
            // Each object becomes an entry with a single mesh, and its metadata is pushed in the
            // same step so that both lists keep the same order and length.
            volumes.push_back({mesh});
            metadata.push_back({print_metadata(*mesh)});
        }
        const Ref<AMF> amf = make_ref<AMF>(volumes, metadata);
        // Ids in increasing order, so that a document does not depend on how
        // the id table is hashed.
        std::vector<int> ids = amf->all_ids();
        std::sort(ids.begin(), ids.end());
        // Each id gets a constellation of its own with one instance at the default frame. The list
        // of ids was copied before the loop, so the constellations added here are not visited in
        // turn.
        for (const int id : ids) {
            AMFConstellation constellation(amf->get_next_id());
            constellation.instances.emplace_back(id, Frame<Vec3>());
            amf->constellations.push_back(constellation);
        }
        amf->metadata.push_back({"printer", assembly.printer()->name});
        write_amf(format_helper("%s-assembly-%d.amf", base.c_str(), static_cast<int>(i)), Ref<const AMF>(amf),
                  compress);
    }
}

/// A material name as part of a file name: separators and control characters
/// become '_', so the file stays in the folder asked for.
std::string file_name_part(const std::string& name)
{
    // Works byte by byte and leaves UTF-8 sequences intact. "red/blue" and "red_blue" give the
    // same text; the assembly and object indices in the file name keep such files apart.
    std::string out = name;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) c = '_';
    }
    return out;
}

void save_object_meshes(const std::string& base, const std::string& extension,
                        const std::vector<Ref<Assembly>>& assemblies)
{
    for (size_t i = 0; i < assemblies.size(); ++i) {
        const std::vector<Ref<Print3dObject>> objects = assemblies[i]->objects();
        for (size_t j = 0; j < objects.size(); ++j) {
            std::string material = objects[j]->get_material_name();
            // An object with no material still gets a complete name, such as
            // "out-0-2-material-none.stl".
            if (material.empty()) material = "none";
            mesh_of(*objects[j])->write(format_helper("%s-%d-%d-material-%s%s", base.c_str(), static_cast<int>(i),
                                                      static_cast<int>(j), file_name_part(material).c_str(),
                                                      extension.c_str()));
        }
    }
}

}  // namespace

void save_tray(const std::string& file_name, const Tray& tray, const std::string& work_folder, bool merge)
{
    if (file_name.empty()) return;
    // The lower-cased form only selects the route; the file keeps the spelling asked for, so
    // "Tray.STL" is written under that name.
    const std::string extension = lower(path::extension(file_name));
    if (extension == ".stl" || extension == ".obj") {
        save_meshes(file_name, tray, merge);
        return;
    }
    if (extension != ".objzf" && extension != ".objtf" && extension != ".thing") {
        throw ValueError(format_helper("save_tray: expected .stl, .obj, .objzf, .objtf, or .thing extension, got '%s'",
                                       file_name.c_str()));
    }
    // Comes after the extension check, so an unsupported extension raises even for an empty tray.
    // Mesh requests have already returned above, where an empty tray with merge raises.
    if (tray.empty()) return;
    std::vector<Ref<const Assembly>> assemblies;
    AssemblyFrames frames;
    group_by_assembly(tray, assemblies, frames);
    if (extension == ".thing") {
        write_thing(file_name, assemblies, frames, work_folder);
    } else {
        write_objet_job(file_name, assemblies, frames, Ptr<PrinterInstance>(tray_printer_instance(tray)),
                        extension == ".objzf");
    }
}

void save_assemblies(std::string base, std::string extension, const std::vector<Ref<Assembly>>& assemblies,
                     bool compress)
{
    // The extension must include its dot: "stl" matches no branch below and ends in the
    // runtime_error.
    extension = lower(extension);
    // Taking the basename first keeps a dot in a folder name from being read as the extension.
    if (path::extension(path::basename(base)) == extension) base = path::remove_extension(base);
    if (extension == ".amf") {
        save_amf(base, assemblies, compress);
    } else if (extension == ".stl" || extension == ".om" || extension == ".obj") {
        save_object_meshes(base, extension, assemblies);
    } else if (extension == ".objzf" || extension == ".objtf" || extension == ".thing") {
        const std::string file = base + extension;
        std::vector<Ref<const Assembly>> unplaced(assemblies.begin(), assemblies.end());
        // One default frame per assembly: the job writers expect an entry in frames for each
        // assembly, and an empty one would place no copy.
        const AssemblyFrames frames(assemblies.size(), std::vector<Frame<Vec3>>(1));
        if (extension == ".thing") {
            write_thing(file, unplaced, frames);
            // Returns before the tray is built, so this form does not depend on a printer instance
            // being found.
            return;
        }
        // The job needs the printer loaded with what the assemblies use: the
        // instance of the same assemblies on a tray, with its errors.
        Tray tray;
        // This tray serves only to find the printer instance; the job itself is written from
        // unplaced and frames.
        for (const Ref<Assembly>& a : assemblies) tray.push_back(make_ref<AssemblyFrame>(a, Frame<Vec3>()));
        write_objet_job(file, unplaced, frames, Ptr<PrinterInstance>(tray_printer_instance(tray)),
                        extension == ".objzf");
    } else {
        throw std::runtime_error(format_helper("cannot save stuff as %s, don't know how", extension.c_str()));
    }
}

}  // namespace quill
