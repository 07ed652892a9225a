#pragma once
// The print tool's scene (PrintToolScene.h) as the print services see it:
// they find the print tool through this scene's tool manager, and the
// services manager with its models is discarded after each test.

#include <QCoreApplication>
#include <QEvent>

#include "PrintToolScene.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/PrintToolAccess.h"

namespace prx {
namespace test {

class PrintServicesScene : public PrintToolScene
{
protected:
    void SetUp() override
    {
        PrintToolScene::SetUp();
        PrintServicesMgr::DiscardInstance();
        SetPrintToolManagerSource([this] { return Manager(); });
    }
    void TearDown() override
    {
        PrintServicesMgr::DiscardInstance();
        // Models dropped from the bed go once control is back in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetPrintToolManagerSource(nullptr);
        PrintToolScene::TearDown();
    }
};

}  // namespace test
}  // namespace prx
