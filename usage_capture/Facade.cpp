#include "Facade.h"

#include <QDesktopServices>
#include <QUrl>

#include <ctime>
#include <memory>

#include "Controller.h"
#include "String.h"
#include "Waypoint.h"

namespace Vorlog {

namespace {

std::unique_ptr<Controller>& TheController()
{
    static std::unique_ptr<Controller> s_pController;
    return s_pController;
}

}  // namespace

const char* Facade::recorderSocketName()
{
    return "VorlogRecorder";
}

const char* Facade::downloadPage()
{
    return "https://www.vorlog.example/download";
}

Error Facade::initialize()
{
    std::unique_ptr<Controller>& pController = TheController();
    if (pController == nullptr) {
        pController = std::make_unique<Controller>();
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
    return TheController() != nullptr && TheController()->isInitialized();
}

Error Facade::showUtility()
{
    std::unique_ptr<Controller>& pController = TheController();
    if (pController == nullptr) {
        return NotInitialized;
    }
    if (pController->isInitialized()) {
        return pController->sendActionWithProcess("show-window");
    }
    return QDesktopServices::openUrl(QUrl(QLatin1String(downloadPage()))) ? Ok : OperationFailed;
}

std::uint64_t Facade::currentTime()
{
    if (!isInitialized()) {
        return 0;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto nMilliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(nMilliseconds);
}

Waypoint* Facade::createWaypoint(const String& category)
{
    return new Waypoint(category, currentTime());
}

}  // namespace Vorlog
