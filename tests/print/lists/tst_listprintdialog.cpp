/*
 * Drives the list print dialog CBtMangelListeDialog over one fixture diary. The tests check the
 * companies it lists, the state it opens in, how its choices are saved to and read back from
 * QSettings, and the ListPrintJob it hands over. Most tests install a JobRecorder as the printout
 * runner, so no printout runs and each handed-over job can be inspected. realOutput and
 * longNameInsideItsColumn instead run the real printouts into PDFs and read them back with the pdf
 * helpers. Companies are written once in initTestCase, QSettings is cleared before each test, and
 * report rows are added by the tests that need them, once, behind static flags.
 */
#include "TestMain.h"

#include "../PrintTestSupport.h"
#include "DesktopRecorder.h"
#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "common/SettingsKeys.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVDateEdit.h"
#include "print/CBtPrintout.h"
#include "print/CBtTexts.h"
#include "print/lists/CBtMangelListeDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

// The project name every shown dialog gets; the PDF names start with it, as in "Neubau -
// Mängelliste.pdf".
const QString kProject = QStringLiteral("Neubau");

// Records the jobs the dialog hands over instead of printing; answers with printed.
struct JobRecorder
{
    explicit JobRecorder(bool printed = true)
    {
        // The lambda captures this, so the recorder must stay alive as long as the runner is
        // installed.
        CBtMangelListeDialog::setPrintoutRunner([this, printed](QObject* parent, const ListPrintJob& job) {
            parents << parent;
            jobs << job;
            return printed;
        });
    }
    // Installs an empty runner again, so later dialogs no longer call into a destroyed recorder.
    ~JobRecorder() { CBtMangelListeDialog::setPrintoutRunner({}); }
    // Not copyable: the installed runner holds this object's address, and each copy's destructor
    // would reset the runner.
    JobRecorder(const JobRecorder&) = delete;
    JobRecorder& operator=(const JobRecorder&) = delete;

    QList<QObject*> parents;
    QList<ListPrintJob> jobs;
};

