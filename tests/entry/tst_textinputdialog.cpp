/*
 * Tests MXVTextInputDialog through its setup call and its named child widgets. They check that
 * setup fills the title, labels, initial text and minimum size, and that the line edit's pattern
 * filters what is typed. They also check that Return, Escape and the two buttons set the dialog's
 * result, and that a second setup removes the first validator. Each test builds its own dialog, so
 * no state passes between them.
 */
#include "TestMain.h"

#include "entry/MXVTextInputDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegExpValidator>

namespace {
// Exactly two characters, each an ASCII letter or digit. Keys that cannot lead to a match are
// refused, so the data rows below expect only the first two usable characters to remain.
const QString kAuthorId = QStringLiteral("([a-z]|[A-Z]|[0-9]){2}");

// The minimum size 150×90 passed here is what setupFillsTheForm expects back from minimumSize().
void setUpAuthorDialog(MXVTextInputDialog& dialog, const QString& initial = QString())
{
    dialog.setup("Autor", QIcon(), "Kürzel des Verfassers", "Kürzel:", initial, 150, 90, kAuthorId);
}
} // namespace

class TestTextInputDialog : public QObject
{
    Q_OBJECT

private slots:
    void setupFillsTheForm()
    {
        MXVTextInputDialog dialog;
        setUpAuthorDialog(dialog, "AB");
        QCOMPARE(dialog.windowTitle(), QString("Autor"));
        QCOMPARE(dialog.findChild<QLabel*>("lblHeader")->text(), QString("Kürzel des Verfassers"));
        QCOMPARE(dialog.findChild<QLabel*>("lblText")->text(), QString("Kürzel:"));
        QCOMPARE(dialog.text(), QString("AB"));
        QCOMPARE(dialog.minimumSize(), QSize(150, 90));
        QVERIFY(dialog.findChild<QPushButton*>("pushButtonOK"));
        // Cancel must not be an auto-default button; enterAcceptsIncompleteEntryAndEscapeRejects
        // expects Return in the field to accept.
        QVERIFY(!dialog.findChild<QPushButton*>("pushButtonCancel")->autoDefault());
    }

    void validatorRestrictsTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two letters") << "ab"
                                     << "ab";
        // Once two characters match, the pattern is complete, so the third key "x" is refused.
        QTest::newRow("third character") << "a1x"
                                         << "a1";
        // The blank fits neither character class and is dropped, but "b" is still taken as the
        // second character.
        QTest::newRow("blank") << "a b"
                               << "ab";
        QTest::newRow("punctuation") << "-Z."
                                     << "Z";
        // A single character is only a partial match, yet it stays in the text.
        QTest::newRow("one character") << "Q"
                                       << "Q";
    }

    void validatorRestrictsTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        MXVTextInputDialog dialog;
        setUpAuthorDialog(dialog);
        auto* line = dialog.findChild<QLineEdit*>("leText");
        QTest::keyClicks(line, typed);
        QCOMPARE(dialog.text(), expected);
    }

    void enterAcceptsIncompleteEntryAndEscapeRejects()
    {
        MXVTextInputDialog dialog;
        setUpAuthorDialog(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* line = dialog.findChild<QLineEdit*>("leText");
        line->setFocus();
        // "X" alone does not complete the two-character pattern, but Return still accepts, as the
        // next check shows.
        QTest::keyClicks(line, "X");
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.text(), QString("X"));

        // Return closed the dialog, so it is shown again before Escape is tried.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void buttonsAcceptAndReject()
    {
        MXVTextInputDialog dialog;
        setUpAuthorDialog(dialog, "CD");
        dialog.findChild<QPushButton*>("pushButtonOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        dialog.findChild<QPushButton*>("pushButtonCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void setupAgainReplacesTheValidator()
    {
        MXVTextInputDialog dialog;
        setUpAuthorDialog(dialog);
        auto* line = dialog.findChild<QLineEdit*>("leText");
        // A QPointer turns null when its object is deleted, so the check after the second setup
        // proves the old validator was destroyed, not just replaced.
        QPointer<const QValidator> first = line->validator();
        QVERIFY(first);
        // The new pattern takes four digits: in "12a345" the "a" is refused and "5" comes after
        // four digits, leaving "1234".
        dialog.setup("Zahl", QIcon(), QString(), QString(), QString(), 0, 0, "[0-9]{4}");
        QVERIFY(!first);
        QTest::keyClicks(line, "12a345");
        QCOMPARE(dialog.text(), QString("1234"));
    }
};

RVZ_TEST_MAIN(TestTextInputDialog)
#include "tst_textinputdialog.moc"
