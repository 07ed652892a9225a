#pragma once
// Reactive values: properties that callers set and computed values that are
// recomputed lazily from the values they read. Reading a value (pull) brings
// it up to date and records it as an input of the computation that is
// running (Action::current); setting a property, or an input going stale,
// makes every value that read it stale at once, and nothing is recomputed
// until it is read again.
//
// A graph of values belongs to one thread at a time; the running computation
// is kept per thread.

#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/Debug.h"
#include "quill/Error.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace quill {

class ValueBase;

/// A computation that records the values it reads.
class Action
{
public:
    virtual ~Action();

    /// The computation running on this thread, or null.
    static Action*& current();

    /// Makes `action` the running computation for the scope's life, with its
    /// inputs recorded afresh; the previous one comes back when the scope
    /// ends, also when an exception passes.
    class Executing
    {
    public:
        explicit Executing(Action& action);
        ~Executing();
        Executing(const Executing&) = delete;
        Executing& operator=(const Executing&) = delete;

    private:
        Action* m_previous;
    };

    /// The values read during the last computation, in the order first read.
    const std::vector<ValueBase*>& inputs() const { return m_inputs; }

protected:
    /// `owner`: the value this computation belongs to, told when an input
    /// changes.
    explicit Action(ValueBase* owner) : m_owner(owner) {}
    void forget_inputs();

private:
    friend class ValueBase;
    ValueBase* m_owner;
    std::vector<ValueBase*> m_inputs;
};

class ValueBase : public Object
{
public:
    ~ValueBase() override;

    virtual const std::type_info& type() const = 0;
    /// Writes the value's kind and its inputs, `indent` levels deep, to
    /// standard output.
    virtual void dump(int indent) const;
    /// The values this one read to compute itself (none for a property).
    virtual std::vector<ValueBase*> dependencies() const { return {}; }
    /// Recomputes the value.
    virtual void update() = 0;

    /// Brings the value up to date and records it as an input of the running
    /// computation.
    void pull();
    /// Makes every value that read this one stale.
    void signal();

    void set_name(const std::string& name) { m_name = name; }
    const std::string& name() const { return m_name; }
    bool stale() const { return m_stale; }

protected:
    ValueBase() = default;
    /// An input of this value changed.
    virtual void input_changed();
    void mark_current() { m_stale = false; }
    void mark_stale() { m_stale = true; }

private:
    friend class Action;
    void add_dependent(ValueBase* v);
    void remove_dependent(ValueBase* v);

    bool m_stale = true;
    std::string m_name;
    std::vector<ValueBase*> m_dependents;
};

/// A value of type T: absent while stale.
template <class T>
class Value : public ValueBase
{
public:
    const std::type_info& type() const override { return typeid(T); }
    /// The current value; pull first.
    const T& get() const
    {
        QUILL_ASSERT("quill::Value::get", m_value);
        return *m_value;
    }

protected:
    void store(const T& value)
    {
        m_value = std::make_unique<T>(value);
        mark_current();
    }
    void drop() { m_value.reset(); }
    bool has() const { return static_cast<bool>(m_value); }

private:
    std::unique_ptr<T> m_value;
};

namespace detail {

template <class T>
bool same_value(const T& a, const T& b)
{
    if constexpr (std::is_floating_point<T>::value) {
        return a == b;  // a NaN equals nothing, so setting one always stores
    } else {
        return a == b;
    }
}

template <class T>
std::string type_name()
{
    if constexpr (std::is_same<T, double>::value) {
        return "double";
    } else if constexpr (std::is_same<T, int>::value) {
        return "int";
    } else if constexpr (std::is_same<T, bool>::value) {
        return "bool";
    } else if constexpr (std::is_same<T, std::string>::value) {
        return "std::string";
    } else {
        return typeid(T).name();
    }
}

}  // namespace detail

/// A settable value with its default, an optional list of allowed values and,
/// for int and double, a clamping range (the whole range of the type unless
/// narrowed).
template <class T>
class Prop : public Value<T>
{
public:
    Prop(const std::string& name, const T& initial) : m_default(initial)
    {
        this->set_name(name);
        this->store(initial);
        this->signal();
    }

