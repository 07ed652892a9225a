#pragma once
// Silences OpenMesh's process-wide log, error and output streams for a scope
// (a refused face or a reader's complaint would otherwise be printed) and
// switches back on, however the scope is left, those that were on. The
// streams belong to the whole process: one lock serialises such scopes, so
// that two threads cannot save each other's "off" and leave the streams off
// for good.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/System/omstream.hh>

#include <mutex>

namespace quillfab {
namespace detail {

class quiet_openmesh
{
public:
    quiet_openmesh() : m_lock(mutex())
    {
        for (int i = 0; i < 3; ++i) {
            m_was_enabled[i] = stream(i).is_enabled();
            stream(i).disable();
        }
    }
    ~quiet_openmesh()
    {
        for (int i = 0; i < 3; ++i)
            if (m_was_enabled[i]) stream(i).enable();
    }
    quiet_openmesh(const quiet_openmesh&) = delete;
    quiet_openmesh& operator=(const quiet_openmesh&) = delete;

private:
    static std::recursive_mutex& mutex()
    {
        static std::recursive_mutex m;
        return m;
    }
    static OpenMesh::mostream& stream(int i) { return i == 0 ? omlog() : i == 1 ? omerr() : omout(); }

    std::lock_guard<std::recursive_mutex> m_lock;
    bool m_was_enabled[3];
};

}  // namespace detail
}  // namespace quillfab
