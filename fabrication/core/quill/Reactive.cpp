#include "quill/Reactive.h"

#include "quill/Listen.h"

#include <cstdio>
#include <deque>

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

namespace {

/// The signals running on this thread, and the work waiting for the
/// outermost of them to end.
struct SignalWave
{
    int depth = 0;
    std::deque<std::function<void()>> after;
};

SignalWave& wave()
{
    static thread_local SignalWave w;
    return w;
}

/// Runs the waiting work in order; work that signals adds to the queue and
/// is run in the same pass. A failure drops what is left and passes on.
void run_waiting(SignalWave& w)
{
    while (!w.after.empty()) {
        std::function<void()> work = std::move(w.after.front());
        w.after.pop_front();
        try {
            work();
        } catch (...) {
            w.after.clear();
            throw;
        }
    }
}

}  // namespace

namespace detail {

void run_after_signal(std::function<void()> work)
{
    SignalWave& w = wave();
    w.after.push_back(std::move(work));
    if (w.depth == 0) run_waiting(w);
}

}  // namespace detail

void ValueBase::signal()
{
    // Copied: a dependent may stop depending while it is told.
    const std::vector<ValueBase*> dependents = m_dependents;
    SignalWave& w = wave();
    ++w.depth;
    try {
        for (ValueBase* dependent : dependents) {
            dependent->input_changed();
        }
    } catch (...) {
        --w.depth;
        throw;
    }
    if (--w.depth == 0) run_waiting(w);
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
