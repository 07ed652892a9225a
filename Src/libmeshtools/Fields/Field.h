#pragma once
// A value at every point of space, shared through std::shared_ptr. Changes are
// announced through the changed signal, which carries the field itself: a
// field must therefore be owned by a shared pointer when it changes
// (otherwise std::bad_weak_ptr is thrown).

#include <memory>

#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class Field : public std::enable_shared_from_this<Field>
{
public:
    typedef xgm::Signal<std::shared_ptr<Field>> ChangedSignal;

    virtual ~Field();

    virtual float GetScalar(const Wm4::Vector3f& vPoint) = 0;
    virtual Wm4::Vector3f& GetVector(Wm4::Vector3f& vOut, const Wm4::Vector3f& vPoint) = 0;
    virtual void GetRange(float& fMin, float& fMax) = 0;

    ChangedSignal& GetChangedSignal() { return m_sigChanged; }

protected:
    void EmitChanged();

private:
    ChangedSignal m_sigChanged;
};

}  // namespace fc
