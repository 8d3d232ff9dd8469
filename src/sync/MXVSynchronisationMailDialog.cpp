/*
 * Builds and sends the e-mail that carries an exported file. The constructor fills the subject and
 * the text from templates in the settings, or from the built-in defaults, by putting the
 * attachment's file name for %1 and the current date for %2, and it reads the recipients line from
 * the diary's meta table. Send first checks each address and lets the user correct or ignore
 * faulty ones. It then writes a changed recipients line back to the meta table, turns an edited
 * subject and text back into templates, and hands the message to the mail program before
 * accepting. Reset brings back the defaults after a confirmation.
 */
#include "sync/MXVSynchronisationMailDialog.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/MailProgramSend.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"

#include "ui_MXVSynchronisationMailDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char* const MailIcon = ":/MXVMainWindow/Resources/3 Synch/11-synchronisieren-email.ico";
// Key of the meta row that holds the recipients line; reading and storing both use it.
const char* const RecipientsKey = "synchronisationMailRecipients";

// Splits at commas and semicolons and trims each piece; "a; ,b" gives two pieces, because the
// blank piece between the separators is trimmed to nothing and dropped.
QStringList splitRecipients(const QString& text)
{
    QStringList pieces;
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            pieces << address;
    }
    return pieces;
}

} // namespace

MXVSynchronisationMailDialog::MXVSynchronisationMailDialog(MXVDocument* document, const QString& attachment,
                                                           int kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVSynchronisationMailDialogClass>()), m_document(document),
      m_attachment(attachment), m_kind(kind)
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QString::fromLatin1(MailIcon)));
    resize(420, 350);

    // File name and date text must be set before the first fill call, which substitutes them.
    m_fileName = QFileInfo(attachment).fileName();
    // Taken once, so the same date text is in the subject and the body and storeTemplate can find
    // it again on send.
    m_dateText = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);

    CBtSettings settings;
    // A missing or empty stored template falls back to the default of the kind.
    m_subject = fill(settings.value(subjectKey(kind)).toString());
    if (m_subject.isEmpty())
        m_subject = fill(defaultSubject(kind));
    m_content = fill(settings.value(contentKey(kind)).toString());
    if (m_content.isEmpty())
        m_content = fill(defaultContent(kind));
    ui->leSubject->setText(m_subject);
    ui->leSubject->setCursorPosition(0);
    ui->teContent->setPlainText(m_content);

    // Kept to compare with the edited line on send, so the diary is written only when the
    // recipients changed.
    m_recipients = readRecipients();
    ui->leRecipients->setText(m_recipients);
    ui->leRecipients->setCursorPosition(0);

    connect(ui->pbCancel, &QPushButton::clicked, this, &MXVSynchronisationMailDialog::slotCancelButton);
    connect(ui->pbSend, &QPushButton::clicked, this, &MXVSynchronisationMailDialog::slotSendButton);
    connect(ui->pbResetText, &QPushButton::clicked, this,
            &MXVSynchronisationMailDialog::slot_pbResetTextButton);
}

MXVSynchronisationMailDialog::~MXVSynchronisationMailDialog() = default;

// Any kind other than DiaryFile, including an unknown value, gets the master-data wording; the key
// functions below choose the same way.
QString MXVSynchronisationMailDialog::defaultSubject(int kind)
{
    if (kind == DiaryFile)
        return tr("Harventis Synchronisation: %1 vom %2 Uhr");
    return tr("Harventis Synchronisation: %1 Stammdaten vom %2 Uhr");
}

QString MXVSynchronisationMailDialog::defaultContent(int kind)
{
    if (kind == DiaryFile)
        return tr("Sehr geehrte Damen und Herren,\n\nanbei befindet sich das Harventis Rivuvoroziz %1 vom %2 "
                  "Uhr zur Synchronisation mit anderen Geräten und Weiterbearbeitung.\n\nMit freundlichen "
                  "Grüßen\n\nDie Bauleitung");
    return tr("Sehr geehrte Damen und Herren,\n\nanbei befinden sich die aktuellen Stammdaten für das "
              "Harventis Rivuvoroziz %1 vom %2 Uhr zur Synchronisation mit anderen Geräten.\n\nMit "
              "freundlichen Grüßen\n\nDie Bauleitung");
}

