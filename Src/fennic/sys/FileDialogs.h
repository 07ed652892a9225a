#pragma once
// The file choosers of the file commands, run with the render loop frozen.
// Tests replace who answers them (SetFileDialogPresenter), so that commands
// that ask for a file run without a person at the screen.

#include <QString>

class QWidget;

namespace fc {

class IFileDialogPresenter
{
public:
    virtual ~IFileDialogPresenter() = default;
    /// The chosen path, empty when cancelled.
    virtual QString GetOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                    const QString& sFilter) = 0;
    virtual QString GetSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                    const QString& sFilter) = 0;
};

/// Installs the presenter (not owned; null restores Qt's file dialogs);
/// answers the previous one.
IFileDialogPresenter* SetFileDialogPresenter(IFileDialogPresenter* pPresenter);

/// QFileDialog::getOpenFileName / getSaveFileName (or the installed
/// presenter) with the render loop frozen; empty when cancelled.
QString ChooseOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter);
QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter);

}  // namespace fc
