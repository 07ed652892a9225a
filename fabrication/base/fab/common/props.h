#pragma once
// The properties of a quillfab::prop_manager: the untyped base record, the typed
// property prop_t<T> with bounds and an emitting callback, the enumerated text
// property, and the callback classes. The manager itself is in prop_manager.h.
//
// Value types: int, double, bool, std::string, quill::Vector<double,2|3>,
// std::vector of int, double, std::string, quill::Vector<double,2> and
// std::pair<std::string,double>, and const char* (for typed lookups only). Every
// instance is compiled once into quillfab_base.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "quill/Vector.h"

namespace quillfab {

class base_prop;

/// The callback a property calls when its value is set to a different value.
template <class T>
class base_value_set_cb
{
public:
    virtual ~base_value_set_cb() = default;
    virtual void call(base_prop* prop, const char* name, const T& value) = 0;
};

/// A callback bound to a method of an object M, which it does not own.
template <class M, class T>
class value_set_cb : public base_value_set_cb<T>
{
public:
    using method_t = void (M::*)(base_prop*, const char*, const T&);

    value_set_cb(method_t m, M* o) : method(m), object(o) {}
    void call(base_prop* prop, const char* name, const T& value) override { (object->*method)(prop, name, value); }

    method_t method;
    M* object;
};

/// A named setting. Installers set the attributes below directly or through the
/// chaining setters; the library reads only auto_factor and is_auto.
class base_prop
{
public:
    explicit base_prop(const std::string& name);
    virtual ~base_prop();
    base_prop(const base_prop&) = delete;
    base_prop& operator=(const base_prop&) = delete;

    /// Whether the current value equals the default (a NaN equals nothing).
    virtual bool is_default() const = 0;
    /// The value type's name: "int", "double", "Vec3", "vector<pair<string,double> >", ...
    virtual const char* type_name() const = 0;
    virtual const std::type_info& type() const = 0;
    /// Sets the default value again, with notification.
    virtual void reset() = 0;

    // Chaining setters; a null text counts as empty.
    base_prop* set_help(const char* text);
    base_prop* set_unit(const char* text);
    base_prop* set_unit_power(const char* text);
    base_prop* set_level(int32_t l) { level = l; return this; }
    base_prop* set_marked(bool m) { marked = m; return this; }

    std::string name;
    int32_t level = 0;
    std::string unit;
    std::string unit_power;
    std::string help;
    double auto_factor = 0.01;  ///< prop_manager::set_props_auto sets x * auto_factor
    bool is_auto = false;       ///< only double properties are set automatically
    bool marked = false;
};

/// A property of value type T. Bounds apply to int and double only: set_value
/// raises a value to min, then lowers it to max (so max wins when min > max).
template <class T>
class prop_t : public base_prop
{
public:
    prop_t(const std::string& name, const T& initial);
    ~prop_t() override;

    bool is_default() const override;
    const char* type_name() const override;
    const std::type_info& type() const override;
    void reset() override;

    /// The current value, which stays at this address for the property's life.
    virtual T* value_pointer();
    /// Stores v (clamped for int and double) and, when notify is set and v
    /// differs from the old value (a NaN always differs), calls on_set with v as
    /// given, before clamping.
    virtual void set_value(const T& v, bool notify);

    // The base setters again, returning the typed property so chains go on.
    prop_t* set_help(const char* text) { base_prop::set_help(text); return this; }
    prop_t* set_unit(const char* text) { base_prop::set_unit(text); return this; }
    prop_t* set_unit_power(const char* text) { base_prop::set_unit_power(text); return this; }
    prop_t* set_level(int32_t l) { level = l; return this; }
    prop_t* set_marked(bool m) { marked = m; return this; }
    /// Bounds take effect at the next set_value; the current value is not clamped.
    prop_t* set_min(const T& v) { if (min) *min = v; else min.reset(new T(v)); return this; }
    prop_t* set_max(const T& v) { if (max) *max = v; else max.reset(new T(v)); return this; }

    std::unique_ptr<T> min;
    std::unique_ptr<T> max;
    T step{};
    int32_t digits = 5;
    T value;
    T default_value;
    std::unique_ptr<base_value_set_cb<T>> on_set;
};

/// A text property restricted to a set of choices. A text outside the choices
/// is refused with a line on standard output; the value stays. An accepted text
/// always calls the callback, even when it equals the old value.
class enum_prop_t : public prop_t<std::string>
{
public:
    /// The initial text becomes value and default without being checked.
    enum_prop_t(const std::string& name, const std::vector<std::string>& choices, const std::string& initial);
    ~enum_prop_t() override;

    void set_value(const std::string& v, bool notify) override;

    std::set<std::string> choices;
};

extern template class prop_t<int>;
extern template class prop_t<double>;
extern template class prop_t<const char*>;
extern template class prop_t<quill::Vector<double, 2>>;
extern template class prop_t<quill::Vector<double, 3>>;
extern template class prop_t<std::string>;
extern template class prop_t<std::vector<int>>;
extern template class prop_t<std::vector<double>>;
extern template class prop_t<std::vector<std::pair<std::string, double>>>;
extern template class prop_t<std::vector<quill::Vector<double, 2>>>;
extern template class prop_t<std::vector<std::string>>;
extern template class prop_t<bool>;

}  // namespace quillfab
