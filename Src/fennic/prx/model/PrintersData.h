#pragma once
// The process-wide printer database: the back end's printers (with fresh ids
// each run) and the user's own ones (one "printer.xml" per printer below the
// application's printers folder), their materials with enabled flags, the
// printers' enabled flags and the active printer with its selected
// material. The active printer, selected materials and enabled flags are
// kept in the printers list file. Additions, updates and deletions are
// handed to the flat fabrication API first; nothing changes here when it
// refuses. Ids compare ignoring case, material names exactly.
//
// One instance per process, made and loaded once by InitializeInstance.
// UI thread only.

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

#include "prx/model/PrinterParameters.h"

namespace xgm {
class Texture;
}

/// A printer name drawn once into a texture for the bed's label: the key
/// colour it was made for, the texture and the text's size in pixels.
struct PrinterLabelTexture
{
    QColor keyColour;
    std::shared_ptr<xgm::Texture> pTexture;
    int nWidth = 0;
    int nHeight = 0;
};

class PrintersData : public QObject
{
    Q_OBJECT

public:
    typedef QList<QPair<QString, PrinterParameters>> PrinterList;

    /// Makes the single instance and loads it when there is none; later calls
    /// do nothing.
    static void InitializeInstance();
    /// The instance, made and loaded first when there is none.
    static PrintersData* Instance();
    /// Destroys the instance; the next use makes and loads a new one (for
    /// tests that start the database afresh).
    static void DiscardInstance();

    /// Builds the whole database from the back end, the list file and the
    /// printer files; with the edition flag the edition's own printer becomes
    /// active. Nothing is loaded when the back end lists no printers.
    void LoadPrinters(bool bEdition);

    QString GetActivePrinterName() const { return m_sActivePrinter; }
    /// Makes the printer active and its materials known; with bSave the list
    /// file is written. Tells nobody.
    void SetActivePrinter(const QString& sName, bool bSave);
    /// "MakerBot Replicator 2" ("Halvard Lanthorn" in the edition) unless it
    /// is disabled, then the first enabled printer by name.
    QString GetDefaultPrinterName(bool bEdition) const;
    QStringList GetPrinterNames() const { return m_lPrinterNames; }
    QStringList GetWindowsPrinters() const { return m_lWindowsPrinters; }
    PrinterList GetPrinters() const { return m_lPrinters; }
    /// The printer of that id (case ignored); a record with an empty name
    /// when there is none.
    PrinterParameters FindPrinter(const QString& sId) const;
    /// The id of the first printer of that name (case ignored); "" when none.
    QString GetPrinterIDForName(const QString& sName) const;
    /// The folder a user printer's "printer.xml" lives in; "" for others.
    QString GetUserPrinterFolder(const QString& sId) const;

    /// Hands the parameters to the back end (making the printer there with
    /// bCreate), then replaces the printer of that id. A user printer is
    /// written to its printer.xml, in the folder it was read from, else in
    /// the printers folder under its name; a user printer without such a
    /// folder whose name cannot be a folder name is refused (false, nothing
    /// changed).
    bool UpdatePrinter(const QString& sId, const PrinterParameters& params, bool bCreate, bool bSave);
    /// UpdatePrinter making the printer; the id, or "" when refused.
    QString AddPrinter(const PrinterParameters& params, const QString& sId, bool bNotify, bool bSave);
    /// Deletes the printer in the back end and here, with its folder when
    /// that lies inside the printers folder. False when the back end refuses.
    bool deleteUserPrinter(const QString& sId);

    bool IsPrinterEnabled(const QString& sName) const;
    void SetPrinterEnabled(const QString& sName, bool bEnabled);

    /// The printer's material names sorted, learnt from the back end on the
    /// first call (the first five enabled); when none is enabled the first
    /// five are enabled again. Empty when the back end fails.
    QStringList GetMaterials(const QString& sPrinter);
    bool IsMaterialEnabled(const QString& sPrinter, const QString& sMaterial) const;
    void SetMaterialEnabled(const QString& sPrinter, const QString& sMaterial, bool bEnabled);
    /// The active printer's selected material, the first by name unless one
    /// was chosen; "" when the printer has no materials.
    QString GetActiveMaterial();
    void SetActiveMaterial(const QString& sMaterial);
    /// 0..255 components; transparent black when the back end fails.
    QColor GetMaterialColor(const QString& sPrinter, const QString& sMaterial) const;
    /// The resource path of the logo shown for the printer.
    QString GetPrinterLogo(const QString& sName) const;
    /// The text in bold 48-point Arial, in the view's top background colour on
    /// transparent pixels, rows bottom first; made once per text and made
    /// again after the background colour changed. Its pixel size goes to the
    /// pointers that are not null.
    std::shared_ptr<xgm::Texture> GetLabelTexture(const QString& sText, int* pWidth, int* pHeight);

    /// Writes the printers list file.
    void WritePrintersDB();

    /// The scene unit code the print tool last applied to the printer bed;
    /// 0 before the first.
    int GetSceneUnits() const { return m_nSceneUnits; }
    void SetSceneUnits(int nUnits) { m_nSceneUnits = nUnits; }

    /// Whether a printer name can name a folder of its own: not empty, not
    /// "." or "..", and without a path separator.
    static bool IsSafeFolderName(const QString& sName);

public slots:
    /// Adds the network printer that the OctoPrint client knows under that
    /// name (its name is its id), announced and not written to a file.
    void typeAPrinterAdded(QString printer);

signals:
    void NewPrinterAdded(QString sName);
    void PrinterStatusChanged(QString sName);
    void PrinterDeleted(QString sName);
    void ActivePrinterUpdated();
    void PrinterConnected(QString sName);
    void PrinterDisconnected(QString sName);

private:
    PrintersData() = default;

    void ReadPrintersDB();
    bool WritePrinterXml(const QString& sId, const PrinterParameters& params);
    void InitializeWindowsPrinters();
    void InitializeUserPrinters();
    void InitializeBackEndPrinters();
    void SortPrinters();
    void RefreshPrinterEnabledFlags();
    /// The folder a printer's printer.xml goes to; "" when it has none.
    QString PrinterXmlFolder(const QString& sId, const PrinterParameters& params) const;

    QString m_sActivePrinter;
    QMap<QString, QString> m_mapSelectedMaterial;
    QStringList m_lPrinterNames;
    QMap<QString, QList<QPair<QString, bool>>> m_mapMaterials;
    QMap<QString, bool> m_mapPrinterEnabled;
    QMap<QString, PrinterLabelTexture> m_mapLabelTextures;
    QStringList m_lWindowsPrinters;
    PrinterList m_lPrinters;
    QList<QPair<QString, QString>> m_lUserPrinterFolders;
    int m_nSceneUnits = 0;
};
