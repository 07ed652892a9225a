/*
 * Writes assemblies as an Objet job: a scene file, one STL file per object, the printer's tray
 * mesh and the list gpack.lst. The printer's settings are copied into a JobPrinter up front, then
 * write_job_files builds everything in a temporary folder. From there the files are either zipped
 * into the output or renamed into the output folder, so existing output is replaced only after the
 * whole job has been written. The frames run parallel to the assemblies, one list for each, and
 * place copies that share the same STL files.
 */
#include "quill/output/ObjetJob.h"

#include "quill/model/Assembly.h"
#include "quill/output/Objzf.h"
#include "quill/output/PendingFile.h"
#include "quill/model/PrintInfo.h"
#include "quill/printers/Printer.h"
#include "quill/output/ScopedTemporaryDirectory.h"
#include "quill/output/ZipWriter.h"

#include "quill/TriMesh.h"
#include "quill/amf_format/Material.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/Path.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace quill {

namespace fs = std::filesystem;

namespace {

using Vec3 = Vector<double, 3>;

/// What a job reads of its printer instance.
struct JobPrinter
{
    std::vector<std::string> loaded;
    // Parallel to `loaded`: entry i tells whether material i is for mixing only.
    std::vector<bool> mixing_only;
    std::vector<std::string> complex;
    // 0 keeps the version out of the job file.
    int machine_version = 0;
    std::string template_file;
    std::string bed_mesh_file;
    std::string name;
};

JobPrinter read_printer(const PrinterInstance& instance)
{
    JobPrinter p;
    const Printer& printer = *instance.printer;
    p.loaded = instance.loaded_material_names();
    for (const std::string& name : p.loaded) p.mixing_only.push_back(printer.for_mixing_only(name));
    p.complex = instance.complex_material_names(true);
    p.machine_version = printer.machine_version();
    p.template_file = printer.template_file();
    p.bed_mesh_file = printer.bed_mesh_file();
    p.name = printer.name;
    return p;
}

PrintInfo print_info_of(const TriMesh& mesh)
{
    OpenMesh::MPropHandleT<PrintInfo> handle;
    return mesh.get_property_handle(handle, "print_info") ? mesh.property(handle) : PrintInfo();
}

std::string material_name_of(const TriMesh& mesh)
{
    OpenMesh::MPropHandleT<Ptr<AMFInstanceMaterial>> handle;
    // A missing property and a null material both give an empty name, which write_job_files
    // replaces with VeroWhite.
    if (!mesh.get_property_handle(handle, "material")) return std::string();
    const Ptr<AMFInstanceMaterial>& material = mesh.property(handle);
    return material ? material->material->name() : std::string();
}

Ref<TriMesh> mesh_of(const Print3dObject& object)
{
    object.mesh->pull();
    return object.mesh->get();
}

bool has_control_character(const std::string& text)
{
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and pass for a control
        // character without the cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return true;
    }
    return false;
}

const Vec3 kOrigin(0, 0, 0), kX(1, 0, 0), kY(0, 1, 0), kZ(0, 0, 1);

