#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "app/MXVOutputSelectDialog.h"
#include "common/SettingsKeys.h"
#include "document/CompanyFormat.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "masterdata/MXVCompanyTableView.h"
#include "masterdata/MXVProjectDataWidget.h"

#include "DiaryFixture.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "ProgramFont.h"
#include "TestMain.h"
#include "WindowFit.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

namespace {
class Window : public MXVMainWindow
{
public:
    void sleepMs(int) override {}
};

// Drags the right border of a column in the table's header by dx pixels, as
// the user sizes a column.
void dragColumnBorder(QTableView* view, int column, int dx)
{
    QWidget* header = view->horizontalHeader()->viewport();
    const QPoint from(view->horizontalHeader()->sectionViewportPosition(column) + view->columnWidth(column) -
                          1,
                      header->height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, header->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace

class TestMainWindowProjectData : public QObject
{
    Q_OBJECT

    std::unique_ptr<Window> m_window;

    Window* makeWindow()
    {
        MessageBoxRecorder boxes;
        m_window.reset();
        m_window = AppTestWindow::open<Window>();
        return m_window.get();
    }

    // A window with no dialog size or column widths stored.
    Window* windowWithoutStoredWidths()
    {
        QSettings().remove(QLatin1String(SettingsKeys::ProjectDataGeometry));
        QSettings().remove(QLatin1String(SettingsKeys::Company1ColumnWidths));
        QSettings().remove(QLatin1String(SettingsKeys::Company2ColumnWidths));
        return makeWindow();
    }

    QAction* action(const char* name) const { return m_window->findChild<QAction*>(QLatin1String(name)); }

    // "Firmenliste bearbeiten" opened from the menu; user gets the dialog once
    // its lists are laid out, and closes it.
    void openCompanyList(const std::function<void(MXVProjectDataWidget*)>& user)
    {
        ModalDriver::whenModal<MXVProjectDataWidget>([&user](MXVProjectDataWidget* dialog) {
            QApplication::processEvents();
            user(dialog);
        });
        action("actionSettingsCompanyList")->trigger();
    }

    // A firm of the open diary's trades list; the text columns not given
    // hold '' as the company dialog stores them.
    static bool addTradeFirm(const QVariantMap& given)
    {
        QVariantMap row{{QStringLiteral("category"), 2}};
        for (const char* column :
             {"firstname", "lastname", "street", "plz", "city", "telephone", "telefax", "mobile", "email"})
            row.insert(QLatin1String(column), QStringLiteral(""));
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            row.insert(it.key(), it.value());
        return DiaryFixture::insertRow(*MXVDocument::getDatabase(), QStringLiteral("company"), row);
    }

    // The open diary's three persons get firm, postcode, town and telephone,
    // and four firms join the trades list: lists as they are after a first
    // week, with no names, streets, fax, mobile or e-mail.
    bool fillCompanyLists()
    {
        QSqlDatabase db = *MXVDocument::getDatabase();
        const QStringList persons = {QStringLiteral("Firma 1 Bauherr GmbH"),
                                     QStringLiteral("Firma 2 Planung"),
                                     QStringLiteral("Firma 3 Architekten")};
        for (int id = 1; id <= 3; ++id) {
            QSqlQuery update(db);
            update.prepare(QStringLiteral("UPDATE company SET company = ?, plz = '80331', city = 'München', "
                                          "telephone = '089 1234567' WHERE id = ?"));
            update.addBindValue(persons.at(id - 1));
            update.addBindValue(id);
            if (!update.exec() || update.numRowsAffected() != 1)
                return false;
        }
        const QStringList types = {QStringLiteral("Bauunternehmung"), QStringLiteral("Elektroinstallation"),
                                   QStringLiteral("Sanitär"), QStringLiteral("Dachdecker")};
        for (int i = 0; i < types.size(); ++i) {
            if (!addTradeFirm({{QStringLiteral("id"), 200 + i},
                               {QStringLiteral("pos"), i},
                               {QStringLiteral("type"), types.at(i)},
                               {QStringLiteral("company"), QStringLiteral("Firma %1 GmbH").arg(4 + i)},
                               {QStringLiteral("plz"), QStringLiteral("80331")},
                               {QStringLiteral("city"), QStringLiteral("München")},
                               {QStringLiteral("telephone"), QStringLiteral("089 1234567")}}))
                return false;
        }
        m_window->document()->modelCompany1()->select();
        m_window->document()->modelCompany2()->select();
        return true;
    }

private slots:
    void cleanup()
    {
        AppTestWindow::close(m_window);
        QSettings().remove(QLatin1String(SettingsKeys::CompanyOutputFormatsGroup));
    }

    void startUpPutsStoredFormatsInForce()
    {
        QSettings settings;
        settings.setValue(QStringLiteral("CompanyOutputFormats/format1Field2"), QStringLiteral("lastname"));
        settings.setValue(QStringLiteral("CompanyOutputFormats/format1Field3InBrackets"), false);
        settings.setValue(QStringLiteral("CompanyOutputFormats/format2Field1"), QStringLiteral("firstname"));
        setCompanyOutputFormat1FieldIdx2(CompanyFieldCompany);
        makeWindow();
        QCOMPARE(getCompanyOutputFormat1FieldIdx2(), int(CompanyFieldLastname));
        QCOMPARE(getCompanyOutputFormat1Field3InBrackets(), false);
        QCOMPARE(getCompanyOutputFormat2FieldIdx1(), int(CompanyFieldFirstname));
        // The dialog is made once, with the window, and bound to the new diary.
        MXVProjectDataWidget* dialog = m_window->projectDataWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), static_cast<QWidget*>(m_window.get()));
        QCOMPARE(dialog->document(), m_window->document());
        QVERIFY(dialog->isEnabled());
    }

    void entriesOpenTheDialogOnTheirTab_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<int>("tab");
        QTest::newRow("project data") << "actionSettingsProjectData" << 0;
        QTest::newRow("company list") << "actionSettingsCompanyList" << 1;
        QTest::newRow("output format") << "actionFormatCompany" << 2;
    }

