/*
 * Tests the shared helpers: the text of the SQL error box, the window icon and informative text of
 * message boxes, the wait cursor helpers and their nesting, notices, screen sizing and list
 * conversion. MessageBoxRecorder takes the place of shown boxes and keeps their requests.
 * ModalDriver::whenModal answers real boxes once they are up. Responders set on MXVMessageBox and
 * MXVFileDialog play the user and must be cleared afterwards, which one test does with a scope
 * guard. cursorStack lets tests read the whole override cursor stack without disturbing it.
 */
#include "MessageBoxRecorder.h"
#include "ModalDriver.h"
#include "TestMain.h"

#include "common/ListConversions.h"
#include "common/MXVFileDialog.h"
#include "common/ScreenHelpers.h"
#include "common/SqlErrorBox.h"
#include "common/WaitCursor.h"
#include "resources/RvzResources.h"

#include <QAbstractButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlError>
#include <QWidget>

class TestHelpers : public QObject
{
    Q_OBJECT

    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The override cursors from the top down; the stack is left as it was.
    static QList<int> cursorStack()
    {
        // Pops every override cursor, top first, until none is left.
        QList<QCursor> cursors;
        while (const QCursor* top = QGuiApplication::overrideCursor()) {
            cursors << *top;
            QGuiApplication::restoreOverrideCursor();
        }
        QList<int> shapes;
        // Pushes them back bottom first, so the stack ends as it was. Prepending gives top-down
        // order: for Wait over Busy, Busy is pushed and listed first, then Wait goes in front,
        // giving [Wait, Busy].
        for (auto it = cursors.crbegin(); it != cursors.crend(); ++it) {
            QGuiApplication::setOverrideCursor(*it);
            shapes.prepend(it->shape());
        }
        return shapes;
    }

private slots:
    void sqlErrorBox_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("databaseText");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("functionName");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");

