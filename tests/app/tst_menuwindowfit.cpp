#include "AppTestWindow.h"
#include "app/MXVMainWindow.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "entry/MXVEntryWidget.h"
#include "masterdata/MXVProjectDataWidget.h"
#include "platform/ReportRenderer.h"
#include "resources/RvzResources.h"

#include "DesktopRecorder.h"
#include "FileDialogRecorder.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "ProgramFont.h"
#include "TestMain.h"
#include "WindowFit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <memory>

namespace {

class Window : public MXVMainWindow
{
public:
    void sleepMs(int) override {}
};

// Menu entries that open no window of the program's: the program's end and
// the question to the maker's server for a newer version.
const QStringList kNotOpeningWindows = {QStringLiteral("actionFileExit"), QStringLiteral("actionUpdateTest")};

QString plainText(const QAction* action)
{
    return action->text().remove(QLatin1Char('&'));
}

} // namespace

// Every window the main window's menus open, as the menus open it, fits a
// 1366 x 768 screen: dialogs, the windows of their own, and the report
// template preview behind the project data's "Drucken".
class TestMenuWindowFit : public QObject
{
    Q_OBJECT

    // The program's own font size, as it sets it at start.
    ProgramFont m_programFont;
    std::unique_ptr<Window> m_window;
    // The menu entries by the menu path the user takes.
    QMap<QString, QAction*> m_entries;

    void collect(QMenu* menu, const QString& path)
    {
        for (QAction* action : menu->actions()) {
            const QString here = path + QStringLiteral(" › ") + plainText(action);
            if (action->menu())
                collect(action->menu(), here);
            else if (!action->isSeparator() && action->isVisible() && !action->objectName().isEmpty())
                m_entries.insert(here, action);
        }
    }

    // A diary open with a report shown, as the user works with it.
    bool diaryWithReport()
    {
        MessageBoxRecorder boxes;
        MXVDocument* doc = m_window->document();
        if (!doc->isValid() && !m_window->newDocument(1))
            return false;
        auto* editor = m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
        if (doc->modelEntryAll()->rowCount() == 0)
            editor->actionNew();
        editor->actionToFirst();
        g_changedByUser = false;
        return editor->currentRow() >= 0;
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QSettings().clear();
        // The project data sheet the build lays into the program folder.
        QSettings().setValue(QLatin1String(SettingsKeys::StdReportDir),
                             QStringLiteral(RVZ_PROGRAM_DIR "/reports"));
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open<Window>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (QAction* action : m_window->menuBar()->actions()) {
            if (action->menu())
                collect(action->menu(), plainText(action));
        }
        QVERIFY(m_entries.size() > 40);
    }

    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void opensWindowsThatFitTheScreen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("button"); // clicked in the dialog the entry opens
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (!kNotOpeningWindows.contains(it.value()->objectName()))
                QTest::newRow(qPrintable(it.key())) << it.key() << QString();
        }
        QTest::newRow("Stammdaten › Projektdaten bearbeiten › Drucken")
            << QStringLiteral("Stammdaten › Projektdaten bearbeiten") << QStringLiteral("pbPrint");
    }

    void opensWindowsThatFitTheScreen()
    {
        QFETCH(QString, entry);
        QFETCH(QString, button);
        QVERIFY(diaryWithReport());
        QAction* action = m_entries.value(entry);
        QVERIFY(action);
        if (!action->isEnabled())
            QSKIP("not offered with this diary");
        MessageBoxRecorder boxes;
        FileDialogRecorder files;
        DesktopRecorder desktop;
        ReportRenderer::setPrintDialogRunner([](QPrinter*, QWidget*) { return false; });
        QStringList titles;
        const QStringList faults =
            windowsBeyondScreen([action] { action->trigger(); },
                                [&button](QWidget* window) {
                                    if (!button.isEmpty() && qobject_cast<MXVProjectDataWidget*>(window))
                                        ModalDriver::click(*window, qPrintable(button));
                                },
                                &titles);
        ReportRenderer::setPrintDialogRunner({});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        if (!button.isEmpty())
            QVERIFY2(titles.contains(QStringLiteral("Bericht erstellen")),
                     qPrintable(titles.join(QStringLiteral(", "))));
    }
};

RVZ_TEST_MAIN(TestMenuWindowFit)
#include "tst_menuwindowfit.moc"
