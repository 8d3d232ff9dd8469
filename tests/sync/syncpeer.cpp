// One computer of the two-computer test: the program's main window, made as
// start-up makes it, driven by the user's actions read from standard input,
// one per line. Every message box is answered from the queue the script fills
// ("answer"), else with its default, and told on standard output as
// "box <title>: <text>". Each action ends with "done <result>".
//
// A pause point ("pause …") stops the program at that step of the next
// action: it says "paused <point>" and waits there to be killed.
//
// Actions:
//   gdrive <folder>          Google Drive chosen, its folder <folder>
//   dropbox <folder>         Dropbox chosen, the client's record naming <folder>
//   start                    the main window
//   answer <button>          Ok, Yes, No, Cancel or Save for the next box
//   new <path>               a new diary saved at <path>
//   open <path>              opens the diary; result as openDocument
//   add <text>               a new report with <text> as its weather
//   company <name>           a new company of that name
//   word <text>              <text> added to the room names offered in defects
//   words                    the room names offered, joined by "|"
//   save                     saves without a question; result as saveDocument
//   on / off                 switches synchronisation on / off (menu actions)
//   stamp <seconds>          the open diary, its cloud copy and its last
//                            synchronisation time set to that many seconds
//                            after 2020-01-01 10:00 (a later moment, not waited for)
//   pause save               inside the next save of the diary, before it replaces a file
//   pause rename <path>      just before a file is renamed to <path>
//   pause op <n>             before the n-th durable file step from now; a copy
//                            step writes half its bytes first
//   close                    closes the diary; result 1 when it closed
//   quit                     closes the main window and ends
#include "TestEnvironment.h"

#include "app/MXVMainWindow.h"
#include "app/StartupWindow.h"
#include "common/MXVMessageBox.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVEntryWidget.h"
#include "platform/DurableFile.h"
#include "resources/RvzResources.h"
#include "sync/CloudCopy.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <iostream>
#include <string>

#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    // Unbuffered, so a kill loses nothing that was said.
    const QByteArray out = line + '\n';
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) < 0)
        std::perror("write");
}

[[noreturn]] void stopHere(const QByteArray& point)
{
    say("paused " + point);
    for (;;)
        ::pause();
}

// Durable file steps that stop the program at one chosen step.
class PausingOperations : public DurableFile::Operations
{
public:
    QString renameTarget;
    int stepsLeft = 0;

    int sync(int fd, const QString& path) override
    {
        step("sync " + path);
        return DurableFile::Operations::sync(fd, path);
    }
    int rename(const QString& from, const QString& to) override
    {
        if (!renameTarget.isEmpty() && QFileInfo(to).absoluteFilePath() == renameTarget)
            stopHere("rename " + to.toUtf8());
        step("rename " + to);
        return DurableFile::Operations::rename(from, to);
    }
    int link(const QString& existing, const QString& newName) override
    {
        step("link " + newName);
        return DurableFile::Operations::link(existing, newName);
    }
    int copy(int in, int out, qint64 size) override
    {
        if (stepsLeft == 1) {
            // Half the bytes are written when the program stops.
            DurableFile::Operations::copy(in, out, size / 2);
            stopHere("copy");
        }
        step(QStringLiteral("copy"));
        return DurableFile::Operations::copy(in, out, size);
    }

private:
    void step(const QString& what)
    {
        if (stepsLeft > 0 && --stepsLeft == 0)
            stopHere(what.toUtf8());
    }
};

QMessageBox::StandardButton buttonNamed(const QString& name)
{
    static const QMap<QString, QMessageBox::StandardButton> buttons{{"Ok", QMessageBox::Ok},
                                                                    {"Yes", QMessageBox::Yes},
                                                                    {"No", QMessageBox::No},
                                                                    {"Cancel", QMessageBox::Cancel},
                                                                    {"Save", QMessageBox::Save}};
    return buttons.value(name, QMessageBox::NoButton);
}

const QDateTime StampBase(QDate(2020, 1, 1), QTime(10, 0));

