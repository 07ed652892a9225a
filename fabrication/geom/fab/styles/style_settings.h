#pragma once
// The settings side of the fabstyle driver: a style's settings listed for a
// maker (name, default, unit, help), and the checks that refuse values no
// style can work with before any work starts.

#include <stdexcept>
#include <string>
#include <vector>

namespace quillfab {

class prop_manager;

/// A setting that cannot be used; the driver exits with status 2.
struct setting_error : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/// Arguments the driver cannot use at all (no style, too few); the driver
/// shows its usage with it and exits with status 2.
struct usage_error : setting_error
{
    using setting_error::setting_error;
};

/// The page file formats a style's "format" setting may name.
const std::vector<std::string>& page_formats();

/// Applies key=value settings in order. Refuses (setting_error) an item
/// without '=', an unknown name, a value the setting cannot read, a choice
/// outside its list and a number outside the setting's bounds (instead of
/// letting the bound silently change it).
void apply_settings(prop_manager& props, const std::vector<std::string>& settings);

/// Refuses values no style can use: numbers that are not finite, page,
/// stock and lattice sizes that are not positive, lengths below zero where
/// only sizes make sense, a page format outside page_formats(), and counts
/// beyond what fits in memory.
void check_settings(const prop_manager& props);

/// Every setting of the manager, a line each in name order:
/// "  name = default  [unit]  help", with the choices of a choice setting.
std::string settings_listing(const prop_manager& props);

/// The paragraph on units every style's help ends with: lengths are in the
/// mesh's own unit, inches unless said otherwise, and how to run a mesh
/// drawn in millimetres, its recipe lines naming only settings the style has
/// (props); with whole_page, for styles whose page_width and page_height are
/// the whole page with the margins inside, else the drawable area with the
/// margins round it.
std::string units_note(const prop_manager& props, bool whole_page = false);

}  // namespace quillfab
