#pragma once
// The application's message box, in place of QMessageBox: a dialog titled
// "Fennic" with the application icon that deletes itself when closed, a bold
// 14 px heading, the face image beside the text (a 414 px wide label), a
// right-aligned row of push buttons added by AddDialogButton and, on request,
// the "Flip Z-Y on Import/Export" check box (ticked when the configured up
// direction is Z up; its state is not kept). A button ends the box with its
// index (0 for the first added); Escape and the window's close button end it
// with -1; other keys do nothing.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QHBoxLayout;
class QPushButton;

class QCustomMessageBox : public QDialog
{
    Q_OBJECT
public:
    // nMinimumTextHeight -1 means 50 px. The icon code does not change the box.
    QCustomMessageBox(const QString& sHeading, const QString& sText, int nIcon, bool bCheckBox, QWidget* pParent,
                      int nMinimumTextHeight = -1);

    // The number of buttons added so far.
    int GetButtonCount() const;
    QPushButton* GetButton(int nIndex) const;
    QCheckBox* GetCheckBox() const { return m_pCheckBox; }

    friend QPushButton* AddDialogButton(QCustomMessageBox* pBox, const QString& sCaption, int nMinimumWidth,
                                        int nMinimumHeight);

public slots:
    void buttonClicked(int nId);
    void checkBoxStateChanged(int nState);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void reject() override;

private:
    QWidget* m_pContent = nullptr;
    QHBoxLayout* m_pButtonRow = nullptr;
    QButtonGroup* m_pButtons = nullptr;
    QCheckBox* m_pCheckBox = nullptr;
};

// Adds a push button (10 px side padding, 12 px font, at least the given size)
// whose press ends the box with the button's index.
QPushButton* AddDialogButton(QCustomMessageBox* pBox, const QString& sCaption, int nMinimumWidth, int nMinimumHeight);
