/*
 * Tests the main window's report output: choosing reports in the selection dialog for printing or
 * PDF, the PDF file name proposed for a report, PDF export from the report list, and Save As with
 * no diary. One window is opened in initTestCase and shared by every test. Each output test first
 * rebuilds and saves a diary of twelve draft reports through twelveReports and expects the editor
 * to rest on report 001. The modal selector is answered by a polling timer from answerSelector,
 * and file dialogs and message boxes go through the recorder helpers.
 */
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVEntrySelectorWidget.h"
#include "entry/MXVEntryWidget.h"
#include "resources/RvzResources.h"

#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Answers the report selection dialog as soon as it shows: sets the kind and
// the range and leaves it with the named button. Records the range it was preset with.
std::unique_ptr<QTimer> answerSelector(int kind, const QString& from, const QString& to,
                                       const QString& button, QStringList* presets)
{
    auto timer = std::make_unique<QTimer>();
    // Polls every 5 ms because the selector only appears once selectEntries enters its modal loop;
    // the timer keeps running for as long as the returned pointer is held.
    timer->setInterval(5);
    QObject::connect(timer.get(), &QTimer::timeout, [=] {
        // Before the dialog shows, the active modal widget is null or of another type, so the cast
        // fails and this tick does nothing.
        auto* dialog = qobject_cast<MXVEntrySelectorWidget*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *presets = QStringList{dialog->getFromNumber(), dialog->getToNumber()};
        dialog->setSelectionType(kind);
        dialog->setFromNumber(from);
        dialog->setToNumber(to);
        // A missing button name rejects the dialog instead, so the modal loop still ends.
        if (auto* push = dialog->findChild<QPushButton*>(button))
            push->click();
        else
            dialog->reject();
    });
    timer->start();
    return timer;
}

} // namespace

