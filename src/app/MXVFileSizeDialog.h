#pragma once

#include <QDialog>

class QCheckBox;

// The notice shown on opening a large diary: it proposes a follow-up diary made
// by the master data export, and can be switched off for the diary.
class MXVFileSizeDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr char settingsKey[] = "file/FileSize";
    static constexpr int defaultLimitMB = 100;
    // The largest limit its settings dialog offers.
    static constexpr int maximumLimitMB = 2000;

    MXVFileSizeDialog(QWidget* parent, const QString& message);

    bool isOkClicked() const { return m_okClicked; }
    bool isDontShowAgain() const { return m_dontShowAgain; }

    // The size rule of the open: whole "MB" of 1024000 bytes, rounded down.
    static int fileSizeInMB(qint64 bytes);
    // The limit the user set, in MB.
    static int sizeLimitMB();
    // True when a file of that many bytes is above the limit and gets the notice.
    static bool isAboveLimit(qint64 bytes, int limitMB);
    // The notice's text for a file of that size.
    static QString messageText(int sizeMB);

public slots:
    void ok_clicked();
    void cancel_clicked();

private:
    QCheckBox* m_checkBox;
    bool m_okClicked = false;
    bool m_dontShowAgain = false;
};
