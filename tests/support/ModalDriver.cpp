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
    // Polled, not a single shot: the code under test may let events run
    // (a wait cursor being painted) before its window comes up. The patience
    // is for a loaded machine: under the sanitizers with every core busy, an
    // album upload of a few dozen files to the loopback server took longer
    // than five seconds before its box came up, and a box that comes after
    // the driver gave up stays open until the test is killed.
    auto* poll = new QTimer(QCoreApplication::instance());
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, isWanted, user] {
        QPointer<QWidget> window = QApplication::activeModalWidget();
        const bool found = window && window->isVisible() && isWanted(window);
        if (!found && waited->elapsed() < PatienceMs)
            return;
        poll->stop();
        poll->deleteLater();
        delete waited;
        if (!found) {
            QTest::qFail("no modal window of the expected class came up", __FILE__, __LINE__);
            return;
        }
        user(window);
        closeLeftOpen(window);
    });
    poll->start(5);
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