/// The files of one job, written into `work`; returns the pack list (the job
/// file first, then the STL files), the tray mesh lying in work/Models.
std::vector<std::string> write_job_files(const fs::path& work, const std::string& stem, const fs::path& start_dir,
                                         const std::vector<Ref<const Assembly>>& assemblies,
                                         const AssemblyFrames& frames, const JobPrinter& printer)
{
    const std::string job = stem + ".objtf";
    std::vector<std::string> pack{job};
    OBJZF out((work / job).string());
    out.write_header();
    out.write_scene(stem);
    // Attributes written from here to the tray body belong to the scene just entered; every enter
    // below has its matching leave.
    out.enter();

    if (!printer.template_file.empty()) {
        out.write_attribute("Template", format_helper("${GR_ROOT}\\Template\\Models\\%s", printer.template_file.c_str()),
                            "MODEL");
    }
    for (size_t i = 0; i < printer.loaded.size(); ++i) {
        // The first resin has names without a number and the others count from 2: Color, Resin2,
        // Resin3, with UseResinInDMonly, UseResin2InDMonly and so on. The complex resins below
        // count from 0.
        const int n = static_cast<int>(i) + 1;
        out.write_attribute(i == 0 ? std::string("Color") : format_helper("Resin%d", n), printer.loaded[i],
                            "Resin Type");
        out.write_attribute(i == 0 ? std::string("UseResinInDMonly") : format_helper("UseResin%dInDMonly", n),
                            static_cast<bool>(printer.mixing_only[i]), "Resin Type");
    }
    for (size_t i = 0; i < printer.complex.size(); ++i) {
        out.write_attribute(format_helper("Complex Resin %d", static_cast<int>(i)), printer.complex[i], "Resin Type");
    }
    if (printer.machine_version != 0) {
        out.write_attribute("Machine Version", static_cast<int32_t>(printer.machine_version), "Tray");
        if (printer.machine_version == 9) out.write_attribute("Job Type", static_cast<int32_t>(1), "Job Properties");
    }

    const OBJZF::Matrix4 identity = OBJZF::Matrix4::identity();
    out.write_external_body("...\\" + printer.bed_mesh_file, "", kOrigin, kX, kY, kZ, identity, true);
    out.enter();
    out.write_attribute("ObType", "Tray", "");
    std::cout << "current directory: " << start_dir.string() << std::endl;
    {
        // A relative resource path is taken from start_dir; an absolute one replaces it, as the
        // path operator / does.
        const fs::path source = fs::absolute(start_dir / resource("resources", printer.bed_mesh_file));
        // A missing tray stops the job here, before any STL file is written.
        if (printer.bed_mesh_file.empty() || !fs::is_regular_file(source)) {
            // No tray meshes come with the program: an Objet job holds a copy
            // of its printer's tray, so it cannot be made without one.
            throw IOError("the tray mesh '" + source.string() + "' of printer '" + printer.name +
                          "' cannot be read: it is not installed, and an Objet job (.objzf, .objtf) holds a copy of "
                          "its printer's tray; save the tray as .thing, .stl or .obj instead");
        }
        const fs::path target = work / "Models" / printer.bed_mesh_file;
        fs::create_directories(target.parent_path());
        path::copy_file(source.string(), target.string());
    }
    out.leave();

    for (size_t i = 0; i < assemblies.size(); ++i) {
        const Assembly& assembly = *assemblies[i];
        out.write_group(assembly.name, kOrigin, kX, kY, kZ, identity, true);
        out.enter();
        out.write_attribute("ObAssembly", true, "");
        out.write_attribute("Lock Orientation", true, "");
        out.write_attribute("State", static_cast<int32_t>(4), "");
        const std::vector<Ref<Print3dObject>> objects = assembly.objects();
        for (size_t k = 0; k < objects.size(); ++k) {
            const Ref<TriMesh> mesh = mesh_of(*objects[k]);
            const PrintInfo info = print_info_of(*mesh);
            // The STL file is written and listed once per object, whatever the number of frames.
            // With the stem `part`, object 1 of assembly 0 becomes part-ass-0-vol-1.stl, and three
            // frames add three bodies that refer to it.
            const std::string stl =
                stem + format_helper("-ass-%d-vol-%d.stl", static_cast<int>(i), static_cast<int>(k));
            mesh->write((work / stl).string());
            pack.push_back(stl);
            for (const Frame<Vec3>& f : frames[i]) {
                out.write_external_body(stl, format_helper("%s-volume-%d", assembly.name.c_str(), static_cast<int>(k)),
                                        kOrigin, kX, kY, kZ, objet_transform(f.t, f.r.s, f.r.x, f.r.y, f.r.z), true);
                out.enter();
                // Hollowing is written either way, as 0 or 1, while the coating attributes appear
                // only for a positive thickness.
                if (info.hollow_shell_thickness > 0) {
                    out.write_attribute("Do Hollow", static_cast<int32_t>(1), "");
                    out.write_attribute("Hollow Thickness", info.hollow_shell_thickness, "");
                } else {
                    out.write_attribute("Do Hollow", static_cast<int32_t>(0), "");
                }
                if (info.coating_thickness > 0) {
                    out.write_attribute("Do Coating", static_cast<int32_t>(1), "");
                    out.write_attribute("Coating Thickness", info.coating_thickness, "");
                    out.write_attribute("Coating Material", info.coating_material, "");
                }
                out.write_attribute("Build Style", static_cast<int32_t>(info.glossy ? 2 : 0), "");
                std::string material = material_name_of(*mesh);
                // This runs per frame, so an object without a material warns once for each of its
                // copies.
                if (material.empty()) {
                    std::cerr << "while writing objzf: no material found, using VeroWhite" << std::endl;
                    material = "VeroWhite";
                }
                out.write_attribute("ObMaterial", material, "");
                out.leave();
            }
        }
        out.leave();
    }
    out.leave();
    out.write_end();
    // Closed before the caller zips or renames it, so that the file on disk is complete.
    out.close();

    std::cout << pack.size() << " pack files." << std::endl;
    {
        const fs::path list = work / "gpack.lst";
        // Binary mode keeps the CR LF line ends exactly as written.
        std::ofstream gpack(list, std::ios::out | std::ios::binary | std::ios::trunc);
        for (const std::string& entry : pack) gpack << "MODEL: " << entry << "\r\n";
        // Closing flushes the buffer, so the test after it also catches a write that fails only
        // then.
        gpack.close();
        if (!gpack) throw IOError("failed to write '" + list.string() + "'");
    }
    return pack;
}

