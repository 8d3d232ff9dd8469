#pragma once

#include <QByteArray>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QString>

class MXVDocument;
class QToolButton;

// The cell editor of a row's attached document (deliveries and materials): a
// read-only line showing the document's name, with buttons to attach a file,
// open the attached one with the desktop's program for it, and remove it. The
// file is kept in the diary's documents database; attaching and removing
// write it at once with a status that the diary's save or revert settles.
class MXVFileLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // What happened to the record's document since the cell editor last wrote the row.
    enum ChangeMarker
    {
        NoChange = 0,
        DocumentAttached = 1,
        DocumentRemoved = 2
    };

    MXVFileLineEdit(QWidget* parent, bool readOnly);

    void setRecord(MXVDocument* document, int entryId, const QString& tableName, int recordId);

    int changeMarker() const { return m_changeMarker; }
    void setChangeMarker(int marker) { m_changeMarker = marker; }
    // An operation of the field runs (one of its boxes is open).
    bool isBusy() const { return m_busy; }

    QToolButton* addButton() const { return m_addButton; }
    QToolButton* openButton() const { return m_openButton; }
    QToolButton* removeButton() const { return m_removeButton; }

    // The name under which a file is stored: its own name unless a live
    // document of the same report and table has it, else "<base>_<n>.<suffix>".
    // Empty (the error shown) when the names cannot be read.
    static QString uniqueDocumentName(QSqlDatabase documentsDb, const QString& fileName,
                                      const QString& tableName, int entryId);

    // A stored name made safe as a file name in a folder of ours: only its last
    // path component, without control characters; "Dokument" for nothing usable.
    static QString safeFileName(const QString& storedName);
    // folder/name, or "<base> (<n>).<suffix>" for the first n that does not exist yet.
    static QString freeFilePath(const QString& folder, const QString& name);

public slots:
    void completer_clicked(bool checked = false);
    void opener_clicked(bool checked = false);
    void remover_clicked(bool checked = false);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Replaces the record's live document by the file's content in one
    // transaction; the stored name, or empty when nothing changed.
    QString storeDocument(QSqlDatabase documentsDb, const QString& fileName, const QByteArray& content);
    bool confirmMissingDocumentsDatabase(const QString& documentsPath);
    // Asks for a file until one is small enough; empty when the user gives up.
    QString chooseFile();
    void openStoredDocument();
    void showButtonsForText();
    void placeButtons();
    void endOperation();
    QToolButton* makeButton(const QString& toolTip, const QString& icon, const char* name);

    QToolButton* m_addButton = nullptr;
    QToolButton* m_openButton = nullptr;
    QToolButton* m_removeButton = nullptr;
    MXVDocument* m_document = nullptr;
    int m_entryId = 0;
    QString m_tableName;
    int m_recordId = -1;
    int m_changeMarker = NoChange;
    bool m_busy = false;
    bool m_readOnly = false;
};
