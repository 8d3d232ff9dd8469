// The program for the crash test: it opens a diary in the main window, types
// a weather into the shown report as the user would and then only waits, to
// be killed. It answers every message box with its default and reports on
// standard output, one line per step: "typed" once the text is in the field,
// "stored" once the working copy holds it.

#include "TestEnvironment.h"

#include "app/MXVMainWindow.h"
#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "entry/MXVEntryWidget.h"
#include "resources/RvzResources.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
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
    if (args.size() != 4)
        return 2;
    const QString weather = args.at(2);
    MXVEntryWidget::setIdleStoreDelay(args.at(3).toInt());
    MXVMessageBox::setResponder([](const MXVMessageBox::Request& request) {
        say("box " + request.title.toUtf8() + ": " + request.text.toUtf8().replace('\n', ' '));
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton : QMessageBox::Ok;
    });

    MXVMainWindow window;
    g_mainWindow = &window;
    g_mainWindowWidget = &window;
    window.show();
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
    field->setFocus();
    QTest::keyClicks(field, weather);
    say("typed");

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
