#pragma once
// The stability tool's result bar: the analysed object's volume, surface
// area and centre of mass, with the scene's unit ("12.5 mm³", "600 mm²";
// the centre as "%6.3f" per axis), filled when a tool is bound and not
// refreshed while it stays bound. The volume and area fields offer "Copy to
// Clipboard", which copies the bare number. With fading, binding a tool
// fades the bar in over 150 ms and binding none fades it out, then hides
// it; without, the bar is shown or hidden at once. UI thread only.

#include <QPalette>
#include <QSize>
#include <memory>

#include "qtui/panels/ToolConfigBar.h"

class QLineEdit;
class QPoint;

namespace fc {
class StabilityTool;
}

class StabilityAnalysisConfigBar : public ToolConfigBar
{
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 150;

    StabilityAnalysisConfigBar(bool bFade, void* pOwnerData);
    ~StabilityAnalysisConfigBar() override;

    void SetTool(std::shared_ptr<fc::Tool> pTool) override;


    QLineEdit* GetVolumeEdit() const { return m_pVolumeEdit; }
    QLineEdit* GetAreaEdit() const { return m_pAreaEdit; }
    QLineEdit* GetCenterEdit(int nAxis) const;
    /// The number as the clipboard gets it: 6 significant digits.
    static QString FormatNumber(double f);
    /// A centre coordinate, "%6.3f"; one that rounds to zero reads " 0.000", never "-0.000".
    static QString FormatCentre(double f);

public slots:
    void onFadeOutFinished();
    void onMouseExitedTransientPopUp(QWidget* pWidget);
    void volumeContextMenu(const QPoint& p);
    void surfAreaContextMenu(const QPoint& p);
    void copyVolumeToClipboard();
    void copySurfAreaToClipboard();

private:
    void ShowCopyMenu(QLineEdit* pField, const QPoint& p, void (StabilityAnalysisConfigBar::*pCopy)());
    void Fill();

    std::shared_ptr<fc::StabilityTool> m_pTool;
    bool m_bFade = false;
    QLineEdit* m_pVolumeEdit = nullptr;
    QLineEdit* m_pAreaEdit = nullptr;
    QLineEdit* m_pCenterX = nullptr;
    QLineEdit* m_pCenterY = nullptr;
    QLineEdit* m_pCenterZ = nullptr;
};
