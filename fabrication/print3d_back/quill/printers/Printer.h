#pragma once
// quill::Printer: one printer: its name, its bed and process settings as
// reactive properties, and its two material tables: the base materials it
// loads (resins, filaments: name and cost) and the materials objects may be
// printed in (name, density "weight", colour, and the base materials each
// consumes). quill::PrinterInstance: a printer with the base materials
// loaded into it for one job.

#include "quill/Object.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"
#include "quill/Vector.h"
#include "quill/amf_format/Material.h"

#include <boost/unordered_set.hpp>

#include <string>
#include <vector>

namespace quill {

/// Every setting of a printer, with the defaults of a printer made from a
/// name alone.
struct PrinterSettings
{
    Vector<double, 3> bed_size{100.0, 100.0, 100.0};
    Vector<double, 3> bed_offset{0.0, 0.0, 0.0};
    bool nest_in_center_of_bed = true;
    std::string bed_mesh_file;
    double thin_threshold = 1.0;
    double separation_threshold = 0.5;
    double min_feature_size = 0.5;
    std::string technology = "unknown";
    std::string print_quality = "High Quality";
    int machine_version = 0;
    std::string template_file;
    double extrusion_width = 1.0;
    double extrusion_height_over_width = 0.5;
    double extrusion_distance_over_width = 0.75;
    double perimeter_overlap = 0.25;
    int shell_thickness = 1;
    double layer_height_fraction = 0.75;
    std::string fill_mode = "Line";
    /// In the unit of a material's "weight". Finite, so that the support
    /// material of a printer made in code is priced and weighed as a number
    /// (the printers file's own default).
    double support_density = 1000.0;
    int max_materials = 1;
};

class Printer : public Object
{
public:
    QUILL_DECLARE_TYPE(Printer);

    ~Printer() override;

    /// The first material, in table order, named exactly `name`; null when none is.
    const AMFMaterial* material(const std::string& name) const;
    /// The same over the base materials.
    const AMFMaterial* base_material(const std::string& name) const;
    /// The material of this printer that best replaces the instance's: one of
    /// the same name, else the nearest in colour (hue counted twice); for a
    /// null instance the first material (null without materials). An instance
    /// against no materials fails the precondition "best".
    const AMFMaterial* best_match_material(const Ptr<AMFInstanceMaterial>& instance) const;
    /// Whether the base material may only be used in mixtures (no material
    /// has its name). A name that is not a base material fails "found".
    bool for_mixing_only(const std::string& base_name) const;

    const std::string name;
    const PropRef<Vector<double, 3>> bed_size;
    const PropRef<Vector<double, 3>> bed_offset;
    const PropRef<bool> nest_in_center_of_bed;
    const PropRef<std::string> bed_mesh_file;
    const PropRef<double> thin_threshold;
    const PropRef<double> separation_threshold;
    const PropRef<double> min_feature_size;
    const PropRef<std::string> technology;
    const PropRef<std::string> print_quality;
    const PropRef<int> machine_version;
    const PropRef<std::string> template_file;
    const PropRef<double> extrusion_width;
    const PropRef<double> extrusion_height_over_width;
    const PropRef<double> extrusion_distance_over_width;
    const PropRef<double> perimeter_overlap;
    const PropRef<int> shell_thickness;
    const PropRef<double> layer_height_fraction;
    const PropRef<std::string> fill_mode;
    const PropRef<double> support_density;
    const PropRef<int> max_materials;
    const PropRef<Ref<AMFMaterials>> base_materials;
    const PropRef<Ref<AMFMaterials>> materials;

protected:
    /// A printer with the default settings and two new, empty tables.
    explicit Printer(const std::string& name);
    /// A printer with these settings and tables.
    Printer(const std::string& name, const PrinterSettings& settings, const Ref<AMFMaterials>& base_materials,
            const Ref<AMFMaterials>& materials);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

class PrinterInstance : public Object
{
public:
    QUILL_DECLARE_TYPE(PrinterInstance);

    ~PrinterInstance() override;

    /// The names of the loaded base materials, in the order of `loaded`.
    std::vector<std::string> loaded_material_names() const;
    /// The materials whose base materials are all loaded, in table order;
    /// with `only_mixtures`, only those of two or more base materials.
    std::vector<std::string> complex_material_names(bool only_mixtures) const;

    const Ref<const Printer> printer;
    /// "<printer name>: [<name>, <name>, ...]" of the names asked for.
    const std::string name;
    /// The ids of the loaded base materials.
    const boost::unordered_set<int> loaded;

protected:
    /// `printer` must be held by a quill::Ref: the instance keeps it.
    PrinterInstance(const Printer& printer, const std::vector<std::string>& loaded_names);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

namespace detail {

/// Appends (type, value written "%f") to the record's metadata, as printer
/// catalogues store numbers.
void add_metadata_number(AMFMaterial& material, const std::string& type, double value);

}  // namespace detail

}  // namespace quill
