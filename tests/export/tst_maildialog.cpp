/*
 * Tests the mail dialog, the mail rules it shares with sending, and the hand-over of a finished
 * mail to the desktop's mail program, which a FakeMailProgram stands in for and whose argument
 * list is checked. init builds a fresh MailFixture holding a diary document and a new
 * MXVMailDialog that is handed the document before each test, and cleanup tears both down, dialog
 * first. MessageBoxRecorder collects the boxes the code shows and answers them from a queue filled
 * beforehand. ModalDriver::exec opens the dialog and runs a lambda of user steps against it. The
 * dialog's widgets are found by object name through child.
 */
#include "../print/PrintTestSupport.h"
#include "MailFixture.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "PermissionsEnforced.h"
#include "TestMain.h"

#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"
#include "export/MXVAdressTableView.h"
#include "export/MXVMailDialog.h"
#include "export/MailRules.h"
#include "export/MailSend.h"
#include "platform/MailProgram.h"
#include "resources/RvzResources.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

// Expected box texts, compared character for character with what the dialog shows, so any change
// to the dialog's wording must be made here too.
const QString kNoRecipients = QStringLiteral("Sie haben keine Empfänger festgelegt!");
const QString kOnlyBlind =
    QStringLiteral("Sie müssen mindestens einen Empfänger festlegen, der die E-Mail nicht als BCC empfängt!\n"
                   "Es empfiehlt sich, sich persönlich als einzigen NICHT-BCC Empfänger einzutragen.");
const QString kNoList =
    QStringLiteral("Bitte wählen Sie eine Adress-Liste aus, um die Empfänger festzulegen!");
const QString kPdfFailed = QStringLiteral(
    "Der Bautagesbericht konnte nicht als PDF-Datei erstellt werden.\nDie E-Mail wurde nicht versandt.");
const QString kNoProgram =
    QStringLiteral("Das Programm xdg-email wurde nicht gefunden. Bitte installieren Sie "
                   "das Paket xdg-utils, da ein E-Mail-Versand ansonsten nicht möglich ist!");

// Returns an empty array when the file cannot be opened, so a missing attachment fails the
// comparison instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new row takes its id when it is added, before anything is stored.
QString withoutIdCounters(const QString& dump)
{
    // Splits a database dump into lines and drops every line that starts with "id_generator:". A
    // dump taken after a refused insert can then be compared with one taken before it.
    QStringList lines = dump.split(QLatin1Char('\n'));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& line) { return line.startsWith("id_generator:"); }),
                lines.end());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestMailDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<MailFixture> m_mail;
    // Both members are created anew in init and released in cleanup, so no state carries over from
    // one test to the next.
    std::unique_ptr<MXVMailDialog> m_dialog;

    MXVMailDialog& dialog() { return *m_dialog; }
    // Looks the widget up by object name, so renaming a widget in the dialog breaks the helpers
    // and tests that use it.
    template <class T> T* child(const char* name) { return m_dialog->findChild<T*>(QLatin1String(name)); }
    MXVSqlTableModel* lists() { return m_mail->document()->modelAddresslist(); }
    MXVSqlTableModel* items(int listId) { return m_mail->document()->modelAddresslistItem(listId); }

    // Loads every row of the list model before looking up the row that holds the given list id.
    int listRow(int listId)
    {
        lists()->fetchAll();
        return lists()->rowById(listId);
    }

    void chooseList(int listId)
    {
        auto* view = child<MXVAdressTableView>("tableViewAddresslist");
        // Emits clicked on the name cell, as a user's click would. formAndStart shows that this
        // sets the dialog's addresslistId and enables the item view.
        emit view->clicked(lists()->indexByField(listRow(listId), QStringLiteral("name")));
    }

    // Selects the list and presses the list table's delete button.
    void deleteList(int listId)
    {
        auto* view = child<MXVAdressTableView>("tableViewAddresslist");
        // ClearAndSelect leaves only this list selected, so the delete button acts on this list
        // alone.
        view->selectionModel()->select(lists()->indexByField(listRow(listId), "name"),
                                       QItemSelectionModel::ClearAndSelect);
        view->deleteButton()->click();
    }

    // A list with these rows: "active,bcc,email" each.
    int makeList(const QStringList& rows)
    {
        // The id is 900 plus the number of stored lists. With the fixture's one list, the first
        // call gives 901 and its rows get 9010, 9011 and so on (id * 10 + n).
        const int id = 900 + m_mail->diary().count(QStringLiteral("addresslist"));
        m_mail->diary().insert(QStringLiteral("addresslist"), {{"id", id}, {"name", "Liste"}});
        int n = 0;
        for (const QString& row : rows) {
            // Each row must have three comma-separated fields. "1,0," still splits into three,
            // with an empty third field, and so gives an active row without an address.
            const QStringList f = row.split(QLatin1Char(','));
            m_mail->diary().insert(QStringLiteral("addresslist_item"), {{"id", id * 10 + n++},
                                                                        {"addresslist_id", id},
                                                                        {"active", f.at(0).toInt()},
                                                                        {"bcc", f.at(1).toInt()},
                                                                        {"email", f.at(2)}});
        }
        // The list model is selected again so that the dialog sees the rows just inserted.
        lists()->select();
        return id;
    }

    // The address of the list's blind-copy row.
    void setBlindCopyAddress(const QString& address)
    {
        QSqlQuery q(m_mail->diary().db());
        // The row is picked by its fixed id in the fixture, and the item model is selected again
        // afterwards so that the dialog reads the new address.
        q.prepare("UPDATE addresslist_item SET email = ? WHERE id = 72");
        q.addBindValue(address);
        QVERIFY(q.exec());
        items(MailFixture::ListId)->select();
    }

    // Opens the dialog for the report, chooses the list and presses "Speichern && Senden".
    int sendThroughDialog(int listId, bool attach, bool listNames)
    {
        // The settings are written before the dialog opens, because the two document boxes take
        // their state from them when it opens (see documentBoxes).
        QSettings().setValue(QStringLiteral("MailDialog/AttachDocuments"), attach);
        QSettings().setValue(QStringLiteral("MailDialog/ListDocumentNames"), listNames);
        dialog().setEntryId(MailFixture::EntryId);
        return ModalDriver::exec(dialog(), [&] {
            chooseList(listId);
            child<QPushButton>("pushButtonSend")->click();
        });
    }

