#include "app/ProgramHooks.h"

#include "app/MXVMainWindow.h"
#include "app/SettingsExchangeFile.h"
#include "app/Startup.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CBtCompanyComboBox.h"
#include "entry/DeficiencyPhotoPanel.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVEntryWidget.h"
#include "entry/MXVItemDelegate.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVRichTextEditDialog.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "masterdata/MXVCompanyDialog.h"
#include "media/EntryPhotoType.h"
#include "media/MXVAudioPlayer.h"
#include "media/MXVAudioRecordDialog.h"
#include "media/MXVImageEditorWidget.h"
#include "media/MXVImageManagerWidget.h"
#include "media/MXVSketchSizeDialog.h"
#include "print/lists/CBtMangelListeDialog.h"
#include "script/MXVScriptEnv.h"
#include "script/album/MXVPhotoAlbumUploadDialog.h"

namespace {
// The large-editor button of a report text opens the enlarged rich-text editor
// on the field's cell; its editor gets a suggestion list of the same settings.
void openLargeEditor(MXVSpellCheckerCompleterTextEdit* field)
{
    if (!field)
        return;
    QWidget* parent = g_mainWindowWidget ? g_mainWindowWidget : field->window();
    MXVRichTextEditDialog dialog(field->model(), field->fieldName(), field->modelIndex(), field->kind(),
                                 parent);
    if (const MXVCompleter* source = field->completer()) {
        dialog.richTextEdit()->setCompleter(new MXVCompleter(
            source->regIdx(), source->table(), source->tableID(), source->field(), source->columnID()));
    }
    dialog.exec();
}

// "Neu..." in a company cell asks for the new person or firm.
CBtCompanyComboBox::DialogResult runCompanyDialog(QWidget* parent, int mode)
{
    MXVCompanyDialog dialog(mode, parent);
    CBtCompanyComboBox::DialogResult result;
    result.accepted = dialog.exec() == QDialog::Accepted;
    if (result.accepted) {
        result.company = dialog.getCompany();
        result.lastname = dialog.getLastname();
        result.type = dialog.getType();
        result.category = dialog.getCategory();
    }
    return result;
}
// A new sketch is drawn on a white picture of the size the user set.
int runSketchEditor(QWidget* parent, MXVDocument* document, int entryId, int photoType)
{
    QPixmap blank(MXVSketchSizeDialog::newSketchSize());
    blank.fill(Qt::white);
    MXVImageEditorWidget editor(document, -1, entryId, blank, photoType, parent);
    if (editor.exec() != QDialog::Accepted)
        return -1;
    return editor.getNewImageId();
}

// The photos of a report's deficiencies in a panel of their own for one run.
void runDeficiencyPhotoPanel(QWidget* parent, MXVDocument* document, int entryId, const QString& title)
{
    MXVImageManagerWidget panel(PhotoDeficiency, parent);
    panel.setWindowTitle(title);
    panel.slotDocumentOpened(document);
    panel.setEntry(PhotoDeficiency, entryId);
    panel.exec();
}
} // namespace

void installProgramHooks()
{
    MXVSpellCheckerCompleterTextEdit::setLargeEditorOpener(&openLargeEditor);
    CBtCompanyComboBox::setCompanyDialogRunner(&runCompanyDialog);
    MXVSqlTableModel::setDelegateFactory(
        [](int pageIndex, QObject* parent) { return new MXVItemDelegate(pageIndex, parent); });
    // Saving a diary leaves a copy of all settings beside the backups.
    MXVDocument::setSettingsBackupWriter([](const QString& path) { return writeSettingsExchangeFile(path); });
    MXVEntryWidget::setListPrintOpener(&CBtMangelListeDialog::run);
    MXVEntryWidget::setSketchEditorRunner(&runSketchEditor);
    DeficiencyPhotoPanel::setRunner(&runDeficiencyPhotoPanel);
    MXVEntryWidget::setDictationDialogs({&MXVAudioRecordDialog::run, &MXVAudioPlayer::run});
    // The editor's synchronisation button runs the main window's synchronisation.
    MXVEntryWidget::setSynchronisationRunner([] {
        if (auto* window = qobject_cast<MXVMainWindow*>(g_mainWindowWidget))
            window->synchroniseFromEditor();
    });
    // Scripts run from the program's "Scripts" folder.
    MXVScriptEnv::setScriptFolder(Startup::programPath(QStringLiteral("../Scripts")));
    // The photo server's access data are looked for beside the program.
    MXVPhotoAlbumUploadDialog::setProgramFolder(Startup::programPath(QStringLiteral(".")));
}
