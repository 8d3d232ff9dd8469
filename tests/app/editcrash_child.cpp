// The program for the crash test: it opens a diary in the main window, types
// a weather into the shown report as the user would and then only waits, to
// be killed. It answers every message box of the program with its default
// and reports on standard output, one line per step: "typed" once the text is
// in the field, "stored" once the working copy holds it.
//
// Arguments: the diary, the weather, the idle store's delay in milliseconds,
// and what the user does after typing:
//   "typing"      nothing, the field keeps the focus;
//   "window left" another window of the desktop takes the focus;
//   "cell editor" a cell editor of the first concern row is open and
//                 typed into, or
//   "box"         a message box is open, each for twenty delays; then the
//                 child says "waited" (or "stored too early") and closes it
//                 with the mouse, no key press in the editor.

#include "TestEnvironment.h"

#include "app/MXVMainWindow.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVTableView.h"
#include "resources/RvzResources.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    // Unbuffered, so a kill loses nothing that was said.
    const QByteArray out = line + '\n';
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) < 0)
        std::perror("write");
}

// The weather of the shown report as the diary connection reads it.
QString storedWeather(int entryId)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("SELECT env_weather1 FROM entry WHERE id = ?"));
    query.addBindValue(entryId);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    TestEnvironment::keepScreensPastExit();
    RvzResources::init();
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const QString weather = args.at(2);
    const int delay = args.at(3).toInt();
    const QString step = args.at(4);
    MXVEntryWidget::setIdleStoreDelay(delay);
    MXVMessageBox::setResponder([](const MXVMessageBox::Request& request) {
        say("box " + request.title.toUtf8() + ": " + request.text.toUtf8().replace('\n', ' '));
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton : QMessageBox::Ok;
    });

    MXVMainWindow window;
    g_mainWindow = &window;
    g_mainWindowWidget = &window;
    window.show();
    QApplication::setActiveWindow(&window);
    if (window.openDocument(args.at(1), true, true) != 0) {
        say("open failed");
        return 1;
    }
    auto* editor = window.findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
    auto* field = window.findChild<QLineEdit*>(QStringLiteral("entrydataEnvWeather1"));
    if (!editor || !field || editor->currentRow() < 0) {
        say("no report shown");
        return 1;
    }
    const int entryId = editor->currentEntryId();
    // Showing the table's tab may take longer than the delay: the typed
    // text waits for the keys typed into the cell.
    if (step == QLatin1String("cell editor"))
        MXVEntryWidget::setIdleStoreDelay(600000);
    field->setFocus();
    QTest::keyClicks(field, weather);
    say("typed");

    // What the user holds open: the store waits for it, then it is closed.
    QWidget otherWindow;
    const auto waitedFor = [&] {
        QTest::qWait(20 * delay);
        say(storedWeather(entryId) == weather ? "stored too early" : "waited");
    };
    if (step == QLatin1String("window left")) {
        otherWindow.show();
        QApplication::setActiveWindow(&otherWindow);
    } else if (step == QLatin1String("cell editor")) {
        MXVTableView* view = window.findChild<MXVTableView*>(QStringLiteral("entrydataConcern"));
        auto* tabs = editor->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        QWidget* page = view;
        while (page && page->parentWidget() && page->parentWidget()->parentWidget() != tabs)
            page = page->parentWidget();
        if (!view || !tabs) {
            say("no concern table");
            return 1;
        }
        // The table gets its rows when its tab is shown.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
        if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0) {
            say("no concern row");
            return 1;
        }
        QModelIndex cell;
        for (int column = 0; column < view->model()->columnCount() && !cell.isValid(); ++column) {
            if (!view->isColumnHidden(column))
                cell = view->model()->index(0, column);
        }
        // A table that just got its model resets itself once the events
        // posted until now are through, which would close the cell editor.
        QCoreApplication::processEvents();
        view->setCurrentIndex(cell);
        view->edit(cell);
        if (!view->isEditingCell() || !QApplication::focusWidget()) {
            say("no cell editor");
            return 1;
        }
        MXVEntryWidget::setIdleStoreDelay(delay);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" und Wind"));
        waitedFor();
        if (!view->isEditingCell()) {
            say("cell editor closed by itself");
            return 1;
        }
        // A click into a text field beside the table ends the cell editor.
        QWidget* field = window.findChild<QWidget*>(QStringLiteral("entrydataTests"));
        auto* text = qobject_cast<QAbstractScrollArea*>(field);
        if (!text && field)
            text = field->findChild<QAbstractScrollArea*>();
        if (!text) {
            say("no text field beside the table");
            return 1;
        }
        QTest::mouseClick(text->viewport(), Qt::LeftButton);
        if (view->isEditingCell()) {
            say("cell editor still open");
            return 1;
        }
    } else if (step == QLatin1String("box")) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Weiter?"),
                        QMessageBox::Ok, &window);
        QTimer::singleShot(0, &box, [&] {
            waitedFor();
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        });
        box.exec();
    } else if (step != QLatin1String("typing")) {
        return 2;
    }

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (storedWeather(entryId) != weather)
            return;
        poll.stop();
        say("stored");
    });
    poll.start(20);
    return app.exec();
}
