#pragma once

#include "common/MXVMessageBox.h"

#include <QList>

#include <functional>

// Answers every message box at once while it lives and records what was asked.
// Answers are taken from the queue in order; when it is empty the box's default
// button is chosen (or Ok / Yes when the box has none). Notices without
// buttons are recorded but take no answer.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();

    void enqueue(QMessageBox::StandardButton answer) { m_answers.append(answer); }
    // Called with each box while it is shown, before it is answered: to look
    // at the files as the user sees them then.
    void setObserver(std::function<void(const MXVMessageBox::Request&)> observer)
    {
        m_observer = std::move(observer);
    }
    // The state a box's check box is left in when the box is answered.
    void setCheckBoxAnswer(bool checked) { m_checkBoxAnswer = checked; }

    const QList<MXVMessageBox::Request>& requests() const { return m_requests; }
    int count() const { return m_requests.size(); }
    bool isEmpty() const { return m_requests.isEmpty(); }
    MXVMessageBox::Request last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }
    // True when some recorded box has this title.
    bool hasTitle(const QString& title) const;

private:
    QList<MXVMessageBox::Request> m_requests;
    QList<QMessageBox::StandardButton> m_answers;
    bool m_checkBoxAnswer = false;
    std::function<void(const MXVMessageBox::Request&)> m_observer;
};