        // Equal driver and database texts appear once; an empty function name and a line of -1 add
        // no lines.
        QTest::newRow("same texts, class only") << "A"
                                                << "A"
                                                << "X"
                                                << "" << -1 << "A\nClass name: X";
        QTest::newRow("all parts") << "Unable to fetch row"
                                   << "no such table: entry"
                                   << "MXVMainWindow"
                                   << "on_actionImagesExport_triggered" << 42
                                   << "Unable to fetch row\nno such table: entry\nClass name: MXVMainWindow\n"
                                      "Function name: on_actionImagesExport_triggered\nLine: 42";
        QTest::newRow("database text only") << ""
                                            << "disk I/O error"
                                            << ""
                                            << "" << -1 << "disk I/O error";
        QTest::newRow("no texts, line 0") << ""
                                          << ""
                                          << ""
                                          << "" << 0 << "Line: 0";
    }

    void sqlErrorBox()
    {
        QFETCH(QString, driverText);
        QFETCH(QString, databaseText);
        QFETCH(QString, className);
        QFETCH(QString, functionName);
        QFETCH(int, line);
        QFETCH(QString, expected);

        // The recorder catches the box, so showSqlError returns without waiting for a user.
        MessageBoxRecorder boxes;
        showSqlError(QSqlError(driverText, databaseText, QSqlError::StatementError), className, functionName,
                     line);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MXVMessageBox::Critical);
        // The error box has no title; everything is in its text.
        QCOMPARE(boxes.last().title, QString());
        QCOMPARE(boxes.last().text, expected);
        QCOMPARE(boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The real box wears the window icon a request names; the recorder sees its path.
    void boxWindowIcon()
    {
        // Registers the resources, so the icon path below resolves.
        RvzResources::init();
        const QString path = QStringLiteral(":/MXVMainWindow/Resources/1 Datei/08-datei-datenbank.ico");
        MXVMessageBox::Request request;
        request.title = QStringLiteral("Datenbank");
        request.text = QStringLiteral("Text");
        request.windowIcon = path;

        QImage shown;
        // Runs once the real box is modal: it grabs the icon as a 32×32 image, then clicks Ok so
        // show returns.
        ModalDriver::whenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->windowIcon().pixmap(32, 32).toImage();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(MXVMessageBox::show(nullptr, request), QMessageBox::Ok);
        QVERIFY(!shown.isNull());
        // Compares pixels with the same icon loaded straight from the path.
        QCOMPARE(shown, QIcon(path).pixmap(32, 32).toImage());

        // With the recorder active, both show and notice keep the icon as its path string.
        MessageBoxRecorder boxes;
        MXVMessageBox::show(nullptr, request);
        MXVMessageBox::notice(nullptr, QStringLiteral("Notiz"), QStringLiteral("Text"), path);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests().at(0).windowIcon, path);
        QCOMPARE(boxes.requests().at(1).windowIcon, path);
    }

    // The informative text shows under the main text of the real box; the recorder keeps it.
    void boxInformativeText()
    {
        MXVMessageBox::Request request;
        request.title = QStringLiteral("Sprache");
        request.text = QStringLiteral("Neu starten?");
        request.informativeText = QStringLiteral("(Erst nach einem Neustart)");
        QString main;
        QString informative;
        // Reads both texts from the real box before closing it with Ok.
        ModalDriver::whenModal<QMessageBox>([&](QMessageBox* box) {
            main = box->text();
            informative = box->informativeText();
            box->button(QMessageBox::Ok)->click();
        });
        MXVMessageBox::show(nullptr, request);
        QCOMPARE(main, request.text);
        QCOMPARE(informative, request.informativeText);

        MessageBoxRecorder boxes;
        MXVMessageBox::show(nullptr, request);
        QCOMPARE(boxes.last().informativeText, request.informativeText);
    }

    void sqlErrorBoxSilentWithoutError()
    {
        MessageBoxRecorder boxes;
        // A default QSqlError has the NoError type, so nothing shows.
        showSqlError(QSqlError(), QStringLiteral("X"), QStringLiteral("f"), 1);
        // Texts alone are not enough: a NoError type stays silent.
        showSqlError(QSqlError(QStringLiteral("A"), QStringLiteral("B"), QSqlError::NoError),
                     QStringLiteral("X"), QStringLiteral("f"), 1);
        // A real error with nothing to say shows nothing either.
        showSqlError(QSqlError(QString(), QString(), QSqlError::UnknownError), QString(), QString(), -1);
        QVERIFY(boxes.isEmpty());
    }

    void waitCursorNesting()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        // The first start pushes the wait cursor onto an empty stack.
        startWaitCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        startWaitCursor();
        stopWaitCursor();
        // The second start pushed nothing, so one stop ends both.
        QVERIFY(!QGuiApplication::overrideCursor());
        stopWaitCursor();
        QVERIFY(!QGuiApplication::overrideCursor());

        // The second call with the same shape adds no entry; the one restore below empties the
        // stack.
        changeOverrideCursor(QCursor(Qt::BusyCursor));
        changeOverrideCursor(QCursor(Qt::BusyCursor));
        startWaitCursor(); // another shape: pushed on top
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        stopWaitCursor();
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // Boxes and file dialogs show the normal pointer while they are up and give
    // the long operation its cursors back afterwards; callers that still stop
    // and restart the wait cursor around a box lose nothing.
    void boxesSetCursorsAside_data()
    {
        QTest::addColumn<QString>("asker");
        QTest::addColumn<bool>("callerStops");
        // Each asker gets two rows, with and without the caller stopping the wait cursor, six rows
        // in all.
        for (const char* asker : {"box", "real box", "file dialog"}) {
            QTest::newRow(asker) << QString::fromLatin1(asker) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, caller stops").arg(QLatin1String(asker))))
                << QString::fromLatin1(asker) << true;
        }
    }

    void boxesSetCursorsAside()
    {
        QFETCH(QString, asker);
        QFETCH(bool, callerStops);
        // The guard clears both responders and the cursor stack even when a check fails and leaves
        // the test early, so later rows start clean.
        const auto cleanup = qScopeGuard([] {
            MXVMessageBox::setResponder({});
            MXVFileDialog::setResponder({});
            while (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
        });

        // Starts as {-1}, so if no asker ran, the comparison with an empty list fails.
        QList<int> whileUp = {-1};
        int asked = 0;
        MXVMessageBox::setResponder([&](const MXVMessageBox::Request&) {
            ++asked;
            whileUp = cursorStack();
            return QMessageBox::Ok;
        });
        MXVFileDialog::setResponder([&](const MXVFileDialog::Request&) {
            ++asked;
            whileUp = cursorStack();
            return MXVFileDialog::Answer();
        });
        if (asker == QLatin1String("real box")) {
            // Without a responder the real QMessageBox shows, and the whenModal handler plays the
            // user.
            MXVMessageBox::setResponder({});
            ModalDriver::whenModal<QMessageBox>([&](QMessageBox* box) {
                ++asked;
                whileUp = cursorStack();
                box->button(QMessageBox::Ok)->click();
            });
        }

        // Builds the stack Wait over Busy, which the asker must set aside.
        changeOverrideCursor(QCursor(Qt::BusyCursor));
        startWaitCursor();
        if (callerStops)
            stopWaitCursor();
        if (asker == QLatin1String("file dialog"))
            getOpenFileName4Purpose(nullptr, QStringLiteral("Öffnen"), QString(), QString(), nullptr, {},
                                    FileDialogPurposeNone);
        else
            MXVMessageBox::warning(nullptr, QStringLiteral("Titel"), QStringLiteral("Text"));
        // A caller that stopped before the box restarts afterwards, so both rows should end with
        // the same stack.
        if (callerStops)
            startWaitCursor();

        QCOMPARE(asked, 1);
        // While the asker is up the stack is empty, so the normal pointer shows.
        QCOMPARE(whileUp, QList<int>());
        QCOMPARE(cursorStack(), (QList<int>{Qt::WaitCursor, Qt::BusyCursor}));
    }

    // A notice stays up while the step runs on: its wait cursor stays too.
    void noticeKeepsWaitCursor()
    {
        startWaitCursor();
        {
            // The notice stays up only while the returned pointer lives; the block's end closes
            // it.
            const auto notice = MXVMessageBox::notice(nullptr, QStringLiteral("Bitte warten"), QString());
            QVERIFY(notice);
            QCOMPARE(cursorStack(), QList<int>{Qt::WaitCursor});
        }
        stopWaitCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The notice of a long run: up while the run goes on, keeping the user out
    // of other windows, with no way to close it.
    void applicationModalNotice()
    {
        // The last argument makes this notice application-modal.
        auto notice = MXVMessageBox::notice(nullptr, QStringLiteral("Cloud Synchronisation"),
                                            QStringLiteral("läuft"), QString(), Qt::ApplicationModal);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->windowModality(), Qt::ApplicationModal);
        // The notice itself becomes the active modal widget, blocking the other windows.
        QCOMPARE(QApplication::activeModalWidget(), notice.get());
        QVERIFY(!(notice->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(notice->windowFlags() & Qt::WindowContextHelpButtonHint));
        // Destroying the notice ends the modality.
        notice.reset();
        QVERIFY(!QApplication::activeModalWidget());

        // An ordinary notice leaves the other windows usable.
        notice = MXVMessageBox::notice(nullptr, QStringLiteral("Notiz"), QStringLiteral("Text"));
        QVERIFY(notice->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void waitCursorGuardStopsOnce()
    {
        changeOverrideCursor(QCursor(Qt::BusyCursor));
        {
            WaitCursorGuard guard;
            QCOMPARE(cursorStack(), (QList<int>{Qt::WaitCursor, Qt::BusyCursor}));
            // The early stop pops the wait cursor now; the guard's destructor then pops nothing
            // more.
            guard.stop();
            QCOMPARE(cursorStack(), QList<int>{Qt::BusyCursor});
        }
        // The early stop was the only one: the caller's cursor is still there.
        QCOMPARE(cursorStack(), QList<int>{Qt::BusyCursor});
        QGuiApplication::restoreOverrideCursor();
    }

    void waitCursorForWidget()
    {
        QWidget widget;
        // Besides pushing the wait cursor, the start turns off updates of the widget, and the stop
        // turns them back on.
        startWaitCursorForWidget(&widget);
        QVERIFY(!widget.updatesEnabled());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        stopWaitCursorForWidget(&widget);
        QVERIFY(widget.updatesEnabled());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void screenHelpers()
    {
        const QRect area = screenArea();
        QVERIFY(area.width() > 100 && area.height() > 100);

        QWidget widget;
        // The true flag centres the widget. On a 1920×1080 area this gives 633×540 at (643, 270).
        resizeToScreenPercent(&widget, 33, 50, true);
        QCOMPARE(widget.width(), 33 * area.width() / 100);
        QCOMPARE(widget.height(), 50 * area.height() / 100);
        QCOMPARE(widget.x(), (area.width() - widget.width()) / 2);
        QCOMPARE(widget.y(), (area.height() - widget.height()) / 2);

        widget.resize(101, 77);
        widget.move(0, 0);
        // The false flag leaves the position alone, and only the width changes.
        resizeWidthToScreenPercent(&widget, 10, false);
        QCOMPARE(widget.width(), 10 * area.width() / 100);
        QCOMPARE(widget.height(), 77);
        QCOMPARE(widget.pos(), QPoint(0, 0));

        // Larger than the screen: the halves round down.
        widget.resize(area.width() + 3, area.height() + 1);
        // The halves round towards minus infinity: 3 spare pixels give -2, not the -1 of plain
        // integer division, and 1 gives -1.
        centerWidgetOnScreen(&widget);
        QCOMPARE(widget.pos(), QPoint(-2, -1));
    }

    void listConversions()
    {
        QCOMPARE(intListToStringList({1, -20, 0, 300}),
                 (QStringList{QStringLiteral("1"), QStringLiteral("-20"), QStringLiteral("0"),
                              QStringLiteral("300")}));
        // Anything that is not a decimal integer becomes 0, including the empty string and the hex
        // text "0x10".
        QCOMPARE(stringListToIntList({QStringLiteral("7"), QStringLiteral("x"), QString(),
                                      QStringLiteral("0x10"), QStringLiteral("-3")}),
                 (QList<int>{7, 0, 0, 0, -3}));
        // The largest int survives the round trip unchanged.
        QCOMPARE(stringListToIntList(intListToStringList({5, 2147483647})), (QList<int>{5, 2147483647}));
        QVERIFY(intListToStringList({}).isEmpty());
    }
};

RVZ_TEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
