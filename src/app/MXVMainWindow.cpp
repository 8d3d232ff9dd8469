/*
 * Builds the program's main window and handles start-up, closing and a few view and spell-check
 * commands. The constructor reads the stored lists and the cloud choice before setupUi, because
 * adjustActions depends on the cloud. It then builds the docks and dialogs, creates the document
 * with a new diary, and starts the once-a-second status bar update. Finally it disables every
 * command that has no handler slot. In closeEvent, closeDocument can veto the close before
 * anything is stored.
 */
#include "app/MXVMainWindow.h"

#include "ui_MXVMainWindow.h"

#include "app/MXVLanguageWidget.h"
#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "common/SettingsKeys.h"
#include "document/MXVAllEntryTableModel.h"
#include "document/MXVBackupConfigDialog.h"
#include "document/MXVDocument.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVSpellChecker.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVSpellCheckerTextEdit.h"
#include "export/MXVMailDialog.h"
#include "platform/SystemClock.h"
#include "platform/WindowPlatform.h"
#include "print/MXVPrintPreviewWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>

namespace {
// Actions of the form that no command stands behind; they keep the state the
// form gives them.
const char* const ActionsWithoutSlot[] = {
    "actionFilePrintSettings",
    "actionEntryExportPocketPCEntry",
    "actionEntryExportPocketPCCompanyList",
    "actionEntryImportPocketPCEntry",
    "actionEntryGotoNumber",
    "actionFileRecentPlaceholder",
    "actionSyncFilePlaceholder",
    "actionImportSettings",
    "actionSynchronisierte_Dateien",
};

// Matches the object name exactly and case-sensitively against ActionsWithoutSlot.
bool hasNoSlotByDesign(const QString& name)
{
    for (const char* action : ActionsWithoutSlot) {
        if (name == QLatin1String(action))
            return true;
    }
    return false;
}

// The Chinese program language has no spell checker.
constexpr int ChineseLanguage = 25;
} // namespace

const char* const MXVMainWindow::ToolBarStyleSheet = "background: rgb(255, 255, 255);";
const char* const MXVMainWindow::MenuStyleSheet =
    "QMenu {background-color: rgb(255, 255, 255);border: 1px solid black;padding: 1px 1px 1px 1px;}"
    "QMenu::item {background-color: transparent;border: 1px solid transparent;padding: 1px 25px 1px "
    "28px;border-radius: 0px;}"
    "QMenu::item:selected {background: rgba(177, 196, 225, 150);color: blue;border-color: rgba(177, 196, "
    "225, 255);}"
    "QMenu::indicator {width: 20px;height: 13px;}"
    "QMenu::separator {margin-left: 0px;margin-right: 0px;}";

MXVMainWindow::MXVMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), ui(std::make_unique<Ui::MXVMainWindowClass>())
{
    WindowPlatform::prepareApplication();

    CBtSettings settings;
    m_recentFiles = settings.value(QLatin1String(SettingsKeys::RecentFileList)).toStringList();
    loadAutoSyncFiles();
    loadManualSyncFiles();

    // The stored cloud defaults to NoCloud. An automatic list without a cloud is taken as Dropbox,
    // and that choice is stored at once.
    m_activeCloud = settings.value(QLatin1String(SettingsKeys::ActiveCloud), 0).toInt();
    if (m_activeCloud == NoCloud && !m_autoSyncFiles.isEmpty()) {
        m_activeCloud = Dropbox;
        settings.setValue(QLatin1String(SettingsKeys::ActiveCloud), m_activeCloud);
    }
    // For Google Drive with no stored folder, the folder is looked up once; an empty result leaves
    // the setting unset.
    if (m_activeCloud == GoogleDrive) {
        const QString folder = settings.value(QLatin1String(SettingsKeys::ActiveGDriveFolder)).toString();
        if (folder.isEmpty()) {
            QString found;
            readGoogleDriveSyncRoot(found);
            if (!found.isEmpty())
                settings.setValue(QLatin1String(SettingsKeys::ActiveGDriveFolder), found);
        }
    }

    // The form exists only from here on; adjustActions needs both its actions and the
    // m_activeCloud value set above.
    ui->setupUi(this);
    adjustActions();

    ui->mainToolBar->setStyleSheet(QLatin1String(ToolBarStyleSheet));
    // A global menu bar of the desktop would drop the style sheet and the form's geometry.
    ui->menuBar->setNativeMenuBar(false);
    ui->menuBar->setStyleSheet(QLatin1String(MenuStyleSheet));

    createEntryDocks();
    createPhotoPanels();
    createPreviewAndSearchDocks();
    createTipsWidgets();
    // The mail dialog must exist before createDocument, which connects the document's open and
    // close signals to it.
    m_languageWidget = new MXVLanguageWidget(this);
    m_mailDialog = new MXVMailDialog(this);
    createDocument();
    createProjectDataDialog();

    // Every start begins with a new document, once the document and its connections exist.
    newDocument(0);

    m_statusBarTimer = new QTimer(this);
    connect(m_statusBarTimer, &QTimer::timeout, this, &MXVMainWindow::updateStatusBar);
    // At 1000 ms, updateStatusBar runs once a second for the whole run.
    m_statusBarTimer->start(1000);

    updateRecentFileMenu();
    updateSyncFileMenu();

    // The calendar dock follows the report dates only when the document's all-entry model is an
    // MXVAllEntryTableModel and the date widget exists.
    if (auto* model = qobject_cast<MXVAllEntryTableModel*>(m_document->modelEntryAll());
        model && m_entryDateWidget)
        connectEntryDates(model);

    setSpellCheckingText();
    // With no stored language the system locale's language is used. A value of ChineseLanguage
    // hides both spell-check commands, while connectEditorSpellChecking still runs.
    const int language =
        settings.value(QLatin1String(SettingsKeys::Language), QLocale::system().language()).toInt();
    if (language == ChineseLanguage) {
        ui->actionStartSpellChecking->setVisible(false);
        ui->actionStartSpellCheckerDialog->setVisible(false);
    }
    connectEditorSpellChecking();

    updateCompleters();
    syncAllAutoSyncFiles();
    removeMissingManualSyncFiles();
    ui->widgetEntry->setSynchButtonVisible(false);

    // Runs last, so every action made above exists before the check.
    disableActionsWithoutCommand();
}

