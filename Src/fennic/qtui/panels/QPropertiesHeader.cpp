/*
 * Builds the title strip and turns its buttons into two signals for the owning panel. The widgets
 * sit in a container of fixed size: a row with icon, title, settings button and expand button, and
 * the rule below it. The expand button is checkable, and checked stands for collapsed; its toggled
 * signal runs through onExpandToggled, which sends expandToggled and hides or shows the settings
 * button. A press on the settings button opens the menu, whose single action ends in
 * resetToDefaults.
 */
#include "qtui/panels/QPropertiesHeader.h"

#include "sys/UIStyle.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The properties panel's width before the style is set up.
constexpr int DefaultPanelWidth = 172;

}  // namespace

QPropertiesHeader::QPropertiesHeader(QWidget* pParent)
    : QWidget(pParent),
      m_pIcon(new QWidget()),
      m_Title(QStringLiteral("Header")),
      m_Font(UIStyle::GetInstance()->GetFont()),
      m_pDefaultsMenu(new QMenu()),
      m_pExpandButton(new QPushButton()),
      m_pSettingsButton(new QPushButton()),
      m_pRule(new QFrame()),
      m_pContainer(new QWidget(this))
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    // The icon takes its place in the row but stays hidden until setIcon is given a name.
    m_pIcon->setFixedSize(22, 16);
    m_pIcon->hide();

    m_pDefaultsMenu->setStyleSheet(pStyle->GetMenuStyle());
    m_pDefaultsMenu->setFont(pStyle->GetSmallFont());
    m_pResetAction = m_pDefaultsMenu->addAction(tr("Reset to Defaults"));
    connect(m_pResetAction, &QAction::triggered, this, &QPropertiesHeader::resetToDefaultsMenu);

    m_Title.setFont(m_Font);

    m_pExpandButton->setCheckable(true);
    m_pExpandButton->setFixedSize(16, 16);
    m_pExpandButton->setFlat(true);
    m_pExpandButton->setStyleSheet(
        QStringLiteral("QPushButton { border-image : url(:/tool-background-normal.png); image: url(:/collapse.png); } "
                       "QPushButton:checked { image: url(:/expandarrow.png); } "));
    connect(m_pExpandButton, &QPushButton::toggled, this, &QPropertiesHeader::onExpandToggled);

    m_pSettingsButton->setFixedSize(16, 16);
    m_pSettingsButton->setFlat(true);
    m_pSettingsButton->setStyleSheet(
        QStringLiteral("QPushButton { border-image: url(:/setting_normal.png); } QPushButton:hover:pressed { "
                       "border-image: url(:/setting_hover.png); } QPushButton::menu-indicator{ image: url(none.png); }"));
    // Connected to pressed, not clicked, so the menu opens as the mouse button goes down.
    connect(m_pSettingsButton, &QPushButton::pressed, this, &QPropertiesHeader::showDefaultsMenu);

    m_pRule->setFrameShape(QFrame::HLine);
    m_pRule->setFixedHeight(1);
    m_pRule->setStyleSheet(QStringLiteral("background-color : #6b6864;"));

    auto* pRow = new QHBoxLayout();
    pRow->setSpacing(4);
    pRow->setContentsMargins(10, 8, 10, 8);
    pRow->addWidget(m_pIcon);
    pRow->addWidget(&m_Title);
    pRow->addWidget(m_pSettingsButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    pRow->addWidget(m_pExpandButton);
    auto* pColumn = new QVBoxLayout();
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setSpacing(0);
    pColumn->addLayout(pRow);
    pColumn->addWidget(m_pRule, 0, Qt::AlignBottom);

    // A style without a positive width falls back to 172, which makes the container 172 - 4 = 168
    // pixels wide.
    const int nPanelWidth =
        pStyle->GetPropertiesPanelWidth() > 0 ? pStyle->GetPropertiesPanelWidth() : DefaultPanelWidth;
    m_pContainer->setFixedSize(nPanelWidth - 4, 32);
    m_pContainer->resize(nPanelWidth - 4, 32);
    m_pContainer->setLayout(pColumn);
}

// The title label is a member: it must leave its Qt parent before the
// container deletes its children.
QPropertiesHeader::~QPropertiesHeader()
{
    m_Title.setParent(nullptr);
    // The menu was made without a parent, so no Qt parent deletes it.
    delete m_pDefaultsMenu;
}

void QPropertiesHeader::setTitle(const QString& sTitle)
{
    m_Title.setText(sTitle);
    update();
}

void QPropertiesHeader::setIcon(const QString& sName, int nWidth, int nHeight)
{
    if (sName.isEmpty()) {
        return;
    }
    m_pIcon->setStyleSheet(
        QStringLiteral("QWidget { image: url(:/%1); image-position: left center; background-color: none; }").arg(sName));
    m_pIcon->setFixedSize(nWidth, nHeight);
    m_pIcon->show();
}

void QPropertiesHeader::setSettingsButtonVisible(bool bVisible)
{
    // The flag starts out true, matching the new button, so a first call with true changes
    // nothing. onExpandToggled reads the same flag to decide whether expanding may bring the
    // button back.
    if (bVisible == m_bSettingsButtonEnabled) {
        return;
    }
    m_bSettingsButtonEnabled = bVisible;
    m_pSettingsButton->setVisible(bVisible);
    update();
}

void QPropertiesHeader::setExpandButtonVisible(bool bVisible) { m_pExpandButton->setVisible(bVisible); }

void QPropertiesHeader::toggleExpanded()
{
    // toggle() emits toggled just as a click does, so onExpandToggled runs and the listeners hear
    // of the change.
    if (m_pExpandButton != nullptr) {
        m_pExpandButton->toggle();
    }
}

void QPropertiesHeader::fitContainerToSize()
{
    // The fixed size sets minimum and maximum alike, so adjustSize cannot move the container away
    // from the header's current size.
    m_pContainer->setFixedSize(size());
    m_pContainer->adjustSize();
}

void QPropertiesHeader::resetToDefaultsMenu() { emit resetToDefaults(); }

// exec blocks until the menu closes; a chosen action has already sent resetToDefaults by the time
// it returns.
void QPropertiesHeader::showDefaultsMenu() { m_pDefaultsMenu->exec(QCursor::pos()); }

void QPropertiesHeader::onExpandToggled(bool bChecked)
{
    // The button is checked while collapsed, hence the inversion: bChecked true sends
    // expandToggled(false) and hides an enabled settings button.
    const bool bExpanded = !bChecked;
    emit expandToggled(bExpanded);
    if (m_bSettingsButtonEnabled) {
        m_pSettingsButton->setVisible(bExpanded);
    }
}
