/*
 * Decides, by the kind of each column, which editor a table cell gets, how the cell's value goes
 * into that editor and how the edited value goes back to the table model, and paints the kinds
 * that need their own form. createEditor hands most kinds to createKindEditor; setEditorData and
 * setModelData switch on the same kinds, and some writes go through helpers that also update
 * linked deficiency, photo or equipment records. eventFilter and finishEditing refuse texts that
 * cannot be stored, move Tab between cells, and keep the document field open while its boxes run.
 * Two file-wide globals hold a deficiency description refused as a duplicate, so that Escape can
 * bring it back.
 */
#include "entry/MXVItemDelegate.h"

#include "common/MXVMessageBox.h"
#include "document/MXVDocument.h"
#include "document/MXVGlobals.h"
#include "document/MXVMainWindowInterface.h"
#include "document/MXVSqlTableModel.h"
#include "entry/CBtCompanyComboBox.h"
#include "entry/MXVCellValues.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterLineEdit.h"
#include "entry/MXVDateEdit.h"
#include "entry/MXVFileLineEdit.h"
#include "entry/MXVSpellCheckerCompleterTextEdit.h"
#include "entry/MXVTextEditComboBox.h"
#include "entry/MXVTimeEdit.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QTableView>
#include <QThread>

#include <limits>

// The description a deficiency had before it was refused as a duplicate; empty while no refusal is
// pending. setDeficiencyDescription sets it on the first refusal, Escape in eventFilter restores
// and clears it, and a valid or empty description clears it too.
QString g_deficiencyDescriptionBackup;
// The table the backup belongs to; as a QPointer it turns null if that model is deleted, and
// Escape then only drops the backup.
QPointer<MXVSqlTableModel> g_deficiencyDescriptionModel;

using namespace MXVCellValues;

namespace {

// The time field shows what the cell held, to the minute: leaving it so
// changes nothing (a time stored with seconds keeps them).
bool showsStoredTime(MXVTimeEdit* edit, const QVariant& stored)
{
    const QTime old = stored.toTime();
    // An empty field matches a cell with no time or with 00:00, so leaving a midnight cell empty
    // writes nothing.
    if (edit->text().isEmpty())
        return !old.isValid() || (old.hour() == 0 && old.minute() == 0);
    const QTime shown = edit->timeOrNull();
    // Seconds are ignored: 08:30:15 stored and 08:30 shown count as the same time.
    return shown.isValid() && old.isValid() && shown.hour() == old.hour() && shown.minute() == old.minute();
}

// Whether Tab (back: Shift+Tab) in the table cell that editor edits has
// another visible cell to go to, in reading order.
bool hasCellToTabTo(const QWidget* editor, bool back)
{
    // The editor sits in the view's viewport, so the view is its grandparent; for an editor
    // outside a table view the answer is true.
    const auto* view = editor->parentWidget()
                           ? qobject_cast<const QTableView*>(editor->parentWidget()->parentWidget())
                           : nullptr;
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    // With no current cell there is nothing to check, and the caller moves on as usual.
    if (!current.isValid())
        return true;
    const int step = back ? -1 : 1;
    const QHeaderView* columns = view->horizontalHeader();
    // First the cells after (or before) the current one in the same row, in visual order, so moved
    // and hidden columns count as the user sees them.
    for (int visual = columns->visualIndex(current.column()) + step; visual >= 0 && visual < columns->count();
         visual += step)
        if (!view->isColumnHidden(columns->logicalIndex(visual)))
            return true;
    const QHeaderView* rows = view->verticalHeader();
    // Then any visible row further down (or up) also gives a cell to go to.
    for (int visual = rows->visualIndex(current.row()) + step; visual >= 0 && visual < rows->count();
         visual += step)
        if (!view->isRowHidden(rows->logicalIndex(visual)))
            return true;
    return false;
}

// The date field shows what the cell held.
bool showsStoredDate(MXVDateEdit* edit, const QVariant& stored)
{
    const QDate old = stored.toDate();
    // An empty field matches only a cell without a valid date.
    if (edit->text().isEmpty())
        return !old.isValid();
    return edit->dateOrNull() == old;
}

// Marks the fields whose text is judged when the cell is left: the
// hours:minutes field of an operating time or downtime cell, and the time
// field of a time recording's from or to cell.
const char* const kJudgedOnLeaving = "judgedOnLeaving";

// The text cannot be stored: no hours and minutes, or no time.
bool isRefusedText(const QLineEdit* field)
{
    // A time field judges its text with holdsTime; every other field goes by its validator. With
    // the hours:minutes pattern "8" is refused, while an empty text passes because the whole group
    // is optional.
    if (const auto* time = qobject_cast<const MXVTimeEdit*>(field))
        return !time->holdsTime();
    return !field->hasAcceptableInput();
}

// Field names of the rows read and written below.
const QString kDescription = QStringLiteral("description");
const QString kEntryId = QStringLiteral("entry_id");
const QString kId = QStringLiteral("id");
const QString kImageCount = QStringLiteral("image_cnt");

int panelEntryId()
{
    // The entry whose deficiencies the photo panel uses; 0 while there is no main window.
    return g_mainWindow ? g_mainWindow->deficiencyPhotoPanelEntryId() : 0;
}

void showInvalidValue()
{
    MXVMessageBox::warning(nullptr, MXVItemDelegate::tr("Warnung"),
                           MXVItemDelegate::tr("Sie haben eine ungültigen Wert eingegeben."));
}

QVariant nullLike(QVariant::Type type)
{
    // A null variant of that type, so that the model gets an empty value of the column's type
    // rather than an invalid variant.
    return QVariant(type);
}

void fillMidlight(QPainter* painter, const QStyleOptionViewItem& option)
{
    // Greys the cell as not editable.
    painter->fillRect(option.rect, option.palette.brush(QPalette::Midlight));
}

QPalette::ColorGroup colorGroup(const QStyleOptionViewItem& option)
{
    // The palette group as the style picks it: disabled, else normal in the active window and
    // inactive otherwise.
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

QColor textColor(const QStyleOptionViewItem& option)
{
    return option.palette.color(colorGroup(option), (option.state & QStyle::State_Selected)
                                                        ? QPalette::HighlightedText
                                                        : QPalette::Text);
}

// The cell drawn by the style, without its text.
void drawWithoutText(QPainter* painter, QStyleOptionViewItem opt)
{
    // Background, selection and focus frame are drawn without text; the caller then draws its own
    // text into textRect.
    opt.text.clear();
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QRect textRect(const QStyleOptionViewItem& opt)
{
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
}
} // namespace

MXVItemDelegate::MXVItemDelegate(int registerIndex, QObject* parent)
    : MXVItemDelegateBase(registerIndex, parent)
{
    // The backup is shared by the whole file: creating a delegate drops any refusal still pending
    // from another one.
    g_deficiencyDescriptionBackup.clear();
    g_deficiencyDescriptionModel = nullptr;
}

bool MXVItemDelegate::isCompanyKind(int kind)
{
    // The kinds edited with the company combo box; setEditorData and setModelData test this before
    // any other kind.
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 17:
    case KindPhotoFirm:
    case KindDeficiencyFirm:
        return true;
    default:
        return false;
    }
}

bool MXVItemDelegate::isTextKind(int kind)
{
    // The kinds edited with the spell-checking text editor; their text is stored with blanks
    // collapsed.
    return kind == 6 || kind == 7 || kind == 12 || (kind >= 18 && kind <= 25) || kind == 36 || kind == 37;
}

bool MXVItemDelegate::isLineKind(int kind)
{
    // The kinds whose line field text is stored as it stands and then added to the field's
    // suggestions.
    return kind == 5 || (kind >= 8 && kind <= 11) || (kind >= 26 && kind <= 30) || kind == 33 || kind == 34 ||
           kind == 45 || kind == 46;
}

MXVSqlTableModel* MXVItemDelegate::tableModelOf(const QModelIndex& index, QModelIndex* sourceIndex)
{
    // Walks down any chain of proxies to the innermost model, mapping the index at each step; the
    // result is null when that model is not an MXVSqlTableModel, while sourceIndex still gets the
    // innermost index.
    QModelIndex current = index;
    const QAbstractItemModel* model = index.model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        current = proxy->mapToSource(current);
        model = proxy->sourceModel();
    }
    if (sourceIndex)
        *sourceIndex = current;
    return qobject_cast<MXVSqlTableModel*>(const_cast<QAbstractItemModel*>(model));
}

