/*
 * Installs one responder on MXVMessageBox for the recorder's lifetime; it records each request and
 * picks its answer.
 */
#include "MessageBoxRecorder.h"

MessageBoxRecorder::MessageBoxRecorder()
{
    // The lambda captures this, so the destructor clears the responder before the recorder goes
    // away.
    MXVMessageBox::setResponder([this](const MXVMessageBox::Request& request) {
        // Only a box with check-box text gets the preset state, and it is set before recording, so
        // the recorded request shows it.
        if (!request.checkBoxText.isEmpty())
            request.checkBoxChecked = m_checkBoxAnswer;
        m_requests.append(request);
        if (m_observer)
            m_observer(request);
        // A notice without buttons answers nothing and takes no queued answer.
        if (request.buttons == QMessageBox::NoButton)
            return QMessageBox::NoButton;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        if (request.defaultButton != QMessageBox::NoButton)
            return request.defaultButton;
        if (request.buttons & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (request.buttons & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::NoButton;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MXVMessageBox::setResponder({});
}

bool MessageBoxRecorder::hasTitle(const QString& title) const
{
    for (const auto& r : m_requests)
        if (r.title == title)
            return true;
    return false;
}