/// Moves the template's files from the staging folder into the output folder,
/// each replacing the file of its name.
void put_in_place(const fs::path& work, const fs::path& folder, const std::vector<std::string>& pack,
                  const std::string& bed_mesh_file)
{
    std::vector<fs::path> names(pack.begin(), pack.end());
    names.emplace_back("gpack.lst");
    // Has to stay the last entry: names.back() below gives the tray's folder, which must exist
    // before the rename.
    names.push_back(fs::path("Models") / bed_mesh_file);
    fs::create_directories((folder / names.back()).parent_path());
    // rename cannot cross file systems, so the staging folder has to lie on the same one as the
    // output folder.
    for (const fs::path& name : names) fs::rename(work / name, folder / name);
}

}  // namespace

void write_objet_job(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                     const AssemblyFrames& frames, const Ptr<PrinterInstance>& printer, bool zipped)
{
    if (!printer) {
        debug::assertion_failed("quill::Ptr<struct quill::PrinterInstance>::operator ->", __FILE__, __LINE__, "self",
                                nullptr);
    }
    const char* function = zipped ? "write_objzf" : "write_objtf";
    // write_job_files indexes frames by assembly without a check of its own, so the counts have to
    // match here.
    QUILL_ASSERT(function, frames.size() == assemblies.size());
    const JobPrinter job_printer = read_printer(*printer);

    // Every path is made absolute now: the current directory is the caller's
    // and stays as it is.
    const fs::path start_dir = fs::current_path();
    // Making a bare name absolute also gives it a parent folder: tray.objtf with the current
    // directory /work becomes /work/tray.objtf, whose stem `tray` names the job file and its STL
    // files.
    const fs::path output = fs::absolute(fs::path(path)).lexically_normal();
    std::cout << "writing to file " << path << ", cwd " << start_dir.string() << std::endl;
    const std::string stem = output.stem().string();
    // The stem ends up in gpack.lst, one entry per line, where a line break in a name would split
    // the entry. The test comes before any file is made.
    if (has_control_character(output.filename().string())) {
        throw ValueError(std::string(function) + ": the file name of '" + path + "' holds a control character");
    }
    detail::check_utf8_name(path, function);

    try {
        if (zipped) {
            const ScopedTemporaryDirectory work;
            write_job_files(work.path(), stem, start_dir, assemblies, frames, job_printer);
            // The archive takes the whole folder, so the returned pack list is not needed here.
            zip_directory(output.string(), work.path());
        } else {
            const fs::path folder = output.parent_path();
            const ScopedTemporaryDirectory work(folder.string());
            const std::vector<std::string> pack =
                write_job_files(work.path(), stem, start_dir, assemblies, frames, job_printer);
            put_in_place(work.path(), folder, pack, job_printer.bed_mesh_file);
        }
    } catch (const std::exception& e) {
        std::cout << "an error occurred during write: " << e.what() << std::endl;
        // Rethrown unchanged, so the caller still gets the original exception type after the log
        // line. Errors from the checks above the try leave without that line.
        throw;
    } catch (...) {
        std::cout << "an error occurred during write." << std::endl;
        throw;
    }
}

void write_objzf(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames, const Ptr<PrinterInstance>& printer)
{
    write_objet_job(path, assemblies, frames, printer, true);
}

void write_objtf(const std::string& path, const std::vector<Ref<const Assembly>>& assemblies,
                 const AssemblyFrames& frames, const Ptr<PrinterInstance>& printer)
{
    // The job file is named by the stem of the path plus .objtf; the STL files, gpack.lst and the
    // Models folder land beside it.
    write_objet_job(path, assemblies, frames, printer, false);
}

}  // namespace quill
