#pragma once

#include <QBitArray>
#include <QDialog>
#include <QList>
#include <QString>

class MXVDocument;

namespace Ui {
class MXVImageExportSelectorDialogClass;
}

// Chooses what the bulk photo export writes: which reports, which photo
// categories, into which folder and in which format. Accepted only with at
// least one report, one category and a folder.
class MXVImageExportSelectorDialog : public QDialog
{
    Q_OBJECT

public:
    // Which reports the report options choose.
    enum ReportSelectionMode
    {
        NoReports = -1,
        AllReports = 1,
        LockedReports = 2,
        DraftReports = 3,
        CurrentReport = 4,
        ReportsByRange = 5
    };

    explicit MXVImageExportSelectorDialog(QWidget* parent = nullptr);
    ~MXVImageExportSelectorDialog() override;

    void setDocument(MXVDocument* document) { m_document = document; }

    // The results; empty (format 0) unless the dialog was accepted.
    QList<int> getEntryIds() const { return m_entryIds; }
    // Bit 0 for photo category 1 up to bit 4 for category 5.
    QBitArray getPhotoCategories() const { return m_photoCategories; }
    QString getExportFolder() const { return m_exportFolder; }
    // 1 PNG, 2 JPG, 3 TIF, 4 BMP.
    int getFileFormat() const { return m_fileFormat; }

    // The report mode of the first checked report option.
    int reportSelectionMode() const;

    // The ids of the reports a mode chooses, in the order of the report list.
    // currentRow is the report editor's row (-1 none); from and to bound the
    // report numbers of the range mode, text that is no number counting as 0.
    static QList<int> collectEntryIds(MXVDocument* document, int mode, int currentRow, const QString& from,
                                      const QString& to);
    // The folder a folder choice for photo exports starts in: the last export
    // folder, else startFolder (the diary's folder), else the preset
    // "currentDirectory", else the home folder; native separators.
    static QString getDefaultExportFolder(const QString& startFolder);

public slots:
    void on_pbExportFolder_clicked();
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    void slotEntriesByRangeToggled(bool checked);

private:
    void collectEntryIds();
    void collectPhotoCategories();

    Ui::MXVImageExportSelectorDialogClass* ui;
    MXVDocument* m_document = nullptr;
    QList<int> m_entryIds;
    QBitArray m_photoCategories{5};
    QString m_exportFolder;
    int m_fileFormat = 0;
};
