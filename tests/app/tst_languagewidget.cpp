/*
 * Tests the language dialog: loading the stored language code into its radio buttons, Cancel
 * restoring them, and OK either doing nothing for an unchanged language or storing the new code
 * and asking whether to restart now. A main window is opened on first use and shared, so dialogs
 * can be given its document and window. initTestCase replaces the exit function so that a
 * requested exit lands in m_exits. init stores language 42 and clears g_changedByUser before every
 * test, so each test starts from the same state.
 */
#include "AppTestWindow.h"
#include "app/MXVLanguageWidget.h"
#include "app/MXVMainWindow.h"
#include "common/CBtSettings.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"

#include "MessageBoxRecorder.h"
#include "TestMain.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

class TestLanguageWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Exit codes the dialog handed to the exit function; init empties it before each test.
    QList<int> m_exits;
    std::unique_ptr<MXVMainWindow> m_window;

    MXVMainWindow* window()
    {
        if (!m_window) {
            // Message boxes shown while the window opens go to this recorder, which lives only
            // until the window is open.
            MessageBoxRecorder boxes;
            m_window = AppTestWindow::open();
        }
        return m_window.get();
    }

    static QRadioButton* button(MXVLanguageWidget* dialog, const char* name)
    {
        return dialog->findChild<QRadioButton*>(QLatin1String(name));
    }

    // A new CBtSettings object is read on every call, so the test sees what the dialog has just
    // stored.
    static int storedLanguage() { return CBtSettings().value(QStringLiteral("language")).toInt(); }

