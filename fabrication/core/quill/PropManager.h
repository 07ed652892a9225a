#pragma once
// quill::PropManager: settable properties registered under unique names, in
// registration order, so that a front end can list, show, edit and persist a
// tool's parameters by name while the tool reads them through its own
// references.
#include "quill/Object.h"
#include "quill/Reactive.h"
#include "quill/Ref.h"

#include <string>
#include <vector>

namespace quill {

class PropManager : public Object
{
public:
    QUILL_DECLARE_TYPE(PropManager);
    ~PropManager() override;

    /// Registers the property under its name and returns it. A name already
    /// registered raises ValueError "property <name> is already registered".
    template <class T>
    Ref<Prop<T>> add(const Ref<Prop<T>>& prop)
    {
        add_value(Ref<ValueBase>(prop));
        return prop;
    }
    /// A new property of that name and default, registered.
    template <class T>
    Ref<Prop<T>> add(const std::string& name, const T& initial)
    {
        return add(make_ref<Prop<T>>(name, initial));
    }
    Ref<Prop<std::string>> add(const std::string& name, const char* initial) { return add(name, std::string(initial)); }

    bool contains(const std::string& name) const;
    /// The property of that name; KeyError "no property <name>" when none is.
    ValueBase& get(const std::string& name) const;
    /// The property of that name as a property of T; a property of another
    /// type raises ValueError "property <name> is not of type <type>".
    template <class T>
    Prop<T>& get(const std::string& name) const
    {
        ValueBase& value = get(name);
        auto* prop = dynamic_cast<Prop<T>*>(&value);
        if (!prop)
            throw ValueError("property " + name + " is not of type " + detail::type_name<T>());
        return *prop;
    }
    /// The names in registration order.
    std::vector<std::string> names() const;

protected:
    PropManager();
    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);

private:
    void add_value(const Ref<ValueBase>& value);
    std::vector<Ref<ValueBase>> m_values;
};

}  // namespace quill
