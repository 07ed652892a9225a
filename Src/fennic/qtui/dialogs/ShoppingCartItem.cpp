#include "qtui/dialogs/ShoppingCartItem.h"

#include <QDoubleSpinBox>

#include "qtui/widgets/TypedNumbers.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

#include "prx/services/IMaterial.h"
#include "prx/services/ServiceCart.h"
#include "prx/services/ServiceModel.h"
#include "qtui/dialogs/MeshSOGLWidget.h"
#include "qtui/dialogs/PrintServiceStyle.h"
#include "sys/UIStyle.h"

namespace {

// Names longer than this are cut and end in "...".
constexpr int kCartRowNameLength = 16;

QString CartRowSpinnerStyle()
{
    return QStringLiteral(
        "QDoubleSpinBox { border-image: url(:/spinner_text_entry.png) 0 0 0 32 stretch stretch; width: 48px; "
        "height: 16px; padding-left: 1px; } "
        "QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 16px; "
        "border-image: url(:/none.png); } "
        "QDoubleSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 16px; "
        "border-image: url(:/none.png); } "
        "QDoubleSpinBox::up-arrow { image: url(:/increase_normal.png); width: 16px; height: 7px; } "
        "QDoubleSpinBox::up-arrow:hover { image: url(:/increase_active.png); } "
        "QDoubleSpinBox::down-arrow { image: url(:/decrease_normal.png); width: 16px; height: 7px; } "
        "QDoubleSpinBox::down-arrow:hover { image: url(:/decrease_active.png); }");
}

// A caption of the row's three lines ("Name :", ...).
QLabel* CartRowCaption(const QString& sText, const char* pName)
{
    auto* pLabel = new QLabel(sText);
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pLabel->setMinimumSize(70, 27);
    pLabel->setMaximumWidth(80);
    return pLabel;
}

// The value beside a caption.
QLabel* CartRowValue(const QString& sPlaceholder, const char* pName)
{
    auto* pLabel = new QLabel(sPlaceholder);
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pLabel->setMinimumWidth(160);
    pLabel->setMaximumWidth(170);
    return pLabel;
}

// A price column: unit price or subtotal.
QLabel* CartRowPrice(const char* pName)
{
    auto* pLabel = new QLabel(QStringLiteral("$100.00"));
    pLabel->setObjectName(QLatin1String(pName));
    pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pLabel->setMinimumSize(75, 30);
    pLabel->setAlignment(Qt::AlignCenter);
    return pLabel;
}

QString CartRowMoney(double dValue)
{
    return QStringLiteral("$") + QString::number(dValue, 'f', 2);
}

}  // namespace

ShoppingCartItem::ShoppingCartItem(prx::ServiceModel* pModel) : m_pModel(pModel)
{
    const int nQuantity = prx::ServiceCart::Instance()->GetQuantity(m_pModel);
    setContentsMargins(0, 0, 10, 0);
    BuildForm();

    m_pThumbnail = new MeshSOGLWidget(mModelImageLabel);
    m_pThumbnail->setObjectName(QStringLiteral("mModelThumbnail"));
    m_pThumbnail->SetServiceModel(m_pModel);
    m_pThumbnail->resize(100, 100);
    mModelImageLabel->resize(100, 100);

    // A model priced before it got a material cannot be in the cart through
    // the panel, but a row must not fail on one.
    mMaterialLabel->setText(m_pModel != nullptr && m_pModel->m_pMaterial != nullptr ? m_pModel->m_pMaterial->GetName()
                                                                                    : tr("none"));
    // Any quantity but the spinner's first value passes once through
    // OnQuatityUpdated, which writes the same quantity back.
    mQuantitySpinner->setValue(nQuantity);

    // Every text of the row at 12 pixels, the captions bold.
    QFont font = UIStyle::GetInstance()->GetSmallFont();
    font.setPixelSize(12);
    setFont(font);
    font.setBold(true);
    for (const char* pCaption : {"label_2", "label_3", "label_4"}) {
        findChild<QLabel*>(QLatin1String(pCaption))->setFont(font);
    }

    if (m_pModel != nullptr) {
        connect(m_pModel, SIGNAL(OnModelPriceUpdated()), this, SLOT(OnModelPriceUpdated()));
        connect(m_pModel, SIGNAL(OnModelDimensionsUpdated()), this, SLOT(OnModelDimensionsUpdated()));
    }
    OnModelPriceUpdated();
    OnModelDimensionsUpdated();
}

