#pragma once

#include <QDialog>

class MXVDocument;
class QLabel;
class QPushButton;

// Shown when a report has no dictation yet: points to the mobile app, starts
// the user's own recording program and adds a finished mp3 file to the
// report. The caller reads audioAdded after the dialog has closed.
class MXVAudioRecordDialog : public QDialog
{
    Q_OBJECT

public:
    // The web page of the mobile app.
    static const QString AppPage;

    MXVAudioRecordDialog(MXVDocument* document, int reportRow, QWidget* parent = nullptr);

    // Runs the dialog for the report at row; true when a dictation was added.
    static bool run(QWidget* parent, MXVDocument* document, int reportRow);

    bool audioAdded = false;

public slots:
    void slotSetAudioRecordApp();
    void slotStartAudioRecordApp();
    void slotAddAudioRecord();
    void slotOpenAppUrl();
    void slotOk();
    void resizeMe();

private:
    static QString recordingProgram();
    static void startRecordingProgram(const QString& program);
    // The folder the file dialog for mp3 files starts in.
    static QString recordingFolder();

    QLabel* m_infoLabel;
    QLabel* m_appLabel;
    QLabel* m_alternativeLabel;
    QPushButton* m_chooseProgramButton;
    QLabel* m_programPathLabel;
    QPushButton* m_startProgramButton;
    QLabel* m_addLabel;
    QPushButton* m_appButton;
    QPushButton* m_addRecordingButton;
    QPushButton* m_okButton;
    MXVDocument* m_document;
    int m_reportRow;
};
