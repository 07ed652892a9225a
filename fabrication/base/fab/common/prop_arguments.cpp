// parse_args: setting properties from a command-line style argument list.

#include "fab/common/prop_manager.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "fab/common/detail/prop_values.h"
#include "quill/ClassicLocale.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using namespace detail;

/// One item's texts, for the error messages: arg is the item's first argument
/// as written (with its dash), value its value argument.
struct item_t
{
    const char* arg;
    std::string value;
};

/// The value cut at every comma; empty parts stay, and an empty value is one
/// empty part.
std::vector<std::string> split_at_commas(const std::string& value)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type comma = value.find(',', start);
        if (comma == std::string::npos) {
            parts.push_back(value.substr(start));
            return parts;
        }
        parts.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
}

/// Reads the whole text as a double (strtod); false when it is empty or has
/// anything after the number.
bool read_whole_double(const std::string& text, double& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

/// The value clamped to 32 bits: long is wider here, and a number out of the
/// int range saturates at the nearer limit.
int saturate_to_int(long v)
{
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

/// strtol in base 0 (decimal, 0x hexadecimal, leading 0 octal) over the whole text.
bool read_whole_int(const std::string& text, int& out)
{
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (end != text.c_str() + text.size()) return false;
    out = saturate_to_int(v);
    return true;
}

/// Like sscanf "%d": white space, a sign and decimal digits, anything after
/// the number ignored; out of range saturates.
bool read_leading_int(const std::string& text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return false;
    out = saturate_to_int(v);
    return true;
}

/// Like sscanf "%lf": anything after the number ignored.
bool read_leading_double(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end != text.c_str();
}

argument_error value_error(const char* what, const item_t& item)
{
    return argument_error(quill::format_helper("%s expected for argument of '%s', got '%s'", what, item.arg,
                                               item.value.c_str()));
}

int parse_int(const item_t& item)
{
    int v = 0;
    if (!read_whole_int(item.value, v)) throw value_error("int", item);
    return v;
}

bool parse_bool(const item_t& item)
{
    if (item.value == "true" || item.value == "1") return true;
    if (item.value == "false" || item.value == "0") return false;
    throw value_error("bool", item);
}

double parse_double(const item_t& item)
{
    double v = 0;
    if (!read_whole_double(item.value, v)) throw value_error("float", item);
    return v;
}

template <int d>
quill::Vector<double, d> parse_vector(const item_t& item, const char* what)
{
    const std::vector<std::string> parts = split_at_commas(item.value);
    if (parts.size() != static_cast<size_t>(d)) throw value_error(what, item);
    quill::Vector<double, d> v;
    for (int i = 0; i < d; ++i)
        if (!read_whole_double(parts[i], v[i])) throw value_error(what, item);
    return v;
}

// The list forms read an empty value as the empty list, which is how the
// listing writes one.

double_list_t parse_double_list(const item_t& item)
{
    double_list_t list;
    if (item.value.empty()) return list;
    for (const std::string& part : split_at_commas(item.value)) {
        double v = 0;
        if (!part.empty() && !read_whole_double(part, v)) throw value_error("list of doubles", item);
        list.push_back(v);
    }
    return list;
}

vec2_list_t parse_vec2_list(const item_t& item)
{
    vec2_list_t list;
    if (item.value.empty()) return list;
    const std::vector<std::string> parts = split_at_commas(item.value);
    if (parts.size() % 2 != 0)
        throw argument_error(quill::format_helper(
            "expected vector of 2D vectors for agument of '%s', got odd number of components (%zu)", item.arg,
            parts.size()));
    for (size_t i = 0; i < parts.size(); i += 2) {
        vec2_t v;
        for (int k = 0; k < 2; ++k)
            if (!read_whole_double(parts[i + k], v[k]))
                throw argument_error(quill::format_helper(
                    "expected vector of 2D vectors for agument of '%s', got non-float component '%s'", item.arg,
                    parts[i + k].c_str()));
        list.push_back(v);
    }
    return list;
}

int_list_t parse_int_list(const item_t& item)
{
    int_list_t list;
    if (item.value.empty()) return list;
    for (const std::string& part : split_at_commas(item.value)) {
        int v = 0;
        if (!read_leading_int(part, v)) throw value_error("list of ints", item);
        list.push_back(v);
    }
    return list;
}

named_values_t parse_named_values(const item_t& item)
{
    named_values_t list;
    const std::vector<std::string> parts = split_at_commas(item.value);
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        double v = 0;
        if (!read_leading_double(parts[i + 1], v)) throw value_error("numeric value", item);
        list.emplace_back(parts[i], v);
    }
    return list;
}

void write_line(const char* text)
{
    std::cout << text << std::endl;
}

}  // namespace

