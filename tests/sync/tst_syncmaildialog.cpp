/*
 * Exercises the synchronisation mail dialog through a Mail fixture that joins a diary, a recorder
 * of message boxes and a fake mail program. Each test opens the dialog for a file and a kind (1
 * for a diary, 2 for master data), fills its fields, calls its slots directly and then checks the
 * fields, the recorded boxes, the mail program's arguments, the settings and the recipients row in
 * the diary's meta table. An answer must be enqueued on the recorder before the slot that raises
 * the box it answers.
 */
#include "../export/MailFixture.h"
#include "DiaryFixture.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "sync/MXVSynchronisationMailDialog.h"

#include <QLineEdit>
#include <QTextEdit>

namespace {

// A diary and a mail dialog for its file, with the mail program standing in.
struct Mail
{
    DiaryFixture diary;
    MessageBoxRecorder boxes;
    FakeMailProgram program;
    // Held by pointer so that open() can replace the dialog with a fresh one for another file,
    // destroying the former one.
    std::unique_ptr<MXVSynchronisationMailDialog> dialog;

    explicit Mail(const QString& file = QStringLiteral("/daten/Nord.bb2"), int kind = 1)
    {
        // Cleared so a test can tell whether a send marked the diary as changed by the user.
        g_changedByUser = false;
        open(file, kind);
    }
    void open(const QString& file, int kind = 1)
    {
        dialog = std::make_unique<MXVSynchronisationMailDialog>(diary.document(), file, kind);
    }
    // The fields are found by object name, so renaming a widget in the dialog's form also means
    // changing these lookups.
    QLineEdit* recipients() const { return dialog->findChild<QLineEdit*>("leRecipients"); }
    QLineEdit* subject() const { return dialog->findChild<QLineEdit*>("leSubject"); }
    QTextEdit* content() const { return dialog->findChild<QTextEdit*>("teContent"); }
    QString storedRecipients() const
    {
        // The meta row in which a send keeps the recipients, read back straight from the diary.
        return diary.value("SELECT value FROM meta WHERE key = 'synchronisationMailRecipients'").toString();
    }
    // The recipients handed to the mail program: what follows the attachment.
    QStringList handedRecipients() const
    {
        const QStringList args = program.arguments();
        const int attach = args.indexOf("--attach");
        return attach < 0 ? QStringList() : args.mid(attach + 2);
    }
};

} // namespace

class TestSyncMailDialog : public QObject
{
    Q_OBJECT

private slots:
    // Removes the manualSynch settings after every test function, so that what a send stored there
    // is not seen by the next test.
    void cleanup() { CBtSettings().remove("manualSynch"); }