    void set(const T& value)
    {
        if (detail::same_value(value, this->get())) {
            return;
        }
        if (!m_allowed.empty() && std::find(m_allowed.begin(), m_allowed.end(), value) == m_allowed.end()) {
            throw ValueError("value not in allowed values for " + this->name());
        }
        T stored = value;
        if constexpr (clamped) {
            if (stored <= m_min) {
                stored = m_min;
            } else if (stored >= m_max) {
                stored = m_max;
            }
        }
        this->store(stored);
        this->signal();
    }

    const T& default_value() const { return m_default; }
    void set_allowed(std::vector<T> allowed) { m_allowed = std::move(allowed); }
    const std::vector<T>& allowed() const { return m_allowed; }
    /// What the property is for, as a front end shows it (may be empty).
    void set_help(const std::string& help) { m_help = help; }
    const std::string& help() const { return m_help; }
    /// The group a front end lists the property under.
    void set_category(const std::string& category) { m_category = category; }
    const std::string& category() const { return m_category; }
    template <class U = T, class = std::enable_if_t<std::is_same<U, int>::value || std::is_same<U, double>::value>>
    void set_range(U min, U max)
    {
        m_min = min;
        m_max = max;
    }
    /// A limit on one side only.
    template <class U = T, class = std::enable_if_t<std::is_same<U, int>::value || std::is_same<U, double>::value>>
    void set_min(U min)
    {
        m_min = min;
    }
    template <class U = T, class = std::enable_if_t<std::is_same<U, int>::value || std::is_same<U, double>::value>>
    void set_max(U max)
    {
        m_max = max;
    }

    void update() override
    {
        QUILL_FATAL_ERROR(("quill::Prop<" + detail::type_name<T>() + ">::update").c_str(),
                          "a property is set, never recomputed");
    }

private:
    T m_default;
    std::vector<T> m_allowed;
    std::string m_help;
    std::string m_category;
    static constexpr bool clamped = std::is_same<T, int>::value || std::is_same<T, double>::value;
    // Only int and double values have a range; other types keep a placeholder.
    using Bound = std::conditional_t<clamped, T, char>;
    Bound m_min = std::numeric_limits<Bound>::lowest();
    Bound m_max = std::numeric_limits<Bound>::max();
};

/// A value computed by a function of no arguments from the values it reads.
template <class T>
class Compute : public Value<T>, public Action
{
public:
    explicit Compute(std::function<T()> function) : Action(this), m_function(std::move(function)) {}

    std::vector<ValueBase*> dependencies() const override { return inputs(); }

    void update() override
    {
        std::optional<T> result;
        {
            const Executing scope(*this);
            if (!m_function) {
                throw std::bad_function_call();
            }
            result.emplace(m_function());
        }
        this->store(*result);
        this->signal();
    }

    void dump(int indent) const override
    {
        std::printf("%*sCompute<%s>\n", 2 * indent, "", detail::type_name<T>().c_str());
        for (const ValueBase* input : inputs()) {
            input->dump(indent + 1);
        }
    }

protected:
    void input_changed() override
    {
        if (this->stale()) {
            return;
        }
        this->mark_stale();
        this->drop();
        this->signal();
    }

private:
    std::function<T()> m_function;
};

/// A counted reference to a value; calling it pulls and returns the value.
template <class V>
class ValueRefOf
{
public:
    explicit ValueRefOf(const Ref<V>& value) : m_value(value) {}
    auto operator()() const -> decltype(std::declval<V&>().get())
    {
        m_value->pull();
        return m_value->get();
    }
    V& operator*() const { return *m_value; }
    V* operator->() const { return &*m_value; }

private:
    Ref<V> m_value;
};

template <class T>
using PropRef = ValueRefOf<Prop<T>>;
template <class T>
using ValueRef = ValueRefOf<Compute<T>>;

}  // namespace quill
