/*
 * Edits the completer lists kept in the settings, one list per table and field under the language
 * group. loadCompleters reads them into CompleterInfo records. CompleterModel shows one row per
 * record with its enable box, sorted by tab index through the proxy, and choosing a row shows that
 * record's values in the list view through a CompleterStringListModel. Edits only set modified
 * flags; Ok writes just the flagged lists, while Cancel, Escape and closing ask first. runFor
 * saves the fields' completers before the dialog and rebuilds them after an accepted run.
 */
#include "entry/CompleterEditor.h"

#include "ui_CompleterEditor.h"

#include "common/CBtSettings.h"
#include "common/MXVMessageBox.h"
#include "document/MXVMainWindowInterface.h"
#include "entry/MXVCompleter.h"
#include "entry/MXVCompleterLineEdit.h"
#include "entry/MXVEntryWidget.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTextEdit>

namespace {

const QString GeometryGroup = QStringLiteral("Geometries/CompleterEditor");
// Geometry stored under another version number is ignored on opening, so raising this number drops
// layouts saved for an older dialog.
constexpr int GeometryVersion = 3;

// The settings path of one list: the language group, then the table, then the field.
QString fieldGroupPath(const CompleterInfo* list)
{
    return completerLanguageGroup() + QLatin1Char('/') + list->table + QLatin1Char('/') + list->field;
}

} // namespace

// --- CompleterStringListModel -------------------------------------------------------

CompleterStringListModel::CompleterStringListModel(const QStringList& values, QObject* parent)
    : QStringListModel(values, parent)
{
    // Any text edit marks the list modified, and that includes the placeholder that sl_addItem
    // writes.
    connect(this, &QAbstractItemModel::dataChanged, this, &CompleterStringListModel::sl_dataChanged);
    // A drag to another place moves rows without changing any text.
    connect(this, &QAbstractItemModel::rowsMoved, this, &CompleterStringListModel::sl_dataChanged);
}

// Drops are refused on the values themselves and only taken between them, so a drag reorders the
// list.
Qt::ItemFlags CompleterStringListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QStringListModel::flags(index);
    if (index.isValid())
        flags &= ~Qt::ItemIsDropEnabled;
    return flags;
}

void CompleterStringListModel::sl_dataChanged()
{
    modified = true;
}

// --- CompleterModel ------------------------------------------------------------------

CompleterModel::CompleterModel(const QList<CompleterInfo*>& lists, QObject* parent)
    : QAbstractTableModel(parent), m_lists(lists)
{
}

int CompleterModel::rowCount(const QModelIndex& parent) const
{
    // A flat table with one row per list in the order of m_lists; the proxy does the sorting.
    return parent.isValid() ? 0 : m_lists.size();
}

int CompleterModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CompleterModel::data(const QModelIndex& index, int role) const
{
    const CompleterInfo* info = list(index.row());
    if (!info)
        return QVariant();
    // SortRole answers for any column with the tab index, so the proxy orders rows by tab rather
    // than by title.
    if (role == SortRole)
        return info->regIdx;
    if (index.column() == 0 && role == Qt::DisplayRole) {
        const QString tab = MXVEntryWidget::tabTitle(info->regIdx);
        // A simple list is titled by tab and table only, since its field name is always "simple".
        if (info->simple)
            return QStringLiteral("%1 - %2").arg(tab, info->table);
        return QStringLiteral("%1 - %2 - %3").arg(tab, info->table, info->field);
    }
    if (index.column() == 1 && role == Qt::CheckStateRole)
        return info->enabled ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool CompleterModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Q_UNUSED(role)
    CompleterInfo* info = list(index.row());
    // Only column 1 can change; the new flag also marks the list modified for writeChangedLists.
    if (!info || index.column() != 1)
        return false;
    // A check state arrives as 0 or 2, a plain flag as a bool.
    info->enabled = value.userType() == QMetaType::Bool ? value.toBool() : value.toInt() != Qt::Unchecked;
    info->modified = true;
    emit dataChanged(index, index);
    return true;
}

QVariant CompleterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Feld");
    if (section == 1)
        return tr("Aktiv");
    return QVariant();
}

Qt::ItemFlags CompleterModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void CompleterModel::setAllEnabled(bool enabled)
{
    // Only lists whose flag actually changes are marked and signalled, so switching to the current
    // state leaves askDiscardChanges quiet.
    for (int row = 0; row < m_lists.size(); ++row) {
        CompleterInfo* info = m_lists.at(row);
        if (info->enabled == enabled)
            continue;
        info->enabled = enabled;
        info->modified = true;
        const QModelIndex changed = index(row, 1);
        emit dataChanged(changed, changed);
    }
}

