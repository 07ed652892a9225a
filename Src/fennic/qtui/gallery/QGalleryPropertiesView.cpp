/*
 * Builds the gallery's side bar once, with tool buttons, a guest row and four category rows, and
 * later switches it between a narrow and a wide form. The constructor collects in m_vWideOnly the
 * widgets that need the wide form, and SetViewType shows or hides exactly those, so a new widget
 * stays visible in both forms unless it is added to that list.
 */
#include "qtui/gallery/QGalleryPropertiesView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "qtui/gallery/QGalleryWidget.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

// The button starts without a parent; it gets one, and with it an owner, when its row joins the
// pane's layout. A caller must therefore place it in a layout.
fc::QToolbarButton* SideBarButton(const char* pToolTip, const char* pIcon)
{
    auto* pButton = new fc::QToolbarButton(QString(), QLatin1String(pToolTip), QLatin1String(pIcon), 0, true, nullptr);
    pButton->SetButtonSize(0);
    return pButton;
}

QFrame* SideBarSeparator()
{
    auto* pLine = new QFrame;
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFixedSize(240, 1);
    pLine->setStyleSheet(QStringLiteral("background-color : #6b6864; border : none;"));
    return pLine;
}

// The row has no parent either: adding it to the column hands over the row and gives the widgets
// in it to the pane.
QHBoxLayout* SideBarRow(int nLeft, int nRight)
{
    auto* pRow = new QHBoxLayout;
    pRow->setContentsMargins(nLeft, 0, nRight, 0);
    return pRow;
}

}  // namespace

QGalleryPropertiesView::QGalleryPropertiesView(QGalleryWidget* pGallery, QWidget* pParent)
    : QWidget(pParent), m_pGallery(pGallery)
{
    setObjectName(QStringLiteral("gallery"));
    // The QWidget selector also matches the child widgets, so labels and buttons inherit these
    // colours unless they set a style of their own.
    setStyleSheet(QStringLiteral("QWidget { background-color: #ede8e4; border : none; color : #6b6864;}"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(4);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setAlignment(Qt::AlignTop);

    QHBoxLayout* pTools = SideBarRow(5, 5);
    fc::QToolbarButton* pImport = SideBarButton("Import", "makerplace_import");
    fc::QToolbarButton* pOpen = SideBarButton("Open", "makerplace_open");
    fc::QToolbarButton* pGalleryButton = SideBarButton("Gallery", "makerplace_gallery");
    for (fc::QToolbarButton* pButton : {pImport, pOpen, pGalleryButton}) {
        pButton->setEnabled(true);
    }
    pTools->addWidget(pImport, 0, Qt::AlignLeft);
    pTools->addWidget(pOpen);
    pTools->addWidget(pGalleryButton, 0, Qt::AlignRight);
    pColumn->addLayout(pTools);
    pColumn->addWidget(SideBarSeparator(), 0, Qt::AlignHCenter);

    QHBoxLayout* pGuest = SideBarRow(5, 10);
    fc::QToolbarButton* pAvatar = SideBarButton("", "default_avatar");
    pAvatar->setFixedSize(50, 50);
    pGuest->addWidget(pAvatar, 0, Qt::AlignLeft);
    auto* pGuestColumn = new QVBoxLayout;
    pGuestColumn->setSpacing(4);
    pGuestColumn->setContentsMargins(0, 0, 0, 0);
    pGuestColumn->setAlignment(Qt::AlignVCenter);
    auto* pGuestLabel = new QLabel(QStringLiteral("Guest"));
    auto* pSignIn = new QPushButton(QStringLiteral("Sign In/Join Us"));
    // The casts give both pointers one type, which the braced list in a range-for needs.
    for (QWidget* pWidget : {static_cast<QWidget*>(pGuestLabel), static_cast<QWidget*>(pSignIn)}) {
        pWidget->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        pGuestColumn->addWidget(pWidget, 0, Qt::AlignRight);
    }
    pGuest->addLayout(pGuestColumn);
    pColumn->addLayout(pGuest);
    pColumn->addWidget(SideBarSeparator(), 0, Qt::AlignHCenter);
    // Must come before the category loop, since assigning replaces the list and would drop the
    // captions appended there. The gallery button and the avatar are left out, so they remain in
    // the narrow form.
    m_vWideOnly = {pImport, pOpen, pSignIn, pGuestLabel};

    const struct
    {
        const char* pIcon;
        const char* pCaption;
    } categories[] = {{"makerplace_popular", "Popular"},
                      {"makerplace_recent", "Recent"},
                      {"makerplace_featured", "Featured"},
                      {"makerplace_bookmark", "Bookmark"}};
    for (const auto& category : categories) {
        QHBoxLayout* pRow = SideBarRow(5, 10);
        pRow->addWidget(SideBarButton("", category.pIcon), 0, Qt::AlignLeft);
        auto* pCaption = new QLabel(QLatin1String(category.pCaption));
        // Compares the characters; comparing the bare pointers would only compare addresses. The
        // label's own style then overrides the colour inherited from the pane.
        if (QLatin1String(category.pCaption) == QLatin1String("Featured")) {
            pCaption->setStyleSheet(QStringLiteral("color: #33b6ef;"));
        }
        pRow->addWidget(pCaption, 0, Qt::AlignRight);
        pColumn->addLayout(pRow);
        m_vWideOnly.push_back(pCaption);
    }
}

// Type 0 is the narrow form: the four widgets listed first and the four captions disappear,
// leaving icons. Hidden widgets take no room in the layout, and any other type brings them back.
void QGalleryPropertiesView::SetViewType(int nType)
{
    setFixedSize(m_pGallery->GetPropertiesViewSize(nType));
    for (QWidget* pWidget : m_vWideOnly) {
        pWidget->setVisible(nType != 0);
    }
    adjustSize();
}

// Qt does not draw a style sheet background by itself for a direct QWidget subclass, so the pane
// paints explicitly, through the helper that the tiles and the detail view also use.
void QGalleryPropertiesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QGalleryWidget::PaintBackground(this, painter);
}
