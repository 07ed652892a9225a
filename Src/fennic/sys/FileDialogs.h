#pragma once
// The file choosers of the file commands, run with the render loop frozen.
// Tests replace who answers them (SetFileDialogPresenter), so that commands
// that ask for a file run without a person at the screen.

#include <QString>
#include <QStringList>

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
    /// A save dialog that starts on sSelectedFilter and leaves the chosen
    /// filter there. By default the filter stays as given.
    virtual QString GetSaveFileNameAndFilter(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                             const QString& sFilter, QString& /*sSelectedFilter*/)
    {
        return GetSaveFileName(pParent, sTitle, sFolder, sFilter);
    }
    /// Several existing files; empty when cancelled. By default the one file
    /// of GetOpenFileName.
    virtual QStringList GetOpenFileNames(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                         const QString& sFilter)
    {
        const QString sPath = GetOpenFileName(pParent, sTitle, sFolder, sFilter);
        return sPath.isEmpty() ? QStringList() : QStringList{sPath};
    }
    /// An existing folder (directories only); empty when cancelled. By
    /// default none.
    virtual QString GetExistingFolder(QWidget* /*pParent*/, const QString& /*sTitle*/) { return QString(); }
};

/// Installs the presenter (not owned; null restores Qt's file dialogs);
/// answers the previous one.
IFileDialogPresenter* SetFileDialogPresenter(IFileDialogPresenter* pPresenter);

/// QFileDialog::getOpenFileName / getSaveFileName (or the installed
/// presenter) with the render loop frozen; empty when cancelled.
QString ChooseOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter);
/// A name typed without an extension the filters offer comes back with the
/// chosen filter's first one appended ("union1" under "OBJ Format (*.obj)"
/// is "union1.obj"), and the file so named is replaced only when the user
/// agreed to it.
QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter);
/// The save dialog starting on sSelectedFilter, which receives the chosen one.
QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter,
                           QString& sSelectedFilter);
QStringList ChooseOpenFileNames(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                const QString& sFilter);
/// A modal directory-mode dialog showing folders only, without start folder.
QString ChooseFolder(QWidget* pParent, const QString& sTitle);

/// The save path as the save dialogs give it back: sPath unchanged when its
/// file name ends in an extension one of the filters of sFilterList offers
/// (in any case), or when the chosen filter takes any name ("*"); else with
/// the first extension of sChosenFilter appended (the list's first filter
/// when sChosenFilter is empty or not in the list), also after a dot that
/// ends no such extension ("v1.2" is "v1.2.obj"). Empty stays empty.
QString WithChosenFilterExtension(const QString& sPath, const QString& sFilterList, const QString& sChosenFilter);

}  // namespace fc
