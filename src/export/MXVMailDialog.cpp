/*
 * Drives the e-mail dialog for one report entry. Opening a document binds the address lists,
 * reverts pending edits and loads the subject and body from project row 1, or the built-in
 * template when both are empty. Choosing a list row binds that list's item model to the second
 * view; adding, deleting and importing companies change models only as pending edits. accept()
 * stores lists, items and template through actionSubmit in one transaction and lays the user's
 * edits back over the rows after a rollback. Sending checks the recipients, saves, writes the box
 * settings and then hands the mail to the mail program or to the SMTP path.
 */
#include "export/MXVMailDialog.h"

#include "ui_MXVMailDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/MailProgramSend.h"
#include "common/SqlErrorBox.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "document/TransactionGuard.h"
#include "export/MailRules.h"

#include <QItemSelectionModel>
#include <QSqlError>

namespace {

// Settings keys of the three check boxes: exec reads them, and writeBoxSettings writes them only
// after an accepted save.
const QString kAttachDocuments = QStringLiteral("MailDialog/AttachDocuments");
const QString kListDocumentNames = QStringLiteral("MailDialog/ListDocumentNames");
const QString kSendMailViaSmtpClient = QStringLiteral("MailDialog/SendMailViaSmtpClient");

// True only when the key could be read and its value converts to true, so a missing key counts as
// false.
bool settingIsTrue(const QString& key)
{
    QVariant value;
    return CBtSettings::readValue(key, value) && value.toBool();
}

// Reads a field of a row in the edit role as text; the company import compares and copies values
// through it.
QString text(MXVSqlTableModel* model, int row, const char* field)
{
    return model->dataByRow(row, QLatin1String(field), Qt::EditRole).toString();
}

} // namespace

MXVMailDialog::MXVMailDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVMailDialogClass>())
{
    ui->setupUi(this);
    // Stays disabled until slotDocumentOpened binds a document.
    setEnabled(false);
    ui->tableViewAddresslist->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Lists are removed here, with their rows.
    ui->tableViewAddresslist->setHandlesDeletion(false);
    // Every rejection runs actionRevert, so pending edits to lists, items and the template are
    // dropped and the template is reloaded from the document.
    connect(this, &QDialog::rejected, this, &MXVMailDialog::actionRevert);
}

MXVMailDialog::~MXVMailDialog() = default;

QString MXVMailDialog::uniqueAttachmentName(const QString& path, const QStringList& namesSoFar)
{
    return MailRules::uniqueAttachmentName(path, namesSoFar);
}

// --- opening ---------------------------------------------------------------------------

int MXVMailDialog::exec()
{
    // Collected anew on each run. An empty list hides both document boxes, which also keeps
    // writeBoxSettings from storing them.
    m_reportDocuments = MailSend::reportDocuments(m_document, m_entryId);
    if (m_reportDocuments.isEmpty()) {
        ui->cbAttachDocuments->hide();
        ui->cbListDocumentNames->hide();
    } else {
        // The list-names box is enabled, and restored from settings, only when attaching is on;
        // on_cbAttachDocuments_stateChanged keeps this link while the dialog runs.
        if (settingIsTrue(kAttachDocuments)) {
            ui->cbAttachDocuments->setChecked(true);
            if (settingIsTrue(kListDocumentNames))
                ui->cbListDocumentNames->setChecked(true);
            ui->cbListDocumentNames->setEnabled(true);
        } else {
            ui->cbListDocumentNames->setEnabled(false);
        }
        ui->cbAttachDocuments->show();
        ui->cbListDocumentNames->show();
    }
    // Only a true setting changes the box; a false or missing one leaves the state it had before.
    if (settingIsTrue(kSendMailViaSmtpClient))
        ui->cbSendMailViaSmtpClient->setChecked(true);
    return QDialog::exec();
}

void MXVMailDialog::slotDocumentOpened(MXVDocument* document)
{
    m_document = document;
    ui->tableViewAddresslist->setModel(document ? document->modelAddresslist() : nullptr);
    ui->tableViewAddresslist->setFieldHidden(QStringLiteral("id"), true);
    ui->tableViewAddresslist->setFieldColumnWidth(QStringLiteral("name"), 2, 100);
    ui->tableViewAddresslist->adjustColumnWidths();
    // Clears the item view and the list choice; actionRevert then drops any pending edits and
    // loads the template.
    dropListChoice();
    actionRevert();
    setEnabled(true);
}