class TestMainWindowOutput : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    // Shared by all tests; each call of twelveReports saves over the same diary.bb2 in it.
    QTemporaryDir m_dir;

    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    MXVAllEntryTableModel* reports() const { return doc()->modelEntryAll(); }

    // A saved diary of project name with the draft reports 001..012;
    // the first and the last carry the author id "AB".
    bool twelveReports(const QString& project)
    {
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        // Counts rows instead of adding twelve, since the new document may already hold reports.
        while (reports()->rowCount() < 12)
            editor()->actionNew();
        // Row numbers are padded to three digits: row 0 gives "001", row 11 gives "012".
        for (int row = 0; row < reports()->rowCount(); ++row) {
            reports()->setDataByRow(row, "number",
                                    QStringLiteral("%1").arg(row + 1, 3, 10, QLatin1Char('0')));
        }
        // Goes by the number read back, not the row index, so "AB" lands on 001 and 012 wherever
        // the model placed them.
        for (int row = 0; row < reports()->rowCount(); ++row) {
            const QString number = doc()->getEntryNumber(row);
            reports()->setDataByRow(row, "user_id",
                                    number == QLatin1String("001") || number == QLatin1String("012")
                                        ? QStringLiteral("AB")
                                        : QString());
        }
        // The project name starts every expected PDF name, as in "P - Berichte ...".
        if (!doc()->modelMxv()->setDataByRow(0, "name", project))
            return false;
        // Both models are submitted before saving; a failed submit or save makes the setup return
        // false.
        if (!reports()->submitAll() || !doc()->modelMxv()->submitAll())
            return false;
        if (doc()->save(m_dir.filePath(QStringLiteral("diary.bb2"))) != MXVDocument::SaveDone)
            return false;
        g_changedByUser = false;
        // Later checks rely on the editor resting on 001: the "current as pdf" row and the editor
        // check after a list export.
        editor()->actionGoto(rowOf(QStringLiteral("001")), -1);
        return editor()->currentRow() == rowOf(QStringLiteral("001"));
    }

    // Linear search by report number; returns -1 when no report carries it.
    int rowOf(const QString& number)
    {
        for (int row = 0; row < reports()->rowCount(); ++row)
            if (doc()->getEntryNumber(row) == number)
                return row;
        return -1;
    }

    // Numbers are stripped of their suffix so they compare with the plain "001".."012" in the data
    // rows.
    QStringList numbersOf(const QList<int>& ids)
    {
        QStringList numbers;
        for (int id : ids)
            numbers << MXVDocument::numberWithoutSuffix(
                reports()->dataById(id, QStringLiteral("number"), Qt::EditRole).toString());
        return numbers;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        // Cleared before the window opens, so values stored by earlier runs cannot shape it.
        QSettings().clear();
        QVERIFY(m_dir.isValid());
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void selectEntries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("button");
        // Result is what selectEntries returns: 0 on cancel, 1 when reports were chosen, -1 when
        // the choice found none.
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("pdfName");
        const QStringList all = {"001", "002", "003", "004", "005", "006",
                                 "007", "008", "009", "010", "011", "012"};
        QTest::newRow("range printed")
            << 5 << "3"
            << "7"
            << "pushButtonPrint" << 1 << QStringList{"003", "004", "005", "006", "007"} << QString();
        // Only 001 carries "AB", so a range of 1 to 2 gives "001-AB-002"; with 012 included both
        // ends carry it.
        QTest::newRow("range as pdf")
            << 5 << "1"
            << "2"
            << "pushButtonPDF" << 1 << QStringList{"001", "002"} << "P - Berichte 001-AB-002.pdf";
        // An empty upper bound yields -1 and no reports.
        QTest::newRow("empty to") << 5 << "3" << QString() << "pushButtonPrint" << -1 << QStringList()
                                  << QString();
        QTest::newRow("all as pdf") << 1 << "1"
                                    << "12"
                                    << "pushButtonPDF" << 1 << all << "P - Berichte 001-AB-012-AB.pdf";
        // All twelve reports are drafts, so this choice finds none and returns -1, yet a file name
        // is still expected.
        QTest::newRow("locked as pdf")
            << 2 << "1"
            << "12"
            << "pushButtonPDF" << -1 << QStringList() << "P - geschlossene Berichte.pdf";
        QTest::newRow("drafts as pdf") << 3 << "1"
                                       << "12"
                                       << "pushButtonPDF" << 1 << all << "P - Entwürfe.pdf";
        QTest::newRow("current as pdf")
            << 4 << "1"
            << "12"
            << "pushButtonPDF" << 1 << QStringList{"001"} << "P - Bericht 001-AB (Entwurf).pdf";
        // The "sentinel" list is never compared: a 0 result returns before the numbers are
        // checked.
        QTest::newRow("cancelled") << 1 << "1"
                                   << "12"
                                   << "pushButtonCancel" << 0 << QStringList{"sentinel"} << QString();
    }

    void selectEntries()
    {
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(QStringList, numbers);
        QFETCH(QString, pdfName);
        QVERIFY(twelveReports(QStringLiteral("P")));

        // Seeded with -7 so the cancel case can prove the list is left untouched.
        QList<int> ids{-7};
        int pdfRequested = -1;
        QString name;
        QStringList presets;
        auto answer = answerSelector(kind, from, to, button, &presets);
        QCOMPARE(m_window->selectEntries(ids, 4, QStringLiteral("?"), 0, pdfRequested, name), result);
        // In every row the dialog opens preset to the full span 1 to 12.
        QCOMPARE(presets, (QStringList{"1", "12"}));
        if (result == 0) {
            QCOMPARE(ids, QList<int>{-7});
            return;
        }
        QCOMPARE(numbersOf(ids), numbers);
        // A PDF is requested only for the PDF button, otherwise 0.
        QCOMPARE(pdfRequested, button == QLatin1String("pushButtonPDF") ? 1 : 0);
        QCOMPARE(name, pdfName);
    }

    void currentReportPdfNameStaysInFolder()
    {
        QVERIFY(twelveReports(QStringLiteral("A/B")));
        // The project "A/B" and author "../x" hold path separators; the expected name turns each
        // '/' into '_', giving "A_B - Bericht 001-.._x (Entwurf).pdf" next to the diary.
        reports()->setDataByRow(rowOf(QStringLiteral("001")), "user_id", QStringLiteral("../x"));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        // The queued cancel ends the save dialog without writing, so only the proposed path is
        // checked.
        dialogs.enqueueCancel();
        QMetaObject::invokeMethod(m_window.get(), "on_actionFilePDFCurEntry_triggered");
        QCOMPARE(dialogs.count(), 1);
        const QFileInfo proposed(QDir::fromNativeSeparators(dialogs.last().directory));
        QCOMPARE(proposed.fileName(), QStringLiteral("A_B - Bericht 001-.._x (Entwurf).pdf"));
        QCOMPARE(proposed.absolutePath(),
                 QFileInfo(m_dir.filePath(QStringLiteral("diary.bb2"))).absolutePath());
    }

    void reportListPdfLeavesEditor()
    {
        QVERIFY(twelveReports(QStringLiteral("P")));
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        const QString target = m_dir.filePath(QStringLiteral("five.pdf"));
        dialogs.enqueue(target);
        // Exports report 005 from the list; afterwards the editor must still show 001.
        m_window->slot_dockWidgetEntryList_doEntryAllPdf(rowOf(QStringLiteral("005")));
        QCOMPARE(dialogs.count(), 1);
        QCOMPARE(QFileInfo(QDir::fromNativeSeparators(dialogs.last().directory)).fileName(),
                 QStringLiteral("P - Bericht 005 (Entwurf).pdf"));
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(editor()->currentRow(), rowOf(QStringLiteral("001")));
    }

    void saveAsWithoutDiaryDoesNothing()
    {
        // With no diary open, Save As must raise neither a message box nor a file dialog.
        if (doc()->isValid())
            doc()->close();
        FileDialogRecorder dialogs;
        MessageBoxRecorder boxes;
        QMetaObject::invokeMethod(m_window.get(), "on_actionFileSaveAs_triggered");
        QVERIFY(boxes.isEmpty());
        QCOMPARE(dialogs.count(), 0);
    }
};

RVZ_TEST_MAIN(TestMainWindowOutput)
#include "tst_mainwindowoutput.moc"
