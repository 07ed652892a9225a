#include "sys/FileDialogs.h"

#include <QFileDialog>

#include "core/OpenGLManager.h"

namespace fc {

namespace {

class QtFileDialogs : public IFileDialogPresenter
{
public:
    QString GetOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                            const QString& sFilter) override
    {
        return QFileDialog::getOpenFileName(pParent, sTitle, sFolder, sFilter);
    }
    QString GetSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                            const QString& sFilter) override
    {
        return QFileDialog::getSaveFileName(pParent, sTitle, sFolder, sFilter);
    }
    QString GetSaveFileNameAndFilter(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                     const QString& sFilter, QString& sSelectedFilter) override
    {
        return QFileDialog::getSaveFileName(pParent, sTitle, sFolder, sFilter, &sSelectedFilter);
    }
    QStringList GetOpenFileNames(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                 const QString& sFilter) override
    {
        return QFileDialog::getOpenFileNames(pParent, sTitle, sFolder, sFilter);
    }
    QString GetExistingFolder(QWidget* pParent, const QString& sTitle) override
    {
        QFileDialog dialog(pParent, sTitle);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().first();
    }
};

IFileDialogPresenter*& InstalledPresenter()
{
    static IFileDialogPresenter* s_pPresenter = nullptr;
    return s_pPresenter;
}

IFileDialogPresenter& Presenter()
{
    static QtFileDialogs s_Dialogs;
    return InstalledPresenter() != nullptr ? *InstalledPresenter() : s_Dialogs;
}

// The render loop stays frozen while the dialog's nested loop runs.
class FrozenRenderLoop
{
public:
    FrozenRenderLoop() { OpenGLManager::Get()->RequestFreezeRenderLoop(); }
    ~FrozenRenderLoop() { OpenGLManager::Get()->UnfreezeRenderLoop(); }
};

}  // namespace

IFileDialogPresenter* SetFileDialogPresenter(IFileDialogPresenter* pPresenter)
{
    IFileDialogPresenter* pPrevious = InstalledPresenter();
    InstalledPresenter() = pPresenter;
    return pPrevious;
}

QString ChooseOpenFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter)
{
    FrozenRenderLoop frozen;
    return Presenter().GetOpenFileName(pParent, sTitle, sFolder, sFilter);
}

QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter)
{
    FrozenRenderLoop frozen;
    return Presenter().GetSaveFileName(pParent, sTitle, sFolder, sFilter);
}

QString ChooseSaveFileName(QWidget* pParent, const QString& sTitle, const QString& sFolder, const QString& sFilter,
                           QString& sSelectedFilter)
{
    FrozenRenderLoop frozen;
    return Presenter().GetSaveFileNameAndFilter(pParent, sTitle, sFolder, sFilter, sSelectedFilter);
}

QStringList ChooseOpenFileNames(QWidget* pParent, const QString& sTitle, const QString& sFolder,
                                const QString& sFilter)
{
    FrozenRenderLoop frozen;
    return Presenter().GetOpenFileNames(pParent, sTitle, sFolder, sFilter);
}

QString ChooseFolder(QWidget* pParent, const QString& sTitle)
{
    FrozenRenderLoop frozen;
    return Presenter().GetExistingFolder(pParent, sTitle);
}

}  // namespace fc