// --- editors -------------------------------------------------------------------

QWidget* MXVItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    // Kind 0 or no SQL table below the proxies leads to Qt's standard editor.
    const int kind = columnKind(index.column());
    MXVSqlTableModel* table = tableModelOf(index);
    if (kind != 0 && table) {
        // While editing is not allowed only the two document kinds still get an editor; every
        // other cell stays closed.
        if (!isEditingAllowed() && kind != KindDocument && kind != KindDocumentReadOnly)
            return nullptr;
        // Kinds 1 to 55 other than the check box get their own editor; the check box kind and the
        // rest fall through.
        if (kind >= 1 && kind <= 55 && kind != KindCheckBox)
            return createKindEditor(kind, parent, option, index);
    }
    // The standard editor; when it is a line field on an SQL table it gets the column's
    // suggestions.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && table) {
        // The completer belongs to its field; the field does not take it over by itself.
        line->setCompleter(new MXVCompleter(pageIndex(), table->tableName(), table->modelType(),
                                            table->fieldNameAt(index.column()), index.column(), line));
    }
    return editor;
}

QWidget* MXVItemDelegate::createKindEditor(int kind, QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QModelIndex source;
    MXVSqlTableModel* table = tableModelOf(index, &source);
    // The section name, model type and column header are handed to each completer made below.
    const QString section = table->objectName();
    const int typeCode = table->modelType();
    const QString header = table->headerData(source.column(), Qt::Horizontal, Qt::DisplayRole).toString();

    if (isCompanyKind(kind)) {
        auto* box = new CBtCompanyComboBox(parent);
        box->setKind(kind);
        box->setDocument(table->document());
        // The slot run on a choice differs by kind: kind 1 and kind 17 have their own, every other
        // company kind takes the company slot.
        if (kind == 1)
            connect(box, QOverload<int>::of(&QComboBox::activated), box,
                    &CBtCompanyComboBox::slot_selectedPersonChanged);
        else if (kind == 17)
            connect(box, QOverload<int>::of(&QComboBox::activated), box,
                    &CBtCompanyComboBox::slot_selectedEntryChanged);
        else
            connect(box, QOverload<int>::of(&QComboBox::activated), box,
                    &CBtCompanyComboBox::slot_selectedCompanyChanged);
        // The box's clear signal empties its edit text.
        connect(box, &CBtCompanyComboBox::clear, box, &QComboBox::clearEditText);
        box->setFrame(false);
        box->setFocusPolicy(Qt::StrongFocus);
        box->fill();
        return box;
    }
    if (isTextKind(kind) || kind == KindDeficiencyDescription) {
        auto* edit = new MXVSpellCheckerCompleterTextEdit(parent);
        edit->setModel(table);
        // The editor gets the source index, not the proxy's, for its own reads of the SQL table.
        edit->setModelIndex(source);
        edit->setKind(kind);
        edit->setCompleter(new MXVCompleter(pageIndex(), section, typeCode, header, source.column(), edit));
        // The string-based connection is made only when the main window has that signal, so
        // connect never runs against a missing one.
        if (g_mainWindowWidget &&
            g_mainWindowWidget->metaObject()->indexOfSignal("rehighlightAllSpellCheckerWidgets()") >= 0)
            connect(g_mainWindowWidget, SIGNAL(rehighlightAllSpellCheckerWidgets()), edit,
                    SLOT(slot_rehighlight()));
        if (kind == KindDeficiencyDescription) {
            edit->setFieldName(table->fieldNameAt(source.column()));
            // A refused duplicate description reopens this cell through the view; queued, so that
            // the edit in progress can close first.
            if (QAbstractItemView* v = view())
                connect(edit, &MXVSpellCheckerCompleterTextEdit::openEditor, v,
                        QOverload<const QModelIndex&>::of(&QAbstractItemView::edit), Qt::QueuedConnection);
        }
        return edit;
    }
    switch (kind) {
    case KindDate:
    case KindProgressDate: {
        auto* edit = new MXVDateEdit(parent);
        edit->setFrame(false);
        edit->setFocusPolicy(Qt::StrongFocus);
        return edit;
    }
    case KindTime:
    case KindTimeOrNull:
    case KindRecordingTime:
    case KindEquipmentEntry:
    case KindEquipmentExit: {
        auto* edit = new MXVTimeEdit(parent);
        edit->setFrame(false);
        edit->setFocusPolicy(Qt::StrongFocus);
        if (kind == KindRecordingTime) {
            // The hours follow these times: a time the user did not type must never be stored.
            edit->setJudgedOnLeaving(true);
            // The property lets eventFilter and finishEditing find the field whatever its class.
            edit->setProperty(kJudgedOnLeaving, true);
        }
        return edit;
    }
    case KindPersonCount:
    case KindBreaks: {
        auto* spin = new QSpinBox(parent);
        spin->setFrame(false);
        spin->setFocusPolicy(Qt::StrongFocus);
        // No upper bound but int's; a 0 is later stored as null by setModelData.
        spin->setRange(0, std::numeric_limits<int>::max());
        if (kind == KindBreaks) {
            spin->setSingleStep(5);
            spin->setSuffix(tr(" min"));
            spin->setAlignment(Qt::AlignRight);
            // Breaks go in steps of 5 minutes, and a typed value out of range is moved to the
            // nearest allowed one instead of being reverted.
            spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        }
        return spin;
    }
    case KindCheckBoxColumn:
    case KindImageCount:
        // No editor: these cells are not edited in place.
        return nullptr;
    case KindDocument: {
        // Writable only while editing is allowed; the row's entry id and record id tell the field
        // which document record it writes.
        auto* field = new MXVFileLineEdit(parent, !isEditingAllowed());
        field->setRecord(table->document(), table->dataByRow(source.row(), kEntryId, Qt::EditRole).toInt(),
                         table->tableName(), table->dataByRow(source.row(), kId, Qt::EditRole).toInt());
        return field;
    }
    case KindDocumentReadOnly:
        // No record is set: this field only shows the text.
        return new MXVFileLineEdit(parent, true);
    case KindPhotoDeficiency: {
        // The picker explains itself on the first rows of the table.
        const bool help = table->dataByRow(source.row(), QStringLiteral("pos"), Qt::EditRole).toInt() < 6;
        auto* picker = new MXVTextEditComboBox(parent, help);
        picker->setFocusPolicy(Qt::StrongFocus);
        if (MXVDocument* document = table->document()) {
            // All rows of the panel entry's deficiencies are fetched first, so that none past the
            // loaded part is left out; each non-empty description is listed with its id as item
            // data.
            if (MXVSqlTableModel* deficiencies = document->modelEntryDfcy(panelEntryId())) {
                deficiencies->fetchAll();
                for (int row = 0; row < deficiencies->rowCount(); ++row) {
                    const QString description =
                        deficiencies->dataByRow(row, kDescription, Qt::EditRole).toString();
                    if (!description.isEmpty())
                        picker->addItem(description, deficiencies->dataByRow(row, kId, Qt::EditRole).toInt());
                }
            }
        }
        return picker;
    }
    case KindReadOnlyText: {
        auto* line = new QLineEdit(parent);
        line->setFocusPolicy(Qt::StrongFocus);
        line->setReadOnly(true);
        return line;
    }
    case KindQuantity:
    case KindQuantityReadOnly:
    case KindHours: {
        auto* line = new QLineEdit(parent);
        // Non-negative numbers with at most two decimals.
        line->setValidator(new QDoubleValidator(0, std::numeric_limits<double>::max(), 2, line));
        line->setAlignment(Qt::AlignRight);
        line->setReadOnly(kind == KindQuantityReadOnly);
        return line;
    }
    case KindOperatingTime:
    case KindDowntime: {
        auto* line = new QLineEdit(parent);
        line->setAlignment(Qt::AlignCenter);
        // hours:minutes with any count of hours and minutes 00 to 59, or empty; "8" or "8:6" is
        // only intermediate and is refused when the cell is left.
        line->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("(?:[0-9]+:[0-5][0-9])?")), line));
        line->setProperty(kJudgedOnLeaving, true);
        return line;
    }
    default:
        break;
    }
    // Every other kind: a one-line field with its suggestion list.
    auto* line = new MXVCompleterLineEdit(parent);
    // The section with that title takes register index 1 for its suggestions; every other section
    // the delegate's page.
    const int regIdx = section == tr("Bau-Besetzung") ? 1 : pageIndex();
    line->setCompleter(new MXVCompleter(regIdx, section, typeCode, header, source.column(), line));
    Q_UNUSED(option)
    return line;
}

void MXVItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int kind = columnKind(index.column());
    const QVariant value = index.data(Qt::EditRole);

    if (isCompanyKind(kind)) {
        if (auto* box = qobject_cast<CBtCompanyComboBox*>(editor))
            box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly));
        return;
    }
    if (kind == KindCheckBox) {
        // A check box kind whose editor is no QCheckBox goes on to the tests below.
        if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            check->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
    if (isLineKind(kind)) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(value.toString());
            return;
        }
    }
    if (isTextKind(kind) || kind == KindDeficiencyDescription) {
        // An empty cell is stored as one blank; it opens empty, so that what
        // is typed into it is stored without that blank.
        if (auto* edit = qobject_cast<QTextEdit*>(editor)) {
            // Blanks are collapsed before the text is shown, so the shown text may differ from the
            // stored one in spacing.
            const QString shown = collapseBlanks(value.toString());
            edit->setPlainText(shown == QLatin1String(" ") ? QString() : shown);
        }
        return;
    }
    switch (kind) {
    case KindDate:
    case KindProgressDate:
        if (auto* edit = qobject_cast<MXVDateEdit*>(editor))
            edit->setDate(value.toDate());
        return;
    case KindTime:
    case KindTimeOrNull:
    case KindRecordingTime:
    case KindEquipmentEntry:
    case KindEquipmentExit:
        if (auto* edit = qobject_cast<MXVTimeEdit*>(editor))
            edit->setTime(value.toTime());
        return;
    case KindQuantity:
    case KindQuantityReadOnly:
    case KindHours:
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(quantityText(value));
        return;
    case KindBreaks:
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // A null or non-numeric cell leaves the spin box empty instead of showing 0.
            bool ok = false;
            const int minutes = value.toInt(&ok);
            if (value.isNull() || !ok)
                spin->clear();
            else
                spin->setValue(minutes);
        }
        return;
    case KindOperatingTime:
    case KindDowntime:
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(minutesText(value));
        return;
    case KindPhotoDeficiency:
        if (auto* picker = qobject_cast<MXVTextEditComboBox*>(editor))
            picker->setCurrentId(value.toInt());
        return;
    default:
        break;
    }
    // Every other kind: Qt's standard transfer through the editor's user property.
    QStyledItemDelegate::setEditorData(editor, index);
}

void MXVItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const int kind = columnKind(index.column());
    QModelIndex source;
    MXVSqlTableModel* table = tableModelOf(index, &source);

    if (isCompanyKind(kind)) {
        if (auto* box = qobject_cast<CBtCompanyComboBox*>(editor))
            setCompanyData(box, model, index, kind);
        return;
    }
    if (kind == KindCheckBox) {
        if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            model->setData(index, check->checkState() == Qt::Checked, Qt::EditRole);
            return;
        }
    }
    if (isTextKind(kind)) {
        if (auto* edit = qobject_cast<MXVCompleterTextEdit*>(editor)) {
            // Both the edited and the stored text go through collapseBlanks, so a difference that
            // it removes is no change.
            const QString text = collapseBlanks(edit->toPlainText());
            // A cell left as it was shown changes nothing.
            if (text == collapseBlanks(index.data(Qt::EditRole).toString()))
                return;
            model->setData(index, text, Qt::EditRole);
            if (MXVCompleter* completer = edit->completer())
                completer->appendEntry(text);
        }
        return;
    }
    if (kind == KindDeficiencyDescription) {
        if (auto* edit = qobject_cast<MXVSpellCheckerCompleterTextEdit*>(editor))
            setDeficiencyDescription(edit, model, index);
        return;
    }
    if (isLineKind(kind)) {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The text is stored as typed; the suggestions are reached either as the line's own
            // MXVCompleter or through an MXVCompleterLineEdit's completer, the first one found
            // gets the text.
            model->setData(index, line->text(), Qt::EditRole);
            if (auto* completer = qobject_cast<MXVCompleter*>(line->completer()))
                completer->appendEntry(line->text());
            else if (auto* field = qobject_cast<MXVCompleterLineEdit*>(line); field && field->completer())
                field->completer()->appendEntry(line->text());
        }
        return;
    }
    switch (kind) {
    case KindDate:
    case KindProgressDate:
        if (auto* edit = qobject_cast<MXVDateEdit*>(editor)) {
            // Leaving the field as shown writes nothing.
            if (showsStoredDate(edit, index.data(Qt::EditRole)))
                return;
            // KindDate always takes date(); the progress date takes dateOrNull, so that an empty
            // field there stores a null date.
            const QDate date = kind == KindDate ? edit->date() : edit->dateOrNull();
            model->setData(index, date.isValid() ? QVariant(date) : nullLike(QVariant::Date), Qt::EditRole);
        }
        return;
    case KindTime:
    case KindTimeOrNull:
        if (auto* edit = qobject_cast<MXVTimeEdit*>(editor)) {
            if (showsStoredTime(edit, index.data(Qt::EditRole)))
                return;
            // KindTime always takes time(); KindTimeOrNull takes timeOrNull, so that an empty
            // field stores a null time.
            const QTime time = kind == KindTime ? edit->time() : edit->timeOrNull();
            model->setData(index, time.isValid() ? QVariant(time) : nullLike(QVariant::Time), Qt::EditRole);
        }
        return;
    case KindRecordingTime:
        if (auto* edit = qobject_cast<MXVTimeEdit*>(editor)) {
            if (!edit->holdsTime()) {
                // A text that is no time is never stored; handed over without
                // the cell being left, it is told as when left.
                warnRefused(edit);
                return;
            }
            if (showsStoredTime(edit, index.data(Qt::EditRole)))
                return;
            // The signal is left out only when the cell had no time and still has none; its flag
            // tells whether the time was cleared. For example 08:00 emptied stores a null time and
            // signals with true.
            const bool oldInvalid = !index.data(Qt::EditRole).toTime().isValid();
            const QTime time = edit->timeOrNull();
            model->setData(index, time.isValid() ? QVariant(time) : nullLike(QVariant::Time), Qt::EditRole);
            if (!(oldInvalid && !time.isValid()))
                emit const_cast<MXVItemDelegate*>(this)->timeRecordingTimeChangedByUser(index,
                                                                                        !time.isValid());
        }
        return;
    case KindEquipmentEntry:
    case KindEquipmentExit:
        // Entry and exit times go through setEquipmentTime with the table row, and only when the
        // field shows a time other than the cell's.
        if (auto* edit = qobject_cast<MXVTimeEdit*>(editor);
            edit && table && !showsStoredTime(edit, index.data(Qt::EditRole)))
            setEquipmentTime(table, source.row(), kind == KindEquipmentEntry, edit->timeOrNull());
        return;
    case KindOperatingTime:
    case KindDowntime:
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && table) {
            int minutes = 0;
            // An invalid text warns and leaves the cell as it was; otherwise the minutes go to
            // setEquipmentMinutes with the column's field name and whether the column is operating
            // time.
            if (parseMinutes(line->text(), &minutes) == Parse::Invalid) {
                showInvalidValue();
                return;
            }
            setEquipmentMinutes(table, source.row(), table->fieldNameAt(source.column()), minutes,
                                kind == KindOperatingTime);
        }
        return;
    case KindQuantity:
    case KindQuantityReadOnly:
    case KindHours:
        setNumberData(editor, model, index, kind);
        return;
    case KindBreaks:
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            // interpretText takes a typed but not yet accepted number into value(); 0 minutes is
            // stored as null, and the signal is sent with false whether or not the value changed.
            spin->interpretText();
            const int minutes = spin->value();
            model->setData(index, minutes != 0 ? QVariant(minutes) : nullLike(QVariant::Int), Qt::EditRole);
            emit const_cast<MXVItemDelegate*>(this)->timeRecordingTimeChangedByUser(index, false);
        }
        return;
    case KindDocument:
        if (auto* field = qobject_cast<MXVFileLineEdit*>(editor); field && table && table->document()) {
            // Only an attach or a removal writes the shown name, and it is stored at once.
            if (field->changeMarker() != MXVFileLineEdit::NoChange) {
                // The table is submitted at once after the name is written, as the field's attach
                // or removal has already written the document record.
                model->setData(index, field->text(), Qt::EditRole);
                // The marker is reset, so a second commit of the same editor writes nothing.
                field->setChangeMarker(MXVFileLineEdit::NoChange);
                table->submitAllAndFetch();
            }
        }
        return;
    case KindPhotoDeficiency:
        if (auto* picker = qobject_cast<MXVTextEditComboBox*>(editor); picker && table) {
            MXVDocument* document = table->document();
            const int entryId = panelEntryId();
            // The photo row is linked to the picked deficiency through DeficiencyLinks; a negative
            // result resets the picker to no choice.
            const int written = DeficiencyLinks::assignPhoto(
                document, entryId, document ? document->modelEntryDfcy(entryId) : nullptr, table,
                source.row(), picker->currentId(), picker->text());
            if (written < 0)
                picker->setCurrentId(-1);
        }
        return;
    case KindCompanyText:
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && table && table->document()) {
            // A changed company text marks the company lists as edited; the value itself is stored
            // by the standard path below, hence break and not return.
            if (line->text() != index.data(Qt::EditRole).toString())
                table->document()->setCompanyListsEdited(true);
        }
        break;
    default:
        break;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void MXVItemDelegate::setCompanyData(CBtCompanyComboBox* box, QAbstractItemModel* model,
                                     const QModelIndex& index, int kind) const
{
    const int current = box->currentIndex();
    if (current <= 0)
        return; // "Neu..." or nothing chosen
    const QVariant chosen = box->itemData(current, Qt::UserRole);
    // The id comes from the item's user-role data.
    const int companyId = chosen.toInt();
    QModelIndex source;
    MXVSqlTableModel* table = tableModelOf(index, &source);
    // The linked deficiency or photo records are told only when the id really changes; the chosen
    // value is written in every case that gets this far.
    if (table && companyId != index.data(Qt::EditRole).toInt()) {
        MXVDocument* document = table->document();
        if (kind == KindPhotoFirm && document) {
            DeficiencyLinks::photoCompanyChanged(document->modelEntryDfcy(panelEntryId()), table,
                                                 source.row(), companyId);
        } else if (kind == KindDeficiencyFirm && document) {
            // The deficiency's photos are found by the row's entry id, then told the deficiency id
            // and its new company.
            const int entryId = table->dataByRow(source.row(), kEntryId, Qt::EditRole).toInt();
            DeficiencyLinks::deficiencyCompanyChanged(
                document->modelEntryPhoto2(entryId),
                table->dataByRow(source.row(), kId, Qt::EditRole).toInt(), companyId);
        }
    }
    model->setData(index, chosen, Qt::EditRole);
}

