#include "quill/Listen.h"

namespace quill {

namespace {

/// Clears the running computation for the scope, so that what a routine
/// reads is not taken for an input of a computation that signalled.
class OutsideComputation
{
public:
    OutsideComputation() : m_previous(Action::current()) { Action::current() = nullptr; }
    ~OutsideComputation() { Action::current() = m_previous; }
    OutsideComputation(const OutsideComputation&) = delete;
    OutsideComputation& operator=(const OutsideComputation&) = delete;

private:
    Action* m_previous;
};

}  // namespace

Listen::Listen(ValueBase& value, std::function<void()> routine) : Action(this), m_routine(std::move(routine))
{
    const Executing scope(*this);
    value.pull();
}

Listen::~Listen() { *m_alive = false; }

void Listen::input_changed()
{
    if (m_running || !m_routine) return;
    const std::shared_ptr<bool> alive = m_alive;
    detail::run_after_signal([this, alive] {
        if (*alive) run();
    });
}

void Listen::run()
{
    if (m_running) return;
    const OutsideComputation outside;
    m_running = true;
    try {
        m_routine();
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
}

Ref<Listen> listen(ValueBase& value, std::function<void()> routine)
{
    return make_ref<Listen>(value, std::move(routine));
}

}  // namespace quill
