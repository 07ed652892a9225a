/*
 * Keeps a quantity per model and turns those quantities into a cart total. Adding and removing are
 * quantity changes that go through SetQuantity, which also records a new model in m_lOrder, so the
 * map and the order list hold the same models. GetQuantity enters unknown models too, which is why
 * it is not const.
 */
#include "prx/services/ServiceCart.h"

#include "prx/services/PrintServicesMgr.h"
#include "prx/services/ServiceModel.h"

namespace prx {

ServiceCart* ServiceCart::Instance()
{
    static ServiceCart* s_pCart = new ServiceCart;
    return s_pCart;
}

void ServiceCart::Add(ServiceModel* pModel)
{
    SetQuantity(pModel, 1);
}

void ServiceCart::Remove(ServiceModel* pModel)
{
    SetQuantity(pModel, 0);
}

void ServiceCart::SetQuantity(ServiceModel* pModel, int nQuantity)
{
    if (!m_mQuantities.contains(pModel)) {
        m_lOrder.append(pModel);
    }
    m_mQuantities[pModel] = nQuantity;
    emit OnCartUpdated();
}

int ServiceCart::GetQuantity(ServiceModel* pModel)
{
    if (!m_mQuantities.contains(pModel)) {
        m_lOrder.append(pModel);
    }
    return m_mQuantities[pModel];
}

QList<QPair<ServiceModel*, int>> ServiceCart::GetEntries() const
{
    QList<QPair<ServiceModel*, int>> lEntries;
    lEntries.reserve(m_lOrder.size());
    for (ServiceModel* pModel : m_lOrder) {
        // value() reads without inserting, which a const method needs.
        lEntries.append(qMakePair(pModel, m_mQuantities.value(pModel)));
    }
    return lEntries;
}

void ServiceCart::Clear()
{
    m_mQuantities.clear();
    m_lOrder.clear();
    emit OnCartUpdated();
}

bool ServiceCart::IsEmpty() const
{
    int nSum = 0;
    for (int nQuantity : m_mQuantities) {
        nSum += nQuantity;
    }
    return nSum == 0;
}

int ServiceCart::GetTotal(double& dTotal)
{
    dTotal = 0.0;
    int nState = 0;
    // Two pieces at 5.0 followed by a model in state ePriceRequested return 0x10 with dTotal at
    // 10.0; later models still add their bits but no money.
    for (ServiceModel* pModel : PrintServicesMgr::Instance()->GetModels()) {
        const int nQuantity = GetQuantity(pModel);
        if (nQuantity == 0) {
            continue;
        }
        nState |= static_cast<int>(pModel->GetCostError());
        if (nState == 0) {
            dTotal += nQuantity * pModel->m_dPrice;
        }
    }
    return nState;
}

}  // namespace prx
