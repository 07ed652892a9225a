#pragma once
// The shopping cart of the online print services, shown before an order
// goes to the active service: a row per model in the cart with a quantity
// (ShoppingCartItem), the service's name, the amount payable or why there is
// none, and the buttons Order and Close. Order hands the models to the active
// service through the print-services manager, whose send-progress dialog
// then takes over. One dialog for the process, made on first use without a
// parent and never destroyed; the print panel populates it and runs it
// modally. UI thread.

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;
class QHBoxLayout;
class ShoppingCartItem;

class ShoppingCartDialog : public QDialog
{
    Q_OBJECT
public:
    static ShoppingCartDialog* GetInstance();

    /// Rebuilds the rows from the cart (one per model with a quantity, in
    /// the cart's order) and refreshes the service's name, the header and
    /// the amount. Order is disabled while no service is active.
    void Populate();
    /// Writes the amount payable and its notes from the cart's total and
    /// cost state; true when no model of the cart has a cost problem.
    bool UpdateAmountPayable();

    /// The rows shown, in display order.
    QList<ShoppingCartItem*> GetRows() const { return m_lRows; }

public slots:
    /// Drops the rows whose model's quantity became 0, then refreshes the
    /// header and the amount.
    void OnCartUpdated();
    /// Sends the cart to the active service when it has no cost problem;
    /// otherwise the notes turn red and the dialog stays.
    void OnOrder();

protected:
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    ShoppingCartDialog();
    void BuildForm();
    /// Header and what shows for the number of rows.
    void ShowRowCount();

    QList<ShoppingCartItem*> m_lRows;
    QLabel* mBannelLabel = nullptr;
    QLabel* mServiceProviderLabel = nullptr;
    QScrollArea* mItemsListWidget = nullptr;
    QLabel* mEmptyCartLabel = nullptr;
    QLabel* mAmountLabel = nullptr;
    QLabel* mInformationLabel = nullptr;
    QPushButton* mOrderPushButton = nullptr;
    QPushButton* mClosePushButton = nullptr;
    QHBoxLayout* m_pButtonLayout = nullptr;
};
