/*
 * Tests MXVFileExistsDialog, the question asked when a target file already exists. The texts rows
 * check that a null or empty title and message fall back to the form's own German texts, while
 * caller texts show unchanged. They also check that the window has no close button or system menu,
 * is application-modal and starts with the "for all" box unticked. The answers rows run the dialog
 * modally through ModalDriver, maybe tick that box, then leave by a button or Escape, and check
 * the result and isForAll. The last test checks that no override cursor stands over the dialog and
 * that the wait cursor returns once it closes.
 */
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/MXVFileExistsDialog.h"
#include "common/WaitCursor.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

class TestFileExistsDialog : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("shownMessage");
        const QString formTitle = QStringLiteral("Datei existiert");
        const QString formMessage = QStringLiteral(
            "Es existiert bereits eine Datei mit diesem Namen.\nMöchten Sie die Datei ersetzen?");
        QTest::newRow("form texts") << QString() << QString() << formTitle << formMessage;
        // An empty string counts like a null one here: both rows expect the form's texts, not a
        // blank window.
        QTest::newRow("empty texts") << QString("") << QString("") << formTitle << formMessage;
        QTest::newRow("caller texts") << QStringLiteral("Foto exportieren")
                                      << QStringLiteral("Die Datei „Bericht_001.jpg“ gibt es schon.")
                                      << QStringLiteral("Foto exportieren")
                                      << QStringLiteral("Die Datei „Bericht_001.jpg“ gibt es schon.");
    }

    void texts()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, shownTitle);
        QFETCH(QString, shownMessage);
        QWidget parent;
        MXVFileExistsDialog dialog(&parent, title, message);
        QVERIFY(dialog.isWindow());
        QCOMPARE(dialog.windowTitle(), shownTitle);
        // The label and the check box are found by object name, so these names must match the
        // form.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labelMessage"))->text(), shownMessage);
        // Both hints are cleared, so the user can leave only by a button or by Escape.
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxForAll"))->isChecked());
        QVERIFY(!dialog.isForAll());
    }

    void answers_data()
    {
        QTest::addColumn<bool>("tick");
        // Holds either the object name of the button that closes the dialog or the word "escape".
        QTest::addColumn<QString>("leaveBy");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("forAll");
        QTest::newRow("replace") << false << "pushButtonReplaceFile" << int(QDialog::Accepted) << false;
        QTest::newRow("replace all") << true << "pushButtonReplaceFile" << int(QDialog::Accepted) << true;
        QTest::newRow("keep") << false << "pushButtonKeepFile" << int(QDialog::Rejected) << false;
        QTest::newRow("keep all") << true << "pushButtonKeepFile" << int(QDialog::Rejected) << true;
        // Escape is no answer: the ticked box does not count.
        QTest::newRow("escape ticked") << true << "escape" << int(QDialog::Rejected) << false;
        QTest::newRow("escape") << false << "escape" << int(QDialog::Rejected) << false;
    }

    void answers()
    {
        QFETCH(bool, tick);
        QFETCH(QString, leaveBy);
        QFETCH(int, result);
        QFETCH(bool, forAll);

        MXVFileExistsDialog dialog(nullptr, QString(), QString());
        // The lambda runs while exec is under way; the box must be ticked before the dialog is
        // left, or the tick never counts.
        const int got = ModalDriver::exec(dialog, [&] {
            if (tick)
                QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("checkBoxForAll")),
                                  Qt::LeftButton);
            if (leaveBy == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                ModalDriver::click(dialog, qPrintable(leaveBy));
        });
        QCOMPARE(got, result);
        QCOMPARE(dialog.isForAll(), forAll);
    }

    // The question shows the normal pointer whatever the asking work has
    // running, and the work's wait cursor is back once it has its answer.
    void asksWithTheNormalPointer()
    {
        // Pushes the wait cursor for the whole test, as a long-running caller would.
        WaitCursorGuard wait;
        MXVFileExistsDialog dialog(nullptr, QString(), QString());
        bool cursorOverQuestion = true;
        const int got = ModalDriver::exec(dialog, [&] {
            // Records whether any override cursor is active while the dialog is up, not just the
            // wait cursor.
            cursorOverQuestion = QGuiApplication::overrideCursor() != nullptr;
            ModalDriver::click(dialog, "pushButtonKeepFile");
        });
        QCOMPARE(got, int(QDialog::Rejected));
        QVERIFY2(!cursorOverQuestion, "the wait cursor stands over the question");
        // After exec the wait cursor must be on the stack again, on top.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
};

RVZ_TEST_MAIN(TestFileExistsDialog)
#include "tst_fileexistsdialog.moc"