void MXVMailDialog::slotDocumentClosed(MXVDocument*)
{
    m_document = nullptr;
    // Clears the list choice along with the document; both item and list views are unbound, so no
    // view keeps the closed document's models.
    m_addresslistId = -1;
    setEnabled(false);
    ui->tableViewAddresslist->setModel(nullptr);
    ui->tableViewAddresslistItem->setModel(nullptr);
    ui->lineEditMailSubject->clear();
    ui->textEditMailContent->clear();
}

// --- lists and recipients -------------------------------------------------------------------

void MXVMailDialog::dropListChoice()
{
    // -1 means no list is chosen: currentItems returns null and sending is refused with a warning.
    m_addresslistId = -1;
    ui->tableViewAddresslistItem->setModel(nullptr);
    ui->tableViewAddresslistItem->setEnabled(false);
    ui->pushButtonImportCompanies->setEnabled(false);
}

MXVSqlTableModel* MXVMailDialog::currentItems() const
{
    // Null without a document or a chosen list; otherwise the chosen list's item model.
    return m_document && m_addresslistId >= 0 ? m_document->modelAddresslistItem(m_addresslistId) : nullptr;
}

QList<MXVSqlTableModel*> MXVMailDialog::itemModels() const
{
    QList<MXVSqlTableModel*> models;
    MXVSqlTableModel* lists = m_document ? m_document->modelAddresslist() : nullptr;
    if (!lists)
        return models;
    // Fetched first so rowCount covers every list row. Rows whose id is null are skipped, and only
    // lists that have an item model are returned.
    lists->fetchAll();
    for (int row = 0; row < lists->rowCount(); ++row) {
        const QVariant id = lists->dataByRow(row, QStringLiteral("id"), Qt::EditRole);
        if (id.isNull())
            continue;
        if (MXVSqlTableModel* items = m_document->modelAddresslistItem(id.toInt()))
            models.append(items);
    }
    return models;
}

void MXVMailDialog::chooseList(int row)
{
    MXVSqlTableModel* lists = m_document ? m_document->modelAddresslist() : nullptr;
    // Rows outside the list model, or a missing document, leave the current choice as it is.
    if (!lists || row < 0 || row >= lists->rowCount())
        return;
    // The list's id is kept, not its row; currentItems, adding items and sending all go through
    // this id.
    m_addresslistId = lists->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    MXVAdressTableView* view = ui->tableViewAddresslistItem;
    view->setModel(m_document->modelAddresslistItem(m_addresslistId));
    view->setFieldHidden(QStringLiteral("id"), true);
    view->setFieldHidden(QStringLiteral("addresslist_id"), true);
    view->setFieldColumnWidth(QStringLiteral("active"), 1, 0);
    view->setFieldColumnWidth(QStringLiteral("bcc"), 0, 30);
    for (const char* field : {"type", "lastname", "company", "email"})
        view->setFieldColumnWidth(QLatin1String(field), 2, 25);
    view->adjustColumnWidths();
    view->setSortingEnabled(false);
    view->setEnabled(true);
    // Importing companies needs a chosen list, so the button is enabled only here and disabled by
    // dropListChoice.
    ui->pushButtonImportCompanies->setEnabled(true);
}

void MXVMailDialog::on_tableViewAddresslist_clicked(const QModelIndex& index)
{
    if (index.isValid())
        chooseList(index.row());
}

void MXVMailDialog::on_tableViewAddresslist_signalButtonAddClicked()
{
    if (!m_document)
        return;
    // A negative row means no list was added, and nothing else happens.
    const int row = m_document->appendAddresslist();
    if (row < 0)
        return;
    MXVSqlTableModel* lists = m_document->modelAddresslist();
    const QModelIndex name = lists->indexByField(row, QStringLiteral("name"));
    // Selecting and making current the new row's name cell lets a following delete act on this
    // row.
    ui->tableViewAddresslist->selectionModel()->select(name, QItemSelectionModel::ClearAndSelect);
    ui->tableViewAddresslist->setCurrentIndex(name);
    chooseList(row);
    // Any answer other than No fills the new list from the company models.
    if (MXVMessageBox::question(this, tr("Adressliste hinzugefügt"),
                                tr("Soll die neue Adressliste mit Firmeneinträgen vorausgefüllt werden?"),
                                QMessageBox::Yes | QMessageBox::No) != QMessageBox::No)
        on_pushButtonImportCompanies_clicked();
}

