// A second program instance for the tests: it opens a diary and either holds
// it until its standard input closes ("hold"; "holdasis" opens a damaged diary
// as it is instead of restoring it), or edits and saves it again and
// again until it is killed ("saveloop"), or saves it under another name and
// stops halfway through writing the new file until a line arrives on standard
// input ("saveashold"). It answers every message box with its default and
// reports on standard output, one line per step.

#include "TestEnvironment.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "platform/DurableFile.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    // Unbuffered, so a kill loses nothing that was said.
    const QByteArray out = line + '\n';
    if (::write(STDOUT_FILENO, out.constData(), size_t(out.size())) < 0)
        std::perror("write");
}

int counter()
{
    QSqlQuery query(*MXVDocument::getDatabase());
    if (!query.exec(QStringLiteral("SELECT name FROM mxv WHERE id = 1")) || !query.next())
        return -1;
    return query.value(0).toString().section(QLatin1Char('-'), 1).toInt();
}

bool edit(int value)
{
    QSqlQuery query(*MXVDocument::getDatabase());
    query.prepare(QStringLiteral("UPDATE mxv SET name = :name WHERE id = 1"));
    query.bindValue(QStringLiteral(":name"), QStringLiteral("crash-%1").arg(value));
    if (!query.exec())
        return false;
    // Files of changing size, so saves do not all copy the same bytes.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES ('ballast', :value)"));
    query.bindValue(QStringLiteral(":value"),
                    QString(int(QRandomGenerator::global()->bounded(40000)), QLatin1Char('x')));
    return query.exec();
}

void waitForLine()
{
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) > 0 && c != '\n') {
    }
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The first copy copies half the file, says "writing" and waits for a line
// before it copies the rest: the new file is then half written, as when the
// program is killed in the middle of a save.
class PausingCopy : public DurableFile::Operations
{
public:
    int copy(int in, int out, qint64 size) override
    {
        if (m_paused)
            return Operations::copy(in, out, size);
        m_paused = true;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        qint64 copied = 0;
        bool said = false;
        for (;;) {
            if (!said && copied >= size / 2) {
                say("writing");
                waitForLine();
                said = true;
            }
            const qint64 chunk =
                said ? buffer.size() : qMin<qint64>(buffer.size(), qMax<qint64>(1, size / 2 - copied));
            const ssize_t got = ::read(in, buffer.data(), size_t(chunk));
            if (got < 0)
                return errno;
            if (got == 0)
                break;
            if (!writeAll(out, buffer.constData(), got))
                return errno ? errno : EIO;
            copied += got;
        }
        return 0;
    }

private:
    bool m_paused = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestEnvironment::setApplicationNames();
    TestEnvironment::keepScreensPastExit();
    const QStringList args = app.arguments();
    if (args.size() != (args.value(1) == QLatin1String("saveashold") ? 4 : 3))
        return 2;
    const bool asIs = args.at(1) == QLatin1String("holdasis");
    MXVMessageBox::setResponder([asIs](const MXVMessageBox::Request& request) {
        say("box " + request.title.toUtf8() + ": " + request.text.toUtf8().replace('\n', ' '));
        // "Beschädigte Datei öffnen"
        if (asIs && request.buttonTexts.contains(QMessageBox::Cancel))
            return QMessageBox::Cancel;
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton : QMessageBox::Ok;
    });

    MXVDocument document;
    bool reportError = true;
    if (!document.open(args.at(2), &reportError)) {
        say("open failed");
        return 1;
    }
    say("ready");

    if (args.at(1) == QLatin1String("hold") || asIs) {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        document.close();
        return 0;
    }
    if (args.at(1) == QLatin1String("savehold")) {
        // One edit and one save that waits, with everything ready and the
        // diary held, until a line arrives on standard input.
        if (!edit(counter() + 1)) {
            say("edit failed");
            return 1;
        }
        MXVDocument::setSaveHook([]() {
            say("holding");
            char c = 0;
            while (::read(STDIN_FILENO, &c, 1) > 0 && c != '\n') {
            }
        });
        const int result = document.save();
        say("saved " + QByteArray::number(result));
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        document.close();
        return 0;
    }
    if (args.at(1) == QLatin1String("saveashold")) {
        if (!edit(counter() + 1)) {
            say("edit failed");
            return 1;
        }
        PausingCopy pausing;
        DurableFile::setOperations(&pausing);
        const int result = document.save(args.at(3));
        DurableFile::setOperations(nullptr);
        say("saved " + QByteArray::number(result));
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        document.close();
        return 0;
    }
    if (args.at(1) != QLatin1String("saveloop"))
        return 2;
    for (;;) {
        const int next = counter() + 1;
        if (next <= 0 || !edit(next)) {
            say("edit failed");
            return 1;
        }
        say("saving " + QByteArray::number(next));
        const int result = document.save();
        say(result == 0 ? "saved " + QByteArray::number(next) : "failed " + QByteArray::number(result));
        if (result != 0)
            return 1;
    }
}
