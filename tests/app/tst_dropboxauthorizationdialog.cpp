/*
 * Tests a modal dialog that asks for a Dropbox authorisation code. The tests cover its fixed
 * German texts, widget sizes, icons and child widget names, the warning that keeps it open while
 * the code is empty or blank, and the static askCode helper. The names looked up with findChild
 * are part of what is checked, so renaming a widget in the form breaks these tests. Message boxes
 * are captured by a MessageBoxRecorder, and the tests count and inspect its recorded requests.
 */
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "app/MXVDropboxAuthorizationDialog.h"
#include "resources/RvzResources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The dialog that takes the code of the Dropbox authorisation page.
class TestDropboxAuthorizationDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, ahead of the icon checks in asBuilt.
    void initTestCase() { RvzResources::init(); }

    void asBuilt()
    {
        MXVDropboxAuthorizationDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Dropbox Autorisierung"));
        QVERIFY(!dialog.windowIcon().availableSizes().isEmpty());
        // The help button hint must be cleared, so the title bar shows no question-mark button.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        auto* code = dialog.findChild<QLineEdit*>(QStringLiteral("leCode"));
        QVERIFY(code);
        // Equal minimum and maximum sizes fix the line edit at exactly 350 by 22.
        QCOMPARE(code->minimumSize(), QSize(350, 22));
        QCOMPARE(code->maximumSize(), QSize(350, 22));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelCode"))->text(),
                 QStringLiteral("Dropbox-Code hier eingeben:"));
        QVERIFY(
            dialog.findChild<QLabel*>(QStringLiteral("labelText"))
                ->text()
                .startsWith(QStringLiteral("Sie müssen die Harventis-Software einmalig für Ihre Dropbox")));
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("pbOk"));
        QCOMPARE(ok->text(), QStringLiteral("Autorisierung abschließen"));
        QVERIFY(!ok->icon().availableSizes().isEmpty());
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("pbCancel"))->text(),
                 QStringLiteral("Abbrechen"));
    }

    void emptyCodeKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QString();
        // Only spaces and a tab: the dialog must treat this the same as no text, so its emptiness
        // check looks past whitespace.
        QTest::newRow("blank") << QStringLiteral("   \t ");
    }

    void emptyCodeKeepsTheDialog()
    {
        QFETCH(QString, code);
        MessageBoxRecorder boxes;
        MXVDropboxAuthorizationDialog dialog;
        const int result = ModalDriver::exec(dialog, [&] {
            dialog.findChild<QLineEdit*>(QStringLiteral("leCode"))->setText(code);
            dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
            // The first OK with no usable code must raise exactly one warning box and leave the
            // dialog visible.
            QCOMPARE(boxes.requests().size(), 1);
            QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
            QCOMPARE(boxes.last().title, QStringLiteral("Fehler"));
            QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keinen Autorisierungs-Code eingegeben!"));
            QVERIFY(dialog.isVisible());
            // A padded code then closes the dialog. The box count stays at one, so a valid code
            // raises no box, and enteredCode returns the text untrimmed.
            dialog.findChild<QLineEdit*>(QStringLiteral("leCode"))->setText(QStringLiteral(" abc-123 "));
            dialog.findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(boxes.requests().size(), 1);
        QCOMPARE(dialog.enteredCode(), QStringLiteral(" abc-123 "));
    }

    void askCodeGivesTheTrimmedCodeOrCancels()
    {
        MessageBoxRecorder boxes;
        QString code = QStringLiteral("vorher");
        // The handler is registered before askCode because askCode does not return until the
        // dialog is closed.
        ModalDriver::whenModal<MXVDropboxAuthorizationDialog>([](MXVDropboxAuthorizationDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("pbCancel"))->click();
        });
        // Cancel makes askCode return false and leaves the caller's string at its old value.
        QVERIFY(!MXVDropboxAuthorizationDialog::askCode(nullptr, code));
        QCOMPARE(code, QStringLiteral("vorher"));
        ModalDriver::whenModal<MXVDropboxAuthorizationDialog>([](MXVDropboxAuthorizationDialog* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("leCode"))->setText(QStringLiteral("  xyz  "));
            dialog->findChild<QPushButton*>(QStringLiteral("pbOk"))->click();
        });
        // On OK the code comes back trimmed: "  xyz  " becomes "xyz", and no message box is raised
        // along the way.
        QVERIFY(MXVDropboxAuthorizationDialog::askCode(nullptr, code));
        QCOMPARE(code, QStringLiteral("xyz"));
        QVERIFY(boxes.isEmpty());
    }
};

RVZ_TEST_MAIN(TestDropboxAuthorizationDialog)
#include "tst_dropboxauthorizationdialog.moc"