void MXVItemDelegate::setDeficiencyDescription(MXVSpellCheckerCompleterTextEdit* editor,
                                               QAbstractItemModel* model, const QModelIndex& index) const
{
    QModelIndex source;
    MXVSqlTableModel* table = tableModelOf(index, &source);
    const QString plain = editor->toPlainText();
    const QString text = collapseBlanks(plain);
    const QString old = index.data(Qt::EditRole).toString();
    // A description left as it was shown changes nothing.
    if (text == collapseBlanks(old) && g_deficiencyDescriptionBackup.isEmpty())
        return;

    if (!text.trimmed().isEmpty()) {
        bool duplicate = false;
        // The search runs only when the raw text differs from the stored one or a refusal is
        // pending; every row is fetched and compared on the raw text, the edited row itself
        // excluded.
        if (table && (old != plain || !g_deficiencyDescriptionBackup.isEmpty())) {
            table->fetchAll();
            for (int row = 0; row < table->rowCount() && !duplicate; ++row)
                duplicate = row != source.row() && table->dataByRow(row, kDescription, Qt::EditRole) == plain;
        }
        if (duplicate) {
            MXVMessageBox::warning(editor, tr("Mängeltabelle"),
                                   tr("Es existiert bereits ein Mangel mit dieser Beschreibung.\n"
                                      "Bitte ändern Sie die Beschreibung."));
            // Only the first refusal in a row keeps the old description; later ones keep that same
            // backup.
            if (g_deficiencyDescriptionBackup.isEmpty()) {
                g_deficiencyDescriptionBackup = old;
                g_deficiencyDescriptionModel = table;
            }
            // The duplicate is still stored below; the reopened editor lets the user change it,
            // and Escape there brings back the backup.
            emit editor->openEditor(index);
        } else {
            g_deficiencyDescriptionBackup.clear();
            g_deficiencyDescriptionModel = nullptr;
        }
    } else {
        // A description that had text and is now empty unlinks its photos through DeficiencyLinks.
        if (!old.trimmed().isEmpty() && table && table->document()) {
            // The description was erased: its photos no longer show this deficiency.
            const int entryId = table->dataByRow(source.row(), kEntryId, Qt::EditRole).toInt();
            if (MXVSqlTableModel* photos = table->document()->modelEntryPhoto2(entryId))
                DeficiencyLinks::deficiencyErased(table, source.row(), photos);
        }
        g_deficiencyDescriptionBackup.clear();
        g_deficiencyDescriptionModel = nullptr;
    }
    // Every path that gets here stores the collapsed text, a duplicate included, and adds it to
    // the suggestions.
    model->setData(index, text, Qt::EditRole);
    if (MXVCompleter* completer = editor->completer())
        completer->appendEntry(text);
}

