#pragma once

#include "common/MXVMessageBox.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

class MXVDocument;
class QWidget;

// The link between the open diary and a project of the defect manager
// Kestrow: makes or repairs the link when needed and starts Kestrow with the
// project and the diary on its command line. The diary keeps the project's
// path in its meta table; the project (an SQLite file of its own) names the
// diary in its table "meta", which is only read here.
class KestrowLink
{
public:
    // How Kestrow is told to treat the pair.
    enum ConnectMode
    {
        ModeNewProject = 101,      // a project was just created for this diary
        ModeAssignedProject = 102, // an existing project was just assigned
        ModeLinkedProject = 103    // the diary was already linked
    };

    // checkProject() results.
    enum ProjectCheck
    {
        ProjectUnreadable = -1,    // the user has been told
        ProjectFree = 0,           // may be linked to this diary
        ProjectLinkedElsewhere = 1 // names another diary
    };

    // The answers of the two three-button boxes, besides Cancel.
    static constexpr QMessageBox::StandardButton NewProjectButton = QMessageBox::Ok;
    static constexpr QMessageBox::StandardButton AssignProjectButton = QMessageBox::Open;
    static constexpr QMessageBox::StandardButton UnlinkButton = QMessageBox::Ok;
    static constexpr QMessageBox::StandardButton ReassignButton = QMessageBox::Open;

    // Where the registry records the installations.
    static const QString RegistryKey;
    static const QString FullInstallValue;
    static const QString FreeInstallValue;
    // The page the "no installation" box links to.
    static const QString DownloadPage;

    // editor parents the file dialogs and the error boxes; the other boxes
    // belong to the main window.
    KestrowLink(MXVDocument* document, QWidget* editor);

    // The button's whole run; true when Kestrow was started.
    bool start();

    // The executable of the full installation, else of the free one; an empty
    // text after telling the user that none is installed.
    QString findExecutable();

    // Whether the project file may be linked to the open diary.
    int checkProject(const QString& projectPath);

    // The command line arguments Kestrow is started with, one path per argument.
    static QStringList arguments(int mode, const QString& project, const QString& diary);

    // The proposed project file for a diary: its name with the last three
    // characters replaced by "kst", in the diary's folder.
    static QString proposedProjectPath(const QString& diaryPath);

private:
    bool saveNewDiary();
    // The project to start with and its mode; false when nothing is to start.
    bool chooseProject(QString* project, int* mode);
    bool chooseProjectForUnlinkedDiary(QString* project, int* mode);
    bool reassignMissingProject(const QString& missing, QString* project);
    // True when the project may be opened now; otherwise the user was told (or
    // its holder runs already).
    bool projectIsFree(const QString& project);
    QString chooseProjectFile(const QString& caption, const QString& folder, const QString& fileName,
                              bool forSaving, const QString& acceptLabel);
    QMessageBox::StandardButton showBox(QWidget* parent, MXVMessageBox::Icon icon, const QString& title,
                                        const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QMap<QMessageBox::StandardButton, QString>& buttonTexts = {},
                                        Qt::TextFormat format = Qt::PlainText);
    QMessageBox::StandardButton tell(MXVMessageBox::Icon icon, const QString& text);

    MXVDocument* m_document;
    QWidget* m_editor;
};
