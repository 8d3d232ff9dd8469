#pragma once

#include <QAbstractButton>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <utility>

// For a question that a long work asks while its progress window may be up.
namespace ProgressQuestion {

// Counts the times a progress window is shown while it lives: a window for
// which isProgress holds (by default a progress dialog).
class ProgressShows : public QObject
{
public:
    explicit ProgressShows(std::function<bool(QObject*)> isProgress =
                               [](QObject* window) {
                                   return qobject_cast<QProgressDialog*>(window) != nullptr;
                               })
        : m_isProgress(std::move(isProgress))
    {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_isProgress(watched))
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QObject*)> m_isProgress;
};

// Lets a progress dialog's delay pass now: its running timers fire at once,
// as if the work had taken that long.
inline void letDelayPass(QObject* box)
{
    const QList<QTimer*> timers = box->findChildren<QTimer*>();
    for (QTimer* timer : timers)
        if (timer->isActive())
            timer->start(0);
    const auto running = [&timers] {
        for (QTimer* timer : timers)
            if (timer->isActive())
                return true;
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!running(), "the progress box's delay did not pass", 10000);
}

// Presses key in the question as the window system delivers it: a window
// that another modal window blocks never gets it. The question must close.
inline void answerByKey(QWidget* question, Qt::Key key)
{
    QVERIFY2(question->windowHandle(), "the question has no window");
    QTest::keyClick(question->windowHandle(), key);
    QVERIFY2(!question->isVisible(), "the question took no key");
}

// Clicks the button as the window system delivers the click: into the
// question's window, where the button stands.
inline void answerByClick(QWidget* question, QAbstractButton* pressed)
{
    QVERIFY2(pressed, "no such button");
    QVERIFY2(question->windowHandle(), "the question has no window");
    QTest::mouseClick(question->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      pressed->mapTo(question, pressed->rect().center()));
    QVERIFY2(!question->isVisible(), "the question took no click");
}

// The same for the button of that object name.
inline void answerByClick(QWidget* question, const char* button)
{
    answerByClick(question, question->findChild<QAbstractButton*>(QLatin1String(button)));
}

} // namespace ProgressQuestion