class Peer
{
public:
    Peer()
    {
        MXVMessageBox::setResponder([this](const MXVMessageBox::Request& request) {
            QByteArray text = request.text.toUtf8();
            text.replace('\n', ' ');
            say("box " + request.title.toUtf8() + ": " + text);
            if (request.buttons == QMessageBox::NoButton)
                return QMessageBox::NoButton;
            if (!m_answers.isEmpty())
                return m_answers.takeFirst();
            if (request.defaultButton != QMessageBox::NoButton)
                return request.defaultButton;
            return (request.buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        });
        DurableFile::setOperations(&m_operations);
    }
    ~Peer()
    {
        DurableFile::setOperations(nullptr);
        MXVMessageBox::setResponder({});
        if (m_window)
            Startup::destroyMainWindow(m_window);
    }

    // The result of one action, or an error text starting with "error".
    QByteArray run(const QString& action, const QString& argument)
    {
        if (action == QLatin1String("gdrive")) {
            QSettings settings;
            settings.setValue(QStringLiteral("syncCloud/activeCloud"), 2);
            settings.setValue(QStringLiteral("syncCloud/activeGDriveFolder"), argument);
            return "1";
        }
        if (action == QLatin1String("dropbox")) {
            QSettings().setValue(QStringLiteral("syncCloud/activeCloud"), 1);
            QDir().mkpath(QDir::homePath() + "/.dropbox");
            QFile record(QDir::homePath() + "/.dropbox/info.json");
            const QJsonObject personal{{"path", argument}};
            return record.open(QIODevice::WriteOnly) &&
                           record.write(QJsonDocument(QJsonObject{{"personal", personal}}).toJson()) > 0
                       ? "1"
                       : "error: no Dropbox record";
        }
        if (action == QLatin1String("start")) {
            m_window = Startup::createMainWindow();
            return "1";
        }
        if (action == QLatin1String("answer")) {
            m_answers.append(buttonNamed(argument));
            return "1";
        }
        if (action == QLatin1String("pause")) {
            const QString point = argument.section(' ', 0, 0);
            const QString value = argument.section(' ', 1);
            if (point == QLatin1String("save"))
                MXVDocument::setSaveHook([] { stopHere("save"); });
            else if (point == QLatin1String("rename"))
                m_operations.renameTarget = QFileInfo(value).absoluteFilePath();
            else if (point == QLatin1String("op"))
                m_operations.stepsLeft = value.toInt();
            else
                return "error: no such pause point";
            return "1";
        }
        if (!m_window)
            return "error: no window";
        MXVDocument* doc = m_window->document();
        auto* editor = m_window->findChild<MXVEntryWidget*>(QStringLiteral("widgetEntry"));
        if (action == QLatin1String("new")) {
            if (doc->isValid() && !m_window->closeDocument(false))
                return "error: not closed";
            QDir().mkpath(QFileInfo(argument).absolutePath());
            if (!doc->newDocument(false) || doc->save(argument) != MXVDocument::SaveDone)
                return "error: not saved";
            g_changedByUser = false;
            return "0";
        }
        if (action == QLatin1String("open"))
            return QByteArray::number(m_window->openDocument(argument, false, true));
        if (action == QLatin1String("add")) {
            editor->actionNew();
            g_changedByUser = true;
            return doc->modelEntryAll()->setDataByRow(editor->currentRow(), "env_weather1", argument)
                       ? "1"
                       : "error: not edited";
        }
        if (action == QLatin1String("company")) {
            const int row = doc->appendCompany1(QString());
            MXVSqlTableModel* model = doc->modelCompany1();
            const int column = model->fieldIndex(QStringLiteral("company"));
            if (row < 0 || column < 0 || !model->setData(model->index(row, column), argument) ||
                !model->submitAllAndFetch())
                return "error: no company";
            doc->setMasterDataChanged(true);
            g_changedByUser = true;
            return "1";
        }
        if (action == QLatin1String("word")) {
            const QStringList words = readCompleterValues(roomNames()) << argument;
            saveCompleterValues(2, QStringLiteral("Mängel"), QStringLiteral("Raumname"), words);
            return "1";
        }
        if (action == QLatin1String("words"))
            return readCompleterValues(roomNames()).join(QLatin1Char('|')).toUtf8();
        if (action == QLatin1String("save"))
            return QByteArray::number(m_window->saveDocument(false, true));
        if (action == QLatin1String("on")) {
            m_window->findChild<QAction*>(QStringLiteral("actionStartCloudSync"))->trigger();
            return m_window->isAutoSyncFile(doc->filepath()) ? "1" : "0";
        }
        if (action == QLatin1String("off")) {
            m_window->findChild<QAction*>(QStringLiteral("actionStopCloudSync"))->trigger();
            return m_window->isAutoSyncFile(doc->filepath()) ? "0" : "1";
        }
        if (action == QLatin1String("stamp"))
            return stamp(StampBase.addSecs(argument.toInt())) ? "1" : "error: not stamped";
        if (action == QLatin1String("close"))
            return m_window->closeDocument(true) ? "1" : "0";
        return "error: unknown action";
    }

    bool quit()
    {
        if (!m_window)
            return true;
        const bool closed = m_window->close();
        Startup::destroyMainWindow(m_window);
        return closed;
    }

private:
    static QString roomNames() { return completerLanguageGroup() + QStringLiteral("/Mängel/Raumname"); }

    bool stamp(const QDateTime& time)
    {
        const QString path = m_window->document()->filepath();
        const QString cloud = m_window->getCloudSyncDir(true);
        if (path.isEmpty() || cloud.isEmpty() || !m_window->isAutoSyncFile(path))
            return false;
        for (const QString& file : {path, cloud + QLatin1Char('/') + QFileInfo(path).fileName()}) {
            QFile f(file);
            if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(time, QFileDevice::FileModificationTime))
                return false;
        }
        return m_window->updateLastSync(path) && m_window->GetDate(path) == time;
    }

    std::unique_ptr<MXVMainWindow> m_window;
    QList<QMessageBox::StandardButton> m_answers;
    PausingOperations m_operations;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    TestEnvironment::keepScreensPastExit();
    RvzResources::init();
    Peer peer;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        if (command.isEmpty())
            continue;
        if (command == QLatin1String("quit"))
            return peer.quit() ? 0 : 1;
        const QByteArray result = peer.run(command.section(' ', 0, 0), command.section(' ', 1));
        QCoreApplication::processEvents();
        say("done " + result);
    }
    return peer.quit() ? 0 : 1;
}
