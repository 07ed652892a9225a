/*
 * Builds printers whose settings live in named reactive properties, and answers questions about
 * their two material tables. A printer instance turns the requested names into base-material ids
 * once, at construction; later queries turn those ids back into names and compare them with the
 * base names each material consumes. Names, not ids, are thus the link between the base table and
 * the material table.
 */
#include "quill/printers/Printer.h"

#include "quill/amf_format/Texture.h"
#include "quill/Debug.h"
#include "quill/Format.h"
#include "quill/Hsv.h"

#include <cmath>
#include <limits>

namespace quill {

QUILL_DEFINE_TYPE(Printer, "Printer");
QUILL_DEFINE_TYPE(PrinterInstance, "PrinterInstance");

namespace {

// T is deduced from the value, so a setting must have exactly the type its PropRef member is
// declared with.
template <class T>
PropRef<T> prop(const char* name, const T& value)
{
    return PropRef<T>(make_ref<Prop<T>>(name, value));
}

// The tables are keyed by id, so a name needs a linear scan. The pointer refers to an object the
// table holds and does not keep it alive.
const AMFMaterial* find_by_name(const AMFMaterials& table, const std::string& name)
{
    for (const auto& entry : table) {
        if (entry.second->name() == name) return &*entry.second;
    }
    return nullptr;
}

/// Colour distance of two instances: hue counted twice, not wrapped.
double colour_distance(const AMFInstanceMaterial& a, const AMFInstanceMaterial& b)
{
    const Vector<double, 4> ca = a.color(Vector<double, 3>(0.0, 0.0, 0.0));
    const Vector<double, 4> cb = b.color(Vector<double, 3>(0.0, 0.0, 0.0));
    const Vector<double, 3> ha = rgb_to_hsv(Vector<double, 3>(ca[0], ca[1], ca[2]));
    const Vector<double, 3> hb = rgb_to_hsv(Vector<double, 3>(cb[0], cb[1], cb[2]));
    // With hues 0.1 and 0.4 and all else equal, dh is -0.6 and the distance 0.6; the same gap in
    // saturation, value or alpha gives 0.3.
    const double dh = 2 * ha[0] - 2 * hb[0], ds = ha[1] - hb[1], dv = ha[2] - hb[2], da = ca[3] - cb[3];
    return std::sqrt(dh * dh + ds * ds + dv * dv + da * da);
}

// Takes the names as asked for, so one that matches no base material still shows here although
// loaded_ids drops it. Printer P with A and B gives "P: [A, B]", and no names give "P: []".
std::string instance_name(const std::string& printer, const std::vector<std::string>& names)
{
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + names[i];
    return format_helper("%s: %s", printer.c_str(), ("[" + list + "]").c_str());
}

boost::unordered_set<int> loaded_ids(const Printer& printer, const std::vector<std::string>& names)
{
    // A name without a base material adds nothing and raises no error, a repeated name adds its id
    // once, and base materials that share a name all go in.
    boost::unordered_set<int> ids;
    const Ref<AMFMaterials> base = printer.base_materials();
    for (const std::string& name : names) {
        for (const auto& entry : *base) {
            if (entry.second->name() == name) ids.insert(entry.first);
        }
    }
    return ids;
}

}  // namespace

namespace detail {

void add_metadata_number(AMFMaterial& material, const std::string& type, double value)
{
    // Six decimals are kept: 48 becomes "48.000000" and 233.88888888888889 becomes "233.888889".
    material.metadata.push_back({type, format_helper("%f", value)});
}

}  // namespace detail

Printer::Printer(const std::string& name)
    : Printer(name, PrinterSettings(), make_ref<AMFMaterials>(), make_ref<AMFMaterials>())
{
}

Printer::Printer(const std::string& name, const PrinterSettings& s, const Ref<AMFMaterials>& base,
                 const Ref<AMFMaterials>& table)
    : name(name),
      bed_size(prop("bed_size", s.bed_size)),
      bed_offset(prop("bed_offset", s.bed_offset)),
      nest_in_center_of_bed(prop("nest_in_center_of_bed", s.nest_in_center_of_bed)),
      bed_mesh_file(prop("bed_mesh_file", s.bed_mesh_file)),
      thin_threshold(prop("thin_threshold", s.thin_threshold)),
      separation_threshold(prop("separation_threshold", s.separation_threshold)),
      min_feature_size(prop("min_feature_size", s.min_feature_size)),
      technology(prop("technology", s.technology)),
      print_quality(prop("print_quality", s.print_quality)),
      machine_version(prop("machine_version", s.machine_version)),
      template_file(prop("template_file", s.template_file)),
      extrusion_width(prop("extrusion_width", s.extrusion_width)),
      extrusion_height_over_width(prop("extrusion_height_over_width", s.extrusion_height_over_width)),
      extrusion_distance_over_width(prop("extrusion_distance_over_width", s.extrusion_distance_over_width)),
      perimeter_overlap(prop("perimeter_overlap", s.perimeter_overlap)),
      shell_thickness(prop("shell_thickness", s.shell_thickness)),
      layer_height_fraction(prop("layer_height_fraction", s.layer_height_fraction)),
      fill_mode(prop("fill_mode", s.fill_mode)),
      support_density(prop("support_density", s.support_density)),
      max_materials(prop("max_materials", s.max_materials)),
      base_materials(prop("base_materials", base)),
      materials(prop("materials", table))
{
}

Printer::~Printer() = default;

const AMFMaterial* Printer::material(const std::string& name) const
{
    return find_by_name(*materials(), name);
}

const AMFMaterial* Printer::base_material(const std::string& name) const
{
    return find_by_name(*base_materials(), name);
}

const AMFMaterial* Printer::best_match_material(const Ptr<AMFInstanceMaterial>& instance) const
{
    const Ref<AMFMaterials> table = materials();
    if (!instance) return table->empty() ? nullptr : &*table->begin()->second;
    const std::string wanted = instance->material->name();
    const AMFMaterial* best = nullptr;
    double best_distance = std::numeric_limits<double>::max();
    for (const auto& entry : *table) {
        // Returning from inside the loop lets a later entry of the same name beat a nearer colour
        // seen earlier.
        if (entry.second->name() == wanted) return &*entry.second;
        const Ref<AMFInstanceMaterial> candidate =
            make_ref<AMFInstanceMaterial>(entry.first, table, make_ref<AMFTextures>());
        const double d = colour_distance(*candidate, *instance);
        // Strictly less, so a tie keeps the earlier entry: distances 0.5, 0.2, 0.2 pick the
        // second. A NaN distance compares false and is passed over.
        if (d < best_distance) {
            best = &*entry.second;
            best_distance = d;
        }
    }
    if (!best) debug::assertion_failed("quill::Printer::best_match_material", __FILE__, __LINE__, "best", nullptr);
    return best;
}

bool Printer::for_mixing_only(const std::string& base_name) const
{
    if (!base_material(base_name)) {
        debug::assertion_failed("quill::Printer::for_mixing_only", __FILE__, __LINE__, "found", nullptr);
    }
    // A base material Cyan gives true when no material is called Cyan, even if a material Green
    // consumes it.
    return material(base_name) == nullptr;
}

PrinterInstance::PrinterInstance(const Printer& printer, const std::vector<std::string>& loaded_names)
    : printer(ref(printer)), name(instance_name(printer.name, loaded_names)), loaded(loaded_ids(printer, loaded_names))
{
}

PrinterInstance::~PrinterInstance() = default;

std::vector<std::string> PrinterInstance::loaded_material_names() const
{
    const Ref<AMFMaterials> base = printer->base_materials();
    std::vector<std::string> names;
    // The ids are looked up in the table the printer has now, not the one it had at construction,
    // so each must still be there. The set is hashed, so the order is unspecified.
    for (const int id : loaded) {
        const auto found = base->find(id);
        if (found == base->end()) {
            debug::assertion_failed("quill::PrinterInstance::loaded_material_names", __FILE__, __LINE__,
                                    "printer->base_materials()->count(i)", nullptr);
        }
        names.push_back(found->second->name());
    }
    return names;
}

std::vector<std::string> PrinterInstance::complex_material_names(bool only_mixtures) const
{
    const std::vector<std::string> loaded_names = loaded_material_names();
    const boost::unordered_set<std::string> have(loaded_names.begin(), loaded_names.end());
    std::vector<std::string> names;
    for (const auto& entry : *printer->materials()) {
        const std::vector<std::string> bases = entry.second->base_material_densities().first;
        if (only_mixtures && bases.size() < 2) continue;
        bool all = true;
        // With A and B loaded, materials made of A or of A and B pass and one of A and C does not;
        // only_mixtures leaves just A and B. A material with no base materials also passes, as
        // nothing can be lacking, unless only_mixtures skipped it.
        for (const std::string& b : bases) all = all && have.count(b) > 0;
        if (all) names.push_back(entry.second->name());
    }
    return names;
}

}  // namespace quill