MXVMainWindow::~MXVMainWindow() = default;

void MXVMainWindow::adjustActions()
{
    ui->actionViewSaveRevertButtons->setEnabled(false);
    ui->actionViewSaveRevertButtons->setVisible(false);
    const bool googleDrive = m_activeCloud == GoogleDrive;
    ui->actionChangeGoogleDriveFolder->setVisible(googleDrive);
    ui->actionGoogleSyncShortHelpChangeFolder->setVisible(googleDrive);
    // Without a cloud the four cloud synchronisation commands are hidden. With another cloud they
    // keep the visibility the form gives them.
    if (m_activeCloud == NoCloud) {
        ui->actionStartCloudSync->setVisible(false);
        ui->actionStopCloudSync->setVisible(false);
        ui->actionSyncNewCloudFile->setVisible(false);
        ui->actionShowCloudSyncFiles->setVisible(false);
    }
    ui->actionBerichte_bearbeiten->setVisible(false);
}

void MXVMainWindow::createPreviewAndSearchDocks()
{
    const QDockWidget::DockWidgetFeatures features =
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;

    m_dockWidgetPreview = new QDockWidget(tr("Druck-Ansicht"), this);
    m_dockWidgetPreview->setFeatures(features);
    addDockWidget(Qt::LeftDockWidgetArea, m_dockWidgetPreview);
    // Both docks start floating and hidden until a command shows them.
    m_dockWidgetPreview->setFloating(true);
    m_dockWidgetPreview->hide();
    m_printPreviewWidget = new MXVPrintPreviewWidget(m_dockWidgetPreview);
    m_dockWidgetPreview->setWidget(m_printPreviewWidget);

    m_dockWidgetSearch = new QDockWidget(tr("Volltextsuche"), this);
    m_dockWidgetSearch->setFeatures(features);
    addDockWidget(Qt::LeftDockWidgetArea, m_dockWidgetSearch);
    m_dockWidgetSearch->setFloating(true);
    m_dockWidgetSearch->hide();
    // The search dock must exist before createSearchWidget fills it.
    createSearchWidget();
}

void MXVMainWindow::createDocument()
{
    m_document = new MXVDocument(this);
    connect(m_document, &MXVDocument::documentOpened, this, &MXVMainWindow::slotDocumentOpened);
    connect(m_document, &MXVDocument::documentClosed, this, &MXVMainWindow::slotDocumentClosed);
    connect(m_document, &MXVDocument::documentOpened, m_mailDialog, &MXVMailDialog::slotDocumentOpened);
    connect(m_document, &MXVDocument::documentClosed, m_mailDialog, &MXVMailDialog::slotDocumentClosed);
    connect(m_document, &MXVDocument::checkForSubmit, this, &MXVMainWindow::slotCheckForSubmit);
    connectDocumentToDocks();
    connectDocumentToEditor();
}

void MXVMainWindow::setSpellCheckingText()
{
    // Without a loaded spell checker the text offers to switch checking on.
    if (g_spellChecker && g_spellChecker->isActive())
        ui->actionStartSpellChecking->setText(tr("Rechtschreibprüfung aus"));
    else
        ui->actionStartSpellChecking->setText(tr("Rechtschreibprüfung ein"));
}

void MXVMainWindow::disableActionsWithoutCommand()
{
    const QMetaObject* meta = metaObject();
    // Only actions that are direct children of the window are checked, and names not starting with
    // "action" are skipped.
    const QList<QAction*> actions = findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    for (QAction* action : actions) {
        const QString name = action->objectName();
        if (!name.startsWith(QLatin1String("action")) || hasNoSlotByDesign(name))
            continue;
        // For example, an action named "actionViewToolbar" needs the slot
        // "on_actionViewToolbar_triggered()". The string must match the normalised signature that
        // indexOfSlot looks up.
        const QByteArray slot = "on_" + name.toLatin1() + "_triggered()";
        if (meta->indexOfSlot(slot.constData()) < 0)
            action->setEnabled(false);
    }
    // The album upload's command exists before it can send an album.
    if (!canUploadPhotoAlbum())
        ui->actionUploadPhotoAlbum->setEnabled(false);
}

