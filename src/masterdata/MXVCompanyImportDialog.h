#pragma once

#include "masterdata/CompanyImport.h"
#include "ui_MXVCompanyImportDialog.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>

class AddressRecordsModel;
class MXVDocument;

// First step of the address-file import: reads the file with the chosen
// encoding, splits it at the chosen separator, previews the records and takes
// the row the import begins with. Its result is the whole import's result.
class MXVCompanyImportDialog : public QDialog
{
    Q_OBJECT
public:
    MXVCompanyImportDialog(MXVDocument* document, const QString& filePath, QWidget* parent);
    ~MXVCompanyImportDialog() override;

    // The whole import as the menu and the project data dialog start it: asks
    // for the address file and runs the wizard. True when companies were
    // imported; the document's master data then count as changed.
    static bool importChosenFile(MXVDocument* document, QWidget* parent);
    // Where the choice of an address file starts: the documents folder, else home.
    static QString startFolder();

    QChar separator() const { return m_separator; }
    QByteArray codecName() const { return m_codecName; }
    const CompanyImport::AddressRecords& records() const { return m_records; }
    int columnCount() const { return m_records.columnCount(); }
    // Whether the file passed a bound of the import at its last reading (the
    // refusal was shown).
    bool wasRefused() const { return m_refused; }
    // The record the import begins with, 0-based.
    int firstDataRow() const;

public slots:
    void slot_rbComma_clicked();
    void slot_rbTabStop_clicked();
    void slot_rbSemicolon_clicked();
    void slot_rbOther_clicked();
    void slot_leSeparator_changed(const QString& text);
    void slot_cbxCodec_changed(int index);
    void slot_pbNext_clicked();
    void slot_pbCancel_clicked();

private:
    // Reads and splits the file with the codec and separator in force. When
    // it cannot be read or is refused, says so (boxes with that parent) and
    // leaves no records; false when it could not be read.
    bool readFile(QWidget* messageParent);
    void setSeparator(QChar separator);
    // Reads the file again; one that can no longer be read ends the wizard.
    void reread();
    void fillPreview();

    Ui::MXVCompanyImportDialog form;
    MXVDocument* m_document;
    QString m_filePath;
    QChar m_separator = QLatin1Char(',');
    QByteArray m_codecName;
    CompanyImport::AddressRecords m_records;
    bool m_refused = false;
    AddressRecordsModel* m_preview;
};