    void opensWithTheDefaultTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("subjectStart");
        // Both kinds put the file's base name into the subject, and only kind 2 adds "Stammdaten";
        // the time of the file follows, and the subject ends in " Uhr".
        QTest::newRow("diary") << 1 << "/d/Nord.bb2"
                               << "Harventis Synchronisation: Nord.bb2 vom ";
        QTest::newRow("master data") << 2 << "/tmp/x/Nord.mdd"
                                     << "Harventis Synchronisation: Nord.mdd Stammdaten vom ";
    }
    void opensWithTheDefaultTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(QString, subjectStart);
        Mail mail(file, kind);
        QCOMPARE(mail.dialog->windowTitle(), QStringLiteral("E-Mail zur Synchronisation"));
        QVERIFY2(mail.subject()->text().startsWith(subjectStart), qPrintable(mail.subject()->text()));
        QVERIFY(mail.subject()->text().endsWith(" Uhr"));
        QVERIFY(mail.content()->toPlainText().startsWith("Sehr geehrte Damen und Herren,\n\nanbei"));
        // Only the base name is checked: for "/tmp/x/Nord.mdd" the body must contain "Nord.mdd vom
        // ".
        QVERIFY(mail.content()->toPlainText().contains(QFileInfo(file).fileName() + " vom "));
        QVERIFY(mail.content()->toPlainText().endsWith("Die Bauleitung"));
    }

    // Which recipients pass, which are listed, and what the answer does.
    void recipientsAreChecked_data()
    {
        // The columns are the typed line, the answer queued for the invalid-recipients box (0
        // means none is queued), the addresses the box lists with each one ending in "\n", whether
        // the mail goes out, and the recipients handed over.
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QStringList>("handed");
        QTest::newRow("empty") << "" << 0 << "" << true << QStringList();
        // Commas and semicolons both separate addresses, spaces around them are dropped, and an
        // empty piece after a stray separator is skipped rather than listed.
        QTest::newRow("stray separator") << "a@b.de;" << 0 << "" << true << QStringList{"a@b.de"};
        QTest::newRow("two, both separators") << "a@b.de, c.d@e-f.com ;x@y.info" << 0 << "" << true
                                              << QStringList{"a@b.de", "c.d@e-f.com", "x@y.info"};
        // Yes means going back to correct the addresses: nothing is sent and the dialog is not
        // accepted, while No sends every address, the listed ones included.
        QTest::newRow("correct") << "ü@b.de;a@b" << int(QMessageBox::Yes) << "ü@b.de\na@b\n"
                                 << false << QStringList();
        QTest::newRow("ignore") << "ü@b.de;a@b;ok@b.de" << int(QMessageBox::No) << "ü@b.de\na@b\n"
                                << true << QStringList{"ü@b.de", "a@b", "ok@b.de"};
        // Escaping the box acts like No, and the mail goes out with the address the check
        // rejected.
        QTest::newRow("escape") << "a@b.toolongtld" << int(QMessageBox::Escape) << "a@b.toolongtld\n"
                                << true << QStringList{"a@b.toolongtld"};
    }
    void recipientsAreChecked()
    {
        QFETCH(QString, line);
        QFETCH(int, answer);
        QFETCH(QString, listed);
        QFETCH(bool, sent);
        QFETCH(QStringList, handed);
        Mail mail;
        mail.recipients()->setText(line);
        const QString subject = mail.subject()->text();
        // Rows without an answer expect no box at all, which the isEmpty check below confirms.
        if (answer)
            mail.boxes.enqueue(QMessageBox::StandardButton(answer));
        mail.dialog->slotSendButton();
        if (listed.isEmpty()) {
            QVERIFY(mail.boxes.isEmpty());
        } else {
            QCOMPARE(mail.boxes.requests().first().title, QStringLiteral("E-Mail Empfänger fehlerhaft"));
            QCOMPARE(mail.boxes.requests().first().text,
                     "Folgende Empfänger sind keine gültigen E-Mail Adressen\n\n" + listed);
        }
        QCOMPARE(mail.program.wasStarted(), sent);
        // The dialog is accepted exactly when the mail program was started.
        QCOMPARE(mail.dialog->result() == QDialog::Accepted, sent);
        if (sent)
            QCOMPARE(mail.handedRecipients(), handed);
        // Correcting keeps what was typed.
        QCOMPARE(mail.recipients()->text(), line);
        QCOMPARE(mail.subject()->text(), subject);
    }

    // Sending an edited subject stores it for kind 1 as a template, with the file name and time
    // replaced by %1 and %2. The body was not edited and is not stored, and kind 2 gets no
    // template.
    void changedSubjectBecomesTheTemplate()
    {
        Mail mail(QStringLiteral("/d/Nord.bb2"));
        QString subject = mail.subject()->text();
        subject.replace("Synchronisation", "Abgleich");
        mail.subject()->setText(subject);
        mail.dialog->slotSendButton();
        QCOMPARE(CBtSettings().value(MXVSynchronisationMailDialog::subjectKey(1)).toString(),
                 QStringLiteral("Harventis Abgleich: %1 vom %2 Uhr"));
        QVERIFY(!CBtSettings().contains(MXVSynchronisationMailDialog::contentKey(1)));
        // The master-data kind keeps its own.
        QVERIFY(!CBtSettings().contains(MXVSynchronisationMailDialog::subjectKey(2)));

        // Reopening for another file fills the stored template with "Sued.bb2" and the time, so no
        // placeholder is left in the subject.
        mail.open(QStringLiteral("/e/Sued.bb2"));
        QVERIFY2(mail.subject()->text().startsWith("Harventis Abgleich: Sued.bb2 vom "),
                 qPrintable(mail.subject()->text()));
        QVERIFY(!mail.subject()->text().contains('%'));

        // Without the date the changed subject goes out once and is not kept.
        mail.subject()->setText("Nur Sued.bb2");
        mail.dialog->slotSendButton();
        const QStringList args = mail.program.arguments();
        // The subject travels as the argument right after "--subject".
        QCOMPARE(args.at(args.indexOf("--subject") + 1), QStringLiteral("Nur Sued.bb2"));
        QCOMPARE(CBtSettings().value(MXVSynchronisationMailDialog::subjectKey(1)).toString(),
                 QStringLiteral("Harventis Abgleich: %1 vom %2 Uhr"));
    }

    // Each reset asks first in a box titled "E-Mail zurücksetzen". No keeps the edits, and Yes
    // restores the default subject and body.
    void resetAsksFirst()
    {
        Mail mail;
        const QString subject = mail.subject()->text();
        mail.subject()->setText("anders");
        mail.content()->setPlainText("auch anders");
        mail.boxes.enqueue(QMessageBox::No);
        mail.dialog->slot_pbResetTextButton();
        QCOMPARE(mail.boxes.last().title, QStringLiteral("E-Mail zurücksetzen"));
        QCOMPARE(mail.subject()->text(), QStringLiteral("anders"));
        mail.boxes.enqueue(QMessageBox::Yes);
        mail.dialog->slot_pbResetTextButton();
        QCOMPARE(mail.subject()->text(), subject);
        QVERIFY(mail.content()->toPlainText().startsWith("Sehr geehrte"));
    }

    // The recipients start empty, and a send keeps them in the diary and marks it as changed.
    void recipientsAreKeptInTheDiary()
    {
        Mail mail;
        QCOMPARE(mail.recipients()->text(), QString());
        mail.recipients()->setText("a@b.de");
        mail.dialog->slotSendButton();
        QCOMPARE(mail.storedRecipients(), QStringLiteral("a@b.de"));
        QVERIFY(g_changedByUser);

        // Unchanged: nothing written, the diary stays unchanged.
        g_changedByUser = false;
        mail.open("/d/Nord.bb2");
        QCOMPARE(mail.recipients()->text(), QStringLiteral("a@b.de"));
        mail.dialog->slotSendButton();
        // Sending the recipients as they were loaded leaves the diary unmarked.
        QVERIFY(!g_changedByUser);

        // Emptied, then a new address.
        mail.open("/d/Nord.bb2");
        mail.recipients()->clear();
        mail.dialog->slotSendButton();
        // A cleared line reads back as empty, and the diary is marked as changed.
        QCOMPARE(mail.storedRecipients(), QString());
        QVERIFY(g_changedByUser);
        mail.open("/d/Nord.bb2");
        mail.recipients()->setText("neu@b.de");
        mail.dialog->slotSendButton();
        QCOMPARE(mail.storedRecipients(), QStringLiteral("neu@b.de"));
        QVERIFY(mail.boxes.isEmpty());
        // A new address replaces the one meta row instead of adding a second.
        QCOMPARE(mail.diary.count("meta", "key = 'synchronisationMailRecipients'"), 1);
    }

    void messageGoesToTheMailProgram()
    {
        Mail mail(QStringLiteral("/tmp/p/Nord.mdd"), 2);
        mail.recipients()->setText("a@b.de; c@d.de");
        mail.subject()->setText("Betreff");
        mail.content()->setPlainText("Zeile 1\nZeile 2");
        mail.dialog->slotSendButton();
        // The arguments come in the order subject, body, attachment path and then each recipient
        // as its own argument.
        QCOMPARE(mail.program.arguments(),
                 (QStringList{"--utf8", "--subject", "Betreff", "--body", "Zeile 1\nZeile 2", "--attach",
                              "/tmp/p/Nord.mdd", "a@b.de", "c@d.de"}));
        QVERIFY(mail.boxes.isEmpty());
        QCOMPARE(mail.dialog->result(), int(QDialog::Accepted));
    }

    void failedHandOverStillCloses_data()
    {
        QTest::addColumn<QByteArray>("exit");
        QTest::addColumn<QString>("text");
        // Exit code 1 reports a failed send, while exit code 3 and a missing program both report
        // that the program was not found.
        QTest::newRow("exit 1") << QByteArray("1") << "Der Versand ist fehlgeschlagen!";
        QTest::newRow("exit 3") << QByteArray("3") << "Das Programm xdg-email wurde nicht gefunden.";
        QTest::newRow("missing") << QByteArray() << "Das Programm xdg-email wurde nicht gefunden.";
    }
    void failedHandOverStillCloses()
    {
        QFETCH(QByteArray, exit);
        QFETCH(QString, text);
        Mail mail;
        // An empty exit value stands for the program being absent from the search path.
        if (exit.isEmpty())
            mail.program.removeFromPath();
        else
            mail.program.setExit(exit);
        mail.dialog->slotSendButton();
        QCOMPARE(mail.boxes.count(), 1);
        QCOMPARE(mail.boxes.last().title, QStringLiteral("Fehler"));
        QVERIFY2(mail.boxes.last().text.startsWith(text), qPrintable(mail.boxes.last().text));
        // Even after the error box the dialog is accepted.
        QCOMPARE(mail.dialog->result(), int(QDialog::Accepted));
    }

    void cancelRejects()
    {
        Mail mail;
        mail.recipients()->setText("a@b.de");
        // Cancelling rejects the dialog, starts no program and does not keep the typed recipients.
        mail.dialog->slotCancelButton();
        QCOMPARE(mail.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!mail.program.wasStarted());
        QCOMPARE(mail.storedRecipients(), QString());
    }
};

RVZ_TEST_MAIN(TestSyncMailDialog)
#include "tst_syncmaildialog.moc"
