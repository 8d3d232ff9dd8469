// The CSV export dialog: its form, the company list, the settings and what an
// export click hands the writer.
#include "CsvExportFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include "common/CBtSettings.h"
#include "entry/MXVDateEdit.h"
#include "export/MXVCDataExport.h"
#include "export/MXVCDataExportDialog.h"
#include "resources/RvzResources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

using namespace CsvExportFixture;

namespace {

// Returns the texts of all rows of the list, from top to bottom.
QStringList itemTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Returns the texts of checked rows only, in list order.
QStringList checkedTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            texts << list->item(row)->text();
    return texts;
}

// Reads a key of the dialog's settings group. The tests take an invalid result to mean the dialog
// has not written that key.
QVariant setting(const QString& key)
{
    QVariant value;
    CBtSettings::readValue(QStringLiteral("DataExportDialog/") + key, value);
    return value;
}

// Writes a key of the dialog's settings group so that a dialog opened afterwards loads it.
void store(const QString& key, const QVariant& value)
{
    CBtSettings::writeValue(QStringLiteral("DataExportDialog/") + key, value);
}

// Returns the raw bytes of the settings file, or empty bytes if it cannot be opened. Comparing the
// bytes before and after a click proves that nothing was written.
QByteArray settingsBytes()
{
    QFile file(CBtSettings().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDataExportDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> m_diary;
    // Holds one dialog per test. open() replaces it, and cleanup() destroys it before the
    // transaction is rolled back.
    std::unique_ptr<MXVCDataExportDialog> m_dialog;
    // Temporary folder for the files that clickExport asks for. It lives as long as the test
    // object.
    QTemporaryDir m_out;

    // A dialog for the current report, shown (which fills the list and loads the settings).
    MXVCDataExportDialog* open(int table = -1, const QString& project = QStringLiteral("Neubau"))
    {
        // A table of -1 lets the dialog take the stored table, or the first one, "Abnahmen", when
        // nothing is stored.
        m_dialog = std::make_unique<MXVCDataExportDialog>(nullptr, CurrentReport, table, m_diary->document());
        // The project name makes up the first part of the default file name, "<project> -
        // <table>.csv".
        m_dialog->projectName = project;
        m_dialog->show();
        // The dialog fills its company list and loads the settings once shown. A window that is
        // not exposed only warns, and the checks that follow then fail on their own.
        if (!QTest::qWaitForWindowExposed(m_dialog.get()))
            qWarning("the export dialog was not exposed");
        return m_dialog.get();
    }
    template <typename T> T* child(const char* name) const
    {
        // A missing widget name stops the whole run with qFatal instead of crashing later on a
        // null pointer.
        T* widget = m_dialog->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QListWidget* companies() const { return child<QListWidget>("listWidgetCompanies"); }
    QComboBox* tables() const { return child<QComboBox>("comboBoxTable"); }
    void check(const QString& text)
    {
        // Requires exactly one row with that text, so a duplicate or a missing entry fails the
        // calling test.
        const QList<QListWidgetItem*> items = companies()->findItems(text, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        items.first()->setCheckState(Qt::Checked);
    }

    // The deficiencies of all reports, rows without a firm too, with the
    // date filter switched on as a user does it.
    void openDeficienciesByDate()
    {
        // Table 2 is "Mängel". The report and company choices are set directly, but the date
        // filter is toggled by a key press so that the dialog reacts as it does to a user.
        open(2);
        child<QRadioButton>("radioButtonAllReports")->setChecked(true);
        child<QCheckBox>("checkBoxWithoutCompany")->setChecked(true);
        QTest::keyClick(child<QCheckBox>("checkBoxDateFilter"), Qt::Key_Space);
        if (!child<MXVDateEdit>("dateEditFrom")->isEnabled())
            qWarning("the date filter did not switch on");
    }
    // The field's text replaced by typed keys.
    MXVDateEdit* typeDate(const char* name, const QString& typed)
    {
        // Selecting all and deleting before typing makes the typed keys replace the stored date
        // instead of being mixed into it.
        auto* edit = child<MXVDateEdit>(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        return edit;
    }
    // "Daten exportieren" clicked, the file dialog (if it comes) answered with
    // a file that is not there yet; its path.
    QString clickExport(FileDialogRecorder& dialogs)
    {
        // The target is deleted first so that its existence afterwards proves the export wrote it.
        // The answer is queued before the click because the file dialog is asked for during the
        // click.
        const QString path = m_out.filePath(QStringLiteral("Mängel.csv"));
        QFile::remove(path);
        dialogs.enqueue(path);
        QTest::mouseClick(child<QPushButton>("pushButtonExport"), Qt::LeftButton);
        // A deferred box would come now.
        QCoreApplication::processEvents();
        return path;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The fixture's database is filled once for all tests. Each test's own changes run inside
        // transactions that cleanup() rolls back.
        useTestCompanyFormats();
        m_diary = std::make_unique<DiaryFixture>();
        QVERIFY(m_diary->isValid());
        QVERIFY(fill(m_diary->db()));
    }

    void cleanupTestCase() { m_diary.reset(); }

    // Removing the dialog's group and syncing gives each test a dialog with no stored settings and
    // a settings file without them.
    void init()
    {
        CBtSettings settings;
        settings.remove(QStringLiteral("DataExportDialog"));
        settings.sync();
    }

    void cleanup()
    {
        m_dialog.reset();
        // Undoes the company changes that companyTexts and companyListQueryFails make inside their
        // transactions.
        m_diary->db().rollback();
    }

    // With no settings the dialog shows the first of its 13 tables, whose item data equals their
    // index. It also selects the current report and sort by date, ascending, and has every filter
    // off. Both date fields show today, and the list and its buttons are disabled until the
    // company filter is on.
    void firstUseWithoutSettings()
    {
        MXVCDataExportDialog* dialog = open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Tabellen exportieren"));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!dialog->windowIcon().isNull());
        QCOMPARE(tables()->count(), 13);
        for (int i = 0; i < 13; ++i)
            QCOMPARE(tables()->itemData(i).toInt(), i);
        QCOMPARE(tables()->currentText(), QStringLiteral("Abnahmen"));
        QVERIFY(child<QRadioButton>("radioButtonCurrentReport")->isChecked());
        QVERIFY(!child<QCheckBox>("checkBoxCompanyFilter")->isChecked());
        QVERIFY(!child<QCheckBox>("checkBoxWithoutCompany")->isChecked());
        QVERIFY(!child<QCheckBox>("checkBoxDateFilter")->isChecked());
        QVERIFY(child<QRadioButton>("radioButtonSortByDate")->isChecked());
        QCOMPARE(child<QRadioButton>("radioButtonSortByDate")->text(), QStringLiteral("Nach Datum"));
        QVERIFY(child<QRadioButton>("radioButtonSortByRemovalDate")->isHidden());
        QVERIFY(child<QRadioButton>("radioButtonAscending")->isChecked());
        QCOMPARE(child<MXVDateEdit>("dateEditFrom")->date(), QDate::currentDate());
        QCOMPARE(child<MXVDateEdit>("dateEditTo")->date(), QDate::currentDate());
        QVERIFY(!child<MXVDateEdit>("dateEditFrom")->isEnabled());
        QVERIFY(!companies()->isEnabled());
        QVERIFY(!child<QPushButton>("pushButtonCheckAll")->isEnabled());
        QCOMPARE(itemTexts(companies()), (QStringList{"Müller & Söhne (Rohbau)", "zeta Strom (Elektro)"}));

        // Each button belongs to an exclusive group; the report choice has ids 0 all, 1 current.
        QButtonGroup* reports = child<QRadioButton>("radioButtonCurrentReport")->group();
        QVERIFY(reports && reports->exclusive());
        QCOMPARE(reports->id(child<QRadioButton>("radioButtonCurrentReport")), 1);
        QCOMPARE(reports->id(child<QRadioButton>("radioButtonAllReports")), 0);
        QVERIFY(child<QRadioButton>("radioButtonSortByCompany")->group()->exclusive());
        QVERIFY(child<QRadioButton>("radioButtonDescending")->group()->exclusive());

        // Turning on the company filter enables the list and its buttons, and the date filter
        // enables both date fields.
        child<QCheckBox>("checkBoxCompanyFilter")->setChecked(true);
        QVERIFY(companies()->isEnabled());
        QVERIFY(child<QPushButton>("pushButtonInvert")->isEnabled());
        child<QCheckBox>("checkBoxDateFilter")->setChecked(true);
        QVERIFY(child<MXVDateEdit>("dateEditTo")->isEnabled());
    }

    // The stored person mark is only used once the dialog shows persons. Table 2 shows the extra
    // removal-date button with its deficiency labels.
    void switchingTablesKeepsOrSwapsTheList()
    {
        store(QStringLiteral("SelectedPersons"), QStringList{QString::number(SchmidtId)});
        MXVCDataExportDialog* dialog = open(2);
        QCOMPARE(tables()->currentText(), QStringLiteral("Mängel"));
        QCOMPARE(child<QRadioButton>("radioButtonSortByDate")->text(),
                 QStringLiteral("Nach Erfassungsdatum"));
        QCOMPARE(child<QRadioButton>("radioButtonSortByRemovalDate")->text(),
                 QStringLiteral("Nach Beseitigungsdatum"));
        QVERIFY(!child<QRadioButton>("radioButtonSortByRemovalDate")->isHidden());
        check(QStringLiteral("zeta Strom (Elektro)"));

        // Table 3 shares the company list with table 2, so the mark set above stays in the widget,
        // only the removal button's label changes, and nothing is stored yet.
        tables()->setCurrentIndex(3);
        QCOMPARE(dialog->selectedTable(), 3);
        QCOMPARE(child<QRadioButton>("radioButtonSortByRemovalDate")->text(),
                 QStringLiteral("Nach Aufarbeitungsdatum"));
        QCOMPARE(checkedTexts(companies()), QStringList{"zeta Strom (Elektro)"});
        QVERIFY(!setting(QStringLiteral("SelectedCompanies")).isValid());

        // Leaving the company list for the person list of table 1 stores the checked company ids
        // first. It then fills the list with persons, checks the stored person and hides the
        // removal button.
        tables()->setCurrentIndex(1);
        QCOMPARE(setting(QStringLiteral("SelectedCompanies")).toStringList(),
                 QStringList{QString::number(ZetaId)});
        QCOMPARE(itemTexts(companies()), QStringList{"Planungsbüro (Architektin)"});
        QCOMPARE(checkedTexts(companies()), QStringList{"Planungsbüro (Architektin)"});
        QVERIFY(child<QRadioButton>("radioButtonSortByRemovalDate")->isHidden());
        QCOMPARE(child<QRadioButton>("radioButtonSortByDate")->text(), QStringLiteral("Nach Datum"));

        // Table 8 lists companies and persons together: the two companies plus the one person.
        // Switching to it leaves the stored person marks as they were.
        tables()->setCurrentIndex(8);
        QCOMPARE(dialog->companyListMode(), MXVCDataExportDialog::CompanyListBoth);
        QCOMPARE(itemTexts(companies()).size(), 3);
        QCOMPARE(setting(QStringLiteral("SelectedPersons")).toStringList(),
                 QStringList{QString::number(SchmidtId)});
    }

    // From the widgets to the writer's inputs.
    void mapping_data()
    {
        // Each row sets up the widgets and gives the sort criterion and default file name that
        // exportRequest is expected to report.
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("sortButton");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<int>("thenTable"); // chosen after the buttons, -1 none
        QTest::addColumn<QVariant>("storedCriterion");
        QTest::addColumn<QString>("project");
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("removal date descending") << 2 << "radioButtonSortByRemovalDate" << false << -1
                                                 << QVariant() << "Neubau" << 1 << "Neubau - Mängel.csv";
        // The removal button is checked on table 2 and the table is then switched to 6, which
        // hides it. The request then sorts by company (2) and is named after the new table.
        QTest::newRow("hidden removal date sorts by company")
            << 2 << "radioButtonSortByRemovalDate" << true << 6 << QVariant() << "Neubau" << 2
            << "Neubau - Weisungen.csv";
        QTest::newRow("company") << 12 << "radioButtonSortByCompany" << true << -1 << QVariant() << "Neubau"
                                 << 2 << "Neubau - Geräte und Maschinen.csv";
        // A stored criterion outside the buttons, here 7, leaves the date button checked, giving
        // criterion 0.
        QTest::newRow("stored criterion 7 keeps the date")
            << 2 << "" << true << -1 << QVariant(7) << "Neubau" << 0 << "Neubau - Mängel.csv";
        QTest::newRow("stored criterion 1")
            << 4 << "" << true << -1 << QVariant(1) << "Neubau" << 1 << "Neubau - Behinderungen.csv";
        // An empty project name still gives the " - " part, and a slash in the name becomes "_" in
        // the file name.
        QTest::newRow("empty project name")
            << 0 << "" << true << -1 << QVariant() << "" << 0 << " - Abnahmen.csv";
        QTest::newRow("project name with a slash")
            << 0 << "" << true << -1 << QVariant() << "Haus 3/4" << 0 << "Haus 3_4 - Abnahmen.csv";
    }
    void mapping()
    {
        QFETCH(int, table);
        QFETCH(QString, sortButton);
        QFETCH(bool, ascending);
        QFETCH(int, thenTable);
        QFETCH(QVariant, storedCriterion);
        QFETCH(QString, project);
        QFETCH(int, criterion);
        QFETCH(QString, fileName);
        // The criterion is stored before open() because the dialog reads its settings when it is
        // shown.
        if (storedCriterion.isValid())
            store(QStringLiteral("SortCriteria"), storedCriterion);
        MXVCDataExportDialog* dialog = open(table, project);
        // An empty button name keeps the sort button the dialog loaded.
        if (!sortButton.isEmpty())
            m_dialog->findChild<QRadioButton*>(sortButton)->setChecked(true);
        child<QRadioButton>(ascending ? "radioButtonAscending" : "radioButtonDescending")->setChecked(true);
        if (thenTable >= 0)
            tables()->setCurrentIndex(thenTable);
        const MXVCDataExportDialog::ExportRequest request = dialog->exportRequest();
        QCOMPARE(request.sortCriterion, criterion);
        QCOMPARE(request.sortFlags.testBit(ExportSortAscending), ascending);
        QCOMPARE(request.defaultFileName, fileName);
        // No filter is touched, so the selection holds just the current-report bit that the
        // default report choice sets.
        ExportSelection currentOnly(ExportSelectionSize);
        currentOnly.setBit(ExportCurrentReportOnly);
        QCOMPARE(request.selection, currentOnly);
    }

    void selectionFlagsAndDates()
    {
        // With the date filter off, the request holds no valid start date.
        MXVCDataExportDialog* dialog = open(0);
        ExportSelection expected(ExportSelectionSize);
        expected.setBit(ExportCurrentReportOnly);
        QCOMPARE(dialog->exportRequest().selection, expected);
        QVERIFY(!dialog->exportRequest().fromDate.isValid());

        // Choosing all reports clears the current-report bit. The without-company and
        // company-filter bits are then set, and companyIds holds the UserRole id of each checked
        // row.
        child<QRadioButton>("radioButtonAllReports")->setChecked(true);
        child<QCheckBox>("checkBoxWithoutCompany")->setChecked(true);
        child<QCheckBox>("checkBoxCompanyFilter")->setChecked(true);
        check(QStringLiteral("zeta Strom (Elektro)"));
        child<QCheckBox>("checkBoxDateFilter")->setChecked(true);
        child<MXVDateEdit>("dateEditFrom")->setDate(QDate(2025, 3, 1));
        child<MXVDateEdit>("dateEditTo")->setDate(QDate(2025, 3, 31));
        const MXVCDataExportDialog::ExportRequest request = dialog->exportRequest();
        expected.fill(false);
        expected.setBit(ExportRowsWithoutCompany);
        expected.setBit(ExportCompanyFilter);
        QCOMPARE(request.selection, expected);
        QCOMPARE(request.companyIds, QList<int>{ZetaId});
        QVERIFY(request.dateFilterOn);
        QCOMPARE(request.fromDate, QDate(2025, 3, 1));
        QCOMPARE(request.toDate, QDate(2025, 3, 31));
    }

    // A company filter with nothing checked stops the click with one box. No file is asked for,
    // nothing is stored and the dialog stays open.
    void companyFilterWithNothingChecked()
    {
        open(0);
        child<QCheckBox>("checkBoxCompanyFilter")->setChecked(true);
        const QByteArray before = settingsBytes();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        child<QPushButton>("pushButtonExport")->click();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Tabellen exportieren"));
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keine Firma gewählt!"));
        QCOMPARE(settingsBytes(), before);
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(m_dialog->isVisible());
    }

    // A stored table index past the 13 entries leaves the combo without a current item and the
    // list empty. The click stores 0 as the table without asking for a file or showing a box,
    // while selectedTable() still returns 13.
    void storedTableOutsideTheList()
    {
        store(QStringLiteral("selectedTable"), 13);
        MXVCDataExportDialog* dialog = open();
        QCOMPARE(tables()->currentIndex(), -1);
        QCOMPARE(companies()->count(), 0);
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        child<QPushButton>("pushButtonExport")->click();
        QCOMPARE(setting(QStringLiteral("selectedTable")).toInt(), 0);
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(dialog->selectedTable(), 13);
    }

    void companyTexts()
    {
        // The company table is replaced inside a transaction, and cleanup() rolls the change back.
        QVERIFY(m_diary->db().transaction());
        QSqlQuery clear(m_diary->db());
        QVERIFY(clear.exec(QStringLiteral("DELETE FROM company")));
        int id = 40;
        for (const auto& names : QList<QPair<QString, QString>>{
                 {"Elektro", ""}, {"", "Nur Name"}, {"", ""}, {"  Roh \t bau ", "  Bau   GmbH "}})
            QVERIFY(m_diary->insert(
                QStringLiteral("company"),
                {{"id", id++}, {"category", 2}, {"type", names.first}, {"company", names.second}}));
        // A row reads "name (type)" or just the part that is not empty, and a company with neither
        // is left out. Runs of blanks and tabs shrink to one space and the ends are trimmed. The
        // ids run 40 to 43, so the third row listed is id 43, since 42 was dropped.
        open(0);
        QCOMPARE(itemTexts(companies()), (QStringList{"Elektro", "Nur Name", "Bau GmbH (Roh bau)"}));
        QCOMPARE(companies()->item(2)->data(Qt::UserRole).toInt(), 43);
    }

    void companyListQueryFails()
    {
        store(QStringLiteral("SelectedCompanies"), QStringList{QString::number(MuellerId)});
        QVERIFY(m_diary->db().transaction());
        QSqlQuery drop(m_diary->db());
        // Dropping a column inside the transaction makes the list query fail. The Critical box
        // names the class and the method, and the stored company mark is not applied.
        QVERIFY(drop.exec(QStringLiteral("ALTER TABLE company DROP COLUMN type")));
        MessageBoxRecorder boxes;
        open(0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        QVERIFY(boxes.last().text.contains(QStringLiteral("MXVCDataExportDialog")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("populateCompanyList")));
        QVERIFY(checkedTexts(companies()).isEmpty());
    }

    void settingsRoundTrip()
    {
        // Table 3 offers the removal-date button. Cancelling the file dialog still stores every
        // choice, as the checks below show, and the without-company box is stored as "Anonymous".
        open(3);
        child<QRadioButton>("radioButtonAllReports")->setChecked(true);
        child<QCheckBox>("checkBoxCompanyFilter")->setChecked(true);
        check(QStringLiteral("Müller & Söhne (Rohbau)"));
        child<QCheckBox>("checkBoxWithoutCompany")->setChecked(true);
        child<QRadioButton>("radioButtonSortByRemovalDate")->setChecked(true);
        child<QRadioButton>("radioButtonDescending")->setChecked(true);
        child<QCheckBox>("checkBoxDateFilter")->setChecked(true);
        // "von" after "bis": the writer swaps them, the settings keep them as entered.
        child<MXVDateEdit>("dateEditFrom")->setDate(QDate(2025, 3, 31));
        child<MXVDateEdit>("dateEditTo")->setDate(QDate(2025, 3, 1));
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            dialogs.enqueueCancel();
            child<QPushButton>("pushButtonExport")->click();
            QCOMPARE(dialogs.count(), 1);
            QVERIFY(boxes.isEmpty());
        }
        QCOMPARE(setting(QStringLiteral("selectedTable")).toInt(), 3);
        QCOMPARE(setting(QStringLiteral("CurrentReport")).toBool(), false);
        QCOMPARE(setting(QStringLiteral("CompanyFilter")).toBool(), true);
        QCOMPARE(setting(QStringLiteral("Anonymous")).toBool(), true);
        // The removal-date button is stored as criterion 1 and the chosen companies as their ids.
        QCOMPARE(setting(QStringLiteral("SortCriteria")).toInt(), 1);
        QCOMPARE(setting(QStringLiteral("SortAscending")).toBool(), false);
        QCOMPARE(setting(QStringLiteral("dateFilter")).toBool(), true);
        QCOMPARE(setting(QStringLiteral("fromDate")).toDate(), QDate(2025, 3, 31));
        QCOMPARE(setting(QStringLiteral("toDate")).toDate(), QDate(2025, 3, 1));
        QCOMPARE(setting(QStringLiteral("SelectedCompanies")).toStringList(),
                 QStringList{QString::number(MuellerId)});

        // The other tables' sort and the persons' marks.
        tables()->setCurrentIndex(1);
        check(QStringLiteral("Planungsbüro (Architektin)"));
        child<QRadioButton>("radioButtonSortByCompany")->setChecked(true);
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            dialogs.enqueueCancel();
            child<QPushButton>("pushButtonExport")->click();
        }
        QCOMPARE(setting(QStringLiteral("SortByDate")).toBool(), false);
        QCOMPARE(setting(QStringLiteral("SelectedPersons")).toStringList(),
                 QStringList{QString::number(SchmidtId)});
        // Table 11 keeps its marks under its own key, "SelectedPersonsAndCompanies", separate from
        // the company and person keys.
        tables()->setCurrentIndex(11);
        {
            MessageBoxRecorder boxes;
            FileDialogRecorder dialogs;
            check(QStringLiteral("zeta Strom (Elektro)"));
            dialogs.enqueueCancel();
            child<QPushButton>("pushButtonExport")->click();
        }
        QCOMPARE(setting(QStringLiteral("SelectedPersonsAndCompanies")).toStringList(),
                 QStringList{QString::number(ZetaId)});

        // A new dialog shows what was stored.
        open(-1);
        QCOMPARE(tables()->currentText(), QStringLiteral("Pläne und Dokumente"));
        QVERIFY(child<QRadioButton>("radioButtonAllReports")->isChecked());
        QVERIFY(child<QCheckBox>("checkBoxCompanyFilter")->isChecked());
        QVERIFY(companies()->isEnabled());
        QCOMPARE(checkedTexts(companies()), QStringList{"zeta Strom (Elektro)"});
        QVERIFY(child<QCheckBox>("checkBoxWithoutCompany")->isChecked());
        QVERIFY(child<QRadioButton>("radioButtonSortByCompany")->isChecked());
        QVERIFY(child<QRadioButton>("radioButtonDescending")->isChecked());
        QVERIFY(child<QCheckBox>("checkBoxDateFilter")->isChecked());
        QVERIFY(child<MXVDateEdit>("dateEditFrom")->isEnabled());
        QCOMPARE(child<MXVDateEdit>("dateEditFrom")->date(), QDate(2025, 3, 31));
        QCOMPARE(child<MXVDateEdit>("dateEditTo")->date(), QDate(2025, 3, 1));
    }

    // The click runs the writer of the chosen table with the dialog's choices.
    void exportWritesTheTable()
    {
        // Deficiencies of all reports, including rows without a firm, with no date filter.
        open(2);
        child<QRadioButton>("radioButtonAllReports")->setChecked(true);
        child<QCheckBox>("checkBoxWithoutCompany")->setChecked(true);
        const QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("Mängel.csv"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        dialogs.enqueue(path);
        child<QPushButton>("pushButtonExport")->click();
        QCOMPARE(dialogs.count(), 1);
        // The file dialog starts at a path ending in the default name built from project and
        // table.
        QVERIFY(dialogs.last().directory.endsWith(QStringLiteral("Neubau - Mängel.csv")));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The written bytes must equal a reference file in the source tree, found through
        // RVZ_SOURCE_DIR.
        QFile expected(qEnvironmentVariable("RVZ_SOURCE_DIR") +
                       QStringLiteral("/tests/export/data/Mängel.csv"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expected.readAll());
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden 4 Datensätze exportiert."));
        QVERIFY(m_dialog->isVisible());
        // The writer was the dialog's child only while it ran.
        QVERIFY(m_dialog->findChildren<MXVCDataExport*>().isEmpty());
    }

    // The dates of the filter typed as a user types them: an unreadable one
    // stops the export before the file is asked for, says so, takes the focus
    // and keeps what was typed; nothing is written or stored.
    void unreadableDateStopsTheExport_data()
    {
        // The four rows cover a five-digit year, a day and month past their ranges, an emptied
        // field and a date without a year.
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("bis with a five-digit year") << QByteArray("dateEditTo") << "31.01.20199";
        QTest::newRow("von past the month's and the year's end")
            << QByteArray("dateEditFrom") << "45.13.2019";
        QTest::newRow("von emptied") << QByteArray("dateEditFrom") << "";
        QTest::newRow("bis with no year") << QByteArray("dateEditTo") << "5.3.";
    }
    void unreadableDateStopsTheExport()
    {
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        openDeficienciesByDate();
        MXVDateEdit* edit = typeDate(field.constData(), typed);
        QCOMPARE(edit->text(), typed);
        // Moving the focus away first shows that the dialog puts it back on the faulty field.
        child<QPushButton>("pushButtonExport")->setFocus();

        const QByteArray before = settingsBytes();
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = clickExport(dialogs);

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Format-Fehler"));
        QCOMPARE(dialogs.count(), 0);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(edit->text(), typed);
        // The bad field gets the focus back with its whole text selected, so the next keys replace
        // it.
        QCOMPARE(m_dialog->focusWidget(), static_cast<QWidget*>(edit));
        QCOMPARE(edit->selectedText(), typed);
        QCOMPARE(settingsBytes(), before);
        QVERIFY(m_dialog->isVisible());
    }

    // Readable typed dates, the short form too, limit the rows to the range.
    void typedDatesLimitTheRows()
    {
        // "5.3.25" is read as 5 March 2025. The date filter then keeps two of the rows, both dated
        // 03.03.25.
        openDeficienciesByDate();
        typeDate("dateEditFrom", QStringLiteral("01.03.2025"));
        typeDate("dateEditTo", QStringLiteral("5.3.25"));
        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = clickExport(dialogs);
        QCOMPARE(dialogs.count(), 1);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QStringList> rows = parseCsv(written.readAll());
        // parseCsv returns the header line as row 0, so three rows are the header and two records.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).at(1), QStringLiteral("03.03.25"));
        QCOMPARE(rows.at(2).at(1), QStringLiteral("03.03.25"));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden 2 Datensätze exportiert."));
        // A successful export stores the typed dates in their read form.
        QCOMPARE(setting(QStringLiteral("fromDate")).toDate(), QDate(2025, 3, 1));
        QCOMPARE(setting(QStringLiteral("toDate")).toDate(), QDate(2025, 3, 5));
    }

    // An unreadable date left in a field whose filter is then switched off is
    // not read: the export runs without a warning over its file dialog, and
    // the stored date stays.
    void unreadableDateOfTheFilterSwitchedOff()
    {
        // The stored date is loaded into "bis" and then overwritten by the bad text. After the
        // filter is switched off, the export writes all 4 records and the stored date stays 7
        // March.
        store(QStringLiteral("toDate"), QDate(2025, 3, 7));
        openDeficienciesByDate();
        MXVDateEdit* edit = typeDate("dateEditTo", QStringLiteral("31.01.20199"));
        QTest::keyClick(child<QCheckBox>("checkBoxDateFilter"), Qt::Key_Space);
        QVERIFY(!edit->isEnabled());

        MessageBoxRecorder boxes;
        FileDialogRecorder dialogs;
        const QString path = clickExport(dialogs);
        QCOMPARE(dialogs.count(), 1);
        QVERIFY(QFile::exists(path));
        QVERIFY(!boxes.hasTitle(QStringLiteral("Format-Fehler")));
        QCOMPARE(boxes.last().text, QStringLiteral("Es wurden 4 Datensätze exportiert."));
        QCOMPARE(setting(QStringLiteral("toDate")).toDate(), QDate(2025, 3, 7));
        QVERIFY(!setting(QStringLiteral("dateFilter")).toBool());
    }
};

RVZ_TEST_MAIN(TestDataExportDialog)
#include "tst_dataexportdialog.moc"
