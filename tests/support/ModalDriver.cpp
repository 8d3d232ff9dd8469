#include "ModalDriver.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest>

namespace {

const qint64 PatienceMs = 60 * 1000;

// Closes a modal window the user's actions left open.
void closeLeftOpen(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    if (!QTest::currentTestFailed())
        QTest::qFail("the modal window is still open after the user's actions", __FILE__, __LINE__);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    if (window->isVisible())
        window->close();
}

// Polls for a window that find gives and hands it to user.
void whenFound(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& user)
{
    // Polled, not a single shot: the code under test may let events run
    // (a wait cursor being painted) before its window comes up. The patience
    // is for a loaded machine: under the sanitizers with every core busy, an
    // album upload of a few dozen files to the loopback server took longer
    // than five seconds before its box came up, and a box that comes after
    // the driver gave up stays open until the test is killed.
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, find, user] {
        QPointer<QWidget> window = find();
        const bool found = window != nullptr;
        if (!found && waited->elapsed() < PatienceMs)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (!found) {
            QTest::qFail("no window of the expected class came up", __FILE__, __LINE__);
            return;
        }
        user(window);
        closeLeftOpen(window);
    });
    poll->start(5);
}

} // namespace

int ModalDriver::exec(QDialog& dialog, const std::function<void()>& user)
{
    QTimer::singleShot(0, &dialog, [&dialog, user] {
        if (!QTest::qWaitForWindowExposed(&dialog))
            QTest::qFail("the dialog was not shown", __FILE__, __LINE__);
        else
            user();
        closeLeftOpen(&dialog);
    });
    return dialog.exec();
}

void ModalDriver::whenModal(const std::function<bool(QWidget*)>& isWanted,
                            const std::function<void(QWidget*)>& user)
{
    whenFound(
        [isWanted]() -> QWidget* {
            QWidget* window = QApplication::activeModalWidget();
            return window && window->isVisible() && isWanted(window) ? window : nullptr;
        },
        user);
}

void ModalDriver::whenShown(const std::function<bool(QWidget*)>& isWanted,
                            const std::function<void(QWidget*)>& user)
{
    whenFound(
        [isWanted]() -> QWidget* {
            const QWidgetList windows = QApplication::topLevelWidgets();
            for (QWidget* window : windows)
                if (window->isVisible() && isWanted(window))
                    return window;
            return nullptr;
        },
        user);
}

void ModalDriver::click(QWidget& parent, const char* name)
{
    auto* button = parent.findChild<QAbstractButton*>(QLatin1String(name));
    if (!button) {
        QTest::qFail(qPrintable(QStringLiteral("no button %1").arg(QLatin1String(name))), __FILE__, __LINE__);
        return;
    }
    QTest::mouseClick(button, Qt::LeftButton);
}
