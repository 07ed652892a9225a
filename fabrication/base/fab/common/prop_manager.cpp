// The untyped operations of the property manager.

#include "fab/common/prop_manager.h"

#include "fab/common/detail/prop_support.h"
#include "quill/Format.h"

namespace quillfab {

prop_manager::prop_manager() = default;

prop_manager::~prop_manager() = default;

bool prop_manager::has_prop(const char* name) const
{
    return name && props.count(name) != 0;
}

const std::type_info& prop_manager::get_type_of(const char* name) const
{
    const auto it = props.find(detail::checked_name(name, "get_type_of"));
    if (it == props.end())
        throw std::runtime_error(quill::format_helper("prop_manager::get_type_of: prop %s not found", name));
    return it->second->type();
}

void prop_manager::reset(const char* name)
{
    if (!name) return;
    const auto it = props.find(name);
    if (it != props.end()) it->second->reset();
}

void prop_manager::set_props_auto(double x)
{
    for (const auto& entry : props) {
        const auto* prop = dynamic_cast<const prop_t<double>*>(entry.second.get());
        if (prop && prop->is_auto) set_prop<double>(entry.first.c_str(), x * prop->auto_factor);
    }
}

boost::shared_ptr<enum_prop_t> prop_manager::add_enum_prop(const char* name, const std::vector<std::string>& choices,
                                                           const char* initial, bool emit)
{
    detail::checked_name(name, "add_enum_prop");
    if (!initial) throw std::invalid_argument("prop_manager::add_enum_prop: null initial text");

    boost::shared_ptr<enum_prop_t> prop(new enum_prop_t(name, choices, initial));
    props[name] = prop;
    // A change recorded for the replaced property would point at a property
    // that is no longer registered (and may be gone): the record goes with it.
    changed_props.erase(name);
    if (emit)
        prop->on_set.reset(
            new value_set_cb<prop_manager, std::string>(&prop_manager::prop_set_cb<std::string>, this));
    return prop;
}

}  // namespace quillfab