void ShoppingCartItem::BuildForm()
{
    setObjectName(QStringLiteral("ShoppingCartItem"));
    setWindowTitle(QStringLiteral("Form"));
    resize(685, 130);
    setMinimumSize(680, 130);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStyleSheet(prx::PrintServicePaletteStyle());

    auto* pRow = new QHBoxLayout(this);
    pRow->setObjectName(QStringLiteral("horizontalLayout"));
    pRow->setSpacing(10);

    mModelImageLabel = new QWidget;
    mModelImageLabel->setObjectName(QStringLiteral("mModelImageLabel"));
    mModelImageLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mModelImageLabel->setMinimumSize(100, 100);
    pRow->addWidget(mModelImageLabel);

    auto* pLines = new QVBoxLayout;
    pLines->setObjectName(QStringLiteral("verticalLayout"));
    pLines->setAlignment(Qt::AlignTop);
    pLines->setContentsMargins(2, 0, 0, 0);
    mModelNameLabel = CartRowValue(QStringLiteral("name of the model"), "mModelNameLabel");
    mMaterialLabel = CartRowValue(QStringLiteral("material"), "mMaterialLabel");
    mSizeLabel = CartRowValue(QStringLiteral("size"), "mSizeLabel");
    const struct
    {
        const char* pLayout;
        const char* pCaptionName;
        QString sCaption;
        QLabel* pValue;
    } lines[] = {{"horizontalLayout_2", "label_2", tr("Name :"), mModelNameLabel},
                 {"horizontalLayout_3", "label_3", tr("Material :"), mMaterialLabel},
                 {"horizontalLayout_4", "label_4", tr("Size (mm) :"), mSizeLabel}};
    for (const auto& line : lines) {
        auto* pLine = new QHBoxLayout;
        pLine->setObjectName(QLatin1String(line.pLayout));
        pLine->setSpacing(2);
        pLine->addWidget(CartRowCaption(line.sCaption, line.pCaptionName));
        pLine->addWidget(line.pValue);
        pLines->addLayout(pLine);
    }
    pRow->addLayout(pLines);

    mUnitPriceLabel = CartRowPrice("mUnitPriceLabel");
    pRow->addWidget(mUnitPriceLabel);

    mQuantitySpinner = new QTypedDoubleSpinBox;
    mQuantitySpinner->setObjectName(QStringLiteral("mQuantitySpinner"));
    mQuantitySpinner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mQuantitySpinner->setMinimumWidth(50);
    mQuantitySpinner->setAlignment(Qt::AlignCenter);
    // At no decimals the toolkit's maximum 99.99 becomes 100.
    mQuantitySpinner->setDecimals(0);
    mQuantitySpinner->setMinimum(1.0);
    mQuantitySpinner->setStyleSheet(CartRowSpinnerStyle());
    pRow->addWidget(mQuantitySpinner);

    mSubtotalLabel = CartRowPrice("mSubtotalLabel");
    pRow->addWidget(mSubtotalLabel);

    mRemoveButton = new QPushButton(tr("Remove"));
    mRemoveButton->setObjectName(QStringLiteral("mRemoveButton"));
    mRemoveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mRemoveButton->setMinimumSize(75, 30);
    mRemoveButton->setStyleSheet(prx::PrintServiceButtonStyle());
    pRow->addWidget(mRemoveButton);

    connect(mRemoveButton, SIGNAL(clicked()), this, SLOT(OnRemoved()));
    connect(mQuantitySpinner, SIGNAL(valueChanged(double)), this, SLOT(OnQuatityUpdated(double)));
}

void ShoppingCartItem::OnRemoved()
{
    prx::ServiceCart::Instance()->Remove(m_pModel);
}

void ShoppingCartItem::OnModelPriceUpdated()
{
    if (m_pModel == nullptr) {
        return;
    }
    const uint32_t s = static_cast<uint32_t>(m_pModel->m_eCostError);
    const double p = m_pModel->m_dPrice;
    if ((s & prx::ServiceModel::eModelTooBig) != 0 || (s & prx::ServiceModel::ePriceUnavailable) != 0 ||
        (s & prx::ServiceModel::eModelNeedsRepair) != 0) {
        mUnitPriceLabel->setText(tr("error..."));
        mSubtotalLabel->setText(tr("error..."));
    } else if (s == prx::ServiceModel::ePriceRequested) {
        mUnitPriceLabel->setText(tr("updating..."));
        mSubtotalLabel->setText(tr("updating..."));
    } else if (s == prx::ServiceModel::eNoError) {
        mUnitPriceLabel->setText(CartRowMoney(p));
        mSubtotalLabel->setText(CartRowMoney(prx::ServiceCart::Instance()->GetQuantity(m_pModel) * p));
    }

    QString sMarkers;
    if ((s & prx::ServiceModel::eModelNeedsRepair) != 0) {
        sMarkers += QLatin1Char('^');
    }
    if ((s & prx::ServiceModel::eModelTooBig) != 0) {
        sMarkers += QLatin1Char('#');
    }
    QString sName = m_pModel->GetName();
    if (sName.length() > kCartRowNameLength) {
        sName = sName.left(kCartRowNameLength) + QStringLiteral("...");
    }
    if (sMarkers.isEmpty()) {
        mModelNameLabel->setStyleSheet(QStringLiteral("QLabel { background-color: #ede8e4; color : #6b6864; }"));
        mModelNameLabel->setText(sName);
    } else {
        mModelNameLabel->setStyleSheet(QStringLiteral("QLabel { background-color: #ede8e4; color : red; }"));
        mModelNameLabel->setText(sMarkers + QLatin1Char(' ') + sName);
    }
}

void ShoppingCartItem::OnModelDimensionsUpdated()
{
    if (m_pModel == nullptr) {
        return;
    }
    if (m_pModel->m_dSizeX == -1.0) {
        mSizeLabel->setText(tr("updating..."));
        return;
    }
    QStringList lSizes;
    for (double dSize : {m_pModel->m_dSizeX, m_pModel->m_dSizeY, m_pModel->m_dSizeZ}) {
        lSizes.append(QString::number(std::ceil(dSize), 'g', 6));
    }
    mSizeLabel->setText(lSizes.join(QLatin1Char('x')));
}

void ShoppingCartItem::OnQuatityUpdated(double value)
{
    prx::ServiceCart::Instance()->SetQuantity(m_pModel, static_cast<int>(std::trunc(value)));
    OnModelPriceUpdated();
}
