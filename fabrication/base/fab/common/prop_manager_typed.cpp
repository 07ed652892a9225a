// The typed operations of the property manager, compiled once for every value
// type.

#include "fab/common/prop_manager.h"

#include <boost/make_shared.hpp>

#include "fab/common/detail/prop_support.h"
#include "fab/common/detail/prop_values.h"
#include "quill/Format.h"

namespace quillfab {

namespace {

/// The value get_value_of hands out for a failed lookup: one object per type,
/// shared by all managers, alive until the process ends.
template <class T>
const T& fallback_value()
{
    static const T* const value = new T();
    return *value;
}

template <>
const int& fallback_value<int>()
{
    static const int value = 0;
    return value;
}

template <>
const double& fallback_value<double>()
{
    static const double value = 0.0;
    return value;
}

template <>
const bool& fallback_value<bool>()
{
    static const bool value = false;
    return value;
}

template <>
const char* const& fallback_value<const char*>()
{
    static const char* const value = "";
    return value;
}

template <class T>
const char* get_value_of_prefix()
{
    return "Exception caught in prop_manager::get_value_of(";
}

template <>
const char* get_value_of_prefix<const char*>()
{
    return "Exception caught in prop_manager::get_value_of<const char*>(";
}

void warn_redeclaration(const char* name, const char* what)
{
    detail::write_out(std::string("while adding property ") + name + what);
}

}  // namespace

template <class T>
boost::shared_ptr<prop_t<T>> prop_manager::add_prop(const char* name, const T& default_value, bool emit)
{
    detail::checked_name(name, "add_prop");
    if (props.count(name) != 0) {
        if (get_type_of(name) != typeid(T)) warn_redeclaration(name, ": type differs from existing type.\n");
        boost::shared_ptr<prop_t<T>> existing = get_prop<T>(name);
        if (!detail::prop_equal(existing->default_value, default_value))
            warn_redeclaration(name, ": value differs from existing value.\n");
        if (static_cast<bool>(existing->on_set) != emit) warn_redeclaration(name, ": changing emitting state.\n");
        return existing;
    }

    changed = true;
    boost::shared_ptr<prop_t<T>> prop = boost::make_shared<prop_t<T>>(name, default_value);
    props[name] = prop;
    if (emit) prop->on_set.reset(new value_set_cb<prop_manager, T>(&prop_manager::prop_set_cb<T>, this));
    return prop;
}

template <class T>
const T& prop_manager::add_prop_ref(const char* name, const T& default_value, bool emit)
{
    detail::checked_name(name, "add_prop_ref");
    if (props.count(name) != 0) return *get_prop<T>(name)->value_pointer();

    boost::shared_ptr<prop_t<T>> prop = boost::make_shared<prop_t<T>>(name, default_value);
    props[name] = prop;
    if (emit) prop->on_set.reset(new value_set_cb<prop_manager, T>(&prop_manager::prop_set_cb<T>, this));
    return *prop->value_pointer();
}

template <class T>
boost::shared_ptr<prop_t<T>> prop_manager::get_prop(const char* name) const
{
    const auto it = props.find(detail::checked_name(name, "get_prop"));
    if (it == props.end())
        throw std::runtime_error(quill::format_helper("prop_manager::get_prop: property '%s' not found", name));
    boost::shared_ptr<prop_t<T>> prop = boost::dynamic_pointer_cast<prop_t<T>>(it->second);
    if (!prop)
        throw std::runtime_error(quill::format_helper("prop_manager::get_prop: property '%s' has type'%s', not '%s'",
                                                      name, it->second->type_name(), detail::prop_value<T>::name()));
    return prop;
}

template <class T>
const T& prop_manager::get_value_of(const char* name) const
{
    try {
        return *get_prop<T>(name)->value_pointer();
    } catch (const std::exception& e) {
        detail::write_out(std::string(get_value_of_prefix<T>()) + (name ? name : "(null)") + "): " + e.what() + "\n");
        return fallback_value<T>();
    }
}

template <class T>
void prop_manager::set_prop(const char* name, const T& value)
{
    if (!name) return;
    try {
        get_prop<T>(name)->set_value(value, true);
    } catch (const std::exception& e) {
        detail::write_out(std::string("Exception caught in prop_manager::set_prop(") + name + "): " + e.what() + "\n");
    }
}

template <class T>
void prop_manager::prop_set_cb(base_prop* prop, const char* name, const T&)
{
    changed_props[name] = prop;
    changed = true;
}

template <class T>
const T& get_value_of(const prop_manager* manager, const char* name)
{
    return manager ? manager->get_value_of<T>(name) : fallback_value<T>();
}

template <class T>
void set_prop(prop_manager* manager, const char* name, const T& value)
{
    if (manager) manager->set_prop<T>(name, value);
}

#define QUILLFAB_INSTANTIATE_TYPED(T)                                                                       \
    template boost::shared_ptr<prop_t<T>> prop_manager::add_prop<T>(const char*, const T&, bool);           \
    template const T& prop_manager::add_prop_ref<T>(const char*, const T&, bool);                           \
    template boost::shared_ptr<prop_t<T>> prop_manager::get_prop<T>(const char*) const;                     \
    template const T& prop_manager::get_value_of<T>(const char*) const;                                     \
    template void prop_manager::set_prop<T>(const char*, const T&);                                         \
    template void prop_manager::prop_set_cb<T>(base_prop*, const char*, const T&);                          \
    template const T& get_value_of<T>(const prop_manager*, const char*);                                    \
    template void set_prop<T>(prop_manager*, const char*, const T&);
QUILLFAB_FOR_EACH_DECLARABLE_TYPE(QUILLFAB_INSTANTIATE_TYPED)
#undef QUILLFAB_INSTANTIATE_TYPED

template boost::shared_ptr<prop_t<const char*>> prop_manager::get_prop<const char*>(const char*) const;
template const char* const& prop_manager::get_value_of<const char*>(const char*) const;
template const char* const& get_value_of<const char*>(const prop_manager*, const char*);

}  // namespace quillfab
