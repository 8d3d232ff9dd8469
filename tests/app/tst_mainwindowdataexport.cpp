// "Tabellen exportieren" from the file menu.
#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "export/MXVCDataExportDialog.h"
#include "resources/RvzResources.h"

#include "../export/CsvExportFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// Tests the file menu's table export. One window and one temporary folder serve every test
// function: initTestCase opens the window, cleanupTestCase closes it, and the diary and the CSV
// file stay in m_dir until the test object is destroyed.
class TestMainWindowDataExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<MXVMainWindow> m_window;
    QTemporaryDir m_dir;

    // The document belongs to the window and is closed and reopened in place, so this pointer is
    // fetched again on each call.
    MXVDocument* doc() const { return m_window->document(); }
    MXVEntryWidget* editor() const
    {
        // Looked up by object name on each call; it is null if the window has no child widget of
        // that name.
        return m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    }
    QAction* action() const { return m_window->findChild<QAction*>(QStringLiteral("actionDataExport")); }

    // The diary of the CSV export tests, saved and opened through the window's document.
    bool openExportDiary()
    {
        // Held for the whole method, so every message box raised while the diary is closed,
        // created, saved or reopened goes to this recorder.
        MessageBoxRecorder boxes;
        if (doc()->isValid())
            doc()->close();
        if (!doc()->newDocument(false))
            return false;
        {
            QSqlDatabase db = *MXVDocument::getDatabase();
            QSqlQuery query(db);
            // The steps run in order and stop at the first failure, which returns false. The
            // project name 'Neubau' set last is later checked in the dialog and appears in the
            // offered file name.
            if (!query.exec(QStringLiteral("DELETE FROM entry")) ||
                !query.exec(QStringLiteral("DELETE FROM company")) || !CsvExportFixture::fill(db) ||
                !query.exec(QStringLiteral("UPDATE mxv SET name='Neubau' WHERE id=1")))
                return false;
        }
        const QString path = m_dir.filePath(QStringLiteral("Export.bb2"));
        // The filled diary is written to disk and opened again, so the export runs on a diary
        // opened from a file.
        if (doc()->save(path) != MXVDocument::SaveDone)
            return false;
        doc()->close();
        bool reportError = true;
        if (!doc()->open(path, &reportError))
            return false;
        // Opening marks the unlocked reports as drafts in their numbers and
        // takes the diary's company formats: back to the fixture's.
        CsvExportFixture::useTestCompanyFormats();
        // Opening changes the report numbers, so they are set back here, after open, to the values
        // the fixture expects.
        QSqlQuery numbers(*MXVDocument::getDatabase());
        return numbers.exec(QStringLiteral("UPDATE entry SET number='0001' WHERE id=1")) &&
               numbers.exec(QStringLiteral("UPDATE entry SET number='0002 ' WHERE id=2"));
    }

    // Scans the report model for the row whose id is the given one, and returns -1 when no row has
    // it, for example with no diary open.
    int rowOfReport(int id) const
    {
        MXVAllEntryTableModel* reports = doc()->modelEntryAll();
        for (int row = 0; row < reports->rowCount(); ++row)
            if (reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt() == id)
                return row;
        return -1;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QSettings().clear();
        // Set as the default for the whole run, so any formatting that follows the default locale
        // comes out the same on every machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        CsvExportFixture::useTestCompanyFormats();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
        QVERIFY(action()->isEnabled());
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void exportStoresTheEditAndWritesTheTable()
    {
        QVERIFY(openExportDiary());
        const int row = rowOfReport(CsvExportFixture::CurrentReport);
        QVERIFY(row >= 0);
        // Shows the report first, so the edit below is a change pending in the editor rather than
        // one already stored.
        editor()->actionGoto(row, -1);
        QCOMPARE(editor()->currentRow(), row);
        QVERIFY(doc()->modelEntryAll()->setDataByRow(row, "env_weather1", "Nieselregen"));
        QVERIFY(editor()->pendingChanges());

        const QString path = m_dir.filePath(QStringLiteral("Mängel.csv"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        // The file dialog is answered with this path instead of waiting for the user.
        dialogs.enqueue(path);
        bool shown = false;
        // Runs once the export dialog is modal: it picks entry 2 of the table combo box, all
        // reports and the reports without a company, exports, then cancels to close the dialog.
        ModalDriver::whenModal<MXVCDataExportDialog>([&](MXVCDataExportDialog* dialog) {
            shown = true;
            QCOMPARE(dialog->projectName, QStringLiteral("Neubau"));
            dialog->findChild<QComboBox*>(QStringLiteral("comboBoxTable"))->setCurrentIndex(2);
            dialog->findChild<QRadioButton*>(QStringLiteral("radioButtonAllReports"))->setChecked(true);
            dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxWithoutCompany"))->setChecked(true);
            dialog->findChild<QPushButton*>(QStringLiteral("pushButtonExport"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
        });
        action()->trigger();
        QVERIFY(shown);
        // Exporting stored the pending edit first, so the export already had it.
        QVERIFY(!editor()->pendingChanges());
        QSqlQuery stored(*MXVDocument::getDatabase());
        QVERIFY(stored.exec(QStringLiteral("SELECT env_weather1 FROM entry WHERE id=2")) && stored.next());
        QCOMPARE(stored.value(0).toString(), QStringLiteral("Nieselregen"));

        QCOMPARE(dialogs.count(), 1);
        // The file dialog was offered the project name followed by " - Mängel.csv".
        QVERIFY2(dialogs.last().directory.endsWith(QStringLiteral("Neubau - Mängel.csv")),
                 qPrintable(dialogs.last().directory));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The expected file is located through the RVZ_SOURCE_DIR environment variable and
        // compared byte for byte.
        QFile expected(qEnvironmentVariable("RVZ_SOURCE_DIR") + QStringLiteral("/tests/export/data/Mängel.csv"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected.readAll());
    }

    void nothingOpensWithoutAReport()
    {
        MessageBoxRecorder boxes;
        doc()->close();
        QCOMPARE(editor()->currentRow(), -1);
        // whileModal reports whether a modal widget appeared. With no diary open, so no report
        // shown, the action opens nothing.
        const bool opened = whileModal([&] { action()->trigger(); }, [](QWidget*) {});
        QVERIFY(!opened);
    }
};

RVZ_TEST_MAIN(TestMainWindowDataExport)
#include "tst_mainwindowdataexport.moc"