private slots:
    // German locale and pinned fonts keep the dates (03.03.25) and the printed report text stable
    // across machines.
    void initTestCase()
    {
        RvzResources::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
    }

    void init()
    {
        // Removes the stored box states, so each test starts as in the "no settings" row of
        // documentBoxes.
        QSettings().remove(QStringLiteral("MailDialog"));
        pinPrintFonts();
        // A report of one empty page is enough where the report is not read back.
        MailSend::setReportPrinter([](QObject*, int, const QString& path) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4\n%%EOF\n");
        });
        m_mail = std::make_unique<MailFixture>();
        QVERIFY(m_mail->isValid());
        m_dialog = std::make_unique<MXVMailDialog>();
        // The dialog stays disabled until it is given an open document, as formAndStart shows with
        // a dialog that never gets one.
        m_dialog->slotDocumentOpened(m_mail->document());
    }

    void cleanup()
    {
        // Restores the real printer and a zero hand-over timeout for the next test, then destroys
        // the dialog before the fixture whose document it holds.
        MailSend::setReportPrinter({});
        MailProgram::setHandOverTimeout(0);
        m_dialog.reset();
        m_mail.reset();
    }

    // --- the rules both ways share ----------------------------------------------------------------

    void uniqueAttachmentName_data()
    {
        // Each name is computed against the names given so far, so the row's order matters.
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("number after an underscore stays")
            << QStringList{"/a/Plan_17.pdf", "/a/Plan_18.pdf"} << QStringList{"Plan_17.pdf", "Plan_18.pdf"};
        QTest::newRow("no underscore") << QStringList{"/a/Bild.jpg"} << QStringList{"Bild.jpg"};
        // The third copy gets ".2" because "Lieferschein.pdf" and "Lieferschein.1.pdf" are already
        // taken. The counter goes before the last suffix, as "Plan_A_3.tar.1.gz" shows, and is
        // appended when there is no suffix.
        QTest::newRow("named twice") << QStringList{"x/Lieferschein.pdf", "x/Lieferschein.pdf",
                                                    "x/Lieferschein.pdf"}
                                     << QStringList{"Lieferschein.pdf", "Lieferschein.1.pdf",
                                                    "Lieferschein.2.pdf"};
        QTest::newRow("two suffixes") << QStringList{"Plan_A_3.tar.gz", "Plan_A_3.tar.gz"}
                                      << QStringList{"Plan_A_3.tar.gz", "Plan_A_3.tar.1.gz"};
        QTest::newRow("no suffix") << QStringList{"LIESMICH", "LIESMICH"}
                                   << QStringList{"LIESMICH", "LIESMICH.1"};
        // The names differ only in case and still count as distinct, so neither gets a number.
        QTest::newRow("case counts") << QStringList{"plan_1.pdf", "Plan_1.pdf"}
                                     << QStringList{"plan_1.pdf", "Plan_1.pdf"};
        QTest::newRow("empty path") << QStringList{""} << QStringList{""};
    }

    void uniqueAttachmentName()
    {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, names);
        QStringList given;
        // The list passed in already holds the earlier results, which is how repeats are detected.
        for (const QString& path : paths)
            given << MXVMailDialog::uniqueAttachmentName(path, given);
        QCOMPARE(given, names);
    }

    void placeholdersOnlyInTheSentCopy()
    {
        MailSend::PreparedMail mail;
        MailSend::Request request;
        request.entryId = MailFixture::EntryId;
        request.subject = child<QLineEdit>("lineEditMailSubject")->text();
        // "$nummer" in lower case is left as it is, so placeholders match case-sensitively.
        request.body = QStringLiteral("$Nummer/$Datum/$nummer");
        QVERIFY(MailSend::prepare(nullptr, m_mail->document(), request, &mail));
        QCOMPARE(mail.subject, QStringLiteral("Neubau, Bautagesbericht 012-3 vom 03.03.25"));
        QCOMPARE(mail.body, QStringLiteral("012-3/03.03.25/$nummer"));
        QCOMPARE(mail.pdf.name, QStringLiteral("Neubau - 012-3.pdf"));
        // The project name is replaced first, so its own "$Nummer" becomes the number.
        QCOMPARE(MailRules::replacePlaceholders("$Projektname $Datum", "Bau $Nummer", "7", "d"),
                 QStringLiteral("Bau 7 d"));
        // The subject field keeps its placeholders: only the prepared copy of the mail is filled
        // in.
        QCOMPARE(child<QLineEdit>("lineEditMailSubject")->text(),
                 QStringLiteral("$Projektname, Bautagesbericht $Nummer vom $Datum"));
    }

    void recipientsAndNames_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QStringList>("expected");
        // Row 75 has both ticks. Under BlindCopy it goes out as bcc, and under Direct as a direct
        // recipient; the other rows keep their tick in both rules.
        QTest::newRow("mail program")
            << int(MailRules::BothTicks::BlindCopy)
            << QStringList{"Müller <mueller@example.test> to", "Statik GmbH <statik@example.test> bcc",
                           "Bauherr <both@example.test> bcc", "Unbekannt <x@example.test> to"};
        QTest::newRow("mail server") << int(MailRules::BothTicks::Direct)
                                     << QStringList{"Müller <mueller@example.test> to",
                                                    "Statik GmbH <statik@example.test> bcc",
                                                    "Bauherr <both@example.test> to",
                                                    "Unbekannt <x@example.test> to"};
    }

    void recipientsAndNames()
    {
        QFETCH(int, rule);
        QFETCH(QStringList, expected);
        m_mail->diary().insert("addresslist_item", {{"id", 75},
                                                    {"addresslist_id", MailFixture::ListId},
                                                    {"active", 1},
                                                    {"bcc", 1},
                                                    {"type", "Bauherr"},
                                                    {"email", "both@example.test"}});
        m_mail->diary().insert("addresslist_item", {{"id", 76},
                                                    {"addresslist_id", MailFixture::ListId},
                                                    {"active", 1},
                                                    {"bcc", 0},
                                                    {"email", "x@example.test"}});
        items(MailFixture::ListId)->select();
        QStringList got;
        // The result keeps the order of the rows in the item model.
        for (const MailRules::Recipient& r :
             MailRules::recipients(items(MailFixture::ListId), MailRules::BothTicks(rule)))
            got << QStringLiteral("%1 <%2> %3").arg(r.name, r.address, r.bcc ? "bcc" : "to");
        QCOMPARE(got, expected);
    }

    void legacyDocumentStaysInItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        // Only a plain name of an existing file inside the documents folder yields a path. Parent
        // steps, absolute paths, backslashes, the folder itself and a link that points outside all
        // yield an empty string.
        QTest::newRow("in the folder") << "Altplan_3.pdf" << true;
        QTest::newRow("missing") << "Fehlt.pdf" << false;
        QTest::newRow("parent") << "../geheim.txt" << false;
        QTest::newRow("two up") << "../../geheim.txt" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\geheim.txt" << false;
        QTest::newRow("link out of the folder") << "link.txt" << false;
        QTest::newRow("the folder itself") << "." << false;
    }

    void legacyDocumentStaysInItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        // Creates a link inside fixture_files whose target lies one folder up, outside the
        // documents folder.
        QFile::link(m_mail->folder() + "/geheim.txt", m_mail->folder() + "/fixture_files/link.txt");
        const QString path = MailRules::legacyDocumentPath(m_mail->diary().path(), name);
        QCOMPARE(!path.isEmpty(), found);
    }

    // --- the dialog ---------------------------------------------------------------------------------

    void formAndStart()
    {
        QCOMPARE(dialog().size(), QSize(781, 472));
        QCOMPARE(dialog().windowTitle(), QStringLiteral("E-Mail senden"));
        QVERIFY(!child<QCheckBox>("cbSendMailViaSmtpClient")->isChecked());
        auto* listView = child<MXVAdressTableView>("tableViewAddresslist");
        // The list view leaves deletion to the dialog, which asks first and keeps the removal
        // pending (see pendingUntilSaved), while the item view deletes rows itself.
        QVERIFY(!listView->handlesDeletion());
        QVERIFY(child<MXVAdressTableView>("tableViewAddresslistItem")->handlesDeletion());
        QVERIFY(listView->isColumnHidden(lists()->fieldIndex("id")));
        // Importing companies needs a chosen list, so the button turns on only after chooseList.
        QVERIFY(!child<QPushButton>("pushButtonImportCompanies")->isEnabled());
        chooseList(MailFixture::ListId);
        QCOMPARE(dialog().addresslistId(), MailFixture::ListId);
        auto* itemView = child<MXVAdressTableView>("tableViewAddresslistItem");
        QVERIFY(itemView->isEnabled());
        QVERIFY(itemView->isColumnHidden(items(MailFixture::ListId)->fieldIndex("addresslist_id")));
        QVERIFY(child<QPushButton>("pushButtonImportCompanies")->isEnabled());

        MXVMailDialog closed;
        // A dialog that was never given a document stays disabled.
        QVERIFY(!closed.isEnabled());
        // Closing the document disables the dialog again and clears the subject field.
        dialog().slotDocumentClosed(m_mail->document());
        QVERIFY(!dialog().isEnabled());
        QVERIFY(child<QLineEdit>("lineEditMailSubject")->text().isEmpty());
    }

    void storedTemplateIsKept_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shownSubject");
        // The default subject is shown only when both the stored subject and body are empty. A
        // stored empty subject next to a stored body is kept empty.
        QTest::newRow("both empty: the defaults") << ""
                                                  << ""
                                                  << "$Projektname, Bautagesbericht $Nummer vom $Datum";
        QTest::newRow("empty subject stays") << ""
                                             << "Text"
                                             << "";
        QTest::newRow("both stored") << "Betreff"
                                     << "Text"
                                     << "Betreff";
    }

    void storedTemplateIsKept()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, shownSubject);
        QSqlQuery q(m_mail->diary().db());
        q.prepare("UPDATE mxv SET email_subject = ?, email_body = ? WHERE id = 1");
        q.addBindValue(subject);
        q.addBindValue(body);
        QVERIFY(q.exec());
        // The mxv model is selected again before actionRevert, so that the revert reads the values
        // just written to the database.
        m_mail->document()->modelMxv()->select();
        dialog().actionRevert();
        QCOMPARE(child<QLineEdit>("lineEditMailSubject")->text(), shownSubject);
    }

    void newRowsAndImport_data()
    {
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QStringList>("rows"); // "active bcc lastname" per row
        // Persons first, then trades; negative categories and exact copies are left out.
        QTest::newRow("into an empty list")
            << true << QStringList{"1 0 Meier", "0 1 Schulz", "0 1 Bau AG", "0 1 Elektro"};
        QTest::newRow("into a list with a row")
            << false << QStringList{"1 0 Vorhanden", "0 1 Meier", "0 1 Schulz", "0 1 Bau AG", "0 1 Elektro"};
    }

    void newRowsAndImport()
    {
        QFETCH(bool, emptyList);
        QFETCH(QStringList, rows);
        DiaryFixture& d = m_mail->diary();
        auto company = [&](int id, int category, const char* first, const char* last, const char* name) {
            return d.insert("company", {{"id", id},
                                        {"category", category},
                                        {"pos", id},
                                        {"type", "T"},
                                        {"firstname", first},
                                        {"lastname", last},
                                        {"company", name},
                                        {"email", "c@example.test"}});
        };
        QVERIFY(company(1, 1, "Anna", "Meier", ""));
        // Differs from company 1 only in the first name, and only one Meier appears in the
        // expected rows.
        QVERIFY(company(2, 1, "Berta", "Meier", "")); // only the first name differs
        QVERIFY(company(3, 1, "", "Schulz", ""));
        // The negative categories -1 and -2 (rows 4 and 7) must not be imported.
        QVERIFY(company(4, -1, "", "Eingefroren", ""));
        QVERIFY(company(5, 2, "", "", "Bau AG"));
        QVERIFY(company(6, 2, "", "", "Elektro"));
        QVERIFY(company(7, -2, "", "", "Alt GmbH"));
        m_mail->document()->modelCompany1()->select();
        m_mail->document()->modelCompany2()->select();

        MessageBoxRecorder boxes;
        // Answering No to the question after adding a list leaves the new list empty. The box's
        // title is checked right after.
        boxes.enqueue(QMessageBox::No); // do not fill the new list
        child<MXVAdressTableView>("tableViewAddresslist")->addButton()->click();
        QCOMPARE(boxes.last().title, QStringLiteral("Adressliste hinzugefügt"));
        // Adding a list makes it the dialog's current list, so addresslistId gives the new list's
        // id.
        MXVSqlTableModel* list = items(dialog().addresslistId());
        QCOMPARE(list->rowCount(), 0);
        if (!emptyList) {
            child<MXVAdressTableView>("tableViewAddresslistItem")->addButton()->click();
            // The row added by the button is filled with a last name, so the import's duplicate
            // check has an existing row to compare against.
            list->setDataByRow(0, "lastname", "Vorhanden");
        }
        child<QPushButton>("pushButtonImportCompanies")->click();
        child<QPushButton>("pushButtonImportCompanies")->click(); // a second import adds nothing
        QStringList got;
        for (int row = 0; row < list->rowCount(); ++row) {
            // Companies without a last name are shown by their company name, as the expected rows
            // "Bau AG" and "Elektro" require.
            const QString name = list->dataByRow(row, "lastname", Qt::EditRole).toString();
            got << QStringLiteral("%1 %2 %3")
                       .arg(list->dataByRow(row, "active", Qt::EditRole).toInt())
                       .arg(list->dataByRow(row, "bcc", Qt::EditRole).toInt())
                       .arg(name.isEmpty() ? list->dataByRow(row, "company", Qt::EditRole).toString() : name);
        }
        QCOMPARE(got, rows);
    }

    void sendCheck_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("warning"); // empty: sent
        // A row with both ticks counts as blind copy for this check, so "1,1" ends in the
        // blind-only warning instead of sending.
        QTest::newRow("only BCC ticks")
            << QStringList{"0,1,a@example.test", "0,1,b@example.test"} << kNoRecipients;
        QTest::newRow("AN and BCC") << QStringList{"1,1,a@example.test"} << kOnlyBlind;
        QTest::newRow("AN without address") << QStringList{"1,0,"} << kNoRecipients;
        QTest::newRow("one direct") << QStringList{"1,0,a@example.test", "0,1,b@example.test"} << QString();
    }

    void sendCheck()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, warning);
        FakeMailProgram program;
        const int id = makeList(rows);
        MessageBoxRecorder boxes;
        dialog().setEntryId(MailFixture::EntryId);
        ModalDriver::exec(dialog(), [&] {
            child<QPushButton>("pushButtonSend")->click();
            // Sending before a list is chosen only warns, and the dialog stays open for the next
            // step.
            QCOMPARE(boxes.last().text, kNoList);
            chooseList(id);
            child<QPushButton>("pushButtonSend")->click();
            if (!warning.isEmpty()) {
                QCOMPARE(boxes.last().title, QStringLiteral("Hinweis"));
                QCOMPARE(boxes.last().text, warning);
                QVERIFY(dialog().isVisible());
                // A warning leaves the dialog open, so the steps must reject it to end the modal
                // run.
                dialog().reject();
            }
        });
        // The mail program starts only in the row without a warning.
        QCOMPARE(program.wasStarted(), warning.isEmpty());
    }

    void pendingUntilSaved()
    {
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);
        ModalDriver::exec(dialog(), [&] {
            // Deleting asks "Eintrag entfernen". The queued Yes confirms the deletion, but it
            // stays pending like the subject change.
            deleteList(MailFixture::ListId);
            QVERIFY(!boxes.isEmpty());
            QCOMPARE(boxes.last().title, QStringLiteral("Eintrag entfernen"));
            child<QLineEdit>("lineEditMailSubject")->setText("Geändert");
            // Cancel throws away both the deletion and the edited subject: the list is still in
            // the database and at row 0, all four rows remain, and the default subject is shown
            // again.
            child<QPushButton>("pushButtonCancel")->click();
        });
        QCOMPARE(m_mail->diary().count("addresslist"), 1);
        QCOMPARE(listRow(MailFixture::ListId), 0);
        QCOMPARE(items(MailFixture::ListId)->rowCount(), 4);
        QCOMPARE(child<QLineEdit>("lineEditMailSubject")->text(),
                 QStringLiteral("$Projektname, Bautagesbericht $Nummer vom $Datum"));

        boxes.enqueue(QMessageBox::Yes);
        ModalDriver::exec(dialog(), [&] {
            deleteList(MailFixture::ListId);
            child<QLineEdit>("lineEditMailSubject")->setText("Neuer Betreff");
            // Close stores the pending work: the list and its items are removed and the new
            // subject is saved in mxv.
            child<QPushButton>("pushButtonClose")->click();
        });
        QCOMPARE(m_mail->diary().count("addresslist"), 0);
        QCOMPARE(m_mail->diary().count("addresslist_item"), 0);
        QCOMPARE(m_mail->diary().value("SELECT email_subject FROM mxv WHERE id = 1").toString(),
                 QStringLiteral("Neuer Betreff"));
    }

    void failedSaveIsShownAndSendsNothing()
    {
        FakeMailProgram program;
        // The trigger makes every insert into addresslist_item fail, so saving the new row has to
        // fail.
        QVERIFY(QSqlQuery(m_mail->diary().db())
                    .exec("CREATE TRIGGER refuse BEFORE INSERT ON addresslist_item "
                          "BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
        const QString before = m_mail->diary().dump();
        MessageBoxRecorder boxes;
        dialog().setEntryId(MailFixture::EntryId);
        ModalDriver::exec(dialog(), [&] {
            chooseList(MailFixture::ListId);
            child<MXVAdressTableView>("tableViewAddresslistItem")->addButton()->click();
            // Row 4 is the new row behind the fixture's four rows.
            items(MailFixture::ListId)->setDataByRow(4, "email", "neu@example.test");
            child<QLineEdit>("lineEditMailSubject")->setText("Neuer Betreff");
            child<QPushButton>("pushButtonSend")->click();
            QVERIFY(dialog().isVisible());
            QCOMPARE(boxes.count(), 1);
            // The box carries the database error and the dialog's class name, and the dialog stays
            // open with the user's input.
            QVERIFY(boxes.last().text.contains("refused by test"));
            QVERIFY(boxes.last().text.contains("MXVMailDialog"));
            // What the user typed is still there.
            QCOMPARE(items(MailFixture::ListId)->rowCount(), 5);
            QCOMPARE(items(MailFixture::ListId)->dataByRow(4, "email", Qt::EditRole).toString(),
                     QStringLiteral("neu@example.test"));
            dialog().reject();
        });
        QVERIFY(!program.wasStarted());
        // Apart from the id counters, the database is unchanged, so nothing from the failed save
        // was stored.
        QCOMPARE(withoutIdCounters(m_mail->diary().dump()), withoutIdCounters(before));
    }

    void documentBoxes_data()
    {
        QTest::addColumn<bool>("documents");
        QTest::addColumn<QVariant>("attach");
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<QString>(
            "shown"); // attach box, list box: "-" hidden, "x" checked, "o" unchecked, "d" disabled
        QTest::newRow("no documents") << false << QVariant(true) << QVariant(true) << "--";
        QTest::newRow("no settings") << true << QVariant() << QVariant() << "od";
        QTest::newRow("attach and list") << true << QVariant(true) << QVariant(true) << "xx";
        QTest::newRow("attach only") << true << QVariant(true) << QVariant(false) << "xo";
        QTest::newRow("list without attach") << true << QVariant(false) << QVariant(true) << "od";
    }

    void documentBoxes()
    {
        QFETCH(bool, documents);
        QFETCH(QVariant, attach);
        QFETCH(QVariant, list);
        QFETCH(QString, shown);
        // Both document columns are emptied, so the report has no documents and the two boxes are
        // hidden.
        if (!documents)
            QVERIFY(QSqlQuery(m_mail->diary().db())
                        .exec("UPDATE entry_constructionmaterial SET document = ''; "));
        if (!documents)
            QVERIFY(QSqlQuery(m_mail->diary().db()).exec("UPDATE entry_scheduleddelivery SET document = ''"));
        if (attach.isValid())
            QSettings().setValue("MailDialog/AttachDocuments", attach);
        if (list.isValid())
            QSettings().setValue("MailDialog/ListDocumentNames", list);
        dialog().setEntryId(MailFixture::EntryId);
        QString state;
        ModalDriver::exec(dialog(), [&] {
            for (const char* name : {"cbAttachDocuments", "cbListDocumentNames"}) {
                auto* box = child<QCheckBox>(name);
                // The order of the checks fixes the code: hidden wins over disabled, and disabled
                // wins over checked or unchecked. "od" therefore means attach unchecked and the
                // list box disabled.
                state += box->isHidden() ? '-' : !box->isEnabled() ? 'd' : box->isChecked() ? 'x' : 'o';
            }
            dialog().reject();
        });
        QCOMPARE(state, shown);
        // Hidden boxes leave their settings alone.
        QCOMPARE(QSettings().value("MailDialog/AttachDocuments"), attach);
    }

    // --- sending through the desktop's mail program -------------------------------------------------

    void handsTheMailToTheMailProgram()
    {
        FakeMailProgram program;
        // An empty printer restores the real one, so the report PDF is printed in full and its
        // page text can be searched for the number.
        MailSend::setReportPrinter({});
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Yes);
        QCOMPARE(sendThroughDialog(MailFixture::ListId, true, true), int(QDialog::Accepted));
        // The two documents out of reach are named before the mail goes out.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, MailFixture::notAttachedText({"../geheim.txt", "Fehlt.pdf"}));
        const QStringList args = program.arguments();
        // Fourteen arguments: the utf8 flag, subject, body, three attachments each with its
        // option, the bcc option with its address, and the direct recipient last.
        QCOMPARE(args.size(), 14);
        // Index 6 is the path after the first "--attach", the report PDF. Its folder holds every
        // attachment.
        const QString folder = QFileInfo(args.at(6)).absolutePath();
        QVERIFY(folder.startsWith(MXVDocument::privateTempPath()));
        const QString body = QStringLiteral(
            "Sehr geehrte Damen und Herren,\n\nmit anliegender PDF-Datei erhalten Sie den Bautagesbericht "
            "012-3 "
            "vom 03.03.25 zur Kenntnisnahme und ggf. Erledigung der dort festgehaltenen Aufgaben.\n\nMit "
            "freundlichen Grüßen\n\nDie Bauleitung\n\nDokumente im Anhang:\nPlan_17.pdf\nAltplan_3.pdf\n");
        QCOMPARE(args, (QStringList{"--utf8", "--subject", "Neubau, Bautagesbericht 012-3 vom 03.03.25",
                                    "--body", body, "--attach", folder + "/Neubau - 012-3.pdf", "--attach",
                                    folder + "/Plan_17.pdf", "--attach", folder + "/Altplan_3.pdf", "--bcc",
                                    "statik@example.test", "mueller@example.test"}));
        const QString pdf = args.at(6);
        QVERIFY(readFile(pdf).startsWith("%PDF"));
        QVERIFY(pdfPageTexts(pdf).join(' ').contains("012-3"));
        QCOMPARE(readFile(folder + "/Plan_17.pdf"), MailFixture::planContent());
        QCOMPARE(readFile(folder + "/Altplan_3.pdf"), MailFixture::legacyContent());
        // The document outside the folder is neither copied nor attached.
        QVERIFY(!QFileInfo::exists(folder + "/geheim.txt"));
        // QDir::count also counts "." and "..", so 2 + 3 means exactly the three attached files.
        QCOMPARE(QDir(folder).count(), uint(2 + 3));
        // Saved, and the boxes remembered.
        QCOMPARE(QSettings().value("MailDialog/ListDocumentNames").toBool(), true);
        // The files go with the diary.
        for (const QString& file : {pdf, folder + "/Plan_17.pdf", folder + "/Altplan_3.pdf"})
            QVERIFY(m_mail->document()->tempFiles().contains(file));
    }

    // Documents go out under the names they were added with, and so the mail
    // text lists them; names equal once cleaned, or equal to the report's
    // PDF, are told apart by a number, and every document is attached.
    void documentsKeepTheirNames_data() { MailFixture::addDocumentNameRows(); }
    void documentsKeepTheirNames()
    {
        QFETCH(QString, project);
        QFETCH(QStringList, documents);
        QFETCH(QStringList, names);
        QVERIFY(m_mail->setProjectName(project));
        QVERIFY(m_mail->replaceDocuments(documents));
        FakeMailProgram program;
        MessageBoxRecorder boxes;
        QCOMPARE(sendThroughDialog(MailFixture::ListId, true, true), int(QDialog::Accepted));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        const QStringList args = program.arguments();
        QStringList attached;
        // The bound i + 1 < size keeps a trailing "--attach" from being read past the end.
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args.at(i) == QLatin1String("--attach"))
                attached << args.at(i + 1);
        QCOMPARE(attached.size(), 1 + names.size());
        const QString folder = QFileInfo(attached.first()).absolutePath();
        // A slash in the project name becomes an underscore in the report's file name.
        QCOMPARE(QFileInfo(attached.first()).fileName(),
                 QString(project).replace('/', '_') + QStringLiteral(" - 012-3.pdf"));
        QVERIFY(readFile(attached.first()).startsWith("%PDF"));
        for (int i = 0; i < names.size(); ++i) {
            QCOMPARE(attached.at(i + 1), folder + QLatin1Char('/') + names.at(i));
            QCOMPARE(readFile(attached.at(i + 1)), MailFixture::documentContent(documents.at(i)));
        }
        // Hidden files are counted too, so a document whose name starts with a dot cannot escape
        // the count.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1 + names.size());
        // Index 4 is the body because a subject is present here. The body ends with the list of
        // attached names, one per line.
        QVERIFY2(args.at(4).endsWith(QStringLiteral("\n\nDokumente im Anhang:\n") + names.join('\n') + '\n'),
                 qPrintable(args.at(4)));
    }

    void noteOnlyWithAttachedDocuments()
    {
        FakeMailProgram program;
        MessageBoxRecorder boxes;
        QSettings().setValue("MailDialog/AttachDocuments", false);
        QSettings().setValue("MailDialog/ListDocumentNames", true);
        dialog().setEntryId(MailFixture::EntryId);
        ModalDriver::exec(dialog(), [&] {
            chooseList(MailFixture::ListId);
            // Even with the list box ticked, no documents are attached, so the body lists none and
            // only the report is attached.
            child<QCheckBox>("cbListDocumentNames")->setChecked(true);
            child<QPushButton>("pushButtonSend")->click();
        });
        const QStringList args = program.arguments();
        QVERIFY(!args.at(4).contains("Dokumente im Anhang"));
        QCOMPARE(args.count("--attach"), 1);
    }

    // A document that cannot be attached is named before the mail goes out;
    // the user sends without it or not at all.
    void unattachableDocumentsAreNamed_data()
    {
        QTest::addColumn<QString>("spoil");
        // These are the documents of the fixture that are made unreachable. The spoiled ones are
        // named first in the box, followed by these.
        QTest::addColumn<QStringList>("outOfReach"); // those of the fixture the report keeps
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QStringList>("attached");
        const QStringList outOfReach = MailFixture::outOfReach();
        QTest::newRow("missing or outside the folder, sent without")
            << "" << outOfReach << int(QMessageBox::Yes) << outOfReach
            << QStringList{"Plan_17.pdf", "Altplan_3.pdf"};
        QTest::newRow("missing or outside the folder, not sent")
            << "" << outOfReach << int(QMessageBox::No) << outOfReach << QStringList();
        QTest::newRow("unreadable legacy file")
            << "unreadable legacy file" << outOfReach << int(QMessageBox::Yes)
            << QStringList{"Altplan_3.pdf"} + outOfReach << QStringList{"Plan_17.pdf"};
        QTest::newRow("damaged documents database")
            << "damaged documents database" << outOfReach << int(QMessageBox::Yes)
            << QStringList{"Plan_17.pdf"} + outOfReach << QStringList{"Altplan_3.pdf"};
        // Without a diary path no document can be found, so all of them are named and only the
        // report goes out.
        QTest::newRow("diary without a path")
            << "no diary path" << outOfReach << int(QMessageBox::Yes)
            << QStringList{"Plan_17.pdf", "Altplan_3.pdf"} + outOfReach << QStringList();
        // One document alone out of reach, the usual case.
        QTest::newRow("one missing, sent without")
            << "" << QStringList{"Fehlt.pdf"} << int(QMessageBox::Yes) << QStringList{"Fehlt.pdf"}
            << QStringList{"Plan_17.pdf", "Altplan_3.pdf"};
        QTest::newRow("one missing, not sent") << "" << QStringList{"Fehlt.pdf"} << int(QMessageBox::No)
                                               << QStringList{"Fehlt.pdf"} << QStringList();
        QTest::newRow("one outside the folder, not sent")
            << "" << QStringList{"../geheim.txt"} << int(QMessageBox::No) << QStringList{"../geheim.txt"}
            << QStringList();
        QTest::newRow("only an unreadable legacy file, sent without")
            << "unreadable legacy file" << QStringList() << int(QMessageBox::Yes)
            << QStringList{"Altplan_3.pdf"} << QStringList{"Plan_17.pdf"};
    }
    void unattachableDocumentsAreNamed()
    {
        QFETCH(QString, spoil);
        QFETCH(QStringList, outOfReach);
        QFETCH(int, answer);
        QFETCH(QStringList, named);
        QFETCH(QStringList, attached);
        QVERIFY(m_mail->keepOutOfReach(outOfReach));
        QVERIFY(m_mail->spoilDocuments(spoil));
        PermissionsEnforced permissions;
        // The test stops unless PermissionsEnforced reports that it is active, because the
        // unreadable-file rows depend on it.
        QVERIFY(permissions.isActive());
        FakeMailProgram program;
        MessageBoxRecorder boxes;
        bool startedBeforeTheBox = false;
        // Records whether the mail program had already started when the box appeared, which must
        // never happen.
        boxes.setObserver([&](const MXVMessageBox::Request&) { startedBeforeTheBox = program.wasStarted(); });
        boxes.enqueue(QMessageBox::StandardButton(answer));
        QCOMPARE(sendThroughDialog(MailFixture::ListId, true, true), int(QDialog::Accepted));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Question);
        QCOMPARE(boxes.last().title, QStringLiteral("Hinweis"));
        QCOMPARE(boxes.last().text, MailFixture::notAttachedText(named));
        // No is the default button, so confirming the box without choosing sends nothing.
        QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
        QVERIFY(!startedBeforeTheBox);
        if (answer == QMessageBox::No) {
            QVERIFY(!program.wasStarted());
            // With No, the dialog still ends Accepted, but the mail program is never started.
            return;
        }
        const QStringList args = program.arguments();
        QStringList files;
        for (int i = 0; i + 1 < args.size(); ++i)
            if (args.at(i) == QLatin1String("--attach"))
                files << QFileInfo(args.at(i + 1)).fileName();
        // The report always comes first, followed only by the documents that could be attached.
        QCOMPARE(files, QStringList{"Neubau - 012-3.pdf"} + attached);
        const QString body = args.at(args.indexOf("--body") + 1);
        if (attached.isEmpty())
            QVERIFY(!body.contains("Dokumente im Anhang"));
        else
            QVERIFY2(body.endsWith("\n\nDokumente im Anhang:\n" + attached.join('\n') + '\n'),
                     qPrintable(body));
    }

    void handOver_data()
    {
        QTest::addColumn<QByteArray>("exit");
        QTest::addColumn<QString>("text"); // empty: no box
        // The fake helper's exit value picks the outcome. Exit 3 gives the same box as a helper
        // missing from the path, and other values and a crash show their code in parentheses, with
        // -1 for the crash.
        QTest::newRow("handed over") << QByteArray("0") << QString();
        QTest::newRow("no mail program") << QByteArray("3") << kNoProgram;
        QTest::newRow("action failed") << QByteArray("4") << "(Fehlercode 4)";
        QTest::newRow("syntax") << QByteArray("1") << "(Fehlercode 1)";
        QTest::newRow("crash") << QByteArray("crash") << "(Fehlercode -1)";
        QTest::newRow("helper missing") << QByteArray() << kNoProgram;
    }

    void handOver()
    {
        QFETCH(QByteArray, exit);
        QFETCH(QString, text);
        FakeMailProgram program;
        // An empty value removes the helper from the path instead of setting an exit.
        if (exit.isEmpty())
            program.removeFromPath();
        else
            program.setExit(exit);
        MessageBoxRecorder boxes;
        sendThroughDialog(MailFixture::ListId, false, false);
        if (text.isEmpty()) {
            QVERIFY(boxes.isEmpty());
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        if (text == kNoProgram) {
            QCOMPARE(boxes.last().text, text);
        } else {
            QVERIFY(
                boxes.last().text.startsWith("Der Versand ist fehlgeschlagen!\nBitte prüfen Sie, ob Sie ein "
                                             "Standard-E-Mail-Programm festgelegt"));
            // The failure text must not contain "64-bit".
            QVERIFY(!boxes.last().text.contains("64-bit"));
            QVERIFY(boxes.last().text.endsWith(text));
        }
    }

    // The real helper refuses an option without a value; an empty subject or
    // body is left out instead.
    void emptySubjectOrBody_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("empty subject") << ""
                                       << "Text";
        QTest::newRow("empty body") << "Betreff"
                                    << "";
        QTest::newRow("both empty") << ""
                                    << "";
    }

    void emptySubjectOrBody()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        FakeMailProgram program;
        MessageBoxRecorder boxes;
        dialog().setEntryId(MailFixture::EntryId);
        const int result = ModalDriver::exec(dialog(), [&] {
            chooseList(MailFixture::ListId);
            child<QLineEdit>("lineEditMailSubject")->setText(subject);
            child<QTextEdit>("textEditMailContent")->setPlainText(body);
            child<QPushButton>("pushButtonSend")->click();
        });
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(result, int(QDialog::Accepted));
        const QStringList args = program.arguments();
        // An empty subject or body drops the option together with its value, so no option is left
        // without an argument.
        QCOMPARE(args.contains("--subject"), !subject.isEmpty());
        QCOMPARE(args.contains("--body"), !body.isEmpty());
        if (!subject.isEmpty())
            QCOMPARE(args.at(args.indexOf("--subject") + 1), subject);
        if (!body.isEmpty())
            QCOMPARE(args.at(args.indexOf("--body") + 1), body);
        // The direct recipient is always the last argument, even when options are left out.
        QCOMPARE(args.last(), QStringLiteral("mueller@example.test"));
    }

    void aBusyHelperCountsAsHandedOver()
    {
        FakeMailProgram program;
        program.setExit("sleep");
        // The helper keeps running longer than the 1000 ms hand-over timeout. That counts as
        // handed over, with no box shown.
        MailProgram::setHandOverTimeout(1000);
        MessageBoxRecorder boxes;
        QElapsedTimer timer;
        timer.start();
        sendThroughDialog(MailFixture::ListId, false, false);
        // The 30-second bound checks that sending does not wait for the busy helper to finish.
        QVERIFY(timer.elapsed() < 30000);
        QVERIFY(boxes.isEmpty());
        QVERIFY(program.wasStarted());
    }

    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("address");
        // Each address is written to the blind-copy row. Each one must be refused with the
        // "ungültig" box before the mail program starts: a leading dash, a query part, a comma, a
        // line break, a blank, no at sign or two at signs.
        QTest::newRow("option") << "-x@y";
        QTest::newRow("query") << "a@b?attach=/etc/passwd";
        QTest::newRow("two recipients") << "a@b,c@d";
        QTest::newRow("line break") << "a@b\r\nRCPT TO:<x@y>";
        QTest::newRow("blank") << "a b@c";
        QTest::newRow("no at") << "ab";
        QTest::newRow("two at") << "a@b@c";
    }

    void refusedAddresses()
    {
        QFETCH(QString, address);
        FakeMailProgram program;
        setBlindCopyAddress(address);
        MessageBoxRecorder boxes;
        sendThroughDialog(MailFixture::ListId, false, false);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Hinweis"));
        QCOMPARE(boxes.last().text, QStringLiteral("Die E-Mail-Adresse %1 ist ungültig.").arg(address));
        QVERIFY(!program.wasStarted());
    }

    void unusualAddressesGoToTheMailProgram_data()
    {
        QTest::addColumn<QString>("address");
        // Apostrophes, ampersands, percent signs and question marks inside the local part are
        // passed on unchanged.
        QTest::newRow("apostrophe") << "o'brien@example.test";
        QTest::newRow("ampersand, percent, question mark") << "bau&technik%hof?x@example.test";
    }

    void unusualAddressesGoToTheMailProgram()
    {
        QFETCH(QString, address);
        FakeMailProgram program;
        setBlindCopyAddress(address);
        MessageBoxRecorder boxes;
        sendThroughDialog(MailFixture::ListId, false, false);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        const QStringList args = program.arguments();
        // The blind-copy option and its address come just before the direct recipient, which is
        // last.
        QCOMPARE(args.mid(args.size() - 3), (QStringList{"--bcc", address, "mueller@example.test"}));
    }

    void aHandlerWithoutAttachmentsFails()
    {
        FakeMailProgram program;
        // With this desktop entry set as the mailto handler, sending fails with the failure box
        // before the helper is started.
        program.setMailtoHandler("firefox-esr.desktop");
        MessageBoxRecorder boxes;
        sendThroughDialog(MailFixture::ListId, false, false);
        QVERIFY(!program.wasStarted());
        QCOMPARE(boxes.count(), 1);
        QVERIFY(boxes.last().text.startsWith("Der Versand ist fehlgeschlagen!"));
    }

    void noMailWithoutItsReport_data()
    {
        QTest::addColumn<QByteArray>("written");
        // A null array makes the printer write no file at all, while the empty literal creates an
        // empty file. Both, like a file that is not a PDF, must end in kPdfFailed with no mail
        // sent.
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("not a PDF") << QByteArray("<html>");
    }

    void noMailWithoutItsReport()
    {
        QFETCH(QByteArray, written);
        FakeMailProgram program;
        MailSend::setReportPrinter([written](QObject*, int, const QString& path) {
            if (written.isNull())
                return;
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(written);
        });
        MessageBoxRecorder boxes;
        sendThroughDialog(MailFixture::ListId, false, false);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
        QCOMPARE(boxes.last().text, kPdfFailed);
        QVERIFY(!program.wasStarted());
    }
};

RVZ_TEST_MAIN(TestMailDialog)
#include "tst_maildialog.moc"
