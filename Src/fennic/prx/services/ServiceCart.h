#pragma once
// The one shopping cart of the online print services: a quantity per service
// model. The manager fills it with every model at quantity 1; the cart
// dialog and the print panel change quantities; the services read them
// when they build their online order. Every call that changes quantities
// emits OnCartUpdated once, afterwards, even when nothing changed. UI thread
// only.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>

namespace prx {

class ServiceModel;

class ServiceCart : public QObject
{
    Q_OBJECT
public:
    /// Made on the first call, never destroyed.
    static ServiceCart* Instance();

    /// Quantity 1.
    void Add(ServiceModel* pModel);
    /// Quantity 0; the entry stays.
    void Remove(ServiceModel* pModel);
    void SetQuantity(ServiceModel* pModel, int nQuantity);
    /// A model not in the cart is entered with 0 (no signal).
    int GetQuantity(ServiceModel* pModel);
    QMap<ServiceModel*, int> GetQuantities() const { return m_mQuantities; }
    /// The entries (quantity 0 included) in the order their models entered
    /// the cart: the manager fills it in its model order, so the cart dialog
    /// and the order list the models as the manager does, not by address.
    QList<QPair<ServiceModel*, int>> GetEntries() const;
    void Clear();
    /// The quantities add up to 0.
    bool IsEmpty() const;
    /// Walks the manager's models in order: each one with a quantity ORs its
    /// cost state into the returned word, and adds quantity times price to
    /// the total only while the word is still 0. The total counts only when
    /// the word is 0.
    int GetTotal(double& dTotal);

signals:
    void OnCartUpdated();

private:
    ServiceCart() = default;

    QMap<ServiceModel*, int> m_mQuantities;
    QList<ServiceModel*> m_lOrder;  ///< the keys of m_mQuantities as they entered
};

}  // namespace prx
