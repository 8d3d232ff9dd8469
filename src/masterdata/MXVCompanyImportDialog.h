#pragma once

#include "ui_MXVCompanyImportDialog.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QStringList>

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
    const QString& fileText() const { return m_fileText; }
    const QList<QStringList>& records() const { return m_records; }
    int columnCount() const { return m_columnCount; }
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
    void readFile();
    void setSeparator(QChar separator);
    void resplit();
    void fillPreview();

    Ui::MXVCompanyImportDialog form;
    MXVDocument* m_document;
    QString m_filePath;
    QChar m_separator = QLatin1Char(',');
    QByteArray m_codecName;
    QString m_fileText;
    QList<QStringList> m_records;
    int m_columnCount = 0;
};
