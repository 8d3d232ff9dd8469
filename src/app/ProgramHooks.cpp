#include "app/ProgramHooks.h"

#include "document/MXVGlobals.h"
#include "document/MXVSqlTableModel.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVRichTextEdit.h"
#include "entry/MXVRichTextEditDialog.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"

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
} // namespace

void installProgramHooks()
{
    MXVSpellCheckerCompleterTextEdit::setLargeEditorOpener(&openLargeEditor);
}