QString MXVSynchronisationMailDialog::subjectKey(int kind)
{
    return kind == DiaryFile ? QStringLiteral("manualSynch/mailSubject4DatabaseExport")
                             : QStringLiteral("manualSynch/mailSubject4MasterDataExport");
}

QString MXVSynchronisationMailDialog::contentKey(int kind)
{
    return kind == DiaryFile ? QStringLiteral("manualSynch/mailContent4DatabaseExport")
                             : QStringLiteral("manualSynch/mailContent4MasterDataExport");
}

// Other sequences are copied as they are: "%3" stays, a trailing "%" stays, and "%%1" becomes "%"
// followed by the file name, because the first "%" is copied and the second one starts the match.
QString MXVSynchronisationMailDialog::fill(const QString& text) const
{
    const QString& filled = text;
    // One pass over the text: a file name holding "%2" stays as it is.
    QString result;
    for (int i = 0; i < filled.size(); ++i) {
        if (filled.at(i) == QLatin1Char('%') && i + 1 < filled.size()) {
            if (filled.at(i + 1) == QLatin1Char('1')) {
                result += m_fileName;
                ++i;
                continue;
            }
            if (filled.at(i + 1) == QLatin1Char('2')) {
                result += m_dateText;
                ++i;
                continue;
            }
        }
        result += filled.at(i);
    }
    return result;
}

