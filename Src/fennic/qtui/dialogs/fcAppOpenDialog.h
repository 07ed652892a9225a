#pragma once
// The launch panel shown in the middle of the empty 3D view: seven large
// buttons that start the work. The first row offers Import, Open and the
// online model library; the second imports one of three sample shapes (bunny,
// sphere, plane) or opens the keyboard-shortcuts document. It is a child
// widget of the main window (not a window of its own), made once on first use
// and gone with the window. The main window and the object browser show it
// while the scene is empty and hide it when objects arrive; hiding it through
// ShowOverView enables the main interface.
//
// Each button first reports its analytics command (where it has one) and then
// acts. All seven share one lock: a click while an earlier action is still
// running (a file dialog's event loop, for instance) is ignored.
//
// UI thread only.

#include <QWidget>

#include <functional>

class QPushButton;

namespace fc {

class fcAppOpenDialog : public QWidget
{
    Q_OBJECT
public:
    // The panel of the current main window, made on first use (null without
    // a window).
    static fcAppOpenDialog* GetInstance();

    // Where the online library button goes when a network is available;
    // the default opens the online open dialog through the main window. An
    // empty function restores the default.
    static void SetOnlineLibraryOpener(std::function<void()> opener);
    void UpdateOnlineLibraryTile();

    // True: shown and centred over the 3D view. False: hidden, and the UI
    // manager enables the main interface.
    void ShowOverView(bool bShow);

    QPushButton* GetImportButton() const { return m_pImportButton; }
    QPushButton* GetOpenButton() const { return m_pOpenButton; }
    QPushButton* GetMarketPlaceButton() const { return m_pMarketPlaceButton; }
    QPushButton* GetBunnyButton() const { return m_pBunnyButton; }
    QPushButton* GetSphereButton() const { return m_pSphereButton; }
    QPushButton* GetPlaneButton() const { return m_pPlaneButton; }
    QPushButton* GetKeyboardButton() const { return m_pKeyboardButton; }

public slots:
    void import();
    void open();
    void _velto();
    void bunny();
    void sphere();
    void plane();
    void keyboard();
    virtual void reject();
    // Centres the panel over the 3D view again while it is visible.
    void onMainWindowMoved();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    explicit fcAppOpenDialog(QWidget* pParent);

    void BuildForm();
    void SetFirstRowTexts();
    void CentreOverView();
    // Reports the command (none when null) and runs the action, unless an
    // earlier action still holds the lock.
    void RunAction(const char* pCommand, const std::function<void()>& action);

    QPushButton* m_pImportButton = nullptr;
    QPushButton* m_pOpenButton = nullptr;
    QPushButton* m_pMarketPlaceButton = nullptr;
    QPushButton* m_pBunnyButton = nullptr;
    QPushButton* m_pSphereButton = nullptr;
    QPushButton* m_pPlaneButton = nullptr;
    QPushButton* m_pKeyboardButton = nullptr;
};

}  // namespace fc
