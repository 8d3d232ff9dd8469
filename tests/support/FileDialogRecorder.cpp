/*
 * Installs a responder for MXVFileDialog that records each request and answers it from a queue. It
 * is removed again on destruction.
 */
#include "FileDialogRecorder.h"

FileDialogRecorder::FileDialogRecorder()
{
    MXVFileDialog::setResponder([this](const MXVFileDialog::Request& request) {
        m_requests.append(request);
        // A default Answer, which enqueueCancel also queues, is what cancels the dialog.
        return m_answers.isEmpty() ? MXVFileDialog::Answer() : m_answers.takeFirst();
    });
}

FileDialogRecorder::~FileDialogRecorder()
{
    MXVFileDialog::setResponder({});
}

void FileDialogRecorder::enqueue(const QStringList& paths, const QString& selectedFilter)
{
    MXVFileDialog::Answer answer;
    answer.accepted = true;
    answer.paths = paths;
    answer.selectedFilter = selectedFilter;
    m_answers.append(answer);
}

void FileDialogRecorder::enqueueCancel()
{
    m_answers.append(MXVFileDialog::Answer());
}