void MXVItemDelegate::setNumberData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index,
                                    int kind) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    double number = 0;
    // An invalid text warns and stores nothing.
    const Parse parsed = parseQuantity(line->text(), &number);
    if (parsed == Parse::Invalid) {
        showInvalidValue();
        return;
    }
    // Old and new value are read in the same locale, so that leaving the cell
    // untouched never counts as a change of the hours.
    const QVariant old = index.data(Qt::EditRole);
    const double oldNumber = old.isNull() ? 0 : old.toDouble();
    // Adding 1 lets qFuzzyCompare handle zero: 0 and 0 compare equal, 0 and 1.5 do not; only the
    // hours kind is compared and signalled.
    const bool changed = kind == KindHours && !qFuzzyCompare(1 + oldNumber, 1 + number);
    // An empty text stores a null double.
    model->setData(index, parsed == Parse::Empty ? nullLike(QVariant::Double) : QVariant(number),
                   Qt::EditRole);
    if (changed)
        emit const_cast<MXVItemDelegate*>(this)->hoursChangedByUser(index);
}

void MXVItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    const int kind = columnKind(index.column());
    if (isTextKind(kind) || kind == KindDeficiencyDescription) {
        const QRect cell = option.rect;
        // A text editor grows down to four cell heights, at most 100 pixels: a 22-pixel row gives
        // 88, a 30-pixel row 100.
        QRect rect(cell.topLeft(), QSize(cell.width(), qMin(4 * cell.height(), 100)));
        if (const QWidget* viewport = editor->parentWidget()) {
            // It is then cut to the viewport's height less 2, its right edge is pulled in to the
            // viewport, and it is moved up when it would reach below it.
            rect.setHeight(qMin(rect.height(), viewport->height() - 2));
            if (rect.right() > viewport->width() - 1)
                rect.setRight(viewport->width() - 1);
            if (rect.bottom() > viewport->height() - 1)
                rect.moveBottom(viewport->height() - 1);
        }
        editor->setGeometry(rect);
        return;
    }
    if (kind == KindPhotoDeficiency) {
        if (auto* picker = qobject_cast<MXVTextEditComboBox*>(editor)) {
            // The picker is a window of its own; it takes the cell's place in the view's coordinates.
            const QSize size(option.rect.width(), qMin(4 * option.rect.height(), 100));
            picker->setGeometry(QRect(option.rect.topLeft(), size));
            picker->resizeParts(size.width(), size.height());
            return;
        }
    }
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

