/*
 * Drives the print texts editor dialog against the single shared text model of CBtTexts and checks
 * what each way out of the dialog does to the texts and to QSettings. Each test starts from
 * cleared settings with German as the language, so titles and questions compare against German
 * strings. Each test also starts from a reset model whose changed flag is off. A
 * MessageBoxRecorder catches message boxes and answers them from buttons queued beforehand.
 * storeSet stands in for an earlier run, so a test can tell the text in force at opening apart
 * from the edit and from the defaults.
 */
#include "TestMain.h"

#include "MessageBoxRecorder.h"
#include "PrintTestSupport.h"
#include "common/SettingsKeys.h"
#include "print/CBtTexts.h"
#include "print/MXVPrintTextsEditor.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QToolButton>

namespace {
// Row of the text that every test edits, stores or compares.
const int kWeather = 0; // "Wetter:"
const QString kStored = QStringLiteral("Wetterlage:");
const QString kEdited = QStringLiteral("Witterung:");

// The three ways out, which must behave alike. Data rows carry them as int, because QFETCH reads
// that column as int.
enum Way
{
    CancelButton,
    CloseButton,
    EscapeKey
};

// The dialog's table shows this singleton itself, as showsTheSharedModel checks, so a setData here
// counts the same as an edit in the dialog.
MXVPrintTextModel* model()
{
    return CBtTexts::instance()->model;
}

// Takes the dialog's way out; the dialog is left shown when the close was refused.
void leave(MXVPrintTextsEditor& dialog, int way)
{
    switch (way) {
    case CancelButton:
        dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
        break;
    case CloseButton:
        dialog.close();
        break;
    // The key is sent to the table view, and the tests expect it to reach the dialog as a reject.
    // This needs the dialog shown.
    case EscapeKey:
        QTest::keyClick(dialog.findChild<QTableView*>(QStringLiteral("tableView")), Qt::Key_Escape);
        break;
    }
}

// Counts the entries in the "values" array of the model's settings group. The result is 0 when
// nothing was stored, because beginReadArray then returns 0.
int storedItemCount()
{
    QSettings settings;
    settings.beginGroup(MXVPrintTextModel::settingsGroup());
    const int size = settings.beginReadArray(QStringLiteral("values"));
    settings.endArray();
    return size;
}
} // namespace

class TestPrintTextsEditor : public QObject
{
    Q_OBJECT

    // As after an earlier program run that stored a set with one own text.
    void storeSet()
    {
        QVERIFY(model()->setData(printTextCell(kWeather), kStored));
        QVERIFY(model()->saveTexts());
        // Cleared so the next dialog sees an unedited model, as a fresh run would. Left set, it
        // would make leaving ask the discard question.
        model()->changed = false;
    }

    void showDialog(MXVPrintTextsEditor& dialog)
    {
        dialog.show();
        // Waits until the window is exposed, so close and key events reach a visible dialog and
        // the isVisible checks mean something.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }

private slots:
    void init()
    {
        QSettings settings;
        // Removes sets and geometries stored by earlier tests.
        settings.clear();
        // German, so the expected titles and questions below are the German ones.
        settings.setValue(QLatin1String(SettingsKeys::Language), int(QLocale::German));
        // The singleton outlives each test, so its texts and flag are put back here.
        CBtTexts::instance()->reset();
        model()->changed = false;
    }

    // The table shows the shared model itself, with two columns, single whole-row selection and a
    // stretched last column, and the title bar has no context help button.
    void showsTheSharedModel()
    {
        MXVPrintTextsEditor dialog;
        auto* view = dialog.findChild<QTableView*>(QStringLiteral("tableView"));
        QCOMPARE(view->model(), model());
        QCOMPARE(view->model()->rowCount(), 86);
        QCOMPARE(view->model()->columnCount(), 2);
        QVERIFY(view->horizontalHeader()->stretchLastSection());
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Drucktexte ändern"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void leaveWithoutEditAsksNothing_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("cancel") << int(CancelButton);
        QTest::newRow("close") << int(CloseButton);
        QTest::newRow("escape") << int(EscapeKey);
    }

    // Without an edit, none of the three ways asks anything. The dialog closes as rejected and the
    // stored text stays.
    void leaveWithoutEditAsksNothing()
    {
        QFETCH(int, way);
        storeSet();
        MessageBoxRecorder boxes;
        MXVPrintTextsEditor dialog;
        showDialog(dialog);
        leave(dialog, way);
        QVERIFY(boxes.isEmpty());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(CBtTexts::text(kWeather), kStored);
    }

    void discardEdit_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<bool>("storedSet");
        QTest::addColumn<int>("answer");
        // 2 sets × 3 ways × 2 answers give 12 rows, named for instance "close, stored set, abort".
        for (const bool stored : {true, false}) {
            const char* set = stored ? "stored set" : "no stored set";
            for (const auto& [name, way] : {std::pair<const char*, int>{"cancel", CancelButton},
                                            std::pair<const char*, int>{"close", CloseButton},
                                            std::pair<const char*, int>{"escape", EscapeKey}}) {
                QTest::addRow("%s, %s, ok", name, set) << way << stored << int(QMessageBox::Ok);
                QTest::addRow("%s, %s, abort", name, set) << way << stored << int(QMessageBox::Abort);
            }
        }
    }