void MXVMailDialog::on_tableViewAddresslist_signalButtonDeleteClicked()
{
    QItemSelectionModel* selection = ui->tableViewAddresslist->selectionModel();
    if (!m_document || !selection || selection->selectedIndexes().isEmpty())
        return;
    if (MXVMessageBox::question(this, tr("Eintrag entfernen"),
                                tr("Soll der gewählte Eintrag tatsächlich entfernt werden?"),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
        return;
    MXVSqlTableModel* lists = m_document->modelAddresslist();
    // Only the row of the first selected index is removed, even when cells of several rows are
    // selected.
    const int row = selection->selectedIndexes().first().row();
    const int id = lists->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
    // The list's items are removed before the list itself, because the view does not delete rows
    // on its own; both removals stay pending until actionSubmit.
    if (MXVSqlTableModel* items = m_document->modelAddresslistItem(id)) {
        items->fetchAll();
        if (items->rowCount() > 0)
            items->removeRows(0, items->rowCount());
    }
    lists->removeRows(row, 1);
    // The removed list may be the chosen one, so the choice is always dropped.
    dropListChoice();
}

void MXVMailDialog::on_tableViewAddresslistItem_signalButtonAddClicked()
{
    MXVSqlTableModel* items = currentItems();
    if (!items)
        return;
    items->fetchAll();
    // The first item of a list is appended with the flags true, false and every later one with
    // false, true; for an empty list this is appendAddresslistItem(id, true, false). fetchAll
    // makes rowCount count all stored rows.
    const bool first = items->rowCount() == 0;
    m_document->appendAddresslistItem(m_addresslistId, first, !first);
}

void MXVMailDialog::on_pushButtonImportCompanies_clicked()
{
    MXVSqlTableModel* items = currentItems();
    if (!items)
        return;
    // The four fields that are compared to find duplicates and copied into each new item, in the
    // order of values.
    static const char* const kFields[] = {"type", "lastname", "company", "email"};
    for (MXVSqlTableModel* companies : {m_document->modelCompany1(), m_document->modelCompany2()}) {
        if (!companies)
            continue;
        companies->fetchAll();
        for (int row = 0; row < companies->rowCount(); ++row) {
            // Companies with a negative category are not imported.
            if (companies->dataByRow(row, QStringLiteral("category"), Qt::EditRole).toInt() < 0)
                continue;
            QStringList values;
            for (const char* field : kFields)
                values << text(companies, row, field);
            // rowCount is taken after fetchAll, so the duplicate check covers stored items and
            // those appended earlier in this loop.
            items->fetchAll();
            bool known = false;
            // A company is known only when some item matches all four fields exactly; the same
            // type, last name and company with another e-mail address still adds an item.
            for (int item = 0; item < items->rowCount() && !known; ++item) {
                known = true;
                for (int i = 0; i < 4 && known; ++i)
                    known = text(items, item, kFields[i]) == values.at(i);
            }
            if (known)
                continue;
            const bool first = items->rowCount() == 0;
            const int added = m_document->appendAddresslistItem(m_addresslistId, first, !first);
            // A negative row means no item was added; this company is skipped and the import goes
            // on.
            if (added < 0)
                continue;
            // The copied values stay pending edits of the new row until actionSubmit.
            for (int i = 0; i < 4; ++i)
                items->setDataByRow(added, QLatin1String(kFields[i]), values.at(i));
        }
    }
}

// --- template and pending data -----------------------------------------------------------------

void MXVMailDialog::actionRevert()
{
    dropListChoice();
    if (!m_document)
        return;
    // Items are reverted before the lists model, since itemModels finds them through list rows
    // that the revert of the lists would drop, new lists among them.
    for (MXVSqlTableModel* items : itemModels())
        items->revertAll();
    if (MXVSqlTableModel* lists = m_document->modelAddresslist())
        lists->revertAll();
    MXVSqlTableModel* project = m_document->modelMxv();
    const QString subject =
        project ? project->dataById(1, QStringLiteral("email_subject"), Qt::EditRole).toString() : QString();
    const QString body =
        project ? project->dataById(1, QStringLiteral("email_body"), Qt::EditRole).toString() : QString();
    // The built-in template replaces the stored one only when both subject and body are empty; a
    // stored subject with an empty body is shown as it is.
    if (subject.isEmpty() && body.isEmpty()) {
        revertMailContent();
        return;
    }
    ui->lineEditMailSubject->setText(subject);
    ui->textEditMailContent->setText(body);
}

void MXVMailDialog::revertMailContent()
{
    ui->lineEditMailSubject->setText(tr("$Projektname, Bautagesbericht $Nummer vom $Datum"));
    ui->textEditMailContent->setPlainText(
        tr("Sehr geehrte Damen und Herren,\n\nmit anliegender PDF-Datei erhalten Sie den Bautagesbericht "
           "$Nummer vom $Datum zur Kenntnisnahme und ggf. Erledigung der dort festgehaltenen "
           "Aufgaben.\n\nMit freundlichen Grüßen\n\nDie Bauleitung"));
}

bool MXVMailDialog::actionSubmit()
{
    // Dropping the choice here means that after any save, successful or not, no list is chosen.
    dropListChoice();
    if (!m_document)
        return false;
    MXVSqlTableModel* lists = m_document->modelAddresslist();
    MXVSqlTableModel* project = m_document->modelMxv();
    QList<MXVSqlTableModel*> models = itemModels();
    // Item models are stored first, the lists model next and the project's template last.
    models << lists;
    // What the user changed outlives a store that fails: it is laid over the
    // file's rows again after the rollback.
    QList<QPair<MXVSqlTableModel*, MXVSqlTableModel::PendingEdits>> pending;
    // The snapshot is taken before any submit, so it still holds the edits once a failed store has
    // rolled back.
    for (MXVSqlTableModel* model : qAsConst(models))
        if (model)
            pending.append({model, model->pendingEdits()});

    QSqlError error;
    {
        TransactionGuard guard(m_document);
        // Keeps the model's own error, or builds a statement error from the reason text when the
        // model reports none.
        const auto submit = [&error](MXVSqlTableModel* model) {
            QString reason;
            if (model->submitAllAndFetch(&reason))
                return true;
            error = model->lastError();
            if (!error.isValid())
                error = QSqlError(reason, reason, QSqlError::StatementError);
            return false;
        };
        bool stored = true;
        // After the first failure no further model is submitted; the guard then rolls back all
        // that was stored.
        for (MXVSqlTableModel* model : qAsConst(models))
            if (stored && model)
                stored = submit(model);
        // The template is written into project row 1 only after all lists and items have been
        // stored.
        if (stored && project) {
            project->setDataById(1, QStringLiteral("email_subject"), ui->lineEditMailSubject->text());
            project->setDataById(1, QStringLiteral("email_body"), ui->textEditMailContent->toPlainText());
            stored = submit(project);
        }
        if (stored) {
            if (guard.commit())
                return true;
            // A failed commit reports the database's error.
            error = m_document->getDatabase()->lastError();
        } else {
            guard.rollback();
        }
    }
    // Falls back to a general message when no step supplied an error.
    if (!error.isValid())
        error = QSqlError(tr("Die Änderungen konnten nicht gespeichert werden."), QString(),
                          QSqlError::TransactionError);
    // Each list and item model gets the snapshotted edits back, so the user can retry; the project
    // model is reverted instead, as the subject and body still sit in their boxes.
    for (const auto& [model, edits] : pending)
        model->reapplyPendingEdits(edits);
    if (project)
        project->revertAll();
    showSqlError(error, QStringLiteral("MXVMailDialog"), QStringLiteral("actionSubmit"), __LINE__);
    return false;
}

void MXVMailDialog::accept()
{
    // The dialog closes only after a successful store; a failure has been shown and it stays open.
    if (actionSubmit())
        QDialog::accept();
}

void MXVMailDialog::on_pushButtonRevertMailContent_clicked()
{
    if (MXVMessageBox::question(
            this, tr("E-Mail zurücksetzen"),
            tr("Möchten Sie den Inhalt und den Betreff der E-Mail wirklich zurücksetzen?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        revertMailContent();
}

void MXVMailDialog::on_cbAttachDocuments_stateChanged(int state)
{
    ui->cbListDocumentNames->setEnabled(state == Qt::Checked);
}

// --- leaving -------------------------------------------------------------------------------------

void MXVMailDialog::writeBoxSettings()
{
    // A hidden box means the report had no documents, and the stored choices are then left as they
    // were.
    if (!ui->cbAttachDocuments->isHidden()) {
        CBtSettings::writeValue(kAttachDocuments, ui->cbAttachDocuments->isChecked());
        CBtSettings::writeValue(kListDocumentNames, ui->cbListDocumentNames->isChecked());
    }
    CBtSettings::writeValue(kSendMailViaSmtpClient, ui->cbSendMailViaSmtpClient->isChecked());
}

void MXVMailDialog::on_pushButtonClose_clicked()
{
    accept();
    // The settings are written only when accept closed the dialog as accepted.
    if (result() == QDialog::Accepted)
        writeBoxSettings();
}

void MXVMailDialog::on_pushButtonCancel_clicked()
{
    reject();
}

void MXVMailDialog::on_pushButtonSend_clicked()
{
    if (m_addresslistId < 0) {
        MXVMessageBox::warning(this, tr("Hinweis"),
                               tr("Bitte wählen Sie eine Adress-Liste aus, um die Empfänger festzulegen!"));
        return;
    }
    // Example: with two blind copies and no direct recipient, the count is direct 0 and blind 2,
    // and the third warning is shown.
    const MailRules::RecipientCount count = MailRules::countRecipients(currentItems());
    if (count.direct == 0 && count.blind == 0) {
        MXVMessageBox::warning(this, tr("Hinweis"), tr("Sie haben keine Empfänger festgelegt!"));
        return;
    }
    if (count.direct == 0) {
        MXVMessageBox::warning(this, tr("Hinweis"),
                               tr("Sie müssen mindestens einen Empfänger festlegen, der die E-Mail nicht als "
                                  "BCC empfängt!\nEs empfiehlt sich, sich persönlich als einzigen NICHT-BCC "
                                  "Empfänger einzutragen."));
        return;
    }
    // Copied because accept runs actionSubmit, which drops the list choice and sets
    // m_addresslistId to -1.
    const int listId = m_addresslistId;
    accept();
    if (result() != QDialog::Accepted)
        return;
    writeBoxSettings();
    sendMail(listId);
}

// --- sending --------------------------------------------------------------------------------------

MailSend::Request MXVMailDialog::request() const
{
    // Builds what MailSend::prepare needs from the boxes and the documents collected in exec.
    MailSend::Request request;
    request.entryId = m_entryId;
    request.subject = ui->lineEditMailSubject->text();
    request.body = ui->textEditMailContent->toPlainText();
    request.documents = m_reportDocuments;
    request.attachDocuments = ui->cbAttachDocuments->isChecked();
    request.listDocumentNames = ui->cbListDocumentNames->isChecked();
    return request;
}

QString MXVMailDialog::failureText(int code)
{
    // The code is appended as %1 at the end of the text.
    return tr("Der Versand ist fehlgeschlagen!\nBitte prüfen Sie, ob Sie ein Standard-E-Mail-Programm "
              "festgelegt und ob Sie einen E-Mail-Account eingerichtet haben!\n\nAlternativ können den "
              "E-Mail-Versand auch direkt über Ihren Mailserver einrichten. Setzen Sie dazu im E-Mail-Dialog "
              "den Haken bei \"Mail direkt an Mailserver senden\" und geben Sie im nächsten Schritt die "
              "Login-Daten Ihres Mailservers ein, so wie Sie sie in Ihrem Emailprogramm hinterlegt haben. "
              "Diese werden dann für den künftigen Versand gespeichert.\n\n(Fehlercode %1)")
        .arg(code);
}

bool MXVMailDialog::sendMail(int addresslistId)
{
    if (!m_document)
        return false;
    // The checked box switches to the SMTP path, which has its own loop of server dialog and
    // retries.
    if (ui->cbSendMailViaSmtpClient->isChecked())
        return sendMailViaSmtp(addresslistId);
    MailSend::PreparedMail mail;
    if (!MailSend::prepare(this, m_document, request(), &mail))
        return false;
    // Without a file path the collected documents are cleared, after prepare has used them.
    if (m_document->filepath().isEmpty())
        m_reportDocuments.clear();

    MailProgram::Message message;
    message.subject = mail.subject;
    message.body = mail.body;
    message.attachments << mail.pdf.path;
    for (const MailSend::Attachment& document : qAsConst(mail.documents))
        message.attachments << document.path;
    // Passes BothTicks::BlindCopy here, where the SMTP path passes BothTicks::Direct.
    const QList<MailRules::Recipient> recipients = MailRules::recipients(
        m_document->modelAddresslistItem(addresslistId), MailRules::BothTicks::BlindCopy);
    for (const MailRules::Recipient& recipient : recipients)
        (recipient.bcc ? message.bcc : message.to) << recipient.address;

    const MailProgram::Result result = sendWithMailProgram(this, message);
    // Only HandedOver counts as sent; Failed shows the failure text with its code, and any other
    // status returns false without a box.
    if (result.status == MailProgram::HandedOver)
        return true;
    if (result.status == MailProgram::Failed)
        MXVMessageBox::critical(this, tr("Fehler"), failureText(result.code));
    return false;
}
