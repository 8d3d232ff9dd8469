#pragma once

#include <QProgressDialog>

// A long work's progress windows step aside while the work asks a question.
// A window-modal progress box that comes up over a question blocks it: the
// question then takes no click and no key. While a QuestionShown lives (the
// program's message boxes, file dialogs and file-exists question hold one)
// every progress window is hidden and none comes up; once the last one goes,
// those that were up, or whose delay passed meanwhile, come back.
class QuestionShown
{
public:
    QuestionShown();
    ~QuestionShown();
    QuestionShown(const QuestionShown&) = delete;
    QuestionShown& operator=(const QuestionShown&) = delete;

    // Whether a question is up now.
    static bool active();
};

namespace ProgressWindow {

// Makes window a progress window: it steps aside while a question is up.
void mark(QWidget* window);
// Shows a progress window now, or once the question that is up has gone.
void show(QWidget* window);

} // namespace ProgressWindow

// The progress dialog of a long work. It comes up once the work has taken
// longer than its delay (QProgressDialog's minimum duration), but never while
// a question is up: the delay passing then brings it up after the question.
class ProgressBox : public QProgressDialog
{
    Q_OBJECT

public:
    ProgressBox(const QString& label, const QString& cancelText, int maximum, int delayMs, QWidget* parent,
                Qt::WindowFlags flags = Qt::WindowFlags());

    void setVisible(bool visible) override;

    // For tests: every delay passes at once, as on a machine that takes its
    // time, so a box is up from the work's first step on.
    static void setDelaysPassed(bool passed);
};
