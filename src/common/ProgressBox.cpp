/*
 * Counts the questions that are up, in state shared by QuestionShown, ProgressWindow and
 * ProgressBox. The first question hides every visible marked window and records it, and the last
 * one to end shows the recorded windows again. In between, showing a progress window only records
 * it. The list holds QPointers, so windows deleted meanwhile are skipped.
 */
#include "common/ProgressBox.h"

#include <QApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace {

const char ProgressWindowProperty[] = "rvzProgressWindow";

struct Questions
{
    int shown = 0;
    // The progress windows to show once the last question has gone.
    QList<QPointer<QWidget>> aside;
    bool delaysPassed = false;
};

Questions& questions()
{
    static Questions state;
    return state;
}

void setAside(QWidget* window)
{
    // No duplicates: a window set aside twice is shown only once.
    if (!questions().aside.contains(window))
        questions().aside.append(window);
}

} // namespace

QuestionShown::QuestionShown()
{
    // With nested questions, only the first (count 0 to 1) hides windows.
    if (questions().shown++ > 0)
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->isVisible() && window->property(ProgressWindowProperty).toBool()) {
            window->hide();
            setAside(window);
        }
    }
}

QuestionShown::~QuestionShown()
{
    if (--questions().shown > 0)
        return;
    // The list is emptied before any window is shown, so the next question starts with an empty
    // list.
    const QList<QPointer<QWidget>> aside = std::exchange(questions().aside, {});
    for (const QPointer<QWidget>& window : aside)
        if (window)
            window->show();
}

bool QuestionShown::active()
{
    return questions().shown > 0;
}

void ProgressWindow::mark(QWidget* window)
{
    window->setProperty(ProgressWindowProperty, true);
}

void ProgressWindow::show(QWidget* window)
{
    if (QuestionShown::active())
        setAside(window);
    else
        window->show();
}

ProgressBox::ProgressBox(const QString& label, const QString& cancelText, int maximum, int delayMs,
                         QWidget* parent, Qt::WindowFlags flags)
    : QProgressDialog(label, cancelText, 0, maximum, parent, flags)
{
    ProgressWindow::mark(this);
    // A zero minimum duration brings the box up at the work's first step.
    setMinimumDuration(questions().delaysPassed ? 0 : delayMs);
}

void ProgressBox::setVisible(bool visible)
{
    // The dialog shows itself once its delay has passed, from its timer or
    // from setValue; during a question that waits for the question to go.
    if (visible && QuestionShown::active()) {
        setAside(this);
        return;
    }
    // A box hidden during a question must not come back after it.
    if (!visible)
        questions().aside.removeAll(this);
    QProgressDialog::setVisible(visible);
}

void ProgressBox::setDelaysPassed(bool passed)
{
    questions().delaysPassed = passed;
}
