#include "Facade.h"

#include <memory>

#include "LocalController.h"
#include "String.h"
#include "Waypoint.h"

namespace Vorlog {

namespace {

std::unique_ptr<Controller>& TheController()
{
    static std::unique_ptr<Controller> s_pController;
    return s_pController;
}

// The controller when the library is initialized, else null.
Controller* Initialized()
{
    Controller* pController = TheController().get();
    return pController != nullptr && pController->isInitialized() ? pController : nullptr;
}

}  // namespace

Error Facade::initialize()
{
    std::unique_ptr<Controller>& pController = TheController();
    if (pController == nullptr) {
        pController = std::make_unique<LocalController>();
    }
    return pController->initialize();
}

Error Facade::cleanup()
{
    std::unique_ptr<Controller>& pController = TheController();
    if (pController == nullptr) {
        return NotInitialized;
    }
    const Error result = pController->uninitialize();
    pController.reset();
    return result;
}

bool Facade::isInitialized()
{
    return Initialized() != nullptr;
}

bool Facade::canStartCapture()
{
    return Initialized() != nullptr && Initialized()->isReady();
}

bool Facade::canStopCapture()
{
    return TheController() != nullptr && TheController()->isRecording();
}

bool Facade::canPauseCapture()
{
    return TheController() != nullptr && TheController()->isRecording() && !TheController()->isPaused();
}

bool Facade::canResumeCapture()
{
    return TheController() != nullptr && TheController()->isPaused();
}

bool Facade::isCapturing()
{
    return TheController() != nullptr && TheController()->isRecording();
}

bool Facade::isCapturePaused()
{
    return TheController() != nullptr && TheController()->isPaused();
}

Error Facade::startCapture()
{
    Controller* pController = Initialized();
    return pController != nullptr ? pController->startRecording() : NotInitialized;
}

Error Facade::stopCapture()
{
    Controller* pController = Initialized();
    return pController != nullptr ? pController->stopRecording() : NotInitialized;
}

Error Facade::pauseCapture()
{
    Controller* pController = Initialized();
    return pController != nullptr ? pController->pauseRecording() : NotInitialized;
}

Error Facade::resumeCapture()
{
    Controller* pController = Initialized();
    return pController != nullptr ? pController->resumeRecording() : NotInitialized;
}

Error Facade::showUtility()
{
    return TheController() != nullptr ? TheController()->showRecorder() : NotInitialized;
}

Error Facade::openFAQ()
{
    return TheController() != nullptr ? TheController()->openFAQ() : NotInitialized;
}

Error Facade::openWebsite()
{
    return TheController() != nullptr ? TheController()->openWebsite() : NotInitialized;
}

Error Facade::addObserver(FacadeObserver* pObserver)
{
    return TheController() != nullptr ? TheController()->addObserver(pObserver) : NotInitialized;
}

Error Facade::removeObserver(FacadeObserver* pObserver)
{
    return TheController() != nullptr ? TheController()->removeObserver(pObserver) : NotInitialized;
}

std::uint64_t Facade::currentTime()
{
    Controller* pController = Initialized();
    return pController != nullptr ? pController->currentTime() : 0;
}

std::uint32_t Facade::elapsedTimeSince(std::uint64_t nTick)
{
    Controller* pController = Initialized();
    return pController != nullptr ? pController->elapsedTimeSince(nTick) : 0;
}

Waypoint* Facade::createWaypoint(const String& category)
{
    return new Waypoint(category, currentTime());
}

Error Facade::waypointReached(Waypoint* pWaypoint)
{
    Controller* pController = Initialized();
    Error result = NotInitialized;
    if (pController != nullptr) {
        result = pWaypoint != nullptr ? pController->reportWaypoint(pWaypoint) : InvalidArgument;
    }
    if (pWaypoint != nullptr) {
        pWaypoint->destroy();
    }
    return result;
}

}  // namespace Vorlog
