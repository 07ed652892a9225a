/*
 * Sums up what the assemblies of a tray need and checks that one printer can take them all. The
 * printer lookup comes first in most questions, since bed size and material limits depend on it.
 * Totals are read from each assembly's computed values, so errors raised there, such as a missing
 * material, pass through to the caller.
 */
#include "quill/estimates/TrayEstimates.h"

#include "quill/model/Assembly.h"
#include "quill/printers/Printer.h"
#include "quill/estimates/TimeEstimates.h"

#include "quill/Error.h"
#include "quill/Format.h"
#include "quill/Polygon.h"

#include <cmath>
#include <set>
#include <stdexcept>
#include <vector>

namespace quill {

Ref<const Printer> tray_printer(const Tray& tray)
{
    if (tray.empty()) throw ValueError("tray_printer: Can't extract printer from empty tray");
    const Ref<const Printer> first = tray.front()->assembly->printer();
    for (size_t i = 1; i < tray.size(); ++i) {
        const Ref<const Printer> other = tray[i]->assembly->printer();
        // Compares the objects, not their names: two separate Printer objects with the same name
        // count as different.
        if (&*other != &*first) {
            throw std::runtime_error(format_helper(
                "tray_printer: Two different printers specified in tray: assembly 0 has '%s', assembly %d has '%s'",
                first->name.c_str(), int(i), other->name.c_str()));
        }
    }
    return first;
}

Ref<PrinterInstance> tray_printer_instance(const Tray& tray)
{
    const Ref<const Printer> printer = tray_printer(tray);
    std::set<std::string> names;  // byte-wise order
    for (const auto& entry : tray) {
        // base_materials() leaves out "Support", so support takes none of the printer's material
        // places. The set counts a material shared by several assemblies once.
        for (const auto& name : entry->assembly->base_materials()) names.insert(name);
    }
    const int max_materials = printer->max_materials();
    if (max_materials < int(names.size())) {
        throw std::runtime_error(
            format_helper("tray_printer_instance: Two many materials in tray: %d, printer '%s' only takes %d.",
                          int(names.size()), printer->name.c_str(), max_materials));
    }
    for (const auto& name : names) {
        if (!printer->base_material(name)) {
            throw std::runtime_error(format_helper(
                "tray_printer_instance: Base material '%s' used in tray, but printer '%s' cannot load that material.",
                name.c_str(), printer->name.c_str()));
        }
    }
    return make_ref<PrinterInstance>(*printer, std::vector<std::string>(names.begin(), names.end()));
}

double estimate_cost(const Tray& tray)
{
    double cost = 0;
    for (const auto& entry : tray) cost += entry->assembly->cost();
    return cost;
}

std::unordered_map<std::string, double> estimate_material_consumption(const Tray& tray)
{
    std::unordered_map<std::string, double> total;
    for (const auto& entry : tray) {
        for (const auto& [name, amount] : entry->assembly->consumption()) total[name] += amount;
    }
    return total;
}

double estimate_fraction_filled(const Tray& tray)
{
    double area = 0;
    for (const auto& entry : tray) {
        const auto rings = entry->assembly->silhouette();
        // Footprints are added per assembly, so an area where two assemblies overlap counts twice.
        for (int i = 0; i < rings.size(); ++i) area += polygon_area(rings[i]);
    }
    const auto size = tray_printer(tray)->bed_size();
    // Footprints of 10000 in all on a 200 by 200 bed give 0.25. An empty tray raises the
    // ValueError of tray_printer here.
    return area / (size[0] * size[1]);
}

TrayStatistics compute_tray_statistics(const Tray& tray)
{
    TrayStatistics statistics;
    statistics.material_consumption = estimate_material_consumption(tray);
    // This estimate is strict: a tray that does not fit raises an error and no statistics come
    // back.
    statistics.time = estimate_time(tray, std::vector<double>());
    statistics.cost = estimate_cost(tray);
    statistics.fraction_filled = estimate_fraction_filled(tray);
    return statistics;
}

double cost_scale(const Assembly& assembly, double target)
{
    // Holds where cost grows with volume, the cube of the scale: going from cost 5 to 40 needs
    // scale 2. The 1.0 matters, as 1 / 3 in integers is 0.
    return std::pow(target / assembly.cost(), 1.0 / 3);
}

double weight_scale(const Assembly& assembly, double target)
{
    // weight() raises an error when an object has no material, so assign materials first.
    return std::pow(target / assembly.weight(), 1.0 / 3);
}

}  // namespace quill
