/*
 * Qt Test cases for the two report-number dialogs, MXVEntryNumberDialog and MXVEntryInsertDialog.
 * checkForm holds what both forms share, so forms() runs it once per class with that class's
 * object name and prompt. numberWidth builds a diary through diaryWithFirstNumber, opens the
 * insert dialog on its document, and traces a preset number through setNumber into the spin box
 * and back out of number(). withoutDocument does the same with no diary at all. indexLetter maps
 * characters onto the letter spin box, and buttons checks which result each button leaves.
 */
#include "TestMain.h"

#include "DiaryFixture.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryInsertDialog.h"
#include "entry/MXVEntryNumberDialog.h"
#include "entry/QSpinBoxLetter.h"
#include "resources/RvzResources.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

namespace {

// A diary whose first report carries that number (none for an empty text).
std::unique_ptr<DiaryFixture> diaryWithFirstNumber(const QString& number)
{
    // Owned by the caller; in numberWidth it is declared before the dialog, so the dialog is
    // destroyed first and never outlives the document it was given.
    auto diary = std::make_unique<DiaryFixture>();
    // An empty number inserts no row, so the dialog sees a diary without reports.
    if (!number.isEmpty())
        diary->insert("entry", {{"number", number}, {"inspection_date", "2026-01-05"}});
    // Built after the insert, so the inserted report is already in the table the models are made
    // from.
    diary->document()->createModels();
    return diary;
}

void checkForm(const QDialog& dialog, const QString& formName, const QString& prompt)
{
    // A window without an icon of its own reports no available sizes, so a non-empty list shows
    // that the form set one.
    QVERIFY(!dialog.windowIcon().availableSizes().isEmpty());
    QCOMPARE(dialog.objectName(), formName);
    QCOMPARE(dialog.windowTitle(), QString("Nummer vergeben"));
    QCOMPARE(dialog.findChild<QLabel*>("label")->text(), prompt);
    QCOMPARE(dialog.findChild<QLabel*>("label_2")->text(), QString("Nummer:"));
    QCOMPARE(dialog.findChild<QLabel*>("label_3")->text(), QString("Index (optional):"));
    QVERIFY(dialog.findChild<QSpinBoxLetter*>("spinBoxLetter"));
    // With autoDefault on, Cancel would become the default button whenever it has the focus, and
    // Enter could then reject the dialog.
    QVERIFY(!dialog.findChild<QPushButton*>("pushButtonCancel")->autoDefault());
    // The title bar's context-help button must be switched off.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    // At least the form's size; as high as the prompt's lines need.
    QVERIFY(dialog.width() >= 399 && dialog.height() >= 95);
}

} // namespace

class TestEntryNumberDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }

    void forms()
    {
        // Each dialog is a temporary built without a diary; binding it to the const reference
        // keeps it alive for the whole checkForm call.
        checkForm(MXVEntryNumberDialog(), "MXVEntryNumberDialogClass",
                  "Vergeben Sie hier eine neue Bauberichtsnummer, sofern gewünscht.");
        checkForm(MXVEntryInsertDialog(), "MXVEntryInsertDialogClass",
                  "Geben Sie die neue Bauberichtsnummer ein");
    }

    // The width of the diary's numbers sets the range and the padding, and
    // what setNumber takes for the index letter.
    void numberWidth_data()
    {
        // first is the number of the diary's first report, preset the text given to setNumber,
        // maximum the spin box's top, value what it then shows and number what number() returns.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("number");
        // Traced: "012" has three leading digits, so the range ends at 999; "007" sets the spin
        // box to 7, and number() pads 7 back to three digits as "007".
        QTest::newRow("three digits") << "012"
                                      << "007" << 999 << 7 << "007";
        // Text after the digits does not widen the first number: "012 (Entwurf)" still gives 999.
        // The letter of "012b" is not part of the value, so the spin box shows 12 and number()
        // gives "012".
        QTest::newRow("three digits, letter") << "012 (Entwurf)"
                                              << "012b" << 999 << 12 << "012";
        QTest::newRow("three digits, no letter") << "012"
                                                 << "012" << 999 << 12 << "012";
        // Four digits in "1000" give a top of 9999 and pad 7 to "0007"; five in "10000" give 99999
        // and "00007".
        QTest::newRow("four digits") << "1000"
                                     << "0007" << 9999 << 7 << "0007";
        QTest::newRow("four digits, letter") << "0012a"
                                             << "0012a" << 9999 << 12 << "0012";
        QTest::newRow("five digits") << "10000"
                                     << "00007" << 99999 << 7 << "00007";
        // A first number that does not start with a digit leaves the top at 999. The test expects
        // the one-digit preset "5" to leave the spin box at 1 and number() to read "1".
        QTest::newRow("no leading digit") << "x1"
                                          << "5" << 999 << 1 << "1";
    }

    void numberWidth()
    {
        QFETCH(QString, first);
        QFETCH(QString, preset);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(QString, number);
        auto diary = diaryWithFirstNumber(first);
        QVERIFY(diary->isValid());
        MXVEntryInsertDialog dialog(nullptr, diary->document());
        auto* spin = dialog.findChild<QSpinBox*>("spinBoxNumber");
        // The bottom of the range is 1 in every row, whatever the width.
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), maximum);
        dialog.setNumber(preset);
        QCOMPARE(spin->value(), value);
        QCOMPARE(dialog.number(), number);
    }

    void withoutDocument()
    {
        // Without a document the top is 999, setNumber("123") leaves a value set by hand
        // untouched, and number() pads that 4 to "004".
        MXVEntryNumberDialog dialog;
        auto* spin = dialog.findChild<QSpinBox*>("spinBoxNumber");
        QCOMPARE(spin->maximum(), 999);
        spin->setValue(4);
        dialog.setNumber("123");
        QCOMPARE(spin->value(), 4);
        QCOMPARE(dialog.number(), QString("004"));
    }

    void indexLetter_data()
    {
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QChar>("result");
        // The letter spin box counts 0 for no letter and 1 to 26 for a to z. A character past 'z'
        // such as '~' is clamped to 26 and shown as "z"; one before 'a' such as 'A' is clamped to
        // 0, shown empty and read back as a null QChar.
        QTest::newRow("none") << QChar() << 0 << "" << QChar();
        QTest::newRow("a") << QChar('a') << 1 << "a" << QChar('a');
        QTest::newRow("c") << QChar('c') << 3 << "c" << QChar('c');
        QTest::newRow("z") << QChar('z') << 26 << "z" << QChar('z');
        QTest::newRow("above z is clamped") << QChar('~') << 26 << "z" << QChar('z');
        QTest::newRow("below a is clamped") << QChar('A') << 0 << "" << QChar();
    }

    void indexLetter()
    {
        QFETCH(QChar, letter);
        QFETCH(int, value);
        QFETCH(QString, shown);
        QFETCH(QChar, result);
        MXVEntryNumberDialog dialog;
        auto* spin = dialog.findChild<QSpinBoxLetter*>("spinBoxLetter");
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 26);
        dialog.setIndexLetter(letter);
        QCOMPARE(spin->value(), value);
        // The shown letter is read from the spin box's inner line edit, since value() alone does
        // not show how 0 is displayed.
        QCOMPARE(spin->findChild<QLineEdit*>()->text(), shown);
        QCOMPARE(dialog.indexLetter(), result);
    }

    void buttons()
    {
        MXVEntryInsertDialog dialog;
        // Shown so the clicks reach a visible button.
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButtonOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Accepting hides the dialog, so it is shown again before Cancel is clicked.
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton*>("pushButtonCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

RVZ_TEST_MAIN(TestEntryNumberDialogs)
#include "tst_entrynumberdialogs.moc"
