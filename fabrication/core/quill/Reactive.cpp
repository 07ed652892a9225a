#include "quill/Reactive.h"

#include <cstdio>

namespace quill {

Action::~Action() { forget_inputs(); }

Action*& Action::current()
{
    static thread_local Action* running = nullptr;
    return running;
}

Action::Executing::Executing(Action& action) : m_previous(current())
{
    action.forget_inputs();
    current() = &action;
}

Action::Executing::~Executing() { current() = m_previous; }

void Action::forget_inputs()
{
    for (ValueBase* input : m_inputs) {
        input->remove_dependent(m_owner);
    }
    m_inputs.clear();
}

ValueBase::~ValueBase()
{
    // A value going away leaves no dangling input behind in those that read
    // it; owners release values in reverse order of creation, so readers go
    // first and this list is normally empty.
    for (ValueBase* dependent : m_dependents) {
        if (auto* action = dynamic_cast<Action*>(dependent)) {
            auto& inputs = action->m_inputs;
            inputs.erase(std::remove(inputs.begin(), inputs.end(), this), inputs.end());
        }
    }
}

void ValueBase::dump(int indent) const { std::printf("%*s%s\n", 2 * indent, "", m_name.c_str()); }

void ValueBase::pull()
{
    if (m_stale) {
        update();  // an exception leaves the value stale; the next read computes again
    }
    if (Action* running = Action::current()) {
        auto& inputs = running->m_inputs;
        if (std::find(inputs.begin(), inputs.end(), this) == inputs.end()) {
            inputs.push_back(this);
            add_dependent(running->m_owner);
        }
    }
}

void ValueBase::signal()
{
    // Copied: a dependent may stop depending while it is told.
    const std::vector<ValueBase*> dependents = m_dependents;
    for (ValueBase* dependent : dependents) {
        dependent->input_changed();
    }
}

void ValueBase::input_changed() {}

void ValueBase::add_dependent(ValueBase* v)
{
    if (std::find(m_dependents.begin(), m_dependents.end(), v) == m_dependents.end()) {
        m_dependents.push_back(v);
    }
}

void ValueBase::remove_dependent(ValueBase* v)
{
    m_dependents.erase(std::remove(m_dependents.begin(), m_dependents.end(), v), m_dependents.end());
}

}  // namespace quill
