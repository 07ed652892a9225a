/*
 * Turns key=value texts into typed settings of a prop_manager, refuses values a style could not
 * use, and prints the settings and their units as help text. apply_settings changes the manager
 * one argument at a time, testing numeric bounds before the value is stored. check_settings then
 * looks at the finished set, including rules that span several settings, and apply_settings does
 * not call it, so a caller has to run it afterwards. Both report a refusal by throwing
 * setting_error. settings_listing and units_note only read the manager and return text, and the
 * listing shares its value formatting with the error messages.
 */
#include "fab/styles/style_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "fab/common/prop_manager.h"
#include "quill/ClassicLocale.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using vec2 = quill::Vector<double, 2>;
using vec3 = quill::Vector<double, 3>;

// Sizes a page, a sheet or a lattice cannot be without.
const char* const kPositive[] = {"page_width",        "page_height",      "unit_conversion",  "stock_width",
                                 "stock_height",      "stock_depth",      "core_stock_width", "core_stock_height",
                                 "core_stock_depth",  "size"};

// The most cores along the mesh's longest side: their count grows with its
// square, and a million cores is already more than a cut file is useful for.
constexpr int kMostStrings = 1000;

// The size test has to come first: for a text shorter than the tail the unsigned subtraction would
// wrap round, and compare would throw std::out_of_range.
bool ends_with(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// A length that only makes sense as a size: never below zero.
bool is_size_length(const base_prop& prop)
{
    // A setting without a unit is not taken for a length whatever its name, so a bare count or
    // ratio may go below zero.
    if (prop.unit.empty()) return false;
    const std::string& n = prop.name;
    // The tails are matched at the end of the name, so those without an underscore match both the
    // plain name and a longer one: "kerf" and "part_offset" count as they stand, while "_size"
    // does not match the name "size", which kPositive covers.
    for (const char* tail : {"_width", "_height", "_depth", "_diameter", "_margins", "_dim", "_length", "_thickness",
                             "_radius", "_size", "kerf", "part_offset", "spacing"})
        if (ends_with(n, tail)) return true;
    return false;
}

// %g keeps six significant digits and drops trailing zeros: 8.5 gives "8.5", 2.8346456693 gives
// "2.83465" and 1000000 gives "1e+06". The text is for reading and need not give back the exact
// value.
std::string number(double v)
{
    return quill::format_helper("%g", v);
}

// Elements pass through number() as doubles, so whole numbers print without a decimal point: {1,
// 2, 3} gives "1,2,3". An empty list gives an empty text, which value_text replaces with "(none)".
template <class T>
std::string number_list(const std::vector<T>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + number(values[i]);
    return text;
}

// get_value_of needs the stored type named at compile time, so the property's type_info is
// compared with each supported type in turn. A property of another type still gets a line, showing
// its type name in place of a value; supporting a new type means adding a branch here, and one in
// finite() if it holds floating point numbers.
std::string value_text(const prop_manager& props, const base_prop& prop)
{
    const char* n = prop.name.c_str();
    const std::type_info& type = prop.type();
    if (type == typeid(int)) return std::to_string(props.get_value_of<int>(n));
    if (type == typeid(bool)) return props.get_value_of<bool>(n) ? "true" : "false";
    if (type == typeid(double)) return number(props.get_value_of<double>(n));
    if (type == typeid(std::string)) {
        const std::string& s = props.get_value_of<std::string>(n);
        return s.empty() ? "(empty)" : s;
    }
    if (type == typeid(vec2)) {
        const vec2& v = props.get_value_of<vec2>(n);
        return number(v[0]) + "," + number(v[1]);
    }
    if (type == typeid(vec3)) {
        const vec3& v = props.get_value_of<vec3>(n);
        return number(v[0]) + "," + number(v[1]) + "," + number(v[2]);
    }
    if (type == typeid(std::vector<int>)) {
        const std::vector<int>& v = props.get_value_of<std::vector<int>>(n);
        return v.empty() ? "(none)" : number_list(v);
    }
    if (type == typeid(std::vector<double>)) {
        const std::vector<double>& v = props.get_value_of<std::vector<double>>(n);
        return v.empty() ? "(none)" : number_list(v);
    }
    return std::string("(a ") + prop.type_name() + ")";
}

// A number the way the argument reader reads it: the whole text one number,
// in the C locale.
template <class T>
bool read_number(const std::string& text, T& value)
{
    // strtod takes its decimal point from the current locale; without this scope "8.5" could stop
    // at the point under a locale that writes a comma.
    const quill::classic_locale_scope classic;
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // An empty text leaves end at begin, and trailing characters leave it short of the terminator,
    // so "" and "12mm" are both refused while "1e3" reads as 1000. On refusal the caller's value
    // is left untouched.
    if (end == begin || *end != 0) return false;
    value = static_cast<T>(v);
    return true;
}

// A value beyond the setting's bounds is refused; the bound would otherwise
// change it without a word.
template <class T>
void check_bounds(const prop_manager& props, const std::string& key, const std::string& text)
{
    // Bounds are optional and inclusive: with a least value of 1, "1" passes and "0" throws. A NaN
    // compares false both ways and gets through, which is why check_settings tests for finite
    // numbers as well.
    const boost::shared_ptr<prop_t<T>> prop = props.get_prop<T>(key.c_str());
    T value{};
    if (!read_number(text, value)) return;  // the argument reader has refused it already
    if (prop->min && value < *prop->min)
        throw setting_error(quill::format_helper("the value '%s' of '%s' is below its least value %s", text.c_str(),
                                                 key.c_str(), number(static_cast<double>(*prop->min)).c_str()));
    if (prop->max && value > *prop->max)
        throw setting_error(quill::format_helper("the value '%s' of '%s' is above its greatest value %s",
                                                 text.c_str(), key.c_str(),
                                                 number(static_cast<double>(*prop->max)).c_str()));
}

// Types that hold no floating point numbers fall through to true, as does an empty list. For
// vectors and lists a single infinite or NaN element is enough to fail the setting.
bool finite(const prop_manager& props, const base_prop& prop)
{
    const char* n = prop.name.c_str();
    const std::type_info& type = prop.type();
    if (type == typeid(double)) return std::isfinite(props.get_value_of<double>(n));
    if (type == typeid(vec2)) {
        const vec2& v = props.get_value_of<vec2>(n);
        return std::isfinite(v[0]) && std::isfinite(v[1]);
    }
    if (type == typeid(vec3)) {
        const vec3& v = props.get_value_of<vec3>(n);
        return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
    }
    if (type == typeid(std::vector<double>)) {
        for (double v : props.get_value_of<std::vector<double>>(n))
            if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The error text in check_settings spells the formats out by hand and has to change
// along with it.
const std::vector<std::string>& page_formats()
{
    static const std::vector<std::string> formats = {"eps", "pdf", "dxf", "none"};
    return formats;
}

// Settings applied before a refused one stay changed, since nothing is rolled back when
// setting_error is thrown.
void apply_settings(prop_manager& props, const std::vector<std::string>& settings)
{
    for (const std::string& setting : settings) {
        // Only the first equals sign splits the argument, so "a=b=c" sets a to "b=c". "key=" is
        // let through with an empty value, while "=value" is refused for want of a key.
        const size_t equals = setting.find('=');
        if (equals == std::string::npos || equals == 0)
            throw setting_error("'" + setting + "' is not of the form key=value");
        const std::string key = setting.substr(0, equals), value = setting.substr(equals + 1);
        if (!props.has_prop(key.c_str())) throw setting_error("'" + key + "' is not a setting of this style");
        const std::type_info& type = props.get_type_of(key.c_str());
        // This has to precede parse_args, since afterwards a value moved to its bound could no
        // longer be told from one given that way.
        if (type == typeid(int)) check_bounds<int>(props, key, value);
        if (type == typeid(double)) check_bounds<double>(props, key, value);
        const std::string flag = "-" + key;
        // The items point into flag and value, so both strings must outlive the parse_args call.
        std::vector<const char*> items = {flag.c_str(), value.c_str()};
        auto begin = items.begin();
        try {
            props.parse_args(begin, items.end());
        } catch (const std::exception& e) {
            // Rethrown as setting_error so that a caller meets one exception type for refused
            // arguments, with the reader's message kept.
            throw setting_error(e.what());
        }
        // Reading the text back shows whether it was taken: if the stored string differs from the
        // one given, the choice was refused.
        if (type == typeid(std::string) && props.get_value_of<std::string>(key.c_str()) != value)
            throw setting_error("the value '" + value + "' is not one of the choices of '" + key + "'");
    }
}

void check_settings(const prop_manager& props)
{
    for (const auto& entry : props.props) {
        const base_prop& prop = *entry.second;
        // This comes first so that the comparisons below never see a NaN, and it covers vectors
        // and lists too, which the sign rules after it skip.
        if (!finite(props, prop))
            throw setting_error(quill::format_helper("'%s' must be a finite number, not %s", prop.name.c_str(),
                                                     value_text(props, prop).c_str()));
        if (prop.type() != typeid(double)) continue;
        const double v = props.get_value_of<double>(prop.name.c_str());
        const bool positive = std::find_if(std::begin(kPositive), std::end(kPositive), [&](const char* name) {
                                  return prop.name == name;
                              }) != std::end(kPositive);
        // A default below zero stands for "not set" (the panels' page size is
        // the stock's then), and may be given again.
        const double fallback = props.get_prop<double>(prop.name.c_str())->default_value;
        // With a default of -1, a value of -1 passes here, but -2 goes on to the sign rules and is
        // refused if the setting is a size.
        if (fallback < 0 && v == fallback) continue;
        if (positive && !(v > 0))
            throw setting_error(quill::format_helper("'%s' must be above 0, not %s", prop.name.c_str(),
                                                     number(v).c_str()));
        if (is_size_length(prop) && v < 0)
            throw setting_error(quill::format_helper("'%s' is a length and cannot be below 0 (%s)",
                                                     prop.name.c_str(), number(v).c_str()));
    }
    // Checked on the final values, so the order in which page size and margins were given does not
    // matter. Margins count on both sides: on a width of 8.5, margins of 4.25 use up all of it and
    // are refused, while 4 leaves 0.5. A page size that is not above zero is skipped, as it stands
    // for "not set".
    if (props.has_prop("page_width") && props.has_prop("page_height") && props.has_prop("page_margins")) {
        const double margins = props.get_value_of<double>("page_margins");
        const double width = props.get_value_of<double>("page_width"), height = props.get_value_of<double>("page_height");
        if (width > 0 && height > 0 && (2 * margins >= width || 2 * margins >= height))
            throw setting_error(quill::format_helper(
                "the page margins of %s leave nothing to draw on a page of %s by %s", number(margins).c_str(),
                number(width).c_str(), number(height).c_str()));
    }
    if (props.has_prop("format") && props.get_type_of("format") == typeid(std::string)) {
        const std::string& format = props.get_value_of<std::string>("format");
        const std::vector<std::string>& formats = page_formats();
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            throw setting_error("the page format '" + format + "' is not one of eps, pdf, dxf or none");
    }
    if (props.has_prop("n_strings") && props.get_type_of("n_strings") == typeid(int) &&
        props.get_value_of<int>("n_strings") > kMostStrings)
        throw setting_error(quill::format_helper(
            "'n_strings' of %d is more than the %d cores along the longest side that fit in memory",
            props.get_value_of<int>("n_strings"), kMostStrings));
}

std::string settings_listing(const prop_manager& props)
{
    std::ostringstream out;
    for (const auto& entry : props.props) {
        const base_prop& prop = *entry.second;
        out << "  " << prop.name << " = " << value_text(props, prop);
        // A unit "in" with the power "2" prints as [in^2]; without a power only the unit appears.
        if (!prop.unit.empty()) out << "  [" << prop.unit << (prop.unit_power.empty() ? "" : "^" + prop.unit_power) << "]";
        if (const enum_prop_t* choice = dynamic_cast<const enum_prop_t*>(&prop)) {
            out << "  (one of:";
            for (const std::string& c : choice->choices) out << " " << c;
            out << ")";
        }
        out << "\n";
        if (!prop.help.empty()) {
            // Help text may run over several lines; splitting it keeps each one indented under its
            // setting.
            std::istringstream help(prop.help);
            for (std::string line; std::getline(help, line);) out << "      " << line << "\n";
        }
    }
    return out.str();
}

std::string units_note(const prop_manager& props, bool whole_page)
{
    // Every recipe line names only settings the style has, so that it runs
    // as written.
    const bool units = props.has_prop("units");
    std::string text = "Lengths are in the mesh's own unit, the user's unit: inches unless you say otherwise (";
    if (units) text += "\"units\" is\nthe unit name printed after lengths, ";
    text += units ? "\"unit_conversion\" the PostScript points per unit, 72 for\n"
                  : "\"unit_conversion\" is the PostScript points per unit, 72 for\n";
    text += "inches). A mesh drawn in millimetres is read as inches unless its settings say so: run it with\n"
            "  ";
    // 72 points per inch over 25.4 millimetres per inch gives 2.8346456693 points per millimetre.
    text += units ? "units=mm unit_conversion=2.8346456693\n" : "unit_conversion=2.8346456693\n";
    text += "and give every length in millimetres, the page and stock sizes too.";
    const bool page = props.has_prop("page_width") && props.has_prop("page_height");
    if (page && props.has_prop("page_margins")) {
        // Both recipes describe the same 8.5 x 11 inch sheet. As a whole page it is 215.9 x 279.4
        // mm; as a drawable area the 25.4 mm margin comes off both sides, so 215.9 - 50.8 = 165.1
        // and 279.4 - 50.8 = 228.6.
        text += whole_page ? " page_width and page_height\n"
                             "are the whole page, page_margins inside it: a letter page with margins of an inch is\n"
                             "  page_width=215.9 page_height=279.4 page_margins=25.4\n"
                           : " page_width and page_height\n"
                             "are the drawable area, and a page file adds page_margins on every side: a letter page with\n"
                             "margins of an inch is\n"
                             "  page_width=165.1 page_height=228.6 page_margins=25.4\n";
    } else if (page) {
        text += " page_width and page_height\n"
                "divide a stock sheet into pages; at their default of -1 a page is the whole sheet.\n";
    } else {
        text += "\n";
    }
    // The sizes are the inches times 25.4: 24 gives 609.6, 12 gives 304.8 and the half inch gives
    // 12.7.
    if (props.has_prop("stock_width") && props.has_prop("stock_height")) {
        if (props.has_prop("page_offset"))
            text += "A stock sheet of 24 x 12 inches with half an inch left round it is\n"
                    "  stock_width=609.6 stock_height=304.8 page_offset=12.7\n";
        else
            text += "A stock sheet of 24 x 12 inches is\n"
                    "  stock_width=609.6 stock_height=304.8\n";
    }
    return text;
}

}  // namespace quillfab