// Finds the widget by object name. A missing name is logged and yields null, so the log tells
// which widget a failing test could not find.
template <typename T> T* child(QWidget* dialog, const char* name)
{
    T* widget = dialog->findChild<T*>(QLatin1String(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

// Turns a null string into "", so the diary gets an empty text rather than NULL; company 7, with
// both texts empty, is then left out of the list.
QString notNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

QStringList itemTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The company id of each item is kept in its Qt::UserRole data.
QList<int> itemIds(QListWidget* list)
{
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i)
        ids << list->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

// Sets every item, checking exactly those whose id is in ids; ids with no item are ignored.
void checkIds(QListWidget* list, const QList<int>& ids)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setCheckState(ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// The ids of the checked items, in list order.
QList<int> checkedIds(QListWidget* list)
{
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << list->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

} // namespace

// Runs on one diary whose file path lies in a temporary folder; all PDFs are written into that
// same folder.
class TestListPrintDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<DiaryFixture> diary;
    // Holds the document's file path and every PDF; handOver expects the job's PDF folder to be
    // this folder's path.
    QTemporaryDir folder;

    // Written through notNull, so null texts become empty ones.
    void addCompany(int id, int category, const QString& company, const QString& type)
    {
        QVERIFY(diary->insert(QStringLiteral("company"), {{QStringLiteral("id"), id},
                                                          {QStringLiteral("category"), category},
                                                          {QStringLiteral("company"), notNull(company)},
                                                          {QStringLiteral("type"), notNull(type)}}));
    }

    // A dialog of the kind for report 7, shown (so it has read its companies and settings).
    std::unique_ptr<CBtMangelListeDialog> shown(int kind)
    {
        // Report 7 is the current report of every dialog shown this way.
        auto dialog = std::make_unique<CBtMangelListeDialog>(nullptr, 7, kind, diary->document());
        dialog->projectName = kProject;
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        // The dialog's dates and the printouts' texts are checked in their German form.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        pinPrintFonts();
        QVERIFY(folder.isValid());
        diary = std::make_unique<DiaryFixture>();
        QVERIFY(diary->isValid());
        // The dialog proposes PDFs in the document's folder, so the file path is set inside the
        // temporary folder.
        diary->document()->setFilepath(folder.filePath(QStringLiteral("Neubau.bb2")));
        CBtTexts::instance()->reset();
        // Firms (category 2) with frozen copies (category -2) that locked reports keep.
        addCompany(1, 2, QStringLiteral("Alpha  Bau "), QStringLiteral("Rohbau"));
        // Frozen copy of firm 1, which the list must not show.
        addCompany(2, -2, QStringLiteral("Alpha  Bau "), QStringLiteral("Rohbau"));
        // Category 1, so it is not one of the listed firms.
        addCompany(3, 1, QStringLiteral("Planer Person"), QString());
        // The apostrophe in the name must survive listing and filtering.
        addCompany(4, 2, QStringLiteral("D'Amico Bau"), QString());
        addCompany(5, -2, QStringLiteral("D'Amico Bau"), QString());
        // With no company name, the type alone is the item's text, simplified and without
        // brackets: " Elektro\tTechnik " is listed as "Elektro Technik".
        addCompany(6, 2, QString(), QStringLiteral(" Elektro\tTechnik "));
        // Both texts empty, so the list leaves it out.
        addCompany(7, 2, QString(), QString());
        // Same name as firm 1 but another type, so it is another firm with its own item.
        addCompany(8, 2, QStringLiteral("Alpha  Bau "), QStringLiteral("Ausbau"));
        // selectedCompanyIds moves this row's id away while a dialog is open.
        addCompany(9, 2, QStringLiteral("Gone GmbH"), QString());
    }

    // Runs before each test function, so stored choices of one test never reach the next.
    void init() { QSettings().clear(); }

    void cleanupTestCase() { diary.reset(); }

    void companyList()
    {
        auto dialog = shown(ListDirectives);
        QListWidget* list = child<QListWidget>(dialog.get(), "lwCompanies");
        // Category 2 only, in reading order, texts simplified, the type in brackets, empty ones left out.
        QCOMPARE(itemTexts(list), (QStringList{"Alpha Bau (Rohbau)", "D'Amico Bau", "Elektro Technik",
                                               "Alpha Bau (Ausbau)", "Gone GmbH"}));
        // Copies 2 and 5, person 3 and the empty company 7 are missing.
        QCOMPARE(itemIds(list), (QList<int>{1, 4, 6, 8, 9}));
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    }

    void selectedCompanyIds_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("none") << QList<int>{} << QList<int>{};
        // The checked firms themselves, in list order; the printouts add their frozen copies.
        QTest::newRow("firm with frozen copy") << QList<int>{4} << QList<int>{4};
        QTest::newRow("shared name") << QList<int>{1} << QList<int>{1};
        QTest::newRow("two firms of one name") << QList<int>{1, 8} << QList<int>{1, 8};
        QTest::newRow("row gone: own id") << QList<int>{9} << QList<int>{9};
    }

    void selectedCompanyIds()
    {
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, ids);
        auto dialog = shown(ListDeficiencies);
        checkIds(child<QListWidget>(dialog.get(), "lwCompanies"), checked);
        // The row of firm 9 gets another id after the list was read; the "row gone" case expects 9
        // all the same, so the answer comes from the list items. The id is set back to 9
        // afterwards for the later tests.
        QVERIFY(QSqlQuery(diary->db()).exec(QStringLiteral("UPDATE company SET id=90 WHERE id=9")));
        // Preset to a value the call must replace, even when no firm is checked.
        QList<int> result{-1};
        // The answer is true only when at least one id is handed back.
        QCOMPARE(dialog->selectedCompanyIds(result), !ids.isEmpty());
        QVERIFY(QSqlQuery(diary->db()).exec(QStringLiteral("UPDATE company SET id=9 WHERE id=90")));
        QCOMPARE(result, ids);
    }

    void initialState_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("selection");
        // Indexed by kind, from 0 to ListEquipment; each row pairs the window title with the title
        // of the selection box.
        const char* const titles[][2] = {
            {"Mängelliste drucken", "Auswahl der Mängel"},
            {"Liste der Behinderungen drucken", "Auswahl der Behinderungen"},
            {"Liste der Verzüge drucken", "Auswahl der Verzüge"},
            {"Liste der Weisungen drucken", "Auswahl der Weisungen"},
            {"Liste der Zusatzleistungen drucken", "Auswahl der Zusatzleistungen"},
            {"Liste der Baustoffe drucken", "Auswahl der Baustoffe"},
            {"Liste der wichtigen Baumaßnahmen drucken", "Auswahl der Baumaßnahmen"},
            {"Liste der Pläne und Dokumente drucken", "Auswahl der Pläne und Dokumente"},
            {"Baubesetzung und Stundenlisten", "Auswahl der Baubesetzung"},
            {"Geräteeinsatz", "Auswahl der Geräte und Maschinen"},
        };
        for (int kind = 0; kind <= ListEquipment; ++kind)
            QTest::addRow("kind %d", kind)
                << kind << QString::fromUtf8(titles[kind][0]) << QString::fromUtf8(titles[kind][1]);
    }

    // No stored settings: current report, first criterion, ascending, no
    // filters, both dates today; a print at once hands that on.
    void initialState()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, selection);
        // Kinds from ListTimeRecording on (8 and 9) are the staffing and equipment summaries.
        const bool summary = kind >= ListTimeRecording;
        auto dialog = shown(kind);
        QWidget* d = dialog.get();
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(child<QGroupBox>(d, "gbSelection")->title(), selection);
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(child<QRadioButton>(d, "rbCurrentReport")->isChecked());
        QVERIFY(child<QRadioButton>(d, "rbCriterion0")->isChecked());
        // The summaries hide the first criterion, and a third criterion exists only for kinds up
        // to ListDelays.
        QCOMPARE(child<QRadioButton>(d, "rbCriterion0")->isVisible(), !summary);
        // Searched without child so that its absence logs no warning.
        QCOMPARE(d->findChild<QRadioButton*>(QStringLiteral("rbCriterion2")) != nullptr, kind <= ListDelays);
        QVERIFY(child<QRadioButton>(d, "rbAscending")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "cbCompanyFilter")->isChecked());
        QVERIFY(!child<QCheckBox>(d, "cbWithoutCompany")->isChecked());
        QVERIFY(!child<QListWidget>(d, "lwCompanies")->isEnabled());
        for (const char* button : {"pbCheckAll", "pbUncheckAll", "pbReverse"})
            QVERIFY2(!child<QPushButton>(d, button)->isEnabled(), button);
        QVERIFY(!child<QCheckBox>(d, "cbDateFilter")->isChecked());
        for (const char* field : {"deFrom", "deTo"}) {
            QVERIFY(!child<MXVDateEdit>(d, field)->isEnabled());
            QCOMPARE(child<MXVDateEdit>(d, field)->date(), QDate::currentDate());
        }
        // Only the summaries show the output group. The company list output starts checked for the
        // deficiency list and the summaries, and only the deficiency list has the image group,
        // with all three boxes checked.
        QCOMPARE(child<QGroupBox>(d, "gbOutput")->isVisible(), summary);
        QCOMPARE(child<QCheckBox>(d, "cbCompanyOutput")->isChecked(), kind == 0 || summary);
        QCOMPARE(child<QGroupBox>(d, "gbImages")->isVisible(), kind == 0);
        for (const char* box : {"cbImagesInList", "cbImagesAsAnnex", "cbUnrelatedImages"})
            QCOMPARE(child<QCheckBox>(d, box)->isChecked(), kind == 0);

        // Installed after the dialog is shown, so the job below is the only one recorded.
        JobRecorder recorder;
        dialog->printList(0);
        QCOMPARE(recorder.jobs.size(), 1);
        const ListPrintJob& job = recorder.jobs.first();
        // Only the current-report bit is set: no company filter and no rows without a company.
        QCOMPARE(job.filterFlags, bits("100"));
        QCOMPARE(job.sortFlags, bits("11"));
        QCOMPARE(job.sortCriterion, 0);
        QVERIFY(!job.dateFilter);
        // The dates are not handed on while the date filter is off, though the date fields show
        // today.
        QVERIFY(!job.fromDate.isValid() && !job.toDate.isValid());
        QVERIFY(job.companyIds.isEmpty());
        QCOMPARE(job.companyListOutput != 0, kind == 0 || summary);
        QCOMPARE(job.imagesInList && job.imagesAsAnnex && job.unrelatedImages, kind == 0);
        // The recorder answered that it printed, so the dialog closed as accepted.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // Each kind hands its own printout the choices, fractions and PDF name.
    void handOver_data()
    {
        // Per kind: the criterion button to choose, the index that is then handed on, the sort
        // bits handed on for a descending sort, the column fractions, and the PDF name.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<int>("sortCriterion");
        QTest::addColumn<QString>("sortBits");
        QTest::addColumn<QVector<double>>("fractions");
        QTest::addColumn<QString>("pdfName");
        // Choosing the second or third criterion hands over "00" and the first hands over "10",
        // both descending. The summaries hand over no fractions.
        QTest::newRow("0 deficiencies")
            << 0 << "rbCriterion1" << 1 << "00" << QVector<double>{0.28, 0.28, 0.2, 0.24}
            << "Neubau -  Mängelliste.pdf";
        QTest::newRow("1 obstructions")
            << 1 << "rbCriterion2" << 2 << "00" << QVector<double>{0.3, 0.3, 0.2, 0.2}
            << "Neubau -  Behinderungen.pdf";
        QTest::newRow("2 delays") << 2 << "rbCriterion0" << 0 << "10" << QVector<double>{0.3, 0.3, 0.2, 0.2}
                                  << "Neubau -  Verzüge.pdf";
        QTest::newRow("3 directives") << 3 << "rbCriterion1" << 1 << "00" << QVector<double>{0.4, 0.4, 0.2}
                                      << "Neubau -  Weisungen.pdf";
        QTest::newRow("4 auxiliary") << 4 << "rbCriterion0" << 0 << "10" << QVector<double>{0.4, 0.4, 0.2}
                                     << "Neubau -  Zusatzleistungen.pdf";
        QTest::newRow("5 materials") << 5 << "rbCriterion1" << 1 << "00" << QVector<double>{0.4, 0.4, 0.2}
                                     << "Neubau -  Baustoffe.pdf";
        QTest::newRow("6 measures") << 6 << "rbCriterion1" << 1 << "00"
                                    << QVector<double>{0.325, 0.325, 0.15, 0.2}
                                    << "Neubau -  Baumaßnahmen.pdf";
        QTest::newRow("7 deliveries")
            << 7 << "rbCriterion0" << 0 << "10" << QVector<double>{0.3, 0.15, 0.4, 0.15}
            << "Neubau -  Pläne_Dokumente.pdf";
        QTest::newRow("8 staffing") << 8 << "rbCriterion0" << 0 << "10" << QVector<double>{}
                                    << "Neubau -  Baubesetzung.pdf";
        QTest::newRow("9 equipment") << 9 << "rbCriterion0" << 0 << "10" << QVector<double>{}
                                     << "Neubau -  Geräteeinsatz.pdf";
    }

    void handOver()
    {
        QFETCH(int, kind);
        QFETCH(QString, criterion);
        QFETCH(int, sortCriterion);
        QFETCH(QString, sortBits);
        QFETCH(QVector<double>, fractions);
        QFETCH(QString, pdfName);
        double sum = 0;
        // The table's own fractions must add up to 1, so a mistyped row fails here rather than in
        // the comparison below.
        for (double f : fractions)
            sum += f;
        QVERIFY(fractions.isEmpty() || qFuzzyCompare(sum, 1.0));

        auto dialog = shown(kind);
        QWidget* d = dialog.get();
        child<QRadioButton>(d, "rbAllReports")->setChecked(true);
        child<QRadioButton>(d, qPrintable(criterion))->setChecked(true);
        child<QRadioButton>(d, "rbDescending")->setChecked(true);
        // Checked before the company filter: for kinds 8 and 9 the filter then clears it, as the
        // filter bits below show.
        child<QCheckBox>(d, "cbWithoutCompany")->setChecked(true);
        child<QCheckBox>(d, "cbCompanyFilter")->setChecked(true);
        // Only firm 4; its frozen copy 5 has no item in the list.
        checkIds(child<QListWidget>(d, "lwCompanies"), {4});
        child<QCheckBox>(d, "cbDateFilter")->setChecked(true);
        // A reversed range is handed on as entered.
        child<MXVDateEdit>(d, "deFrom")->setDate(QDate(2026, 5, 31));
        child<MXVDateEdit>(d, "deTo")->setDate(QDate(2026, 5, 1));
        // Unchecking the box hands over a company list output of 0.
        child<QCheckBox>(d, "cbCompanyOutput")->setChecked(false);
        child<QCheckBox>(d, "cbImagesInList")->setChecked(false);

        // The printout answers that nothing was printed.
        JobRecorder recorder(false);
        child<QPushButton>(d, "pbPdf")->click();
        QCOMPARE(recorder.jobs.size(), 1);
        const ListPrintJob& job = recorder.jobs.first();
        // The dialog itself is the parent the printout runner gets.
        QCOMPARE(recorder.parents.first(), static_cast<QObject*>(d));
        QCOMPARE(job.kind, kind);
        // The report the dialog was opened for is handed on even though all reports were chosen.
        QCOMPARE(job.currentEntryId, 7);
        QCOMPARE(job.outputMode, 1);
        // Kinds 8 and 9 clear the rows without company under the company filter.
        QCOMPARE(job.filterFlags, bits(kind >= 8 ? "001" : "011"));
        // The chosen firm; the printout adds its frozen copy.
        QCOMPARE(job.companyIds, QList<int>{4});
        QVERIFY(job.dateFilter);
        QCOMPARE(job.fromDate, QDate(2026, 5, 31));
        QCOMPARE(job.toDate, QDate(2026, 5, 1));
        QCOMPARE(job.sortFlags, bits(qPrintable(sortBits)));
        // Kinds from 3 on are not checked for a sort criterion.
        if (kind <= ListDelays)
            QCOMPARE(job.sortCriterion, sortCriterion);
        QCOMPARE(job.fractions, fractions);
        QCOMPARE(job.pdfName, pdfName);
        QCOMPARE(job.pdfFolder, folder.path());
        QCOMPARE(job.companyListOutput, 0);
        if (kind == 0) {
            // Only images in the list was unchecked; the annex and the unrelated images keep their
            // starting state.
            QVERIFY(!job.imagesInList);
            QVERIFY(job.imagesAsAnnex && job.unrelatedImages);
        }
        // The printout found nothing: the table lists close all the same, the
        // staffing and equipment printouts stay open.
        QCOMPARE(dialog->isVisible(), kind >= 8);
        QCOMPARE(dialog->result(), kind >= 8 ? int(QDialog::Rejected) : int(QDialog::Accepted));
        if (kind >= 8) {
            // The dialog that stayed open can print at once; the print button hands over output
            // mode 0.
            child<QPushButton>(d, "pbPrint")->click();
            QCOMPARE(recorder.jobs.last().outputMode, 0);
        }
    }

    void pdfNameIsCleaned()
    {
        auto dialog = shown(ListDeficiencies);
        // The "/" of the project name becomes "_" in the PDF name.
        dialog->projectName = QStringLiteral("Haus 3/4");
        JobRecorder recorder;
        dialog->printList(1);
        QCOMPARE(recorder.jobs.first().pdfName, QStringLiteral("Haus 3_4 -  Mängelliste.pdf"));
        // The first dialog is destroyed here; the recorder stays installed and records the job of
        // the second dialog too.
        dialog = shown(ListDeficiencies);
        dialog->projectName.clear();
        dialog->printList(1);
        // An empty project name leaves the name starting with " -  ".
        QCOMPARE(recorder.jobs.last().pdfName, QStringLiteral(" -  Mängelliste.pdf"));
    }

    void missingCompanyChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("deficiencies") << 0 << "Mängelliste drucken";
        QTest::newRow("measures") << 6 << "Liste der wichtigen Baumaßnahmen drucken";
        // The box titles of kinds 8 and 9 end in "drucken", unlike their window titles in
        // initialState.
        QTest::newRow("staffing") << 8 << "Baubesetzung drucken";
        QTest::newRow("equipment") << 9 << "Geräteeinsatz drucken";
    }

    void missingCompanyChoice()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        // Stored as descending; the ascending sort chosen below would overwrite it if the refused
        // print saved anything.
        QSettings().setValue(QLatin1String(SettingsKeys::ListPrintSortAscending), false);
        auto dialog = shown(kind);
        child<QRadioButton>(dialog.get(), "rbAscending")->setChecked(true);
        // The filter is on with no firm checked, which the dialog refuses before any job is handed
        // over.
        child<QCheckBox>(dialog.get(), "cbCompanyFilter")->setChecked(true);
        JobRecorder recorder;
        MessageBoxRecorder boxes;
        dialog->printList(0);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Information);
        QCOMPARE(boxes.last().title, title);
        QCOMPARE(boxes.last().text, QStringLiteral("Sie haben keine Firma gewählt!"));
        QVERIFY(recorder.jobs.isEmpty());
        // The dialog stays open so the choice can be made.
        QVERIFY(dialog->isVisible());
        // Nothing was saved.
        const QSettings settings;
        QCOMPARE(settings.value(QLatin1String(SettingsKeys::ListPrintSortAscending)).toBool(), false);
        QVERIFY(!settings.contains(QLatin1String(SettingsKeys::ListPrintSelectedFirma)));
    }

    // A print saves the choices; the next dialog of any kind shows them again.
    void settingsRoundTrip()
    {
        {
            auto dialog = shown(ListDelays);
            QWidget* d = dialog.get();
            child<QRadioButton>(d, "rbAllReports")->setChecked(true);
            child<QCheckBox>(d, "cbCompanyFilter")->setChecked(true);
            checkIds(child<QListWidget>(d, "lwCompanies"), {1});
            child<QRadioButton>(d, "rbCriterion2")->setChecked(true);
            child<QRadioButton>(d, "rbDescending")->setChecked(true);
            child<QCheckBox>(d, "cbDateFilter")->setChecked(true);
            child<MXVDateEdit>(d, "deFrom")->setDate(QDate(2026, 3, 2));
            child<MXVDateEdit>(d, "deTo")->setDate(QDate(2026, 4, 9));
            JobRecorder recorder;
            // The recorder is gone when this block ends, so the dialogs below print nothing.
            dialog->printList(0);
        }
        const QSettings settings;
        // Firms are stored as a list of id strings.
        QCOMPARE(settings.value(QLatin1String(SettingsKeys::ListPrintFirms)).toStringList(),
                 QStringList{"1"});
        // The delays dialog stores its criterion by index.
        QCOMPARE(settings.value(QLatin1String(SettingsKeys::ListPrintSortCriteria)).toInt(), 2);
        // A delays print writes neither the sort-by-date key nor the deficiency images key.
        QVERIFY(!settings.contains(QLatin1String(SettingsKeys::ListPrintSortByDate)));
        QVERIFY(!settings.contains(QLatin1String(SettingsKeys::ListPrintImagesInList)));

        auto again = shown(ListDelays);
        QWidget* d = again.get();
        QVERIFY(child<QRadioButton>(d, "rbAllReports")->isChecked());
        QVERIFY(child<QCheckBox>(d, "cbCompanyFilter")->isChecked());
        QVERIFY(child<QListWidget>(d, "lwCompanies")->isEnabled());
        // Only the chosen firm, not the other firm of the same name.
        QCOMPARE(checkedIds(child<QListWidget>(d, "lwCompanies")), QList<int>{1});
        QVERIFY(child<QRadioButton>(d, "rbCriterion2")->isChecked());
        QVERIFY(child<QRadioButton>(d, "rbDescending")->isChecked());
        QVERIFY(child<MXVDateEdit>(d, "deFrom")->isEnabled());
        QCOMPARE(child<MXVDateEdit>(d, "deFrom")->date(), QDate(2026, 3, 2));
        QCOMPARE(child<MXVDateEdit>(d, "deTo")->date(), QDate(2026, 4, 9));
        // Showing the dialog changed nothing in the diary.
        g_changedByUser = false;
        auto third = shown(ListDirectives);
        QVERIFY(!g_changedByUser);
        // The sort of the directive list was never saved: its first criterion stays.
        QVERIFY(child<QRadioButton>(third.get(), "rbCriterion0")->isChecked());
    }

    void storedSettings_data()
    {
        QTest::addColumn<int>("kind");
        // Per case: the stored filter, then whether "without company" is expected checked and
        // enabled.
        QTest::addColumn<bool>("filter");
        QTest::addColumn<bool>("withoutCompany");
        QTest::addColumn<bool>("withoutCompanyEnabled");
        QTest::newRow("directives, filter on") << 3 << true << true << true;
        QTest::newRow("staffing, filter on") << 8 << true << false << false;
        QTest::newRow("staffing, filter off") << 8 << false << true << true;
        QTest::newRow("equipment, filter on") << 9 << true << false << false;
    }

    // "Firms" is applied even while the filter is off; "Anonymous" applies to
    // kinds 8 and 9 only while the filter is off.
    void storedSettings()
    {
        QFETCH(int, kind);
        QFETCH(bool, filter);
        QFETCH(bool, withoutCompany);
        QFETCH(bool, withoutCompanyEnabled);
        QSettings settings;
        settings.setValue(QLatin1String(SettingsKeys::ListPrintSelectedFirma), filter);
        // Firms 4 and 6 are stored while the filter may be off; checkedIds below expects them
        // checked either way.
        settings.setValue(QLatin1String(SettingsKeys::ListPrintFirms), QStringList{"4", "6"});
        settings.setValue(QLatin1String(SettingsKeys::ListPrintAnonymous), true);
        // With sort by date stored as false, every kind tested opens with the second criterion
        // checked.
        settings.setValue(QLatin1String(SettingsKeys::ListPrintSortByDate), false);
        // Writes the values out before the dialog reads its settings.
        settings.sync();
        auto dialog = shown(kind);
        QWidget* d = dialog.get();
        QCOMPARE(checkedIds(child<QListWidget>(d, "lwCompanies")), (QList<int>{4, 6}));
        QCOMPARE(child<QListWidget>(d, "lwCompanies")->isEnabled(), filter);
        QCOMPARE(child<QCheckBox>(d, "cbWithoutCompany")->isChecked(), withoutCompany);
        QCOMPARE(child<QCheckBox>(d, "cbWithoutCompany")->isEnabled(), withoutCompanyEnabled);
        QVERIFY(child<QRadioButton>(d, "rbCriterion1")->isChecked());
        if (kind >= 8) {
            // The filter clears and disables the box; without it the box is back, unchecked.
            auto* without = child<QCheckBox>(d, "cbWithoutCompany");
            // Switched on and off again here, after the dialog has read its settings.
            child<QCheckBox>(d, "cbCompanyFilter")->setChecked(true);
            QVERIFY(!without->isChecked() && !without->isEnabled());
            child<QCheckBox>(d, "cbCompanyFilter")->setChecked(false);
            QVERIFY(!without->isChecked() && without->isEnabled());
        }
    }

    void listButtons()
    {
        auto dialog = shown(ListMaterials);
        QWidget* d = dialog.get();
        QListWidget* list = child<QListWidget>(d, "lwCompanies");
        child<QCheckBox>(d, "cbCompanyFilter")->setChecked(true);
        // One of five items is checked before the list buttons are tried.
        checkIds(list, {4});
        child<QPushButton>(d, "pbReverse")->click();
        // Reverse toggles every item: firm 4 is cleared and the other four are checked.
        QCOMPARE(checkedIds(list), (QList<int>{1, 6, 8, 9}));
        child<QPushButton>(d, "pbCheckAll")->click();
        QCOMPARE(checkedIds(list), itemIds(list));
        child<QPushButton>(d, "pbUncheckAll")->click();
        QVERIFY(checkedIds(list).isEmpty());
        // Cancelling hands over no job and saves no choice, not even the current-report choice.
        child<QPushButton>(d, "pbCancel")->click();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::ListPrintCurrentReport)));
    }

    // Unchecking the annex disables the unrelated photos but keeps their choice.
    void deficiencyImages()
    {
        // The annex is stored off, while the unrelated images keep their checked default.
        QSettings().setValue(QLatin1String(SettingsKeys::ListPrintImagesAsAnnex), false);
        auto dialog = shown(ListDeficiencies);
        QWidget* d = dialog.get();
        auto* unrelated = child<QCheckBox>(d, "cbUnrelatedImages");
        QVERIFY(!child<QCheckBox>(d, "cbImagesAsAnnex")->isChecked());
        QVERIFY(!unrelated->isEnabled());
        // Disabled but still checked: the choice is kept for when the annex is turned on again.
        QVERIFY(unrelated->isChecked());
        child<QCheckBox>(d, "cbImagesAsAnnex")->setChecked(true);
        QVERIFY(unrelated->isEnabled());
        child<QCheckBox>(d, "cbImagesAsAnnex")->setChecked(false);
        QVERIFY(!unrelated->isEnabled());
        QVERIFY(unrelated->isChecked());
        JobRecorder recorder;
        dialog->printList(0);
        // The disabled box's choice is still handed on and saved, next to the annex turned off.
        QVERIFY(!recorder.jobs.first().imagesAsAnnex);
        QVERIFY(recorder.jobs.first().unrelatedImages);
        QVERIFY(!QSettings().value(QLatin1String(SettingsKeys::ListPrintImagesAsAnnex)).toBool());
        QVERIFY(QSettings().value(QLatin1String(SettingsKeys::ListPrintUnrelatedImages)).toBool());
    }

    void idListConversions()
    {
        QCOMPARE(CBtMangelListeDialog::idList2StringList({3, -2, 10}), (QStringList{"3", "-2", "10"}));
        // Negative ids pass through, and text that is not a number becomes 0.
        QCOMPARE(CBtMangelListeDialog::stringList2IdList({"3", "-2", "x"}), (QList<int>{3, -2, 0}));
    }

    // An unreadable date stops the output before it starts: the format
    // warning, no file choice, no print dialog, no file; the text stays.
    void unreadableDate_data()
    {
        // Each case gives a kind, the button to press, the date field to type into, and a text
        // that is not a valid date.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("deficiencies, PDF, from")
            << 0 << QByteArray("pbPdf") << QByteArray("deFrom") << "45.13.2019";
        QTest::newRow("deficiencies, print, to")
            << 0 << QByteArray("pbPrint") << QByteArray("deTo") << "01.02.201914.12.2026";
        QTest::newRow("directives, PDF, to")
            << 3 << QByteArray("pbPdf") << QByteArray("deTo") << "01.02.201914.12.2026";
        QTest::newRow("staffing, PDF, from")
            << 8 << QByteArray("pbPdf") << QByteArray("deFrom") << "45.13.2019";
        QTest::newRow("equipment, print, from")
            << 9 << QByteArray("pbPrint") << QByteArray("deFrom") << "45.13.2019";
    }
    void unreadableDate()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, field);
        QFETCH(QString, typed);
        auto dialog = shown(kind);
        QWidget* d = dialog.get();
        // All reports and the date filter are chosen, so the date fields are enabled and read on
        // output.
        child<QRadioButton>(d, "rbAllReports")->setChecked(true);
        child<QCheckBox>(d, "cbDateFilter")->setChecked(true);
        auto* edit = child<MXVDateEdit>(d, field.constData());
        QVERIFY(edit->isEnabled());
        // Focus and select-all first, so the typed keys replace the field's date rather than being
        // added to it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);

        const QString pdf = folder.filePath(QStringLiteral("unreadable.pdf"));
        // Removed first, so that a missing file afterwards shows nothing was written.
        QFile::remove(pdf);
        FileDialogRecorder files;
        // Queued so that a file choice, if one were made, would be answered and counted.
        files.enqueue(pdf);
        int printDialogs = 0;
        // Counts print dialogs and refuses each; it is reset right after the click, so no other
        // test sees it.
        CBtPrintout::setPrintDialogRunner([&printDialogs](QPrinter*) {
            ++printDialogs;
            return false;
        });
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        child<QPushButton>(d, button.constData())->click();
        // Lets queued events run before the results are checked.
        QCoreApplication::processEvents();
        CBtPrintout::setPrintDialogRunner({});

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Warning);
        QCOMPARE(boxes.last().title, QStringLiteral("Format-Fehler"));
        // The warning comes before both the file choice and the print dialog.
        QCOMPARE(files.count(), 0);
        QCOMPARE(printDialogs, 0);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(dialog->isVisible());
        // The typed text is left in the field for correction.
        QCOMPARE(edit->text(), typed);
        // Nothing was saved either.
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::ListPrintDateFilter)));
    }

    // An unreadable date left in a field whose filter is then switched off is
    // not read: the output runs without a warning over it, and the stored
    // date stays.
    void unreadableDateOfTheFilterSwitchedOff_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("deficiencies, to") << 0 << QByteArray("deTo");
        QTest::newRow("staffing, from") << 8 << QByteArray("deFrom");
    }
    void unreadableDateOfTheFilterSwitchedOff()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, field);
        // The stored key of the field under test.
        const char* key = field == "deTo" ? SettingsKeys::ListPrintToDate : SettingsKeys::ListPrintFromDate;
        QSettings().setValue(QLatin1String(key), QDate(2025, 3, 7));
        auto dialog = shown(kind);
        QWidget* d = dialog.get();
        // The key clicks below go to a widget on screen, so the test waits until the dialog is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(d));
        auto* filter = child<QCheckBox>(d, "cbDateFilter");
        // Space turns the date filter on and enables the fields; a second space turns it off
        // again.
        QTest::keyClick(filter, Qt::Key_Space);
        auto* edit = child<MXVDateEdit>(d, field.constData());
        QVERIFY(edit->isEnabled());
        edit->setFocus();
        edit->selectAll();
        // The year has five digits, so the text is not a valid date.
        QTest::keyClicks(edit, QStringLiteral("31.01.20199"));
        QTest::keyClick(filter, Qt::Key_Space);
        QVERIFY(!edit->isEnabled());

        MessageBoxRecorder boxes;
        JobRecorder recorder;
        child<QPushButton>(d, "pbPdf")->click();
        QCoreApplication::processEvents();
        QCOMPARE(recorder.jobs.size(), 1);
        // The job carries no date filter, and the stored date was not overwritten by the
        // unreadable text.
        QVERIFY(!recorder.jobs.first().dateFilter);
        QVERIFY(!boxes.hasTitle(QStringLiteral("Format-Fehler")));
        QCOMPARE(QSettings().value(QLatin1String(key)).toDate(), QDate(2025, 3, 7));
    }

    // The real printouts of both families, to PDF through the dialog.
    void realOutput_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("directives") << 3 << QStringList{"Weisung an Alpha", "Weisung ohne Firma"}
                                    << QStringList{"Weisung an D'Amico"};
        // Firm 8 shares the name of firm 1 but not its type: another firm.
        QTest::newRow("deficiencies")
            << 0 << QStringList{"Fuge offen"} << QStringList{"Mangel von D'Amico", "Riss im Estrich"};
    }

    void realOutput()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        // Data-driven tests run this function once per row; the flag makes the rows be written
        // only once.
        static bool rows = false;
        if (!rows) {
            rows = true;
            QVERIFY(diary->insert(QStringLiteral("entry"),
                                  {{QStringLiteral("id"), 7},
                                   {QStringLiteral("number"), QStringLiteral("007")},
                                   {QStringLiteral("inspection_date"), QStringLiteral("2026-05-04")}}));
            // A null QVariant writes NULL as the company, so the row has no company.
            const QVariant none;
            const struct
            {
                const char* table;
                int type;
                const char* text;
                // Company 2 is firm 1's frozen copy; 4 and 5 are D'Amico and its copy; 8 shares
                // firm 1's name but not its type.
                QVariant company;
            } rowsToAdd[] = {
                {"entry_task", 1, "Weisung an Alpha", 2},   {"entry_task", 1, "Weisung ohne Firma", none},
                {"entry_task", 1, "Weisung an D'Amico", 4}, {"entry_progress", 4, "Riss im Estrich", 8},
                {"entry_progress", 4, "Fuge offen", none},  {"entry_progress", 4, "Mangel von D'Amico", 5}};
            for (const auto& row : rowsToAdd)
                QVERIFY(diary->insert(QLatin1String(row.table),
                                      {{QStringLiteral("entry_id"), 7},
                                       {QStringLiteral("type"), row.type},
                                       {QStringLiteral("description"), QLatin1String(row.text)},
                                       {QStringLiteral("company_id"), row.company}}));
        }
        auto dialog = shown(kind);
        QWidget* d = dialog.get();
        child<QCheckBox>(d, "cbCompanyFilter")->setChecked(true);
        child<QCheckBox>(d, "cbWithoutCompany")->setChecked(true);
        // With only firm 1 checked, rows of its copy 2 and rows without a company are expected;
        // rows of 4, 5 and 8 are not.
        checkIds(child<QListWidget>(d, "lwCompanies"), {1});
        const QString pdf = folder.filePath(QStringLiteral("list%1.pdf").arg(kind));
        FileDialogRecorder files;
        files.enqueue(pdf);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        child<QPushButton>(d, "pbPdf")->click();
        // Exactly one file choice was made, and it was offered a path in the document's folder.
        QCOMPARE(files.count(), 1);
        const QString proposed =
            folder.filePath(QStringLiteral("Neubau - ") + CBtMangelListeDialog::pdfSuffix(kind));
        QVERIFY2(files.last().directory == proposed, qPrintable(files.last().directory));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        const QString text = pdfPageTexts(pdf).join(QLatin1Char('\n'));
        for (const QString& line : expected)
            QVERIFY2(text.contains(line), qPrintable(line + QLatin1String(" in ") + text));
        for (const QString& line : absent)
            QVERIFY2(!text.contains(line), qPrintable(line));
    }

    // A company name of 201 characters without a blank breaks inside its
    // column, in the list and in the company totals: every word stays inside
    // the page's margins and clear of the other columns, the whole name is
    // printed, and no list is refused.
    void longNameInsideItsColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rowWord"); // a word of another column of the name's row
        QTest::newRow("deficiencies") << 0 << "Wandriss";
        QTest::newRow("obstructions") << 1 << "Zufahrtsperre";
        QTest::newRow("delays") << 2 << "Lieferverzug";
        QTest::newRow("directives") << 3 << "Weisungstext";
        QTest::newRow("staffing and hour lists") << 8 << "Maurer";
        QTest::newRow("equipment") << 9 << "Bagger";
    }
    void longNameInsideItsColumn()
    {
        QFETCH(int, kind);
        QFETCH(QString, rowWord);
        // A report and company of their own, so realOutput's report 7 rows never mix in.
        constexpr int report = 9;
        constexpr int company = 40;
        // 201 characters without a blank or a hyphen: no place to break a line.
        const QString name = unbrokenCompanyName(202).remove(QLatin1Char('-'));
        QCOMPARE(name.size(), 201);
        // Written once for all data rows, as in realOutput.
        static bool rows = false;
        if (!rows) {
            rows = true;
            addCompany(company, 2, name, QString());
            QVERIFY(diary->insert(QStringLiteral("entry"),
                                  {{QStringLiteral("id"), report},
                                   {QStringLiteral("number"), QStringLiteral("009")},
                                   {QStringLiteral("inspection_date"), QStringLiteral("2026-05-05")}}));
            const struct
            {
                const char* table;
                int type;
                const char* text;
            } texts[] = {{"entry_progress", 4, "Wandriss"},
                         {"entry_progress", 2, "Zufahrtsperre"},
                         {"entry_progress", 1, "Lieferverzug"},
                         {"entry_task", 1, "Weisungstext"}};
            for (const auto& row : texts)
                QVERIFY(diary->insert(QLatin1String(row.table),
                                      {{QStringLiteral("entry_id"), report},
                                       {QStringLiteral("type"), row.type},
                                       {QStringLiteral("description"), QLatin1String(row.text)},
                                       {QStringLiteral("company_id"), company},
                                       {QStringLiteral("date"), QStringLiteral("2026-05-20")}}));
            // A fixed id, so the time recording row below can refer to it.
            QVERIFY(diary->insert(QStringLiteral("entry_workforce"),
                                  {{QStringLiteral("id"), 90},
                                   {QStringLiteral("entry_id"), report},
                                   {QStringLiteral("company_id"), company},
                                   {QStringLiteral("comment"), QStringLiteral("Kolonne")}}));
            // Its person type "Maurer" is the word the staffing case looks for in the name's row.
            QVERIFY(diary->insert(QStringLiteral("entry_time_recording"),
                                  {{QStringLiteral("entry_id"), report},
                                   {QStringLiteral("workforce_id"), 90},
                                   {QStringLiteral("person_count"), 3},
                                   {QStringLiteral("person_type"), QStringLiteral("Maurer")},
                                   {QStringLiteral("time_from"), QStringLiteral("07:00:00")},
                                   {QStringLiteral("time_to"), QStringLiteral("16:00:00")},
                                   {QStringLiteral("breaks"), 30},
                                   {QStringLiteral("hours"), 24.5}}));
            QVERIFY(diary->insert(QStringLiteral("entry_equipment"),
                                  {{QStringLiteral("entry_id"), report},
                                   {QStringLiteral("equipment"), QStringLiteral("Bagger")},
                                   {QStringLiteral("operating_zone"), QStringLiteral("Baugrube")},
                                   {QStringLiteral("company_id"), company},
                                   {QStringLiteral("entry_time"), QStringLiteral("07:00:00")},
                                   {QStringLiteral("exit_time"), QStringLiteral("16:30:00")},
                                   {QStringLiteral("operating_time"), 480},
                                   {QStringLiteral("downtime"), 30},
                                   {QStringLiteral("downtime_reasons"), QStringLiteral("Regen")}}));
        }
        // Built directly rather than through shown, because this test prints report 9.
        auto dialog = std::make_unique<CBtMangelListeDialog>(nullptr, report, kind, diary->document());
        dialog->projectName = kProject;
        dialog->show();
        QWidget* d = dialog.get();
        // Only report 9's rows are printed, whatever other reports the diary holds.
        child<QRadioButton>(d, "rbCurrentReport")->setChecked(true);
        const QString pdf = folder.filePath(QStringLiteral("long%1.pdf").arg(kind));
        FileDialogRecorder files;
        files.enqueue(pdf);
        DesktopRecorder desktop;
        MessageBoxRecorder boxes;
        child<QPushButton>(d, "pbPdf")->click();
        // On failure, prints the text of the last box.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.isEmpty() ? QString() : boxes.last().text));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // pdfJoinedText drops all whitespace, so the name is found even when it was broken into
        // lines.
        QVERIFY2(pdfJoinedText(pdf).contains(name), qPrintable(pdfJoinedText(pdf)));

        const QList<PdfWord> words = pdfWords(pdf);
        QVERIFY(!words.isEmpty());
        // Checked against the print configuration's margins.
        const QStringList past = wordsPastMargins(words);
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QLatin1Char('\n'))));
        bool rowSeen = false;
        for (const PdfWord& word : words)
            rowSeen = rowSeen || word.text == rowWord;
        // The name's pieces: runs of words that join to the whole name.
        QList<int> pieces;
        int runs = 0;
        // From each word, words are joined while the name starts with the joined text. If the join
        // reaches the whole name, those words form one printed run. With the name "abcdef" and the
        // words "abc", "def", "x", words 0 and 1 form one run.
        for (int i = 0; i < words.size(); ++i) {
            QString joined;
            int j = i;
            // The length check stops the join once the whole name is matched.
            while (j < words.size() && name.startsWith(joined + words.at(j).text) &&
                   joined.size() < name.size())
                joined += words.at(j++).text;
            if (joined == name) {
                ++runs;
                for (int k = i; k < j; ++k)
                    pieces << k;
                // Set one before j, because the loop increments i next.
                i = j - 1;
            }
        }
        QVERIFY(rowSeen);
        // In the list, and in the company totals of the staffing and equipment lists.
        QCOMPARE(runs, kind == 8 || kind == 9 ? 2 : 1);
        // More pieces than runs means that at least one run took several lines.
        QVERIFY(pieces.size() > runs);
        // Keyed by page, because the totals start on their own page and their column may start
        // elsewhere.
        QMap<int, double> starts; // by page: the staffing and equipment totals follow on a page of their own
        for (int p : qAsConst(pieces))
            if (!starts.contains(words.at(p).page))
                starts.insert(words.at(p).page, words.at(p).box.left());
        for (int p : qAsConst(pieces)) {
            const PdfWord& piece = words.at(p);
            const double start = starts.value(piece.page);
            // One column: every line of the name starts where its first on the page does.
            QVERIFY2(qAbs(piece.box.left() - start) < 1,
                     qPrintable(QStringLiteral("\"%1\" starts at %2 pt, the name at %3 pt")
                                    .arg(piece.text)
                                    .arg(piece.box.left())
                                    .arg(start)));
            // Clear of every other word beside it.
            for (int o = 0; o < words.size(); ++o) {
                const PdfWord& other = words.at(o);
                if (other.page != piece.page || pieces.contains(o))
                    continue;
                // The other word's box is shrunk by half a point on each side, so touching boxes
                // pass and only an overlap of more than half a point fails.
                const QRectF inner = other.box.adjusted(0.5, 0.5, -0.5, -0.5);
                QVERIFY2(!inner.intersects(piece.box),
                         qPrintable(QStringLiteral("\"%1\" runs over \"%2\"").arg(piece.text, other.text)));
            }
        }
    }
};

RVZ_TEST_MAIN(TestListPrintDialog)
#include "tst_listprintdialog.moc"