// A failing prepare or exec, or a missing row, gives an empty string, so the editor then starts
// empty.
QString MXVSynchronisationMailDialog::readRecipients() const
{
    QSqlQuery query(*MXVDocument::getDatabase());
    if (!query.prepare(QStringLiteral("SELECT value FROM meta WHERE key = :key")))
        return QString();
    query.bindValue(QStringLiteral(":key"), QString::fromLatin1(RecipientsKey));
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// Updates the row when the count finds it and inserts it otherwise; a failing count counts as
// absent, so an insert is tried. Only a failing write shows the database error and returns false;
// success marks the document as changed through the global flag.
bool MXVSynchronisationMailDialog::storeRecipients()
{
    QSqlDatabase db = *MXVDocument::getDatabase();
    QSqlQuery exists(db);
    exists.prepare(QStringLiteral("SELECT COUNT(*) FROM meta WHERE key = :key"));
    exists.bindValue(QStringLiteral(":key"), QString::fromLatin1(RecipientsKey));
    const bool present = exists.exec() && exists.next() && exists.value(0).toInt() > 0;

    QSqlQuery query(db);
    if (present)
        query.prepare(QStringLiteral("UPDATE meta SET value = :recipients WHERE key = :key"));
    else
        query.prepare(QStringLiteral("INSERT INTO meta (KEY, VALUE) VALUES(:key, :recipients)"));
    query.bindValue(QStringLiteral(":key"), QString::fromLatin1(RecipientsKey));
    // The column takes no NULL: an emptied line is stored as the empty text.
    QString recipients = ui->leRecipients->text();
    if (recipients.isNull())
        recipients = QStringLiteral("");
    query.bindValue(QStringLiteral(":recipients"), recipients);
    if (!query.exec()) {
        MXVMessageBox::warning(nullptr, tr("Datenbankfehler"), query.lastError().text());
        return false;
    }
    g_changedByUser = true;
    return true;
}

// An empty line has no pieces and passes. Pieces that fail the pattern are listed one per line in
// a question box.
bool MXVSynchronisationMailDialog::checkRecipients()
{
    // Alphanumeric runs joined by single "-", ".", "_" or "+", then "@", then a domain that must
    // end in a dot and 2 to 6 letters; a domain without any dot fails.
    static const QRegularExpression address(QStringLiteral(
        "^([0-9a-zA-Z]+[-._+])*[0-9a-zA-Z]+@[0-9a-zA-Z]+([-.][0-9a-zA-Z]+)*([0-9a-zA-Z]*[.])[a-zA-Z]{2,6}$"));
    QStringList invalid;
    for (const QString& piece : splitRecipients(ui->leRecipients->text())) {
        if (!address.match(piece).hasMatch())
            invalid << piece;
    }
    if (invalid.isEmpty())
        return true;
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("E-Mail Empfänger fehlerhaft");
    request.textFormat = Qt::PlainText;
    QString text = tr("Folgende Empfänger sind keine gültigen E-Mail Adressen\n\n");
    for (const QString& piece : qAsConst(invalid))
        text += piece + QLatin1Char('\n');
    request.text = text;
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.buttonTexts.insert(QMessageBox::Yes, tr("Korrigieren"));
    request.buttonTexts.insert(QMessageBox::No, tr("Ignorieren"));
    // "Ignorieren" is the box's escape button: only "Korrigieren" keeps the dialog.
    return MXVMessageBox::show(g_mainWindowWidget, request) != QMessageBox::Yes;
}

// Only the editors change. m_subject and m_content keep the first-shown texts that storeTemplate
// compares against.
void MXVSynchronisationMailDialog::resetTexts()
{
    ui->leSubject->setText(fill(defaultSubject(m_kind)));
    ui->leSubject->setCursorPosition(0);
    ui->teContent->setPlainText(fill(defaultContent(m_kind)));
}

void MXVSynchronisationMailDialog::storeTemplate(const QString& text, const QString& firstShown,
                                                 const QString& key) const
{
    // A text left as first shown is not stored. Neither is a text that no longer contains the file
    // name or the date, so a stored template always keeps both placeholders. Every occurrence of
    // the file name and of the date is turned back into %1 and %2.
    if (text == firstShown || !text.contains(m_fileName) || !text.contains(m_dateText))
        return;
    QString stored = text;
    stored.replace(m_fileName, QStringLiteral("%1"));
    stored.replace(m_dateText, QStringLiteral("%2"));
    CBtSettings().setValue(key, stored);
}

void MXVSynchronisationMailDialog::slotCancelButton()
{
    reject();
}

// Checking comes first, so "Korrigieren" returns with nothing stored. The dialog is accepted
// whatever the send result was.
void MXVSynchronisationMailDialog::slotSendButton()
{
    if (!checkRecipients())
        return;
    if (ui->leRecipients->text() != m_recipients)
        storeRecipients();
    // Must come before sendMail, which addresses m_recipients rather than the editor.
    m_recipients = ui->leRecipients->text();
    storeTemplate(ui->leSubject->text(), m_subject, subjectKey(m_kind));
    storeTemplate(ui->teContent->toPlainText(), m_content, contentKey(m_kind));
    sendMail();
    accept();
}

void MXVSynchronisationMailDialog::slot_pbResetTextButton()
{
    MXVMessageBox::Request request;
    request.icon = MXVMessageBox::Question;
    request.title = tr("E-Mail zurücksetzen");
    request.text = tr("Möchten Sie den Inhalt und den Betreff der E-Mail wirklich zurücksetzen?");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    if (MXVMessageBox::show(this, request) == QMessageBox::Yes)
        resetTexts();
}

// The attachment goes out as an absolute path. Only a Failed status shows an error.
void MXVSynchronisationMailDialog::sendMail()
{
    MailProgram::Message message;
    message.to = splitRecipients(m_recipients);
    message.subject = ui->leSubject->text();
    message.body = ui->teContent->toPlainText();
    message.attachments << QFileInfo(m_attachment).absoluteFilePath();
    const MailProgram::Result result = sendWithMailProgram(g_mainWindowWidget, message);
    if (result.status == MailProgram::Failed)
        MXVMessageBox::critical(g_mainWindowWidget, tr("Fehler"),
                                tr("Der Versand ist fehlgeschlagen! Bitte prüfen Sie, ob Sie ein "
                                   "Standard-E-Mail-Programm aktiviert und ob Sie ein E-Mail-Account "
                                   "eingerichtet haben!"));
}
