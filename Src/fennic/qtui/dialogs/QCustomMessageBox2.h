#pragma once
// The option dialog: heading, the face image beside the text, a row of option
// buttons and a column of check boxes, laid out as the form
// "fcCustomMessageBox" (600 px wide). Its answer is the pressed button's text.
// Return chooses the Return button, Escape and the window's close button the
// Escape button; other keys do nothing. Check boxes are remembered by text.
// A dialog id other than 0 names an answer stored in the configuration: an
// answer other than "Ask" is given without showing the dialog.

#include <QDialog>
#include <QMap>

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class QCustomMessageBox2 : public QDialog
{
    Q_OBJECT
public:
    QCustomMessageBox2(const QString& sHeading, const QString& sText, int nDialogID, QWidget* pParent);

    /// Appends a push button; answers its id (0 for the first). The id becomes
    /// the Return or Escape button when asked.
    int addButton(const QString& sText, bool bIsReturnButton, bool bIsEscapeButton);
    void addCheckBox(const QString& sText, bool bChecked);
    /// The check box's current state (an unknown text is false).
    bool isChecked(const QString& sText);
    /// The stored answer of the dialog id when it is not "Ask", else the text
    /// of the button the dialog was ended with (empty without one).
    QString execAndGetAnswer();

public slots:
    void buttonClicked(int nId);
    void onCheckboxToggled(bool bChecked);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void reject() override;

private:
    QButtonGroup* m_pButtonGroup = nullptr;
    int m_nDialogID = 0;
    int m_nReturnButtonID = -1;
    int m_nEscapeButtonID = -1;
    QMap<QString, bool> m_CheckStates;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pText = nullptr;
    QHBoxLayout* m_pButtonRow = nullptr;
    QVBoxLayout* m_pCheckBoxColumn = nullptr;
};
