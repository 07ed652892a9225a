#pragma once
// What the property code needs to know about each value type: its name in
// messages and whether bounds apply. Internal to quillfab_base.

#include <string>
#include <utility>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {
namespace detail {

using vec2_t = quill::Vector<double, 2>;
using vec3_t = quill::Vector<double, 3>;
using int_list_t = std::vector<int>;
using double_list_t = std::vector<double>;
using named_values_t = std::vector<std::pair<std::string, double>>;
using vec2_list_t = std::vector<vec2_t>;
using text_list_t = std::vector<std::string>;

template <class T>
struct prop_value;

#define QUILLFAB_PROP_VALUE(T, NAME, BOUNDED)          \
    template <>                                        \
    struct prop_value<T>                               \
    {                                                  \
        static const char* name() { return NAME; }     \
        static constexpr bool bounded = BOUNDED;       \
    };

QUILLFAB_PROP_VALUE(int, "int", true)
QUILLFAB_PROP_VALUE(double, "double", true)
QUILLFAB_PROP_VALUE(const char*, "const char*", false)
QUILLFAB_PROP_VALUE(vec2_t, "Vec2", false)
QUILLFAB_PROP_VALUE(vec3_t, "Vec3", false)
QUILLFAB_PROP_VALUE(std::string, "string", false)
QUILLFAB_PROP_VALUE(int_list_t, "vector<int>", false)
QUILLFAB_PROP_VALUE(double_list_t, "vector<double>", false)
QUILLFAB_PROP_VALUE(named_values_t, "vector<pair<string,double> >", false)
QUILLFAB_PROP_VALUE(vec2_list_t, "vector<Vec2>", false)
QUILLFAB_PROP_VALUE(text_list_t, "vector<string>", false)
QUILLFAB_PROP_VALUE(bool, "bool", false)

#undef QUILLFAB_PROP_VALUE

/// Equality of two values as is_default and the change test see it: numbers by
/// value (a NaN equals nothing, itself included), vectors component by
/// component, lists by length and then element by element, pointers by address.
template <class T>
bool prop_equal(const T& a, const T& b)
{
    return a == b;
}

/// X(T) for every value type a property can be declared with (all but const char*).
#define QUILLFAB_FOR_EACH_DECLARABLE_TYPE(X)                                                     \
    X(int) X(double) X(::quillfab::detail::vec2_t) X(::quillfab::detail::vec3_t) X(std::string) \
        X(::quillfab::detail::int_list_t) X(::quillfab::detail::double_list_t)                  \
            X(::quillfab::detail::named_values_t) X(::quillfab::detail::vec2_list_t)            \
                X(::quillfab::detail::text_list_t) X(bool)

}  // namespace detail
}  // namespace quillfab
