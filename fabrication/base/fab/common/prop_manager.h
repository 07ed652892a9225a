#pragma once
// quillfab::prop_manager: the named, typed settings of a fabrication algorithm.
// An installer declares each setting once (add_prop, add_enum_prop); the
// algorithm reads it by name (get_value_of); callers set it by name (set_prop),
// from an argument list (parse_args) or by scale (set_props_auto), and the whole
// set can be listed as one shell-quoted argument line (get_props_as_string).
//
// Recoverable problems (re-declarations, failed typed lookups, refused choices)
// are reported as single lines on standard output and the call goes on. A
// manager and its properties are used by one thread at a time.

#include <boost/shared_ptr.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "fab/common/props.h"

namespace quillfab {

/// The error of parse_args for a malformed argument list.
class argument_error : public std::runtime_error
{
public:
    explicit argument_error(const std::string& what) : std::runtime_error(what) {}
};

class prop_manager
{
public:
    prop_manager();
    ~prop_manager();
    // Emitting callbacks point at their manager, so a manager is never copied.
    prop_manager(const prop_manager&) = delete;
    prop_manager& operator=(const prop_manager&) = delete;

    /// @name Untyped operations
    ///@{
    bool has_prop(const char* name) const;
    /// The value type of a registered property; throws std::runtime_error
    /// "prop_manager::get_type_of: prop NAME not found" otherwise.
    const std::type_info& get_type_of(const char* name) const;
    /// Sets the property's default value again (with notification); an unknown
    /// name is ignored.
    void reset(const char* name);
    /// Sets every double property marked is_auto, in name order, to x times its
    /// auto_factor through set_prop (so its bounds apply).
    void set_props_auto(double x);
    /// Registers a text property restricted to the choices, replacing whatever
    /// was registered under the name; does not set `changed`.
    boost::shared_ptr<enum_prop_t> add_enum_prop(const char* name, const std::vector<std::string>& choices,
                                                 const char* initial, bool emit);
    ///@}

    /// @name Typed operations (T one of the value types of props.h)
    ///@{
    /// Declares a property with value and default `default_value`, emitting
    /// (recording changes in changed_props) when `emit` is set, and sets
    /// `changed`. A name declared before keeps its property unchanged; warnings
    /// say when the type, the default or the emitting state differ, and a type
    /// that differs then throws the get_prop type error.
    template <class T>
    boost::shared_ptr<prop_t<T>> add_prop(const char* name, const T& default_value, bool emit);

    /// Declares like add_prop (without setting `changed` or warning) and returns
    /// the live current value, valid while the property is registered.
    template <class T>
    const T& add_prop_ref(const char* name, const T& default_value, bool emit);

    /// The registered property of type T; throws std::runtime_error when the name
    /// is unknown or the property has another type.
    template <class T>
    boost::shared_ptr<prop_t<T>> get_prop(const char* name) const;

    /// The current value; for an unknown name or another type, writes a line to
    /// standard output and returns a shared zero value (0, false, empty, (0, 0)).
    template <class T>
    const T& get_value_of(const char* name) const;

    /// Sets the value through the property's set_value (bounds, change test,
    /// callback). An unknown name or another type writes a line to standard
    /// output and changes nothing; a null name does nothing.
    template <class T>
    void set_prop(const char* name, const T& value);

    /// The manager's reaction to a changed emitting property: records it in
    /// changed_props under the name and sets `changed`.
    template <class T>
    void prop_set_cb(base_prop* prop, const char* name, const T& value);
    ///@}

    /// Sets properties from items "-name value" (or "-name" for a bool switch).
    /// Advances begin to end and returns the number of items that set a
    /// property. Throws argument_error for a malformed list, leaving begin just
    /// after the offending item's name and earlier items set.
    int parse_args(std::vector<const char*>::iterator& begin, const std::vector<const char*>::iterator& end);

    /// The quoted "program_name" property, then " -name value" for every
    /// property (in name order) that differs from its default, or for all of
    /// them. A POSIX shell splits the line into arguments that parse_args reads
    /// back to the same values.
    std::string get_props_as_string(bool all) const;

    std::map<std::string, boost::shared_ptr<base_prop>> props;
    /// The raw value text of each property named in a parse_args list.
    std::map<std::string, std::string> arg_values;
    /// The emitting properties whose value changed, by name (not owned).
    std::map<std::string, base_prop*> changed_props;
    /// Set by add_prop and by every recorded change; never cleared here.
    bool changed = false;
};

// Declaring or setting a const char* property is not possible; only the
// lookups accept that type.
template <>
boost::shared_ptr<prop_t<const char*>> prop_manager::add_prop<const char*>(const char*, const char* const&,
                                                                           bool) = delete;
template <>
const char* const& prop_manager::add_prop_ref<const char*>(const char*, const char* const&, bool) = delete;
template <>
void prop_manager::set_prop<const char*>(const char*, const char* const&) = delete;

/// get_value_of through a manager pointer that may be null: a null manager
/// gives the shared zero value without a message.
template <class T>
const T& get_value_of(const prop_manager* manager, const char* name);

/// set_prop through a manager pointer that may be null: a null manager does
/// nothing.
template <class T>
void set_prop(prop_manager* manager, const char* name, const T& value);

}  // namespace quillfab