bool MXVMainWindow::hasOpenDiary() const
{
    // False when there is no document object or it holds no valid diary.
    return m_document && m_document->isValid();
}

void MXVMainWindow::sleepMs(int milliseconds)
{
    SystemClock::sleepMs(milliseconds);
}

void MXVMainWindow::closeEvent(QCloseEvent* event)
{
    // A declined save question keeps the window open, and nothing below runs.
    if (!closeDocument(true)) {
        event->ignore();
        return;
    }

    CBtSettings settings;
    // Geometry and dock layout are stored with state version 0, only after the diary has closed.
    settings.setValue(QLatin1String(SettingsKeys::MainWindowGeometry), saveGeometry());
    settings.setValue(QLatin1String(SettingsKeys::MainWindowState), saveState(0));

    syncCompleterTexts();

    // The user may run the automatic synchronisation once more before the window goes; either
    // answer lets the close go on.
    const QStringList changed = getSyncFilesChangedSinceLastSync();
    if (!changed.isEmpty()) {
        QString text = tr("Für folgende Dateien liegen neue Versionen vor:\n\n");
        for (const QString& path : changed)
            text += path + QLatin1Char('\n');
        text += tr("\nAutomatische Synchronisation jetzt starten?\n");
        MXVMessageBox::Request request;
        request.icon = MXVMessageBox::Question;
        request.title = tr("Automatische Synchronisation");
        request.text = text;
        request.buttons = QMessageBox::Yes | QMessageBox::No;
        request.buttonTexts.insert(QMessageBox::Yes, tr("Automatische Synchronisation starten"));
        request.buttonTexts.insert(QMessageBox::No, tr("Abbrechen"));
        if (MXVMessageBox::show(this, request) == QMessageBox::Yes)
            syncAllAutoSyncFiles();
    }

    // The entry list dock is deleted here and both pointers are cleared, so the accessors return
    // null afterwards.
    delete m_dockWidgetEntryList;
    m_dockWidgetEntryList = nullptr;
    m_entryListWidget = nullptr;

    // The base handler accepts the event, so the window closes.
    QMainWindow::closeEvent(event);
}

void MXVMainWindow::on_actionViewStatusbar_triggered()
{
    // Toggles the status bar: a hidden one is shown and a visible one hidden.
    statusBar()->setVisible(statusBar()->isHidden());
}

void MXVMainWindow::on_actionViewToolbar_triggered()
{
    ui->mainToolBar->setVisible(ui->mainToolBar->isHidden());
}

void MXVMainWindow::on_actionNumberOfBackups_triggered()
{
    // Runs modally; the dialog lives only for this call.
    MXVBackupConfigDialog dialog(this);
    dialog.exec();
}

void MXVMainWindow::on_actionStartSpellChecking_triggered()
{
    if (!g_spellChecker) {
        // Nothing is stored when the checker is missing, and the command keeps offering to switch
        // checking on.
        MXVMessageBox::critical(this, tr("Fehler"), tr("Das Modul Rechtschreibprüfung ist nicht geladen!"));
        ui->actionStartSpellChecking->setText(tr("Rechtschreibprüfung ein"));
        return;
    }
    const bool active = !g_spellChecker->isActive();
    g_spellChecker->setActive(active);
    setSpellCheckingText();
    // The new state is stored, and every editor connected to the signal is asked to rehighlight.
    CBtSettings::writeValue(QLatin1String(SettingsKeys::SpellCheckerActive), active);
    emit rehighlightAllSpellCheckerWidgets();
}

void MXVMainWindow::on_actionStartSpellCheckerDialog_triggered()
{
    QWidget* focus = QApplication::focusWidget();
    // The completer edit is tried first, then the plain spell-check edit; any other focused widget
    // gets the notice instead.
    QObject* target = qobject_cast<MXVSpellCheckerCompleterTextEdit*>(focus);
    if (!target)
        target = qobject_cast<MXVSpellCheckerTextEdit*>(focus);
    if (!target) {
        MXVMessageBox::information(this, tr("Rechtschreibprüfung"),
                                   tr("keine Rechtschreibprüfung für das aktive Eingabefeld möglich!"));
        return;
    }
    // Only the focused edit runs its check.
    connect(this, SIGNAL(signal_startSpellCheckerDialog()), target, SLOT(slot_checkSpelling()));
    // With both objects in the same thread the slot runs inside emit. Disconnecting right
    // afterwards leaves the signal free for the next focused edit. String-based connect is used
    // because the target can be either edit type.
    emit signal_startSpellCheckerDialog();
    disconnect(this, SIGNAL(signal_startSpellCheckerDialog()), target, SLOT(slot_checkSpelling()));
}
