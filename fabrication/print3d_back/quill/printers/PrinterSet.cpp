/*
 * Keeps printers in a hash map by name, filled from a printers file or from the built-in printers,
 * and lets callers add, change, look up and delete them. Adding checks the name first, builds the
 * whole printer, and puts it in the map last. An unknown or already taken name is reported by a
 * false result, except in get(), which throws because it has to return a reference.
 */
#include "quill/printers/PrinterSet.h"

#include "quill/amf_format/Color.h"
#include "quill/Debug.h"
#include "quill/Format.h"
#include "quill/Path.h"

#include <filesystem>
#include <stdexcept>

namespace quill {

QUILL_DEFINE_TYPE(PrinterSet, "PrinterSet");

namespace {

Vector<double, 3> times(const Vector<double, 3>& a, const Vector<double, 3>& b)
{
    // A bed of 200, 100, 50 with factors -0.5, -0.5, 0 gives the offset -100, -50, 0.
    return Vector<double, 3>(a[0] * b[0], a[1] * b[1], a[2] * b[2]);
}

/// A starter material of add_printer: its metadata in order, numbers "%f".
void add_starter_material(AMFMaterials& table, int id, const std::string& name, const char* number_type,
                          double number, const std::string& base, const OVec<unsigned char, 4>* colour)
{
    Ref<AMFMaterial> m = make_ref<AMFMaterial>(id);
    m->metadata.push_back({"name", name});
    detail::add_metadata_number(*m, number_type, number);
    // A base-material record passes no base and skips this. A printable material consumes its one
    // base at its own full weight: weight 1240 also gives a consumption of "1240.000000".
    if (!base.empty()) {
        m->metadata.push_back({"base_material", base});
        detail::add_metadata_number(*m, "base_material_consumption", number);
    }
    // These values are stored as written, not through add_metadata_number, so they stay "0.0" and
    // "0.3".
    m->metadata.push_back({format_helper("shader:%s", "matte_normal_noise_intensity"), "0.0"});
    m->metadata.push_back({format_helper("shader:%s", "glossy_normal_noise_intensity"), "0.3"});
    if (colour) m->color = AMFColor(*colour);
    table.emplace(id, m);
}

void set_extrusion_settings(Printer& p, const Vector<double, 3>& bed_size, const Vector<double, 3>& offset,
                            double thin_threshold, double extrusion_width, double layer_height_fraction)
{
    // Properties not set here, such as print_quality and template_file, keep their PrinterSettings
    // defaults; the objet settings likewise leave the extrusion properties at theirs.
    p.support_density->set(0.0);
    p.max_materials->set(1);
    p.bed_size->set(bed_size);
    p.bed_offset->set(offset);
    p.nest_in_center_of_bed->set(true);
    p.bed_mesh_file->set("Makerbot Tray.stl");
    p.thin_threshold->set(thin_threshold);
    p.separation_threshold->set(0.5);
    p.min_feature_size->set(0.5);
    p.technology->set("extrusion");
    p.extrusion_width->set(extrusion_width);
    // Width 0.4 and fraction 0.75 give 0.25 + 0.675 = 0.925. The width must not be 0, as it is the
    // divisor.
    p.extrusion_height_over_width->set((1 - layer_height_fraction) + 0.27 / extrusion_width);
    p.extrusion_distance_over_width->set(0.75);
    p.perimeter_overlap->set(0.25);
    p.shell_thickness->set(1);
    p.layer_height_fraction->set(layer_height_fraction);
    p.fill_mode->set("Rectangular");
}

void set_objet_settings(Printer& p, const Vector<double, 3>& bed_size, const Vector<double, 3>& offset,
                        double thin_threshold)
{
    p.support_density->set(1382.0);
    p.max_materials->set(1);
    p.bed_size->set(bed_size);
    p.bed_offset->set(offset);
    // Has to be set explicitly, since a new printer starts with true.
    p.nest_in_center_of_bed->set(false);
    p.bed_mesh_file->set("Alaris30 Tray.stl");
    p.thin_threshold->set(thin_threshold);
    p.separation_threshold->set(0.2);
    p.min_feature_size->set(0.15);
    p.technology->set("objet");
    p.print_quality->set("Digital Material");
    p.machine_version->set(9);
    p.template_file->set("10Inch Alaris30.objtf");
}

}  // namespace

PrinterSet::PrinterSet()
{
    add_builtin_printers();
}

PrinterSet::PrinterSet(const std::string& path)
{
    // No printers file yet (a first start) is no fault: the built-in
    // printers are the set, and nothing is reported.
    std::error_code unknown;
    // A path that is merely absent leaves the error code clear. If the check itself fails, the
    // code is set and control goes on to read(), so that the trouble is reported instead of
    // passing for a first start.
    if (!std::filesystem::exists(path, unknown) && !unknown) {
        add_builtin_printers();
        return;
    }
    try {
        read(path);
    } catch (const std::exception& error) {
        debug::warning(format_helper("cannot read the printers file %s (%s); using the built-in printers",
                                     path.c_str(), error.what()),
                       "quill::PrinterSet::PrinterSet", __FILE__, __LINE__);
        // Kept, so that writing the set back does not lose what the file held.
        std::error_code missing;
        if (std::filesystem::is_regular_file(path, missing)) {
            // An exception leaving this handler would also leave the constructor, and there would
            // be no set at all; a failed copy therefore only warns.
            try {
                // Before "::" only namespaces, types and templates are looked up, so this path is
                // the namespace and not the parameter.
                path::copy_file(path, path + ".unreadable");
            } catch (const std::exception& copy_error) {
                debug::warning(format_helper("cannot keep a copy of %s: %s", path.c_str(), copy_error.what()),
                               "quill::PrinterSet::PrinterSet", __FILE__, __LINE__);
            }
        }
        add_builtin_printers();
    }
}

PrinterSet::~PrinterSet() = default;

Printer& PrinterSet::get(const std::string& name) const
{
    const auto found = printers.find(name);
    if (found == printers.end()) {
        throw std::runtime_error(format_helper("PrinterSet::get: No '%s' printer found", name.c_str()));
    }
    // The set is const but the printer is not: changes made through this reference are seen by
    // everyone who shares the printer. Hold a Ref if it must outlive delete_printer().
    return *found->second;
}

std::vector<std::string> PrinterSet::all_names() const
{
    std::vector<std::string> names;
    names.reserve(printers.size());
    // Hash order, which is unspecified and may change as printers are added; sort before showing
    // the names.
    for (const auto& entry : printers) names.push_back(entry.first);
    return names;
}

bool PrinterSet::add_extrusion_printer(const std::string& name, const Vector<double, 3>& bed_size, bool with_abs,
                                       bool with_pla, const std::string& bed_mesh_file, double extrusion_width,
                                       double layer_height_fraction, double height_term)
{
    if (printers.count(name)) return false;
    // Term 0.27, width 0.5 and fraction 0.7 give 0.54 + 0.3 = 0.84.
    const double height_over_width = height_term / extrusion_width + (1 - layer_height_fraction);
    printers.emplace(name, make_extrusion_printer(name, bed_size, bed_mesh_file, extrusion_width,
                                                  layer_height_fraction, height_over_width, with_abs, with_pla));
    return true;
}

bool PrinterSet::add_printer(const std::string& name, const std::string& technology,
                             const Vector<double, 3>& bed_size, const Vector<double, 3>& bed_offset_factor,
                             double thin_threshold, double extrusion_width, double layer_height_fraction)
{
    if (printers.count(name)) return false;
    // The else branch below relies on this test: whatever is not extrusion there is objet, which
    // ignores extrusion_width and layer_height_fraction.
    if (technology != "extrusion" && technology != "objet") return false;
    Ref<Printer> p = make_ref<Printer>(name);
    const Vector<double, 3> offset = times(bed_size, bed_offset_factor);
    if (technology == "extrusion") {
        set_extrusion_settings(*p, bed_size, offset, thin_threshold, extrusion_width, layer_height_fraction);
        const OVec<unsigned char, 4> abs(228, 229, 234, 255), pla(236, 237, 238, 255);
        add_starter_material(*p->base_materials(), 1, "ABS White", "cost", 48, "", nullptr);
        add_starter_material(*p->base_materials(), 2, "PLA White", "cost", 48, "", nullptr);
        // The last name must equal that of a base material above, because PrinterInstance matches
        // bases by name; the equal ids play no part in it.
        add_starter_material(*p->materials(), 1, "ABS White", "weight", 1240, "ABS White", &abs);
        add_starter_material(*p->materials(), 2, "PLA White", "weight", 1240, "PLA White", &pla);
    } else {
        set_objet_settings(*p, bed_size, offset, thin_threshold);
        const OVec<unsigned char, 4> colour(255, 255, 170, 255);
        add_starter_material(*p->base_materials(), 1, "FullCure720", "cost", 233.88888888888889, "", nullptr);
        add_starter_material(*p->materials(), 1, "FullCure720", "weight", 1686, "FullCure720", &colour);
    }
    // Inserted only when complete, so an exception during the setup leaves the set without a
    // half-made printer.
    printers.emplace(name, p);
    return true;
}

bool PrinterSet::update_printer_parameters(const std::string& name, const Vector<double, 3>& bed_size,
                                           const Vector<double, 3>& bed_offset_factor, double thin_threshold)
{
    const auto found = printers.find(name);
    if (found == printers.end()) return false;
    Printer& p = *found->second;
    p.thin_threshold->set(thin_threshold);
    p.bed_size->set(bed_size);
    // The factor is not stored in the printer, so callers pass it each time and the offset follows
    // the new bed size.
    p.bed_offset->set(times(bed_size, bed_offset_factor));
    return true;
}

bool PrinterSet::delete_printer(const std::string& name)
{
    // Drops only the set's own Ref; a PrinterInstance made from the printer keeps it alive.
    return printers.erase(name) > 0;
}

}  // namespace quill
