#pragma once
// Listeners and property links over the reactive values. A listener runs a
// routine each time the value it watches is set to a new value, signalled,
// or (for a computed value) goes stale; it runs inside the change, once the
// change has made stale every computed value it reaches (so that what the
// routine reads is never an old result), before the setting call returns,
// and ends when its handle is released. A property link keeps two
// properties equal in both directions: a change of either sets the other,
// and because setting an equal value changes nothing, the link never echoes.

#include "quill/Reactive.h"
#include "quill/Ref.h"

#include <functional>
#include <memory>

namespace quill {

class Listen : public ValueBase, public Action
{
public:
    /// Watches `value` (reading it once, which brings a computed value up to
    /// date); `routine` runs after each later change while this lives.
    Listen(ValueBase& value, std::function<void()> routine);
    ~Listen() override;

    const std::type_info& type() const override { return typeid(void); }
    void update() override {}

protected:
    void input_changed() override;

private:
    void run();

    std::function<void()> m_routine;
    // A change made by the routine itself (a computed value brought up to
    // date, say) does not run it again.
    bool m_running = false;
    // False once the listener is gone, for a run still waiting.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// A listener on `value` that runs `routine`.
Ref<Listen> listen(ValueBase& value, std::function<void()> routine);

/// Two properties of one type kept equal: each change of either is copied to
/// the other. Neither is set when the link is made.
template <class T>
class PropLink : public Object
{
public:
    PropLink(Prop<T>& a, Prop<T>& b)
        : m_a_to_b(make_ref<Listen>(a, [&a, &b] { b.set(a.get()); })),
          m_b_to_a(make_ref<Listen>(b, [&a, &b] { a.set(b.get()); }))
    {
    }

private:
    Ref<Listen> m_a_to_b;
    Ref<Listen> m_b_to_a;
};

namespace detail {

/// Runs `work` when the outermost signal running on this thread has told
/// every value it reaches; at once when no signal is running.
void run_after_signal(std::function<void()> work);

}  // namespace detail

template <class T>
Ref<PropLink<T>> link(Prop<T>& a, Prop<T>& b)
{
    return make_ref<PropLink<T>>(a, b);
}

}  // namespace quill
