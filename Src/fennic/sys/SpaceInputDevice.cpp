/*
 * Turns the driver's queued motion and button events into calls of two static signals. Initialize
 * asks the backend for a connection and puts a socket notifier on its descriptor; when that fires,
 * HandleDeviceEvents drains the queue through PollEvent and emits a signal for each motion or
 * button press. The backend can be swapped through SetBackend, which resets the connection state
 * first, so Initialize has to run again before events flow.
 */
#include "sys/SpaceInputDevice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <spnav.h>

#include "sys/fcLog.h"

namespace {

const double TranslationScale = 0.00008;
const double RotationScale = 0.00005;

class SpnavBackend : public fc::ISpaceDeviceBackend
{
public:
    ~SpnavBackend() override
    {
        if (m_bOpen) {
            spnav_close();
        }
    }

    bool Initialize(const std::string& sApplicationName) override
    {
        // Reset keeps the backend, so a later Initialize can find the connection still open and
        // reuses it rather than opening a second one.
        if (!m_bOpen) {
            m_bOpen = spnav_open() == 0;
            if (m_bOpen) {
                spnav_client_name(sApplicationName.c_str());
            }
        }
        return m_bOpen;
    }

    int GetDescriptor() override { return m_bOpen ? spnav_fd() : -1; }

    bool PollEvent(fc::SpaceDeviceEvent& event) override
    {
        spnav_event raw;
        if (!m_bOpen || spnav_poll_event(&raw) == 0) {
            return false;
        }
        // Clears what the previous event left. A button release or an unknown event stays Other
        // yet answers true, so the caller's loop goes on to the events behind it.
        event = fc::SpaceDeviceEvent();
        if (raw.type == SPNAV_EVENT_MOTION) {
            event.nType = fc::SpaceDeviceEvent::Motion;
            const int vAxes[6] = {raw.motion.x, raw.motion.y, raw.motion.z, raw.motion.rx, raw.motion.ry, raw.motion.rz};
            std::copy(vAxes, vAxes + 6, event.vAxes);
        } else if (raw.type == SPNAV_EVENT_BUTTON && raw.button.press != 0) {
            event.nType = fc::SpaceDeviceEvent::Button;
        }
        return true;
    }

private:
    bool m_bOpen = false;
};

}  // namespace

SpaceInputDevice::SpaceInputDevice() : m_pBackend(std::make_unique<SpnavBackend>()) {}

SpaceInputDevice::~SpaceInputDevice() = default;

SpaceInputDevice* SpaceInputDevice::GetInstance()
{
    static SpaceInputDevice* s_pDevice = new SpaceInputDevice;
    return s_pDevice;
}

SpaceInputDevice::MotionSignalType& SpaceInputDevice::MotionSignal()
{
    static MotionSignalType s_Signal;
    return s_Signal;
}

SpaceInputDevice::ButtonSignalType& SpaceInputDevice::ButtonSignal()
{
    static ButtonSignalType s_Signal;
    return s_Signal;
}

void SpaceInputDevice::SetBackend(std::unique_ptr<fc::ISpaceDeviceBackend> pBackend)
{
    Reset();
    m_pBackend = pBackend != nullptr ? std::move(pBackend) : std::make_unique<SpnavBackend>();
}

void SpaceInputDevice::Reset()
{
    // The notifier goes first: SetBackend destroys the old backend right after this, and that
    // closes the descriptor being watched.
    m_pNotifier.reset();
    m_bEnabled = false;
    m_bInitialized = false;
}

void SpaceInputDevice::Initialize(WId /*nWindow*/)
{
    if (m_bInitialized) {
        return;
    }
    // Set before the attempt, so a failed connection is not tried again until Reset.
    m_bInitialized = true;
    const QString sApplication = QCoreApplication::instance() != nullptr
                                     ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                     : QStringLiteral("Fennic");
    m_bEnabled = m_pBackend->Initialize(sApplication.toStdString());
    if (!m_bEnabled) {
        return;
    }
    const int nDescriptor = m_pBackend->GetDescriptor();
    // Without a descriptor or an application object there is no notifier, and events are read only
    // when HandleDeviceEvents is called directly.
    if (nDescriptor >= 0 && QCoreApplication::instance() != nullptr) {
        m_pNotifier = std::make_unique<QSocketNotifier>(nDescriptor, QSocketNotifier::Read);
        QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { HandleDeviceEvents(); });
    }
}

bool SpaceInputDevice::HandleDeviceEvents()
{
    if (!m_bEnabled) {
        return false;
    }
    bool bAny = false;
    fc::SpaceDeviceEvent event;
    while (m_pBackend->PollEvent(event)) {
        bAny = true;
        if (event.nType == fc::SpaceDeviceEvent::Button) {
            ButtonSignal().Emit();
        } else if (event.nType == fc::SpaceDeviceEvent::Motion) {
            const int* a = event.vAxes;
            // A count of 100 on all six axes gives 0.008, -0.008, 0.008, 0.005, -0.005, 0.005. The
            // negated axes are widened first because negating the smallest int would overflow.
            MotionSignal().Emit(static_cast<double>(a[0]) * TranslationScale,
                                static_cast<double>(-static_cast<long long>(a[1])) * TranslationScale,
                                static_cast<double>(a[2]) * TranslationScale,
                                static_cast<double>(a[3]) * RotationScale,
                                static_cast<double>(-static_cast<long long>(a[4])) * RotationScale,
                                static_cast<double>(a[5]) * RotationScale);
        }
    }
    return bAny;
}
