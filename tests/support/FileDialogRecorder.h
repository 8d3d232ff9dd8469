#pragma once

#include "common/MXVFileDialog.h"

#include <QList>

// Answers every file or folder dialog at once while it lives and records what
// was asked. Answers are taken from the queue in order; when it is empty the
// dialog is cancelled.
class FileDialogRecorder
{
public:
    FileDialogRecorder();
    ~FileDialogRecorder();

    // The next dialog returns these paths (one for the single-choice dialogs).
    void enqueue(const QStringList& paths, const QString& selectedFilter = QString());
    void enqueue(const QString& path) { enqueue(QStringList{path}); }
    void enqueueCancel();

    const QList<MXVFileDialog::Request>& requests() const { return m_requests; }
    int count() const { return m_requests.size(); }
    MXVFileDialog::Request last() const { return m_requests.last(); }

private:
    QList<MXVFileDialog::Request> m_requests;
    QList<MXVFileDialog::Answer> m_answers;
};
