#include "fab/common/props.h"

#include <iostream>

#include "fab/common/detail/prop_values.h"

namespace quillfab {

namespace {

std::string text_or_empty(const char* text)
{
    return text ? std::string(text) : std::string();
}

}  // namespace

base_prop::base_prop(const std::string& name) : name(name) {}

base_prop::~base_prop() = default;

base_prop* base_prop::set_help(const char* text)
{
    help = text_or_empty(text);
    return this;
}

base_prop* base_prop::set_unit(const char* text)
{
    unit = text_or_empty(text);
    return this;
}

base_prop* base_prop::set_unit_power(const char* text)
{
    unit_power = text_or_empty(text);
    return this;
}

template <class T>
prop_t<T>::prop_t(const std::string& name, const T& initial) : base_prop(name), value(initial), default_value(initial)
{
}

template <class T>
prop_t<T>::~prop_t() = default;

template <class T>
bool prop_t<T>::is_default() const
{
    return detail::prop_equal(value, default_value);
}

template <class T>
const char* prop_t<T>::type_name() const
{
    return detail::prop_value<T>::name();
}

template <class T>
const std::type_info& prop_t<T>::type() const
{
    return typeid(T);
}

template <class T>
void prop_t<T>::reset()
{
    set_value(default_value, true);
}

template <class T>
T* prop_t<T>::value_pointer()
{
    return &value;
}

template <class T>
void prop_t<T>::set_value(const T& v, bool notify)
{
    // The callback receives the value as asked for; v may be this very value
    // (a caller setting what it just read), so keep a copy before clamping.
    const T requested = v;
    const bool changed = !detail::prop_equal(requested, value);
    value = requested;
    if constexpr (detail::prop_value<T>::bounded) {
        if (min && value < *min) value = *min;
        if (max && value > *max) value = *max;
    }
    if (notify && on_set && changed) on_set->call(this, name.c_str(), requested);
}

enum_prop_t::enum_prop_t(const std::string& name, const std::vector<std::string>& choices, const std::string& initial)
    : prop_t<std::string>(name, initial), choices(choices.begin(), choices.end())
{
}

enum_prop_t::~enum_prop_t() = default;

void enum_prop_t::set_value(const std::string& v, bool notify)
{
    if (choices.count(v) == 0) {
        std::cout << v << " is not a valid choice for " << name << std::endl;
        return;
    }
    const std::string requested = v;
    value = requested;
    if (notify && on_set) on_set->call(this, name.c_str(), requested);
}

#define QUILLFAB_INSTANTIATE_PROP(T) template class prop_t<T>;
QUILLFAB_FOR_EACH_DECLARABLE_TYPE(QUILLFAB_INSTANTIATE_PROP)
template class prop_t<const char*>;
#undef QUILLFAB_INSTANTIATE_PROP

}  // namespace quillfab