// --- CompleterDelegate ---------------------------------------------------------------

QWidget* CompleterDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    Q_UNUSED(option)
    Q_UNUSED(index)
    auto* editor = new QTextEdit(parent);
    // A multi-line editor, so a value may hold line breaks (see eventFilter).
    editor->setAcceptRichText(false);
    return editor;
}

void CompleterDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* text = qobject_cast<QTextEdit*>(editor);
    if (!text)
        return;
    text->setPlainText(index.data(Qt::EditRole).toString());
    // The text starts selected, so typing replaces the placeholder that sl_addItem wrote.
    text->selectAll();
}

void CompleterDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    if (auto* text = qobject_cast<QTextEdit*>(editor))
        model->setData(index, text->toPlainText(), Qt::EditRole);
}

void CompleterDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    Q_UNUSED(index)
    QRect rect = option.rect;
    // The editor is clipped to the visible viewport and given at least 24 pixels of height, so a
    // long value near the edge does not spill past the list.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
        const QRect viewport = view->viewport()->rect();
        rect.setRight(qMin(rect.right(), viewport.right()));
        rect.setBottom(qMin(rect.bottom(), viewport.bottom()));
    }
    if (rect.height() < 24)
        rect.setHeight(24);
    editor->setGeometry(rect);
}

bool CompleterDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return breaks the line inside the text; Enter on the keypad commits.
        if (key->key() == Qt::Key_Return)
            return false;
        if (key->key() == Qt::Key_Enter) {
            // Commit comes before close, so the typed text reaches the model before the editor
            // goes away.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QItemDelegate::eventFilter(object, event);
}

// --- CompleterEditor -----------------------------------------------------------------

CompleterEditor::CompleterEditor(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::CompleterEditorClass>())
{
    ui->setupUi(this);
    // The item buttons start disabled; sl_updateButtons enables them once a list is shown.
    ui->tb_addItem->setEnabled(false);
    ui->tb_deleteItem->setEnabled(false);
    ui->tb_deleteAllItems->setEnabled(false);
    connect(ui->tb_addItem, &QToolButton::clicked, this, &CompleterEditor::sl_addItem);
    connect(ui->tb_deleteItem, &QToolButton::clicked, this, &CompleterEditor::sl_deleteItem);
    connect(ui->tb_deleteAllItems, &QToolButton::clicked, this, &CompleterEditor::sl_deleteAllItems);
    connect(ui->tb_resetDefaults, &QToolButton::clicked, this, &CompleterEditor::sl_resetToDefaults);
    // Both buttons share one slot, which tells them apart by sender.
    connect(ui->tb_allCompletersOn, &QToolButton::clicked, this, &CompleterEditor::sl_toggleAll);
    connect(ui->tb_allCompletersOff, &QToolButton::clicked, this, &CompleterEditor::sl_toggleAll);

    // A first opening (no geometry of this layout stored) only keeps the
    // default size; the lists stay as they are.
    CBtSettings settings;
    settings.beginGroup(GeometryGroup);
    if (settings.value(QStringLiteral("Version")).toInt() == GeometryVersion) {
        restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
        ui->tvFields->verticalHeader()->restoreState(
            settings.value(QStringLiteral("HeaderFieldsV")).toByteArray());
    }
    settings.endGroup();

    loadCompleters();
    // The delegate is set on the view once; the models change under it as lists are chosen.
    ui->lvValues->setItemDelegate(new CompleterDelegate(this));
    ui->lvValues->setResizeMode(QListView::Adjust);
}

CompleterEditor::~CompleterEditor()
{
    // Geometry and row heights are stored whenever the dialog is destroyed, however it was closed.
    CBtSettings settings;
    settings.beginGroup(GeometryGroup);
    settings.setValue(QStringLiteral("Version"), GeometryVersion);
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("HeaderFieldsV"), ui->tvFields->verticalHeader()->saveState());
    settings.endGroup();
}

bool CompleterEditor::runFor(QWidget* mainWindow)
{
    const QList<MXVCompleter*> before =
        mainWindow ? mainWindow->findChildren<MXVCompleter*>() : QList<MXVCompleter*>();
    // The editor reads the lists as the fields have them now.
    for (MXVCompleter* completer : before)
        completer->saveToSettings(true);
    CompleterEditor editor(mainWindow);
    // On cancel nothing is rebuilt; the fields keep their own lists.
    if (editor.exec() != QDialog::Accepted)
        return false;
    // After Ok, every line edit under the main window rebuilds its completer, and then every
    // completer reloads.
    if (mainWindow) {
        for (MXVCompleterLineEdit* edit : mainWindow->findChildren<MXVCompleterLineEdit*>())
            edit->rebuildCompleter();
        for (MXVCompleter* completer : mainWindow->findChildren<MXVCompleter*>())
            completer->reload();
    }
    return true;
}

