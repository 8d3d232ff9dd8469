#include "TestMain.h"

#include "MessageBoxRecorder.h"
#include "app/MXVMainWindow.h"
#include "app/StartupWindow.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CBtCompanyComboBox.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVItemDelegate.h"
#include "resources/RvzResources.h"

#include <QSettings>
#include <QTableView>
#include <QtTest>

namespace {
QStringList g_warnings;

void recordWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
}
} // namespace

// The program right after start-up: the window as main() makes it.
class TestStartupWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { RvzResources::init(); }

    // The first diary's suggestion lists are seeded without a warning, the
    // program-wide pointers name the window and the hooks are in place.
    void afterStartUp()
    {
        // The store of an older version: suggestion lists of the language,
        // but none of those that a new diary seeds.
        QSettings().clear();
        const QString group = completerLanguageGroup();
        QSettings().setValue(group + QStringLiteral("/Witterung Wind/regIdx"), 0);
        QVERIFY(!CBtCompanyComboBox::hasCompanyDialogRunner());
        MessageBoxRecorder boxes;
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordWarnings);
        std::unique_ptr<MXVMainWindow> window = Startup::createMainWindow();
        qInstallMessageHandler(previous);

        const QStringList suggestionWarnings = g_warnings.filter(QStringLiteral("suggestion"));
        QVERIFY2(suggestionWarnings.isEmpty(), qPrintable(suggestionWarnings.join('\n')));
        QVERIFY(window->document()->isValid());
        QCOMPARE(g_mainWindow, static_cast<MXVMainWindowInterface*>(window.get()));
        QCOMPARE(g_mainWindowWidget, g_mainWindow->widget());
        QCOMPARE(g_mainWindowWidget, static_cast<QWidget*>(window.get()));

        // The lists a new diary seeds are in the store, each with its tab index.
        QSettings settings;
        const QStringList seeded{QStringLiteral("/Baustoffe/Einheit"), QStringLiteral("/Mängel/Raumname"),
                                 QStringLiteral("/Mängel/Raumbuch-Nr.")};
        for (const QString& list : seeded) {
            QVERIFY2(settings.contains(group + list + QStringLiteral("/regIdx")), qPrintable(list));
            QVERIFY2(settings.value(group + list + QStringLiteral("/values/size")).toInt() > 0,
                     qPrintable(list));
        }
        QCOMPARE(settings.value(group + QStringLiteral("/Baustoffe/Einheit/values/3/centry")).toString(),
                 QStringLiteral("m³"));

        // The hooks: the tables' cell editors and the company dialog of the company cells.
        QVERIFY(CBtCompanyComboBox::hasCompanyDialogRunner());
        QTableView view;
        QVERIFY(qobject_cast<MXVItemDelegate*>(
            window->document()->modelCompany1()->createItemDelegate(&view, 0)));

        Startup::destroyMainWindow(window);
        QVERIFY(!window);
        QVERIFY(!g_mainWindow);
        QVERIFY(!g_mainWindowWidget);
    }
};

RVZ_TEST_MAIN(TestStartupWindow)
#include "tst_startupwindow.moc"
