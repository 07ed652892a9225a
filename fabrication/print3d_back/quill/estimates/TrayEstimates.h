#pragma once
// What a tray asks of its printer and what it will cost: the one printer of
// the tray, the printer instance with the base materials the tray needs, the
// cost, material use, share of the bed covered and print time, and the
// uniform scales that bring one assembly to a target cost or weight. The
// assemblies are read through the tray's frames; the placements play no
// part, and copies count once per frame.

#include "quill/Ref.h"
#include "quill/model/AssemblyFrame.h"

#include <string>
#include <unordered_map>

namespace quill {

class Assembly;
class Printer;
class PrinterInstance;

struct TrayStatistics
{
    /// Base material name to the amount the whole tray needs.
    std::unordered_map<std::string, double> material_consumption;
    /// Seconds.
    double time = 0;
    double cost = 0;
    /// Share of the bed covered by the footprints (not clamped).
    double fraction_filled = 0;
};

/// The printer of the tray's assemblies. An empty tray raises ValueError
/// "tray_printer: Can't extract printer from empty tray"; assemblies made for
/// different printer objects raise std::runtime_error "tray_printer: Two
/// different printers specified in tray: ...".
Ref<const Printer> tray_printer(const Tray& tray);

/// The tray's printer loaded with the base materials the tray uses, in
/// byte-wise order; std::runtime_error when there are more than the printer
/// takes or one it cannot load.
Ref<PrinterInstance> tray_printer_instance(const Tray& tray);

/// The sum of the assemblies' costs; 0 for an empty tray.
double estimate_cost(const Tray& tray);

/// Per base material, the sum of the assemblies' consumption.
std::unordered_map<std::string, double> estimate_material_consumption(const Tray& tray);

/// The footprints' area over the bed's area.
double estimate_fraction_filled(const Tray& tray);

/// Consumption, time, cost and fraction filled, in that order.
TrayStatistics compute_tray_statistics(const Tray& tray);

/// The uniform scale that brings the assembly's cost (weight) to the target:
/// the cube root of target over cost (weight).
double cost_scale(const Assembly& assembly, double target);
double weight_scale(const Assembly& assembly, double target);

}  // namespace quill
