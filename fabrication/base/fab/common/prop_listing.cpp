// get_props_as_string: the settings of a manager as one shell-quoted argument line.

#include "fab/common/prop_manager.h"

#include "fab/common/detail/prop_values.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

using namespace detail;

/// The text in single quotes for a POSIX shell; an inner quote becomes '"'"'.
std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\"'\"'";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string number(double v)
{
    return quill::format_helper("%.17g", v);
}

template <class List, class Write>
std::string joined(const List& list, Write write)
{
    std::string text;
    bool first = true;
    for (const auto& element : list) {
        if (!first) text += ',';
        text += write(element);
        first = false;
    }
    return text;
}

/// An empty list is written as an explicit empty argument, so that the shell
/// still passes a value and the next item is not taken for it.
std::string list_argument(const std::string& text)
{
    return text.empty() ? shell_quoted(text) : text;
}

/// The pair list as one quoted argument: its texts may hold blanks, quotes or
/// shell syntax. A text with a comma could not be told apart from the
/// separators when read back, so it is refused.
std::string named_values_argument(const std::string& prop_name, const named_values_t& list)
{
    for (const auto& entry : list)
        if (entry.first.find(',') != std::string::npos)
            throw std::runtime_error(quill::format_helper(
                "prop_manager::get_props_as_string: text '%s' of property '%s' holds a comma and cannot be listed",
                entry.first.c_str(), prop_name.c_str()));
    return shell_quoted(
        joined(list, [](const std::pair<std::string, double>& e) { return e.first + "," + number(e.second); }));
}

}  // namespace

std::string prop_manager::get_props_as_string(bool all) const
{
    std::string line = quill::format_helper("%s", shell_quoted(get_value_of<std::string>("program_name")).c_str());

    for (const auto& entry : props) {
        const base_prop& prop = *entry.second;
        if (!all && prop.is_default()) continue;
        const char* n = entry.first.c_str();
        line += quill::format_helper(" -%s ", n);

        const std::type_info& type = prop.type();
        if (type == typeid(int)) {
            line += quill::format_helper("%d", get_value_of<int>(n));
        } else if (type == typeid(bool)) {
            line += quill::format_helper("%d", get_value_of<bool>(n) ? 1 : 0);
        } else if (type == typeid(double)) {
            line += number(get_value_of<double>(n));
        } else if (type == typeid(std::string)) {
            line += shell_quoted(get_value_of<std::string>(n));
        } else if (type == typeid(vec2_t)) {
            const vec2_t& v = get_value_of<vec2_t>(n);
            line += quill::format_helper("%.17g,%.17g", v[0], v[1]);
        } else if (type == typeid(vec3_t)) {
            const vec3_t& v = get_value_of<vec3_t>(n);
            line += quill::format_helper("%.17g,%.17g,%.17g", v[0], v[1], v[2]);
        } else if (type == typeid(double_list_t)) {
            line += list_argument(joined(get_value_of<double_list_t>(n), number));
        } else if (type == typeid(vec2_list_t)) {
            line += list_argument(joined(get_value_of<vec2_list_t>(n), [](const vec2_t& v) {
                return quill::format_helper("%.17g,%.17g", v[0], v[1]);
            }));
        } else if (type == typeid(int_list_t)) {
            line += list_argument(
                joined(get_value_of<int_list_t>(n), [](int v) { return quill::format_helper("%d", v); }));
        } else if (type == typeid(named_values_t)) {
            line += named_values_argument(entry.first, get_value_of<named_values_t>(n));
        } else {
            throw std::runtime_error(
                quill::format_helper("prop_manager::get_props_as_string: unknown prop type %s", prop.type_name()));
        }
    }
    return line;
}

}  // namespace quillfab