void CompleterEditor::loadCompleters()
{
    // The main window refreshes its completers before the settings are read.
    if (g_mainWindow)
        g_mainWindow->updateCompleters();

    // The views drop their models before the old proxy, model and lists are deleted, so no view
    // points at freed objects; each values model goes with m_model, its parent. This also runs
    // again after a reset.
    ui->lvValues->setModel(nullptr);
    ui->tvFields->setModel(nullptr);
    delete m_proxy;
    m_proxy = nullptr;
    delete m_model;
    m_model = nullptr;
    qDeleteAll(m_lists);
    m_lists.clear();

    CBtSettings settings;
    settings.beginGroup(completerLanguageGroup());
    const QStringList tables = settings.childGroups();
    // Each table group holds one group per field. A field's enabled flag defaults to true and its
    // tab index to 0, and blank or whitespace-only values are dropped on load.
    for (const QString& table : tables) {
        settings.beginGroup(table);
        const QStringList fields = settings.childGroups();
        for (const QString& field : fields) {
            settings.beginGroup(field);
            auto* info = new CompleterInfo(this);
            info->table = table;
            info->field = field;
            info->regIdx = settings.value(QStringLiteral("regIdx"), 0).toInt();
            info->enabled = settings.value(QStringLiteral("enabled"), true).toBool();
            info->simple = field == QLatin1String("simple");
            settings.endGroup();
            for (const QString& value : readCompleterValues(fieldGroupPath(info))) {
                if (!value.simplified().isEmpty())
                    info->values << value;
            }
            m_lists << info;
        }
        settings.endGroup();
    }
    settings.endGroup();

    m_model = new CompleterModel(m_lists, this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSortRole(CompleterModel::SortRole);
    m_proxy->setSourceModel(m_model);
    ui->tvFields->setModel(m_proxy);
    ui->tvFields->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tvFields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->tvFields->resizeColumnToContents(1);
    // Sorting by column 0 uses SortRole, so the rows follow tab order.
    m_proxy->sort(0, Qt::AscendingOrder);
    // Every list's title whole: the titles of one table's lists differ only
    // at their end.
    QTableView* fields = ui->tvFields;
    // Column 0 is Interactive for a moment so that resizeColumnToContents can measure the titles.
    // Back on Stretch, that width becomes part of the table's minimum, together with the check
    // column, the header, the scroll bar and the frames.
    fields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    fields->resizeColumnToContents(0);
    const int titles = fields->columnWidth(0);
    fields->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const int header =
        fields->verticalHeader()->isHidden() ? 0 : fields->verticalHeader()->sizeHint().width();
    fields->setMinimumWidth(titles + fields->columnWidth(1) + header +
                            fields->verticalScrollBar()->sizeHint().width() + 2 * fields->frameWidth());
    // Connected again after each load, because setting a new model gives the view a new selection
    // model.
    connect(ui->tvFields->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CompleterEditor::sl_activateFieldsForTable);
}

CompleterStringListModel* CompleterEditor::shownValues() const
{
    return qobject_cast<CompleterStringListModel*>(ui->lvValues->model());
}

void CompleterEditor::sl_activateFieldsForTable(const QModelIndex& current)
{
    // The proxy row is mapped to the model row; an invalid index gives no list and an empty value
    // view.
    CompleterInfo* info = m_model ? m_model->list(m_proxy->mapToSource(current).row()) : nullptr;
    if (!info) {
        ui->lvValues->setModel(nullptr);
        sl_updateButtons();
        return;
    }
    // A list's values model is made once, on its first selection, and then kept, so edits survive
    // switching to another list and back; lists never selected have no model and count as
    // unchanged.
    if (!info->valuesModel)
        info->valuesModel = new CompleterStringListModel(info->values, m_model);
    ui->lvValues->setModel(info->valuesModel);
    // UniqueConnection keeps the slot connected only once when this runs again for the same
    // selection model.
    connect(ui->lvValues->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CompleterEditor::sl_updateButtons, Qt::UniqueConnection);
    sl_updateButtons();
}

void CompleterEditor::sl_updateButtons()
{
    const bool hasModel = shownValues() != nullptr;
    // Deleting needs a current value, while adding only needs a shown list; delete-all is also
    // tied to a current value.
    const bool hasCurrent = hasModel && ui->lvValues->currentIndex().isValid();
    ui->tb_addItem->setEnabled(hasModel);
    ui->tb_deleteItem->setEnabled(hasCurrent);
    ui->tb_deleteAllItems->setEnabled(hasCurrent);
}

void CompleterEditor::sl_addItem()
{
    CompleterStringListModel* values = shownValues();
    if (!values)
        return;
    const QModelIndex current = ui->lvValues->currentIndex();
    // The new value goes just below the current one, or at the end when none is current, and opens
    // straight in the editor with a placeholder text.
    const int row = current.isValid() ? current.row() + 1 : values->rowCount();
    values->insertRows(row, 1);
    const QModelIndex added = values->index(row);
    values->setData(added, tr("<Neuer Eintrag>"), Qt::EditRole);
    ui->lvValues->setCurrentIndex(added);
    ui->lvValues->edit(added);
    values->modified = true;
}

void CompleterEditor::sl_deleteItem()
{
    CompleterStringListModel* values = shownValues();
    const QModelIndex current = ui->lvValues->currentIndex();
    if (!values || !current.isValid())
        return;
    values->removeRows(current.row(), 1);
    // Removing rows emits no dataChanged, so the list is marked modified here.
    values->modified = true;
    sl_updateButtons();
}

void CompleterEditor::sl_deleteAllItems()
{
    CompleterStringListModel* values = shownValues();
    if (!values)
        return;
    values->removeRows(0, values->rowCount());
    values->modified = true;
    sl_updateButtons();
}

void CompleterEditor::sl_toggleAll()
{
    // tb_allCompletersOn switches every list on; any other sender switches them all off.
    if (m_model)
        m_model->setAllEnabled(sender() == ui->tb_allCompletersOn);
}

void CompleterEditor::sl_resetToDefaults()
{
    if (MXVMessageBox::question(nullptr, tr("Alle Completer zurücksetzen"),
                                tr("Alle Completer werden auf den Auslieferungszustand zurückgesetzt.\nAlle "
                                   "eingegebenen Textvorschläge werden dabei gelöscht!"),
                                QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // After confirmation the defaults are written and the lists are reloaded from the settings;
    // the old lists, with any unsaved edits, are deleted.
    writeCompleterDefaults(false);
    loadCompleters();
    sl_updateButtons();
}

void CompleterEditor::writeChangedLists()
{
    // Only lists with a changed flag or changed values are written. Each write stamps updateTime,
    // and either change raises g_completerTextsChanged.
    for (CompleterInfo* info : qAsConst(m_lists)) {
        const bool valuesChanged = info->valuesModel && info->valuesModel->modified;
        if (!info->modified && !valuesChanged)
            continue;
        const QString group = fieldGroupPath(info);
        CBtSettings::writeValue(group + QStringLiteral("/updateTime"),
                                QDateTime::currentDateTime().toString(Qt::TextDate));
        if (info->modified) {
            CBtSettings::writeValue(group + QStringLiteral("/enabled"), info->enabled);
            g_completerTextsChanged = true;
        }
        if (valuesChanged) {
            // info->values takes the edited list, so it matches what is written.
            info->values = info->valuesModel->stringList();
            writeCompleterValues(group, info->values);
            g_completerTextsChanged = true;
        }
    }
}

void CompleterEditor::on_pushButtonOk_clicked()
{
    // A text still open in its editor counts as typed.
    if (QWidget* editor = ui->lvValues->indexWidget(ui->lvValues->currentIndex()))
        ui->lvValues->itemDelegate()->setModelData(editor, ui->lvValues->model(),
                                                   ui->lvValues->currentIndex());
    writeChangedLists();
    if (g_mainWindow)
        g_mainWindow->updateCompleters();
    accept();
}

void CompleterEditor::on_pushButtonCancel_clicked()
{
    // Cancel and Escape both ask first when something changed; declining keeps the dialog open.
    if (askDiscardChanges())
        reject();
}

void CompleterEditor::closeEvent(QCloseEvent* event)
{
    // The close button asks as well; ignoring the event keeps the dialog open.
    if (askDiscardChanges())
        event->accept();
    else
        event->ignore();
}

void CompleterEditor::keyPressEvent(QKeyEvent* event)
{
    // Only Escape without modifiers goes through the question; other keys get the dialog's usual
    // handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        on_pushButtonCancel_clicked();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CompleterEditor::askDiscardChanges()
{
    bool changed = false;
    // A changed flag or a values model marked modified counts as a change; lists never selected
    // have no values model.
    for (const CompleterInfo* info : qAsConst(m_lists))
        changed = changed || info->modified || (info->valuesModel && info->valuesModel->modified);
    if (!changed)
        return true;
    return MXVMessageBox::question(this, tr("Änderungen verwerfen"),
                                   tr("Sollen die Änderungen verworfen werden?"),
                                   QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Ok;
}
