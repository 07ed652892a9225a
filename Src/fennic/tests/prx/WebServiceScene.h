#pragma once
// The print tool's scene with one real web print service (the others not
// made), its send-progress dialog recorded, and boxes put on the bed and
// priced through the manager as the print tool does.

#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "PrintServiceFakes.h"
#include "PrintServicesScene.h"
#include "RecordingProgressDialog.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "prx/services/IPrintService.h"
#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceModel.h"

namespace prx {
namespace test {

template <class Service>
class WebServiceScene : public PrintServicesScene
{
protected:
    explicit WebServiceScene(const char* pName) : m_sName(QLatin1String(pName)) {}

    void SetUp() override
    {
        PrintServicesScene::SetUp();
        PrintServicesMgr::SetServiceFactory(m_sName, []() -> IPrintService* { return new Service; });
        PrintServicesMgr::SetProgressDialogFactory([this](IPrintService*) -> QObject* {
            m_pDialog = new fc::test::RecordingProgressDialog;
            return m_pDialog;
        });
    }
    void TearDown() override
    {
        PrintServicesScene::TearDown();
        PrintServicesMgr::SetServiceFactory(m_sName, nullptr);
        PrintServicesMgr::SetProgressDialogFactory(nullptr);
    }

    static PrintServicesMgr* Mgr() { return PrintServicesMgr::Instance(); }
    static Service* TheService()
    {
        for (IPrintService* pService : Mgr()->GetServices()) {
            if (auto* pFound = qobject_cast<Service*>(pService)) {
                return pFound;
            }
        }
        return nullptr;
    }
    // The service active, once its materials are listed.
    void Activate()
    {
        Mgr()->SetActiveServiceByName(m_sName);
        ASSERT_NE(TheService(), nullptr);
        ASSERT_TRUE(fc::test::ProcessEventsUntil([] { return !TheService()->GetMaterials().isEmpty(); }));
    }
    // Boxes of 20 mm under the names on the bed, the print tool started and
    // the service active; the models once each has its answer.
    QList<ServiceModel*> PriceBoxes(const std::vector<std::wstring>& vNames)
    {
        for (size_t i = 0; i < vNames.size(); ++i) {
            const float x = 30.0f * static_cast<float>(i);
            std::shared_ptr<fc::MeshSO> pObject = Add(Wm4::Vector3f(x, 0, 0), Wm4::Vector3f(x + 20, 20, 20));
            EXPECT_TRUE(Scene().SetObjectName(pObject, vNames[i], false));
        }
        EXPECT_NE(Start(), nullptr);
        Activate();
        const QList<ServiceModel*> lModels = Mgr()->GetModels();
        EXPECT_EQ(lModels.size(), static_cast<int>(vNames.size()));
        EXPECT_TRUE(fc::test::ProcessEventsUntil([&] {
            for (ServiceModel* pModel : lModels) {
                const ServiceModel::ECostError eState = pModel->GetCostError();
                if (eState == ServiceModel::ePriceReset || eState == ServiceModel::ePriceRequested) {
                    return false;
                }
            }
            return true;
        }));
        return lModels;
    }

    QString m_sName;
    fc::test::RecordingProgressDialog* m_pDialog = nullptr;
};

}  // namespace test
}  // namespace prx
