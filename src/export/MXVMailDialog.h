#pragma once

#include "export/MailSend.h"
#include "platform/SmtpClient.h"

#include <QDialog>
#include <QModelIndex>

#include <memory>

class MXVDocument;
class MXVMailServerDialog;
namespace MailRules {
struct Recipient;
}
class MXVSqlTableModel;

namespace Ui {
class MXVMailDialogClass;
}

// The dialog that sends one daily report as a PDF file by e-mail. It keeps the
// address lists and the message template inside the diary; whatever the user
// changes stays pending until one of the two saving buttons stores it all in
// one transaction. The mail goes to the desktop's mail program, or directly
// to the user's mail server.
class MXVMailDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVMailDialog(QWidget* parent = nullptr);
    ~MXVMailDialog() override;

    void setEntryId(int id) { m_entryId = id; }
    int entryId() const { return m_entryId; }
    int addresslistId() const { return m_addresslistId; }
    MXVDocument* document() const { return m_document; }
    QList<MailSend::ReportDocument> reportDocuments() const { return m_reportDocuments; }

    // Collects the report's documents, sets up the boxes and runs the dialog.
    int exec() override;

    // Stores lists, recipients and template in one transaction, then closes
    // the dialog as accepted; a failed store is shown and the dialog stays open.
    void accept() override;

    // Sends the report to the rows of the list; false on every failure (shown).
    bool sendMail(int addresslistId);
    // Sends it directly to the user's mail server, asking for the server first
    // and again after every failed attempt; false when the user gives up or
    // the receipt's folder cannot be made (the mail is out then).
    bool sendMailViaSmtp(int addresslistId);
    QString lastSmtpError() const { return m_lastSmtpError; }

    static QString uniqueAttachmentName(const QString& path, const QStringList& namesSoFar);

    // The failure text of a hand-over to the mail program.
    static QString failureText(int code);

public slots:
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    void actionRevert();
    bool actionSubmit();
    void revertMailContent();
    void on_pushButtonImportCompanies_clicked();
    void on_tableViewAddresslist_clicked(const QModelIndex& index);
    void on_tableViewAddresslist_signalButtonAddClicked();
    void on_tableViewAddresslist_signalButtonDeleteClicked();
    void on_tableViewAddresslistItem_signalButtonAddClicked();
    void on_pushButtonRevertMailContent_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonSend_clicked();
    void on_cbAttachDocuments_stateChanged(int state);
    void slot_SmtpError(SmtpClient::SmtpError error);

private:
    void chooseList(int row);
    void dropListChoice();
    void writeBoxSettings();
    MXVSqlTableModel* currentItems() const;
    QList<MXVSqlTableModel*> itemModels() const;
    MailSend::Request request() const;
    // Writes the receipt and shows the success box; false when its folder cannot be made.
    bool finishSmtpSend(const MXVMailServerDialog& server, const MailSend::PreparedMail& mail,
                        const QList<MailRules::Recipient>& recipients);

    std::unique_ptr<Ui::MXVMailDialogClass> ui;
    MXVDocument* m_document = nullptr;
    int m_entryId = -1;
    int m_addresslistId = -1;
    QList<MailSend::ReportDocument> m_reportDocuments;
    QString m_lastSmtpError;
};