    void entriesOpenTheDialogOnTheirTab()
    {
        QFETCH(QString, actionName);
        QFETCH(int, tab);
        Window* w = makeWindow();
        QAction* entry = action(qPrintable(actionName));
        QVERIFY(entry && entry->isEnabled());
        w->setWindowTitle(QStringLiteral("veraltet"));
        int shownTab = -1;
        ModalDriver::whenModal<MXVProjectDataWidget>([&](MXVProjectDataWidget* dialog) {
            QCOMPARE(dialog, w->projectDataWidget());
            shownTab = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->currentIndex();
            ModalDriver::click(*dialog, "pushButtonCancel");
        });
        entry->trigger();
        QCOMPARE(shownTab, tab);
        // The window title is refreshed when the dialog closes.
        QCOMPARE(w->windowTitle(), QStringLiteral("Neues Dokument - Rivuvoroziz"));
    }

    // "Firmenliste bearbeiten" shows both lists with every column as wide as
    // its title once the dialog is widened to full width.
    void companyListColumnsAreReadable()
    {
        const ProgramFont programFont;
        Window* w = windowWithoutStoredWidths();
        QStringList narrow;
        const auto look = [&narrow](MXVProjectDataWidget* dialog, const QString& when) {
            QApplication::processEvents();
            for (MXVCompanyTableView* view : {dialog->companyTable1(), dialog->companyTable2()}) {
                QHeaderView* header = view->horizontalHeader();
                for (int section = 0; section < header->count(); ++section) {
                    if (!header->isSectionHidden(section) &&
                        header->sectionSize(section) < header->sectionSizeHint(section))
                        narrow << QStringLiteral("%1 %2: %3 < %4")
                                      .arg(when,
                                           view->model()->headerData(section, Qt::Horizontal).toString())
                                      .arg(header->sectionSize(section))
                                      .arg(header->sectionSizeHint(section));
                }
            }
        };
        ModalDriver::whenModal<MXVProjectDataWidget>([&](MXVProjectDataWidget* dialog) {
            dialog->resize(1366, 768 - 40 - 30);
            look(dialog, QStringLiteral("full width"));
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        action("actionSettingsCompanyList")->trigger();
        QVERIFY(w->projectDataWidget()->isHidden());
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(QStringLiteral(", "))));
    }