private slots:
    void initTestCase()
    {
        // Installed once for the class; cleanupTestCase puts back an empty function after closing
        // the window.
        MXVLanguageWidget::setExitFunction([this](int code) { m_exits << code; });
    }

    void init()
    {
        m_exits.clear();
        // Every test starts from code 42, which formAndLoad shows checks the German button.
        CBtSettings().setValue(QStringLiteral("language"), 42);
        // With the flag false a restart asks no save question; restartNow sets it to get one.
        g_changedByUser = false;
    }

    void cleanupTestCase()
    {
        AppTestWindow::close(m_window);
        MXVLanguageWidget::setExitFunction({});
    }

    void formAndLoad()
    {
        // No document or window is set, so only the form and the loading are checked.
        MXVLanguageWidget dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sprachauswahl"));
        QCOMPARE(dialog.size(), QSize(478, 191));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(button(&dialog, "radioButtonLangGerman")->isChecked());
        QCOMPARE(button(&dialog, "radioButtonLangChinese")->text(), QStringLiteral("中国人"));
        QCOMPARE(dialog.currentCode(), 42);

        // Cancel puts the buttons back to the stored language.
        button(&dialog, "radioButtonLangFrench")->setChecked(true);
        // The stored code is compared afterwards to show that Cancel writes nothing.
        dialog.on_pushButtonCancel_clicked();
        QVERIFY(button(&dialog, "radioButtonLangGerman")->isChecked());
        QCOMPARE(storedLanguage(), 42);

        // A stored code of none of the seven checks none.
        CBtSettings().setValue(QStringLiteral("language"), 3);
        // Code 3 matches no button, so no check may survive from the earlier load.
        dialog.actionLoad();
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            QVERIFY2(!radio->isChecked(), qPrintable(radio->objectName()));
    }

    void sameLanguageAsksNothing()
    {
        MessageBoxRecorder boxes;
        MXVLanguageWidget dialog;
        // OK needs the document and the main window; both come from the shared window.
        dialog.setDocument(window()->document());
        dialog.setMainWindow(window());
        dialog.on_pushButtonOk_clicked();
        // German is checked and 42 is stored, so OK finds nothing to change and asks nothing.
        QVERIFY(boxes.isEmpty());
        QCOMPARE(storedLanguage(), 42);
        QVERIFY(m_exits.isEmpty());
    }

    void laterKeepsRunning()
    {
        MessageBoxRecorder boxes;
        MXVLanguageWidget dialog;
        dialog.setDocument(window()->document());
        dialog.setMainWindow(window());
        button(&dialog, "radioButtonLangEnglishUS")->setChecked(true);
        // No answers the restart question, so no exit is requested.
        boxes.enqueue(QMessageBox::No);
        dialog.on_pushButtonOk_clicked();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Sprache wurde geändert"));
        QCOMPARE(boxes.last().text, QStringLiteral("Soll das Programm jetzt neu gestartet werden?"));
        QCOMPARE(boxes.last().informativeText,
                 QStringLiteral("(Die neue Spracheinstellung erfordert einen Programm-Neustart)"));
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::Yes), QStringLiteral("Jetzt neu starten"));
        QCOMPARE(boxes.last().buttonTexts.value(QMessageBox::No), QStringLiteral("Später neu starten"));
        // The new code is stored even though the restart is put off.
        QCOMPARE(storedLanguage(), 51);
        QVERIFY(m_exits.isEmpty());

        // Going back to the old language asks again.
        button(&dialog, "radioButtonLangGerman")->setChecked(true);
        // 51 is stored now, so choosing German counts as a change and asks again.
        boxes.enqueue(QMessageBox::No);
        dialog.on_pushButtonOk_clicked();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(storedLanguage(), 42);
    }

    // Restarting now stores the open diary for the next start and ends the
    // program with the restart code; cancelling the save question stops it.
    void restartNow()
    {
        MXVMainWindow* w = window();
        const QString path = m_dir.filePath(QStringLiteral("restart.bb2"));
        {
            MessageBoxRecorder boxes;
            // Saving gives the diary a path a restart can reopen; 0 is the result expected from
            // save.
            QCOMPARE(w->document()->save(path), 0);
        }
        QVERIFY(w->document()->isValid());

        MessageBoxRecorder boxes;
        g_changedByUser = true;
        // Yes answers the restart question and Cancel the save question that follows it.
        boxes.enqueue(QMessageBox::Yes);
        boxes.enqueue(QMessageBox::Cancel);
        MXVLanguageWidget dialog;
        dialog.setDocument(w->document());
        dialog.setMainWindow(w);
        button(&dialog, "radioButtonLangSpanish")->setChecked(true);
        dialog.on_pushButtonOk_clicked();
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().title, QStringLiteral("Dokument geändert"));
        QVERIFY(m_exits.isEmpty());
        QVERIFY(w->document()->isValid());
        // The language is stored before the save question, so the cancelled restart still keeps
        // the new code.
        QCOMPARE(storedLanguage(), 111);
        QVERIFY(!CBtSettings().contains(QStringLiteral("file/reopenFilename")));

        // Without the flag there is no save question, so one Yes is enough.
        g_changedByUser = false;
        button(&dialog, "radioButtonLangFrench")->setChecked(true);
        boxes.enqueue(QMessageBox::Yes);
        dialog.on_pushButtonOk_clicked();
        // The exit function is called once, with code 1000.
        QCOMPARE(m_exits, QList<int>{1000});
        QCOMPARE(CBtSettings().value(QStringLiteral("file/reopenFilename")).toString(), path);
        QCOMPARE(storedLanguage(), 37);
        // The diary is closed before the exit is requested.
        QVERIFY(!w->document()->isValid());
    }

    // The settings menu's entry hands the window and its diary to the dialog it keeps.
    void menuEntryRunsTheKeptDialog()
    {
        MXVMainWindow* w = window();
        QVERIFY(w->languageWidget());
        bool shown = false;
        // The zero timer fires inside the modal loop that trigger starts; rejecting the dialog
        // lets trigger return.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<MXVLanguageWidget*>(QApplication::activeModalWidget());
            shown = dialog == w->languageWidget();
            if (dialog)
                dialog->reject();
        });
        w->findChild<QAction*>(QStringLiteral("actionSettingsLanguage"))->trigger();
        // Stays false if no modal dialog showed or if it was a widget other than the window's kept
        // dialog.
        QVERIFY(shown);
        QVERIFY(m_exits.isEmpty());
    }
};

RVZ_TEST_MAIN(TestLanguageWidget)
#include "tst_languagewidget.moc"
