#pragma once
// The 3D mouse: a six-axis controller that flies the camera. The device is
// reached through its driver's client library (libspnav, which talks to the
// spacenavd daemon); without the daemon or a device the 3D mouse is simply
// off and nothing is shown. Motion counts are scaled (translation x 8e-5,
// rotation x 5e-5, Ty and Ry negated) and published with the button presses
// through two process-wide signals, emitted on the UI thread when the
// device's connection has data.

#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace fc {

// One decoded device event.
struct SpaceDeviceEvent
{
    enum Type
    {
        Other = 0,
        Button = 1,
        Motion = 2
    };
    int nType = Other;
    // Tx, Ty, Tz, Rx, Ry, Rz in device counts.
    int vAxes[6] = {0, 0, 0, 0, 0, 0};
};

// The driver's client library (replaced in tests).
class ISpaceDeviceBackend
{
public:
    virtual ~ISpaceDeviceBackend() = default;
    // Connects to the driver; false when there is none.
    virtual bool Initialize(const std::string& sApplicationName) = 0;
    // The connection's file descriptor to watch, -1 when there is none.
    virtual int GetDescriptor() = 0;
    // The next pending event; false when none is pending.
    virtual bool PollEvent(SpaceDeviceEvent& event) = 0;
};

// A list of plain callbacks.
template <typename... Args>
class SpaceSignal
{
public:
    using Slot = std::function<void(Args...)>;
    void Connect(Slot slot) { m_vSlots.push_back(std::move(slot)); }
    void DisconnectAll() { m_vSlots.clear(); }
    void Emit(Args... args) const
    {
        for (const Slot& slot : m_vSlots) {
            slot(args...);
        }
    }

private:
    std::vector<Slot> m_vSlots;
};

}  // namespace fc

class SpaceInputDevice
{
public:
    using MotionSignalType = fc::SpaceSignal<double, double, double, double, double, double>;
    using ButtonSignalType = fc::SpaceSignal<>;

    static SpaceInputDevice* GetInstance();

    // Connects to the driver for the main window (called once by start-up).
    void Initialize(WId nWindow);
    bool IsEnabled() const { return m_bEnabled; }

    // Reads every pending event and emits its signal; answers whether any
    // event was read. Runs when the connection has data.
    bool HandleDeviceEvents();

    static MotionSignalType& MotionSignal();
    static ButtonSignalType& ButtonSignal();

    // The backend used by the next Initialize (tests); null restores libspnav.
    void SetBackend(std::unique_ptr<fc::ISpaceDeviceBackend> pBackend);
    // Forgets the connection (tests).
    void Reset();

private:
    SpaceInputDevice();
    ~SpaceInputDevice();

    std::unique_ptr<fc::ISpaceDeviceBackend> m_pBackend;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bEnabled = false;
    bool m_bInitialized = false;
};