QSize MXVItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return QStyledItemDelegate::sizeHint(option, index);
}

bool MXVItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                  const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QString MXVItemDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Doubles are shown with two decimals in the default locale, not in the locale passed in: 3.5
    // shows as "3,50" when the default is German.
    if (value.type() == QVariant::Double)
        return QLocale().toString(value.toDouble(), 'f', 2);
    return QStyledItemDelegate::displayText(value, locale);
}

// --- events --------------------------------------------------------------------

bool MXVItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    // While the document field runs one of its boxes, focus changes must not close it.
    if (auto* field = qobject_cast<MXVFileLineEdit*>(object); field && field->isBusy())
        return event->type() == QEvent::Paint ? QStyledItemDelegate::eventFilter(object, event) : false;
    // Only the fields marked in createKindEditor are judged here.
    if (auto* line = qobject_cast<QLineEdit*>(object); line && line->property(kJudgedOnLeaving).toBool()) {
        // While its warning is open the field keeps its events; the edit ends after the warning.
        if (line == m_refusedField)
            return false;
        // A refused Tab or Return is consumed; a FocusOut is still passed on to the field after
        // the warning.
        if (refuseOnLeaving(line, event))
            return event->type() != QEvent::FocusOut;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<QTextEdit*>(object)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return makes a new line in a text cell instead of committing it.
        if (key->key() == Qt::Key_Return)
            return false;
        auto* edit = qobject_cast<MXVSpellCheckerCompleterTextEdit*>(object);
        // Only the description editor of the progress table while a duplicate refusal is pending.
        if (edit && !g_deficiencyDescriptionBackup.isEmpty() && edit->model() &&
            edit->model()->tableName() == QLatin1String("entry_progress") &&
            edit->fieldName() == kDescription) {
            if (key->key() == Qt::Key_Escape) {
                // Back to the description the deficiency had before the duplicate.
                if (g_deficiencyDescriptionModel)
                    g_deficiencyDescriptionModel->setData(edit->modelIndex(), g_deficiencyDescriptionBackup,
                                                          Qt::EditRole);
                // Escape then goes on to the base filter, which ends the edit.
                g_deficiencyDescriptionBackup.clear();
                g_deficiencyDescriptionModel = nullptr;
            } else if (key->key() == Qt::Key_Tab) {
                // Tab is consumed, so the refused description cannot be left by it.
                return true;
            }
        }
        // Tab and Shift+Tab end the edit and go to the next or previous cell,
        // as in every other cell; a text editor would take them as text.
        // With no cell to go to, the edit just ends: the view would open the same cell again.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            auto* editor = static_cast<QWidget*>(object);
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // Committed before closing, so the cell keeps the text even when there is no cell to
            // move to.
            emit commitData(editor);
            if (!hasCellToTabTo(editor, back))
                emit closeEditor(editor, NoHint);
            else
                emit closeEditor(editor, back ? EditPreviousItem : EditNextItem);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && qobject_cast<CBtCompanyComboBox*>(object)) {
        // Give the box's popup and the company dialog time to settle before the commit.
        if (g_mainWindow)
            g_mainWindow->sleepMs(500);
        else
            QThread::msleep(500);
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool MXVItemDelegate::finishEditing(QWidget* editor)
{
    // The document field's box is still open: the edit ends when the box has answered.
    if (auto* field = qobject_cast<MXVFileLineEdit*>(editor); field && field->isBusy())
        return false;
    // As on leaving: a text that cannot be stored is refused with a warning.
    if (auto* line = qobject_cast<QLineEdit*>(editor);
        line && line->property(kJudgedOnLeaving).toBool() && isRefusedText(line)) {
        // The warning opens a modal box during which the field may be deleted; the QPointer tells
        // whether closeEditor can still be sent. true tells the caller that the edit is handled.
        const QPointer<QLineEdit> alive(line);
        warnRefused(line);
        if (alive)
            emit closeEditor(line, NoHint);
        return true;
    }
    // Every other editor ends as the base class ends it.
    return MXVItemDelegateBase::finishEditing(editor);
}

// The framework keeps a field with a half-typed value ("8") open on Tab and
// Return, so that the next keys run on in it ("81:30"), and closes it without
// a word when the focus goes elsewhere; a field without a validator would be
// stored whatever it holds. Instead the user is told, the edit ends without
// storing (the cell keeps its value), and Tab and Shift+Tab still go on to
// the next or previous cell.
bool MXVItemDelegate::refuseOnLeaving(QLineEdit* field, QEvent* event)
{
    // A text that can be stored passes every event on unchanged.
    if (!isRefusedText(field))
        return false;
    // Without a cell to go to the edit just ends in place.
    EndEditHint hint = NoHint;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            if (hasCellToTabTo(field, back))
                hint = back ? EditPreviousItem : EditNextItem;
        } else if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) {
            // Every other key goes on to the field as typing.
            return false;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // As the framework's filter: the focus has left the field for good.
        if (field->isActiveWindow() && QApplication::focusWidget() == field)
            return false;
        // The focus on a child of the field, such as its popup, counts as still inside.
        for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == field)
                return false;
    } else {
        // Any other event passes unchanged.
        return false;
    }
    const QPointer<QLineEdit> alive(field);
    warnRefused(field);
    if (alive)
        emit closeEditor(field, hint);
    return true;
}