    // At the size it opens with, "Firmenliste bearbeiten" shares the width by
    // what the columns show: every title whole, the long company names get
    // the room the empty columns do not need, and nothing lies over the lists.
    void companyListSharesItsWidthByContent()
    {
        const ProgramFont programFont;
        Window* w = windowWithoutStoredWidths();
        const QString longName = QStringLiteral("Bauunternehmung Müller-Lüdenscheidt GmbH & Co. KG");
        for (int i = 0; i < 6; ++i) {
            QVERIFY(addTradeFirm(
                {{QStringLiteral("id"), 100 + i},
                 {QStringLiteral("pos"), i},
                 {QStringLiteral("type"), QStringLiteral("Rohbau")},
                 {QStringLiteral("lastname"), QStringLiteral("Huber")},
                 {QStringLiteral("company"), i == 0 ? longName : QStringLiteral("Huber Bau %1").arg(i)},
                 {QStringLiteral("city"), QStringLiteral("München")},
                 {QStringLiteral("telephone"), QStringLiteral("089 1234567")}}));
        }
        w->document()->modelCompany2()->select();
        QStringList faults;
        int companyWidth = 0;
        int emptyWidth = 0;
        int widest = 0;
        ModalDriver::whenModal<MXVProjectDataWidget>([&](MXVProjectDataWidget* dialog) {
            QApplication::processEvents();
            faults << cutColumnHeaders(dialog) << widgetsOverSiblings(dialog);
            MXVCompanyTableView* view = dialog->companyTable2();
            companyWidth = view->columnWidth(view->sqlModel()->fieldIndex(QStringLiteral("company")));
            emptyWidth = view->columnWidth(view->sqlModel()->fieldIndex(QStringLiteral("telefax")));
            for (int column = 0; column < view->model()->columnCount(); ++column)
                widest = qMax(widest, view->columnWidth(column));
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        action("actionSettingsCompanyList")->trigger();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
        QVERIFY2(companyWidth > 2 * emptyWidth,
                 qPrintable(QStringLiteral("%1 against %2").arg(companyWidth).arg(emptyWidth)));
        QCOMPARE(companyWidth, widest);
    }

    // At the size it opens with, "Firmenliste bearbeiten" gives what the
    // lists show the room before the titles of empty columns (here first and
    // last name, street, fax, mobile and e-mail); closing it with no column
    // touched stores no width.
    void companyListShowsItsTextsBeforeEmptyTitles()
    {
        const ProgramFont programFont;
        Window* w = windowWithoutStoredWidths();
        QVERIFY(fillCompanyLists());
        QStringList cut;
        ModalDriver::whenModal<MXVProjectDataWidget>([&](MXVProjectDataWidget* dialog) {
            QApplication::processEvents();
            cut << cutCellTexts(dialog, dialog->companyTable1()->width() / 3);
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        action("actionSettingsCompanyList")->trigger();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QVERIFY(w->projectDataWidget()->isHidden());
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::Company1ColumnWidths)));
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::Company2ColumnWidths)));
    }

    // A width is stored only for the column the user sized, and it stays,
    // also after a restart; a first opening with empty lists leaves nothing
    // behind, so the columns share the room by what the lists show later.
    void companyWidthsStayOnlyWhereTheUserSetThem()
    {
        const ProgramFont programFont;
        QTemporaryDir folder;
        const QString diary = folder.filePath(QStringLiteral("Firmen.bb2"));
        Window* w = windowWithoutStoredWidths();
        const QString key2 = QLatin1String(SettingsKeys::Company2ColumnWidths);
        const auto restart = [this, &diary] {
            AppTestWindow::close(m_window);
            makeWindow();
            MessageBoxRecorder boxes;
            return m_window->openDocument(diary, true, true) == 0 && boxes.isEmpty();
        };

        // The first opening, with the trades list still empty.
        openCompanyList([](MXVProjectDataWidget* dialog) { ModalDriver::click(*dialog, "pushButtonOk"); });
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::Company1ColumnWidths)));
        QVERIFY(!QSettings().contains(key2));

        // The lists fill: the next opening shows what they hold.
        QVERIFY(fillCompanyLists());
        QStringList cut;
        openCompanyList([&cut](MXVProjectDataWidget* dialog) {
            cut << cutCellTexts(dialog, dialog->companyTable2()->width() / 3);
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

        // The program starts again.
        QCOMPARE(w->document()->save(diary), MXVDocument::SaveDone);
        QVERIFY(restart());
        int firmColumn = -1;
        int set = 0;
        openCompanyList([&](MXVProjectDataWidget* dialog) {
            cut << cutCellTexts(dialog, dialog->companyTable2()->width() / 3);
            // The user widens the trades list's firm column by its border in the header.
            MXVCompanyTableView* view = dialog->companyTable2();
            firmColumn = view->sqlModel()->fieldIndex(QStringLiteral("company"));
            const int before = view->columnWidth(firmColumn);
            dragColumnBorder(view, firmColumn, 60);
            set = view->columnWidth(firmColumn);
            QCOMPARE(set, before + 60);
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QVERIFY(!QSettings().contains(QLatin1String(SettingsKeys::Company1ColumnWidths)));
        // One width in the list of the columns from the type on; none for the others.
        QStringList expected;
        for (int i = 0; i < 12; ++i)
            expected << QStringLiteral("0");
        expected[firmColumn - 2] = QString::number(set);
        QCOMPARE(QSettings().value(key2).toStringList(), expected);

        // After the next start the width the user set stays and the other
        // columns show what they hold.
        QVERIFY(restart());
        int shown = 0;
        openCompanyList([&](MXVProjectDataWidget* dialog) {
            cut << cutCellTexts(dialog, dialog->companyTable2()->width() / 3);
            shown = dialog->companyTable2()->columnWidth(firmColumn);
            ModalDriver::click(*dialog, "pushButtonCancel");
        });
        QCOMPARE(shown, set);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
        QCOMPARE(QSettings().value(key2).toStringList(), expected);
    }

    // At the size it opens with, "Firmenliste bearbeiten" shows the firm's
    // name whole before the other columns get their share, as far as half the
    // view; the other columns share the rest, keeping as much of their texts
    // and titles as they had (a horizontal scroll bar may come).
    void companyListShowsTheFirmFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a long name") << QStringLiteral(
            "Baugesellschaft Oberbayern Hoch- und Tiefbau GmbH & Co. KG");
        QTest::newRow("a name wider than half the view") << QStringLiteral(
            "Arbeitsgemeinschaft Baugesellschaft Oberbayern Hoch- und Tiefbau GmbH & Co. KG "
            "mit Niederlassungen in Rosenheim, Traunstein und Bad Reichenhall");
    }

    void companyListShowsTheFirmFirst()
    {
        QFETCH(QString, name);
        const ProgramFont programFont;
        Window* w = windowWithoutStoredWidths();
        QVERIFY(
            addTradeFirm({{QStringLiteral("id"), 300},
                          {QStringLiteral("pos"), 0},
                          {QStringLiteral("type"), QStringLiteral("Rohbau")},
                          {QStringLiteral("lastname"), QStringLiteral("Huber")},
                          {QStringLiteral("company"), name},
                          {QStringLiteral("street"), QStringLiteral("Industriestraße 12")},
                          {QStringLiteral("plz"), QStringLiteral("83022")},
                          {QStringLiteral("city"), QStringLiteral("Rosenheim")},
                          {QStringLiteral("telephone"), QStringLiteral("08031 123456")},
                          {QStringLiteral("email"), QStringLiteral("info@baugesellschaft-oberbayern.de")}}));
        w->document()->modelCompany2()->select();
        QString fault;
        openCompanyList([&](MXVProjectDataWidget* dialog) {
            MXVCompanyTableView* view = dialog->companyTable2();
            const int firm = view->sqlModel()->fieldIndex(QStringLiteral("company"));
            const int needed = view->sizeHintForIndex(view->model()->index(0, firm)).width();
            const int shown = view->columnWidth(firm);
            if (shown < std::min(needed, view->width() / 2))
                fault = QStringLiteral("the firm %1 of %2 px in a view of %3")
                            .arg(shown)
                            .arg(needed)
                            .arg(view->width());
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                if (!view->isColumnHidden(column) && column != firm && view->columnWidth(column) > shown)
                    fault += QStringLiteral(", %1 wider: %2 against %3")
                                 .arg(view->model()->headerData(column, Qt::Horizontal).toString())
                                 .arg(view->columnWidth(column))
                                 .arg(shown);
            }
            ModalDriver::click(*dialog, "pushButtonCancel");
        });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A column the user sized (here the firm's) keeps its width the next time
    // the list shows, and the columns nobody sized share only what it leaves:
    // together they fit the view's width.
    void sizedColumnLeavesTheOthersTheRest()
    {
        const QString field = QStringLiteral("company");
        const ProgramFont programFont;
        windowWithoutStoredWidths();
        QVERIFY(fillCompanyLists());
        int set = 0;
        openCompanyList([&](MXVProjectDataWidget* dialog) {
            MXVCompanyTableView* view = dialog->companyTable2();
            const int column = view->sqlModel()->fieldIndex(field);
            dragColumnBorder(view, column, 60);
            set = view->columnWidth(column);
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        QVERIFY(set > 60);

        int shown = 0;
        int total = 0;
        int room = 0;
        openCompanyList([&](MXVProjectDataWidget* dialog) {
            MXVCompanyTableView* view = dialog->companyTable2();
            shown = view->columnWidth(view->sqlModel()->fieldIndex(field));
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                if (!view->isColumnHidden(column))
                    total += view->columnWidth(column);
            }
            room = view->viewport()->width();
            ModalDriver::click(*dialog, "pushButtonCancel");
        });
        QCOMPARE(shown, set);
        QVERIFY2(total <= room, qPrintable(QStringLiteral("%1 px of columns in %2 px").arg(total).arg(room)));
    }

    // The dialog opens inside the screen's free area, its title bar included,
    // as far as its least size lets it (the test screen is smaller than the
    // 1366 x 768 it must fit), on each of its tabs and again with the size it
    // was left at.
    void projectDataOpensInsideTheScreen_data()
    {
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<bool>("again");
        QTest::newRow("Projektdaten") << "actionSettingsProjectData" << false;
        QTest::newRow("Firmenliste") << "actionSettingsCompanyList" << false;
        QTest::newRow("Ausgabeformat") << "actionFormatCompany" << false;
        QTest::newRow("Projektdaten after a restart") << "actionSettingsProjectData" << true;
    }

    void projectDataOpensInsideTheScreen()
    {
        QFETCH(QString, actionName);
        QFETCH(bool, again);
        const ProgramFont programFont;
        windowWithoutStoredWidths();
        QStringList faults;
        const auto look = [&faults](MXVProjectDataWidget* dialog) {
            QApplication::processEvents();
            const QRect area = dialog->screen()->availableGeometry();
            const int titleBar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
            const QRect shown = dialog->geometry();
            const QSize least = dialog->minimumSize();
            // The title bar above the window where the platform draws no frame.
            QRect framed = dialog->frameGeometry();
            framed.setTop(std::min(framed.top(), shown.top() - titleBar));
            // Past the area's far edge only where the least size is larger than the area.
            const bool across = framed.left() >= area.left() &&
                                (framed.right() <= area.right() ||
                                 (framed.width() > area.width() && shown.width() == least.width()));
            const bool down = framed.top() >= area.top() &&
                              (framed.bottom() <= area.bottom() ||
                               (framed.height() > area.height() && shown.height() == least.height()));
            if (!across || !down || !fitsSmallScreen(least))
                faults << QStringLiteral("%1 x %2 at (%3, %4), at least %5 x %6, with a title bar of %7 in "
                                         "%8 x %9 at (%10, %11)")
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(least.width())
                              .arg(least.height())
                              .arg(titleBar)
                              .arg(area.width())
                              .arg(area.height())
                              .arg(area.x())
                              .arg(area.y());
            faults << cutTextsAndButtons(dialog);
        };
        const auto open = [&](const char* name, bool ok) {
            ModalDriver::whenModal<MXVProjectDataWidget>([&](MXVProjectDataWidget* dialog) {
                look(dialog);
                ModalDriver::click(*dialog, ok ? "pushButtonOk" : "pushButtonCancel");
            });
            action(name)->trigger();
        };
        if (again) {
            // Left as it opened: its place and size are stored and come back at the next start.
            open(qPrintable(actionName), true);
            QVERIFY(QSettings().contains(QLatin1String(SettingsKeys::ProjectDataGeometry)));
            makeWindow();
        }
        open(qPrintable(actionName), false);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // With no diary open (after a failed open, a refused second start) the
    // entries are disabled and open no dialog whose every widget is disabled.
    void entriesNeedAnOpenDiary()
    {
        Window* w = makeWindow();
        const char* names[] = {"actionSettingsProjectData", "actionSettingsCompanyList",
                               "actionFormatCompany"};
        QVERIFY(w->closeDocument(false));
        for (const char* name : names)
            QVERIFY2(!action(name)->isEnabled(), name);
        // Nothing comes up even when the command is given another way.
        w->on_actionSettingsProjectData_triggered();
        QVERIFY(!w->projectDataWidget()->isVisible());
        MessageBoxRecorder boxes;
        QVERIFY(w->newDocument(0));
        for (const char* name : names)
            QVERIFY2(action(name)->isEnabled(), name);
    }

    void printButtonReachesTheWindowsPrintouts()
    {
        makeWindow();
        QTemporaryDir noTemplates;
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir),
                             noTemplates.filePath(QStringLiteral("x")));
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        bool outputChoice = false;
        ModalDriver::whenModal<MXVProjectDataWidget>([&](MXVProjectDataWidget* dialog) {
            // The project data tab asks for the project data sheet: here its template is missing.
            ModalDriver::click(*dialog, "pbPrint");
            QVERIFY(boxes.hasTitle(QStringLiteral("Fehler beim Öffnen der Berichtsvorlage")));
            QCOMPARE(files.count(), 1);
            // The company list tab asks for the company list printout, which first offers its outputs.
            dialog->setCurrentTab(1);
            ModalDriver::whenModal<MXVOutputSelectDialog>([&](MXVOutputSelectDialog* choice) {
                outputChoice = true;
                choice->reject();
            });
            ModalDriver::click(*dialog, "pbPrint");
            ModalDriver::click(*dialog, "pushButtonCancel");
        });
        action("actionSettingsProjectData")->trigger();
        QVERIFY(outputChoice);
        QSettings().remove(QLatin1String(SettingsKeys::StdReportDir));
    }

    void aNewProjectNameReachesTheReportEditor()
    {
        Window* w = makeWindow();
        auto* info = w->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"))
                         ->findChild<QLabel*>(QStringLiteral("labelEntryInfo"));
        QVERIFY(info);
        QVERIFY(!info->text().contains(QLatin1String("Halle Nord")));
        ModalDriver::whenModal<MXVProjectDataWidget>([](MXVProjectDataWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("lineEditProjectname"))
                ->setText(QStringLiteral("Halle Nord"));
            ModalDriver::click(*dialog, "pushButtonOk");
        });
        action("actionSettingsProjectData")->trigger();
        QVERIFY(info->text().contains(QLatin1String("Projekt: Halle Nord")));
    }
};

RVZ_TEST_MAIN(TestMainWindowProjectData)
#include "tst_mainwindowprojectdata.moc"
