#pragma once
// The application's message box: a dialog titled "Fennic" that deletes itself
// when closed, with a bold 14 px heading, the text in a 414 px wide label, an
// optional check box and push buttons added by AddDialogButton. A button ends
// the box with its index (0 for the first added); closing the box or Escape
// ends it with -1.

#include <QDialog>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

class QCustomMessageBox : public QDialog
{
    Q_OBJECT
public:
    // nMinimumTextHeight -1 means 50 px. The icon code does not change the box.
    QCustomMessageBox(const QString& sHeading, const QString& sText, int nIcon, bool bCheckBox, QWidget* pParent,
                      int nMinimumTextHeight = -1);

    // The number of buttons added so far.
    int GetButtonCount() const { return m_nButtons; }
    QPushButton* GetButton(int nIndex) const;
    QCheckBox* GetCheckBox() const { return m_pCheckBox; }

    friend QPushButton* AddDialogButton(QCustomMessageBox* pBox, const QString& sCaption, int nMinimumWidth,
                                        int nMinimumHeight);

protected:
    void reject() override;

private:
    QHBoxLayout* m_pButtonRow = nullptr;
    QCheckBox* m_pCheckBox = nullptr;
    int m_nButtons = 0;
};

// Adds a push button (10 px side padding, 12 px font) whose press ends the box
// with the button's index.
QPushButton* AddDialogButton(QCustomMessageBox* pBox, const QString& sCaption, int nMinimumWidth, int nMinimumHeight);
