#pragma once
// One row of the shopping cart dialog: a model in the print-service cart
// with its turning thumbnail, name, material and size, unit price, a
// quantity spinner, the subtotal and a Remove button. The row follows the
// model's own price and size signals and writes quantity changes and the
// removal straight into the cart. The model belongs to the print-services
// manager; once the cart has dropped it the row only serves as its key.
// UI thread.

#include <QWidget>

class MeshSOGLWidget;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace prx {
class ServiceModel;
}

class ShoppingCartItem : public QWidget
{
    Q_OBJECT
public:
    /// The row for a model in the cart, without a parent: the dialog puts it
    /// into its list. The spinner shows the cart's quantity.
    explicit ShoppingCartItem(prx::ServiceModel* pModel);

    prx::ServiceModel* GetModel() const { return m_pModel; }
    MeshSOGLWidget* GetThumbnail() const { return m_pThumbnail; }

public slots:
    /// Takes the model out of the cart (quantity 0); the dialog then drops
    /// this row.
    void OnRemoved();
    /// Price labels from the cost state, the name with its markers.
    void OnModelPriceUpdated();
    /// "updating..." until the model is measured, else the sizes rounded up.
    void OnModelDimensionsUpdated();
    /// The cart's quantity becomes the value cut to a whole number.
    void OnQuatityUpdated(double value);

private:
    void BuildForm();

    prx::ServiceModel* m_pModel;
    MeshSOGLWidget* m_pThumbnail = nullptr;
    QWidget* mModelImageLabel = nullptr;
    QLabel* mModelNameLabel = nullptr;
    QLabel* mMaterialLabel = nullptr;
    QLabel* mSizeLabel = nullptr;
    QLabel* mUnitPriceLabel = nullptr;
    QDoubleSpinBox* mQuantitySpinner = nullptr;
    QLabel* mSubtotalLabel = nullptr;
    QPushButton* mRemoveButton = nullptr;
};
