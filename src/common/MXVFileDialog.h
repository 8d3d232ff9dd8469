#pragma once

#include <QDir>
#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What a file or folder dialog is for. Purposes 1 to 7 remember the folder the
// user chose under their key in the settings group "fileDialogPaths"; 8 starts in
// the stored Google Drive folder and remembers nothing; any other value starts in
// the default folder and remembers nothing.
enum FileDialogPurpose
{
    FileDialogPurposeNone = 0,
    FileDialogPurposeDBOpen = 1,
    FileDialogPurposeDBSave = 2,
    FileDialogPurposeDocumentAdd = 3,
    FileDialogPurposeImportExport = 4,
    FileDialogPurposeImageAdd = 5,
    FileDialogPurposeImageAddDirectory = 6,
    FileDialogPurposeReportExchangeFile = 7,
    FileDialogPurposeGoogleDrive = 8
};

// The one way the program shows a file or folder dialog. Tests install a
// responder that records what was asked and answers at once, so no test blocks
// on a modal dialog. The free functions below go through it.
class MXVFileDialog
{
public:
    enum Kind
    {
        ExistingDirectory,
        OpenFileName,
        OpenFileNames,
        SaveFileName,
        ExistingFile, // a dialog object for one existing file
        AnyFile       // a dialog object for one file that may not exist yet
    };

    struct Request
    {
        Kind kind = OpenFileName;
        QString caption;
        QString directory; // start folder or start file, native separators
        QString filter;
        QString selectedFilter;
        QFileDialog::Options options;
        // AnyFile only: open or save, the accept button's own text and the
        // file name shown preselected in the start folder.
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QString acceptLabel;
        QString selectedFile;
        // Save dialogs only: appended to a chosen name without a suffix
        // (".bb2"); a file of the name so made is only replaced after a
        // question, else the dialog comes again.
        QString defaultSuffix;
    };

    struct Answer
    {
        bool accepted = false;
        QStringList paths; // what the dialog returned, in its order
        QString selectedFilter;
    };

    using Responder = std::function<Answer(const Request&)>;

    // Shows the dialog (or hands it to the responder). Override cursors (the
    // wait cursor) are set aside while it is up.
    static Answer run(QWidget* parent, const Request& request);

    // The path with the suffix appended when its file name has none.
    static QString withDefaultSuffix(const QString& path, const QString& suffix);

    // Installs a responder; an empty function restores the real dialogs.
    static void setResponder(Responder responder);
    static bool hasResponder();

    // The settings key of a purpose below "fileDialogPaths"; empty when the purpose stores nothing.
    static QString settingsKey(int purpose);

    // Where dialogs start when their purpose has nothing stored.
    static QString defaultDirectory();

private:
    static Responder& responder();
    static Answer showDialog(QWidget* parent, const Request& request);
};

QDir getStartDirectory4Purpose(int purpose);
void storeDirectory4Purpose(const QString& path, int purpose, bool isFolder);

QString getExistingDirectory4Purpose(QWidget* parent, const QString& caption, QFileDialog::Options options,
                                     int purpose);
QString getExistingSubDirectory4Purpose(QWidget* parent, const QString& caption, const QString& subPath,
                                        QFileDialog::Options options, int purpose);
QString getOpenFileName4Purpose(QWidget* parent, const QString& caption, const QString& fileName,
                                const QString& filter, QString* selectedFilter, QFileDialog::Options options,
                                int purpose);
QStringList getOpenFileNames4Purpose(QWidget* parent, const QString& caption, const QString& fileName,
                                     const QString& filter, QString* selectedFilter,
                                     QFileDialog::Options options, int purpose);
QString getSaveFileName4Purpose(QWidget* parent, const QString& caption, const QString& fileName,
                                const QString& filter, QString* selectedFilter, QFileDialog::Options options,
                                int purpose, const QString& defaultSuffix = QString());
// One existing file through a dialog object; *cancelled tells a cancel from an empty choice.
QString selectExistingFile4Purpose(bool* cancelled, QWidget* parent, const QString& caption,
                                   const QString& filter, QFileDialog::Options options, int purpose);
