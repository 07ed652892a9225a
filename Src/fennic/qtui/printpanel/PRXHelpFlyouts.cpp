/*
 * Turns a help key into a laid-out flyout and works out where it belongs beside its button.
 * BuildHelpFlyout takes the texts from a constant table and fixes their width, so the height
 * follows from the wrapped text. PlaceHelpFlyout needs that height, so a caller builds first, then
 * asks for the placement, moves the flyout and passes the arrow offset to SetHelpFlyoutArrow.
 * Nothing is remembered between calls.
 */
#include "qtui/printpanel/PRXHelpFlyouts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qtui/widgets/QFlyoutWidget.h"
#include "sys/UIStyle.h"

namespace prx {

namespace {

// Pixels from the flyout's top. An unshifted flyout starts 15 above the button's top, so 22 puts
// the arrow 7 below that top.
const int kArrowOffset = 22;

// One help section. The title and body are untranslated source strings: QT_TRANSLATE_NOOP only
// marks them for extraction, and GetHelpFlyoutText translates them.
struct HelpRow
{
    const char* pKey;
    const char* pTitle;
    const char* pBody;
};

// Runs of spaces inside the texts collapse when the labels show them.
const HelpRow kHelpRows[] = {
    {"help_separate_shells", QT_TRANSLATE_NOOP("QPRXPanelWidget", "<b>Separate Shells:<b>"),
     QT_TRANSLATE_NOOP("QPRXPanelWidget",
         "<p>Use <b>Separate Shells</b> to split the object into different objects which for different "
         "shells</p>")},
    {"help_printer_panel", QT_TRANSLATE_NOOP("QPRXPanelWidget", "<b>Transform Tool Panel:<b>"),
     QT_TRANSLATE_NOOP("QPRXPanelWidget",
         "<p>Use the <b>Transform</b> button to activate the Transform tool in the 3D view port.    "
         "         Tap-drag its manipulators to interactively reposition, scale, and rotate the selected "
         "objects in the             scene. </p><p><b>Move to Platform</b> grounds the selected objects "
         "on the grid (print bed).</p>             <p><b>Fit To Build Volume</b> will ensure your selected "
         "object(s) fits within the printers print volume.             This improves the printing process.</p> "
         "           <p><b>Units</b> contains as assortment of units of measurement. Select one to apply "
         "that unit of measurement             to the grid.</p><p><b>Size, Move, and Rotate</b> tabs "
         "contain the X, Y, and Z positional values for each tab             and can be used for easy "
         "editing of these values.</p>")},
    {"help_repair_panel", QT_TRANSLATE_NOOP("QPRXPanelWidget", "<b>Repair Tool Panel:</b>"),
     QT_TRANSLATE_NOOP("QPRXPanelWidget",
         "<p>Use <b>Repair Selected</b> to automatically analyze and fix issues with the            "
         "               selected model, making it a watertight mesh, ready for printing.</p>       "
         "                   <p><b>Hollow with wall thickness</b> determines the thickness of the walls "
         "                          of the model, when checked. Change the value to adjust wall thickness.</p> "
         "                         <p><b>Thicken thin parts by</b> thickens thin areas that were found "
         "during                           a Strength analysis. Change the value to adjust the thickness "
         "of these areas.</p>")},
    {"help_analysis_panel", QT_TRANSLATE_NOOP("QPRXPanelWidget", "<b>Analysis Tool Panel:</b>"),
     QT_TRANSLATE_NOOP("QPRXPanelWidget",
         "<p>Use the <b>Analysis</b> panel to get visual cues for evaluating the ease and quality   "
         "                        of printing a model(s) in the scene.</p><p><b>Strength</b> displays "
         "red zones of potentially                           weak parts in the model that are susceptible "
         "to breakage during or after 3D printing. </p>                          <p><b>Stability</b> "
         "displays the objects center of mass via a spherical visualization.                        "
         "   A green sphere indicates the object will balance on a surface. A red one indicates an imbalanced "
         "                         object that will tip over.</p><p><b>Slicing</b> displays yellow areas "
         "for slices that are too                           small and orange for ones that are too thin "
         "for the selected printer.</p>")},
    {"help_support_panel", QT_TRANSLATE_NOOP("QPRXPanelWidget", "<b>Support Tool Panel:</b>"),
     QT_TRANSLATE_NOOP("QPRXPanelWidget",
         "<p>Use <b>Add Support Structure</b> to generate support material.                         "
         "  Use it to enable the placement, number, and thickness of struts needed                  "
         "         for an optimal printing experience.</p><p><b>Support All Overhangs</b> creates support "
         "                          material for any areas with overhanging geometry. These overhangs "
         "can be heavy and need                           support to keeps the model balanced during "
         "printing and provide additional strength to                           them while cooling for "
         "less chances of breakage.</p><p><b>Remove All Supports</b> deletes                        "
         "  any support material.<p><b>Manually add support</b> by dragging from the overhang area(s) "
         "to the printer bed.</p><p><b>Manually remove support</b> by Ctrl (Command) + Click on the "
         "unwanted support structure.</p><p>Done returns you to the Printer Setup Panels</p>")},
    {"help_services_panel", QT_TRANSLATE_NOOP("QPRXPanelWidget", "<b>Printing Services Help Panel:</b>"),
     QT_TRANSLATE_NOOP("QPRXPanelWidget",
         "<p>All the objects are in the dropdown menu. Please select an object from the dropdown menu "
         "and perform further modifications.</p>")},
};

}  // namespace

// Searches the table for an exact, case-sensitive match. Translation happens on each call, so a
// flyout built after a language change gets the new language, while one already built keeps its
// old texts.
HelpFlyoutText GetHelpFlyoutText(const QString& sKey)
{
    for (const HelpRow& row : kHelpRows) {
        if (sKey == QLatin1String(row.pKey)) {
            // The context has to be the one named in the table's QT_TRANSLATE_NOOP entries; with
            // another, the lookup would miss and show the source text.
            return {QCoreApplication::translate("QPRXPanelWidget", row.pTitle),
                    QCoreApplication::translate("QPRXPanelWidget", row.pBody)};
        }
    }
    return {};
}

// Both branches keep the arrow 7 below the button's top. Take a button at y 500 and a flyout 200
// high. In a view 800 high it goes to y 485 with the arrow at 22, which is 507 in the view. In a
// view 600 high it goes to y 400 with the arrow at 500 + 200 - 600 + 7 = 107, again 507.
HelpFlyoutPlacement PlaceHelpFlyout(const QPoint& buttonTopLeft, int nFlyoutHeight, int nViewHeight)
{
    HelpFlyoutPlacement placement{QPoint(buttonTopLeft.x() + 30, buttonTopLeft.y() - 15), kArrowOffset};
    if (nFlyoutHeight >= nViewHeight - buttonTopLeft.y()) {
        placement.position.setY(nViewHeight - nFlyoutHeight);
        // The 7 is kArrowOffset less the 15 by which the unshifted flyout starts above the button;
        // changing either number means changing this one too.
        placement.nArrowOffset = buttonTopLeft.y() + nFlyoutHeight - nViewHeight + 7;
    }
    return placement;
}

void SetHelpFlyoutArrow(fc::QFlyoutWidget& flyout, int nArrowOffset)
{
    // The constructor puts the arrow's top one pixel above the offset it
    // takes; setArrowPosition takes the top itself.
    if (nArrowOffset >= 0) {
        // An offset of 107 puts the arrow's top at 106.
        flyout.setArrowPosition(nArrowOffset - 1);
    }
}

// An unknown key still gives a complete flyout, with both labels empty.
fc::QFlyoutWidget* BuildHelpFlyout(const QString& sKey, const QString& sLocale)
{
    // Starts with the same offset PlaceHelpFlyout returns for a flyout that fits, so the arrow
    // needs moving only when the flyout was pushed up.
    auto* pFlyout = new fc::QFlyoutWidget(kArrowOffset, nullptr);
    pFlyout->m_bHideOnLeave = false;
    pFlyout->hide();
    // The whole locale name is compared, so a bare "ja" gets the narrow layout.
    const bool bWide = sLocale == QLatin1String("ja_JP");
    // Tied to the content width below: text plus the column's margins of 10 on either side, 200 +
    // 20 = 220 or 240 + 20 = 260. Change them together.
    const int nTextWidth = bWide ? 240 : 200;
    QWidget* pContent = pFlyout->content();
    pContent->setFixedWidth(bWide ? 260 : 220);

    const UIStyle* pStyle = UIStyle::GetInstance();
    const QString sLabelStyle = QStringLiteral("QLabel{color:#6b6864}");
    const HelpFlyoutText text = GetHelpFlyoutText(sKey);

    auto* pTitle = new QLabel(text.sTitle, pContent);
    pTitle->setObjectName(QStringLiteral("helpTitle"));
    pTitle->setFixedWidth(nTextWidth);
    // Set explicitly so that the tags are rendered without relying on QLabel's guess at the
    // format.
    pTitle->setTextFormat(Qt::RichText);
    pTitle->setFont(pStyle->GetFont());
    pTitle->setStyleSheet(sLabelStyle);
    auto* pClose = new QPushButton(pContent);
    pClose->setObjectName(QStringLiteral("helpClose"));
    pClose->setFixedSize(20, 20);
    pClose->setStyleSheet(QStringLiteral("QPushButton { border-image:url(:/prx_close_normal_2x.png); } "
                                         "QPushButton:hover { border-image:url(:/prx_close_active_2x.png); }"));
    // Only hides the flyout, so the same object can be shown again; deleting it stays with its
    // owner.
    QObject::connect(pClose, &QPushButton::clicked, pFlyout, &QWidget::hide);
    auto* pHeader = new QHBoxLayout;
    pHeader->setContentsMargins(0, 0, 0, 0);
    pHeader->addWidget(pTitle, 0, Qt::AlignLeft);
    pHeader->addWidget(pClose, 0, Qt::AlignRight);

    auto* pBody = new QLabel(text.sBody, pContent);
    pBody->setObjectName(QStringLiteral("helpBody"));
    pBody->setFixedWidth(nTextWidth);
    // With the width fixed, wrapping makes the label's height depend on the translated text, and
    // through it the height of the whole flyout.
    pBody->setWordWrap(true);
    pBody->setTextFormat(Qt::RichText);
    pBody->setFont(pStyle->GetSmallFont());
    pBody->setStyleSheet(sLabelStyle);

    auto* pColumn = new QVBoxLayout;
    pColumn->setContentsMargins(10, 10, 10, 10);
    pColumn->setSpacing(10);
    pColumn->addLayout(pHeader);
    pColumn->addWidget(pBody);
    // The labels and the close button are already children of pContent, and the header row belongs
    // to the column, so deleting pContent frees them all.
    pContent->setLayout(pColumn);
    // Content first, then the flyout around it: in the other order the flyout would be sized from
    // a content not yet adjusted, and PlaceHelpFlyout would be given a wrong height.
    pContent->adjustSize();
    pFlyout->adjustSize();
    return pFlyout;
}

}  // namespace prx