    // OK in the question puts back what was in force at opening; Abort keeps the dialog and the edit.
    void discardEdit()
    {
        QFETCH(int, way);
        QFETCH(bool, storedSet);
        QFETCH(int, answer);
        if (storedSet)
            storeSet();
        // kStored after storeSet, otherwise the row's default. OK in the question must bring this
        // text back.
        const QString atOpening = CBtTexts::text(kWeather);

        MessageBoxRecorder boxes;
        // The one queued answer is for the discard question, the only box expected.
        boxes.enqueue(QMessageBox::StandardButton(answer));
        MXVPrintTextsEditor dialog;
        showDialog(dialog);
        // The edit goes through the model the view shows and sets the changed flag that decides
        // whether leaving asks.
        QVERIFY(model()->setData(printTextCell(kWeather), kEdited));
        leave(dialog, way);

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Änderungen verwerfen"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sollen die Änderungen verworfen werden?"));
        QCOMPARE(boxes.last().buttons, QMessageBox::Ok | QMessageBox::Abort);
        // Ok: closed as rejected, and the text is the one in force at opening.
        if (answer == QMessageBox::Ok) {
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(CBtTexts::text(kWeather), atOpening);
        } else {
            // Abort refuses the close, so the dialog stays visible with the edit in place.
            QVERIFY(dialog.isVisible());
            QCOMPARE(CBtTexts::text(kWeather), kEdited);
        }
        // The flag stays for the rest of the run.
        QVERIFY(model()->changed);
    }

    void okStoresEdits()
    {
        MessageBoxRecorder boxes;
        MXVPrintTextsEditor dialog;
        showDialog(dialog);
        QVERIFY(model()->setData(printTextCell(kWeather), kEdited));
        // OK stores without any question and accepts.
        dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        QVERIFY(boxes.isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(CBtTexts::text(kWeather), kEdited);
        // What is stored comes back when the model is reset and loaded.
        CBtTexts::instance()->reset();
        // loadTexts reads back what OK wrote under the model's settings group, so kEdited here
        // proves it was stored.
        QVERIFY(model()->loadTexts());
        QCOMPARE(CBtTexts::text(kWeather), kEdited);
    }

    void resetThenCancel_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("cancel") << int(CancelButton);
        QTest::newRow("close") << int(CloseButton);
        QTest::newRow("escape") << int(EscapeKey);
    }

    // The reset sets no flag: leaving asks nothing and puts the stored texts back.
    void resetThenCancel()
    {
        QFETCH(int, way);
        storeSet();
        MessageBoxRecorder boxes;
        // Answers the factory-defaults question, the only box this test expects.
        boxes.enqueue(QMessageBox::Ok);
        MXVPrintTextsEditor dialog;
        showDialog(dialog);
        dialog.findChild<QToolButton*>(QStringLiteral("pb_factoryDefaults"))->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Auf Werkseinstellungen zurücksetzen"));
        QCOMPARE(CBtTexts::text(kWeather), CBtTexts::defaultTexts().at(kWeather));
        QVERIFY(!model()->changed);

        leave(dialog, way);
        // Still one box: after a reset alone, leaving asks nothing.
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!dialog.isVisible());
        // Leaving puts back what was stored, not the defaults shown after the reset.
        QCOMPARE(CBtTexts::text(kWeather), kStored);
    }

    // The dialog is never shown. Abort in the factory-defaults question leaves the stored text.
    void resetAbortChangesNothing()
    {
        storeSet();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Abort);
        MXVPrintTextsEditor dialog;
        dialog.findChild<QToolButton*>(QStringLiteral("pb_factoryDefaults"))->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(CBtTexts::text(kWeather), kStored);
    }

    void resetThenOkStoresDefaults()
    {
        storeSet();
        MessageBoxRecorder boxes;
        boxes.enqueue(QMessageBox::Ok);
        MXVPrintTextsEditor dialog;
        dialog.findChild<QToolButton*>(QStringLiteral("pb_factoryDefaults"))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // Equal default texts are stored once, so the count is that of the distinct defaults.
        QStringList distinct = CBtTexts::defaultTexts();
        distinct.removeDuplicates();
        QCOMPARE(storedItemCount(), distinct.size());
        QSettings settings;
        settings.beginGroup(MXVPrintTextModel::settingsGroup());
        QCOMPARE(settings.value(QStringLiteral("version")).toInt(), 3);
        const int size = settings.beginReadArray(QStringLiteral("values"));
        QStringList templates;
        // Each entry holds its text as centry and the same text as transEntry, because nothing was
        // edited after the reset.
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            const QString centry = settings.value(QStringLiteral("centry")).toString();
            QCOMPARE(settings.value(QStringLiteral("transEntry")).toString(), centry);
            templates << centry;
        }
        settings.endArray();
        // Both sides are sorted, so the check does not depend on the order of storage.
        templates.sort();
        distinct.sort();
        QCOMPARE(templates, distinct);
    }

    void geometryRemembered()
    {
        {
            // The dialog is destroyed when this block ends, and its geometry and header states
            // must be written by then.
            MXVPrintTextsEditor dialog;
            showDialog(dialog);
            dialog.resize(700, 333);
            auto* view = dialog.findChild<QTableView*>(QStringLiteral("tableView"));
            view->horizontalHeader()->resizeSection(0, 123);
        }
        QSettings settings;
        QVERIFY(!settings.value(QStringLiteral("Geometries/PrintTexts/Geometry")).toByteArray().isEmpty());
        QVERIFY(!settings.value(QStringLiteral("Geometries/PrintTexts/HeaderH")).toByteArray().isEmpty());
        QVERIFY(!settings.value(QStringLiteral("Geometries/PrintTexts/HeaderV")).toByteArray().isEmpty());

        MXVPrintTextsEditor again;
        // The new dialog restores the size set on the old one.
        QCOMPARE(again.size(), QSize(700, 333));
        // The columns are sized to their contents again after the restore.
        auto* view = again.findChild<QTableView*>(QStringLiteral("tableView"));
        QVERIFY(view->horizontalHeader()->sectionSize(0) != 123);
    }
};

RVZ_TEST_MAIN(TestPrintTextsEditor)
#include "tst_printtextseditor.moc"
