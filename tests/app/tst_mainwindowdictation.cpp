/*
 * Checks the dictation manager action of the main window. The window is created once for all test
 * functions. With no diary open the action stays enabled but shows neither a message box nor a
 * modal widget. With a new diary the manager opens as a modal child of the window, with its first
 * report as the starting entry, and is cancelled from a ModalDriver callback.
 */
#include "AppTestWindow.h"
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "app/MXVMainWindow.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntrySelectorWidget4Audio.h"
#include "resources/RvzResources.h"

#include <QAction>
#include <QLineEdit>
#include <QSettings>

#include <memory>

class TestMainWindowDictation : public QObject
{
    Q_OBJECT
    std::unique_ptr<MXVMainWindow> m_window;

    MXVDocument* doc() const { return m_window->document(); }
    QAction* action() const
    {
        return m_window->findChild<QAction*>(QStringLiteral("actionDictationManager"));
    }

private slots:
    void initTestCase()
    {
        RvzResources::init();
        QSettings().clear();
        MessageBoxRecorder boxes;
        m_window = AppTestWindow::open();
    }
    void cleanupTestCase() { AppTestWindow::close(m_window); }

    void withoutDiaryNothingOpens()
    {
        if (doc()->isValid())
            doc()->close();
        QVERIFY(action()->isEnabled());
        MessageBoxRecorder boxes;
        // This runs with the recorder empty and no modal widget afterwards, so the action returns
        // quietly when no diary is open.
        action()->trigger();
        QVERIFY(boxes.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void opensTheManager()
    {
        MessageBoxRecorder boxes;
        QVERIFY(doc()->newDocument(false));
        QString from;
        QWidget* parent = nullptr;
        // Runs while the manager is modal. It reads the values before pbCancel closes the dialog,
        // because `from` and `parent` are only checked after trigger returns.
        ModalDriver::whenModal<MXVEntrySelectorWidget4Audio>([&](MXVEntrySelectorWidget4Audio* manager) {
            from = manager->findChild<QLineEdit*>(QStringLiteral("lineEditEntry5From"))->text();
            parent = manager->parentWidget();
            ModalDriver::click(*manager, "pbCancel");
        });
        action()->trigger();
        // A new diary starts with its first report.
        QCOMPARE(from, QStringLiteral("1"));
        // The manager's parent is the main window itself, not some other top-level widget.
        QCOMPARE(parent, m_window.get());
    }
};

RVZ_TEST_MAIN(TestMainWindowDictation)
#include "tst_mainwindowdictation.moc"