void MXVItemDelegate::warnRefused(QLineEdit* field) const
{
    // m_refusedField marks the field while the modal warning runs, so that eventFilter passes its
    // events on instead of refusing a second time.
    m_refusedField = field;
    showInvalidValue();
    m_refusedField = nullptr;
}

// --- painting ------------------------------------------------------------------

void MXVItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const int kind = columnKind(index.column());
    // paintDate returns false for a language it has no format for; the cell then goes on to the
    // standard painting below.
    if ((kind == KindDate || kind == KindProgressDate) && paintDate(painter, option, index))
        return;
    if (kind == KindOperatingTime || kind == KindDowntime) {
        paintMinutes(painter, option, index);
        return;
    }
    if (kind == KindTime) {
        const QTime time = index.data(Qt::EditRole).toTime();
        // A time of 00:00 is drawn as an empty cell in the base colour only.
        if (time.isValid() && time.hour() == 0 && time.minute() == 0) {
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
            return;
        }
    }
    if (kind == KindImageCount) {
        if (!isEditingAllowed())
            fillMidlight(painter, option);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With no images the cell gets background only, without number or icon.
        if (index.data(Qt::EditRole).toInt() == 0) {
            opt.text.clear();
            opt.icon = QIcon();
            opt.features &= ~QStyleOptionViewItem::HasDecoration;
            drawWithoutText(painter, opt);
            return;
        }
        // The count stands at the top centre with a 12-pixel icon to its right.
        opt.displayAlignment = Qt::AlignTop | Qt::AlignHCenter;
        opt.decorationPosition = QStyleOptionViewItem::Right;
        opt.decorationSize = QSize(12, 12);
        const QWidget* widget = opt.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    QModelIndex source;
    MXVSqlTableModel* table = tableModelOf(index, &source);
    // Rows of the entry table are greyed when locked and otherwise painted normally, whatever the
    // column's kind.
    if (table && table->tableName() == QLatin1String("entry")) {
        if (table->dataByRow(source.row(), QStringLiteral("locked"), Qt::EditRole).toInt() == 1)
            fillMidlight(painter, option);
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    if (!isEditingAllowed() || kind == KindCheckBoxColumn || kind == KindDocumentReadOnly)
        fillMidlight(painter, option);
    // Text kinds other than 12, the photo deficiency and the description draw their text from the
    // top left of the cell.
    if ((isTextKind(kind) && kind != 12) || kind == KindPhotoDeficiency ||
        kind == KindDeficiencyDescription) {
        paintTextTopLeft(painter, option, index);
        return;
    }
    if (kind == KindBreaks) {
        QStyleOptionViewItem opt = option;
        opt.displayAlignment = Qt::AlignTop | Qt::AlignRight;
        QStyledItemDelegate::paint(painter, opt, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

bool MXVItemDelegate::paintDate(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QString format;
    // The format follows the default locale's language: a date of 5 March 2024 shows as
    // "05.03.2024" in German and "2024-03-05" in Chinese.
    switch (QLocale().language()) {
    case QLocale::Spanish:
        format = QStringLiteral("dd/MM/yyyy");
        break;
    case QLocale::German:
    case QLocale::French:
    case QLocale::Ukrainian:
        format = QStringLiteral("dd.MM.yyyy");
        break;
    case QLocale::Chinese:
        format = QStringLiteral("yyyy-MM-dd");
        break;
    default:
        return false; // the standard painting in the locale's own form
    }
    if (!isEditingAllowed())
        fillMidlight(painter, option);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawWithoutText(painter, opt);
    const QDate date = index.data(Qt::EditRole).toDate();
    painter->save();
    painter->setPen(textColor(opt));
    painter->drawText(textRect(opt), int(opt.displayAlignment),
                      date.isValid() ? date.toString(format) : QString());
    painter->restore();
    return true;
}

void MXVItemDelegate::paintMinutes(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const int minutes = index.data(Qt::EditRole).toInt();
    // An empty text shows the grey "hh:mm" placeholder while editing is allowed and nothing
    // otherwise.
    QString text = signedMinutesText(minutes);
    const bool placeholder = text.isEmpty() && isEditingAllowed();
    if (placeholder)
        text = QStringLiteral("hh:mm");
    if (!isEditingAllowed())
        fillMidlight(painter, option);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    drawWithoutText(painter, opt);
    painter->save();
    painter->setPen(placeholder ? opt.palette.color(colorGroup(opt), QPalette::Light) : textColor(opt));
    painter->drawText(textRect(opt), Qt::AlignCenter, text);
    painter->restore();
}

void MXVItemDelegate::paintTextTopLeft(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is taken from the prepared option; drawWithoutText clears only its own copy.
    const QString text = opt.text;
    drawWithoutText(painter, opt);
    painter->save();
    painter->setPen(textColor(opt));
    painter->setFont(opt.font);
    // Clipped to the cell, so a long text does not spill into the rows below.
    painter->setClipRect(opt.rect);
    painter->drawText(textRect(opt), Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}