int prop_manager::parse_args(std::vector<const char*>::iterator& begin, const std::vector<const char*>::iterator& end)
{
    // Numbers are read in the C locale ("0.5"), whatever the process locale.
    quill::classic_locale_scope classic;

    int count = 0;
    while (begin != end) {
        const char* a = *begin ? *begin : "";
        if (a[0] == '\0') throw argument_error("empty (zero size) argument");
        if (a[0] != '-') {
            std::cout << "incorrect delimiter : '" << a[0] << "' ; use '-'" << std::endl;
            ++begin;
            continue;
        }
        if (a[1] == '\0') {
            write_line("no argument found");
            ++begin;
            continue;
        }

        std::string name(a + 1);
        for (char& c : name)
            if (c == '-') c = '_';
        ++begin;

        const auto found = props.find(name);
        if (found == props.end()) {
            if (std::strncmp(a + 1, "psn", 3) == 0) {
                write_line("process id received as argument from launch services; ignoring.");
                continue;
            }
            throw argument_error(quill::format_helper("'%s' does not name an installed property", a));
        }

        const std::type_info& type = found->second->type();
        const bool is_bool = type == typeid(bool);
        const bool is_switch = begin == end || (is_bool && *begin && (*begin)[0] == '-');
        if (is_switch) {
            if (!is_bool) throw argument_error(quill::format_helper("argument required for '%s'", a));
            arg_values[name] = "true";
            set_prop<bool>(name.c_str(), true);
            ++count;
            continue;
        }

        const item_t item{a, *begin ? *begin : ""};
        // Kept even when the value is refused below.
        arg_values[name] = item.value;

        const char* n = name.c_str();
        if (type == typeid(int)) {
            set_prop<int>(n, parse_int(item));
        } else if (type == typeid(bool)) {
            set_prop<bool>(n, parse_bool(item));
        } else if (type == typeid(double)) {
            set_prop<double>(n, parse_double(item));
            get_prop<double>(n)->is_auto = false;
        } else if (type == typeid(std::string)) {
            set_prop<std::string>(n, item.value);
        } else if (type == typeid(vec2_t)) {
            set_prop<vec2_t>(n, parse_vector<2>(item, "2D vector"));
        } else if (type == typeid(vec3_t)) {
            set_prop<vec3_t>(n, parse_vector<3>(item, "3D vector"));
        } else if (type == typeid(double_list_t)) {
            set_prop<double_list_t>(n, parse_double_list(item));
        } else if (type == typeid(vec2_list_t)) {
            set_prop<vec2_list_t>(n, parse_vec2_list(item));
        } else if (type == typeid(int_list_t)) {
            set_prop<int_list_t>(n, parse_int_list(item));
        } else if (type == typeid(named_values_t)) {
            set_prop<named_values_t>(n, parse_named_values(item));
        } else {
            throw std::runtime_error(
                quill::format_helper("don't know how to parse properties of type %s", found->second->type_name()));
        }
        ++begin;
        ++count;
    }
    return count;
}

}  // namespace quillfab
