#include "Facade.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>

#include "Controller.h"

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

}  // namespace Vorlog
