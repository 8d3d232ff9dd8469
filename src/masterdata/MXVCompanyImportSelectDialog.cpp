/*
 * Second import step: a table with one row per file column, where column 0 shows that column's
 * text in the browsed record and column 1 holds a box choosing the company field for it. Each box
 * reports wheel turns and focus loss back to the dialog. On focus loss the dialog moves a field
 * away from any other column that had it, recomputes which fields are taken and colours them blue
 * in every box's list. Import turns the boxes into a field-to-column map, then either appends
 * every record to one list or opens the per-record step for both lists.
 */
#include "masterdata/MXVCompanyImportSelectDialog.h"

#include "common/MXVMessageBox.h"
#include "common/WaitCursor.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/CompanyImportEnd.h"
#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"

#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <utility>

namespace {
const char* const StyleBlack = "QComboBox{color:black;}";
const char* const StyleBlue = "QComboBox{color:blue;}";
} // namespace

MXVCompanyImportSelectComboBox::MXVCompanyImportSelectComboBox(MXVCompanyImportSelectDialog* dialog,
                                                               QTableWidget* table)
    : QComboBox(nullptr), m_dialog(dialog), m_table(table)
{
}

// Forwarded after the base class has changed the index, so the dialog judges the newly shown item.
void MXVCompanyImportSelectComboBox::wheelEvent(QWheelEvent* event)
{
    QComboBox::wheelEvent(event);
    if (m_dialog)
        m_dialog->assignmentWheeled(this);
}

// Forwarded only while both the dialog and the table are set; forgetDialog clears the dialog
// pointer during teardown.
void MXVCompanyImportSelectComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (m_dialog && m_table)
        m_dialog->assignmentFocusLost(this);
}

MXVCompanyImportSelectDialog::MXVCompanyImportSelectDialog(MXVDocument* document,
                                                           CompanyImport::AddressRecords records,
                                                           int columnCount, int firstDataRow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_document(document),
      m_records(std::move(records)), m_columnCount(columnCount), m_firstDataRow(firstDataRow)
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_recordLabel = tr("Angezeigter Datensatz der Import-Datei: %1");
    // Matches the starting value TargetTrades of m_target.
    form.rbCompany2->setChecked(true);

    QTableWidget* table = form.twAssignTable;
    table->setRowCount(m_columnCount);
    table->setColumnCount(2);
    showRecord();
    // Item 0 leaves the column unassigned. Items 1 to 11 are the fields, one above their import
    // field numbers, so item 1 is field 0 and item 11 is field 10.
    const QStringList labels{tr("nicht zuordnen"), tr("Gewerk"), tr("Vorname"), tr("Nachname"),
                             tr("Firma"),          tr("Straße"), tr("PLZ"),     tr("Stadt"),
                             tr("Telefon"),        tr("Fax"),    tr("Handy"),   tr("E-Mail")};
    for (int row = 0; row < m_columnCount; ++row) {
        auto* box = new MXVCompanyImportSelectComboBox(this, table);
        box->addItems(labels);
        // The row lets the focus-loss rule tell this box apart from the other boxes holding the
        // same field.
        box->setProperty("row", row);
        // Editable with a read-only line, so an empty edit text can show a blank for index 0 while
        // the user still cannot type.
        box->setEditable(true);
        box->lineEdit()->setReadOnly(true);
        box->setMaxVisibleItems(12);
        box->setCurrentIndex(0);
        box->setEditText(QString());
        // The table takes ownership of the box, which is why the box was made without a parent.
        table->setCellWidget(row, 1, box);
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setHorizontalHeaderLabels({tr("Import-Datei"), tr("Firmenliste")});
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Keyed 1 to 11 like the box items. No field is taken at the start.
    for (int item = 1; item <= 11; ++item)
        m_fieldsInUse.insert(item, false);

    connect(form.pbFirstRecord, &QPushButton::clicked, this,
            &MXVCompanyImportSelectDialog::slot_pbFirstRecord_clicked);
    connect(form.pbNextRecord, &QPushButton::clicked, this,
            &MXVCompanyImportSelectDialog::slot_pbNextRecord_clicked);
    connect(form.pbPrevRecord, &QPushButton::clicked, this,
            &MXVCompanyImportSelectDialog::slot_pbPrevRecord_clicked);
    connect(form.pbCancel, &QPushButton::clicked, this, &MXVCompanyImportSelectDialog::slot_pbCancel_clicked);
    connect(form.pbImport, &QPushButton::clicked, this, &MXVCompanyImportSelectDialog::slot_pbImport_clicked);
    connect(form.rbCompany1, &QRadioButton::clicked, this,
            &MXVCompanyImportSelectDialog::slot_rbCompany1_clicked);
    connect(form.rbCompany2, &QRadioButton::clicked, this,
            &MXVCompanyImportSelectDialog::slot_rbCompany2_clicked);
    connect(form.rbAssignRecords, &QRadioButton::clicked, this,
            &MXVCompanyImportSelectDialog::slot_rbAssignRecords_clicked);
}

// Clears each box's back pointer. wheelEvent and focusOutEvent test it, so events that arrive
// while QWidget's destructor deletes the table call nothing on this object.
MXVCompanyImportSelectDialog::~MXVCompanyImportSelectDialog()
{
    // The boxes outlive this part of the dialog while its widgets are taken down.
    for (int row = 0; row < form.twAssignTable->rowCount(); ++row)
        if (auto* box = qobject_cast<MXVCompanyImportSelectComboBox*>(assignmentBox(row)))
            box->forgetDialog();
}

QComboBox* MXVCompanyImportSelectDialog::assignmentBox(int row) const
{
    return qobject_cast<QComboBox*>(form.twAssignTable->cellWidget(row, 1));
}

// Example: the box of row 3 on item 4 ("Nachname") gives the entry 3 -> 3. If two rows still share
// an item before a focus loss has separated them, insert keeps the later row.
QMap<int, int> MXVCompanyImportSelectDialog::fieldAssignment() const
{
    QMap<int, int> assignment;
    for (int row = 0; row < form.twAssignTable->rowCount(); ++row) {
        QComboBox* box = assignmentBox(row);
        const int item = box ? box->currentIndex() : 0;
        if (item > 0)
            assignment.insert(item - 1, row);
    }
    return assignment;
}

// Rebuilds column 0 from the record in m_displayedRecord; the label counts records from 1.
void MXVCompanyImportSelectDialog::showRecord()
{
    for (int row = 0; row < form.twAssignTable->rowCount(); ++row) {
        auto* item = new QTableWidgetItem(m_records.field(m_displayedRecord, row));
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        form.twAssignTable->setItem(row, 0, item);
    }
    form.lblActRowIdx->setText(m_recordLabel.arg(m_displayedRecord + 1));
}

void MXVCompanyImportSelectDialog::slot_pbFirstRecord_clicked()
{
    m_displayedRecord = 0;
    showRecord();
}

void MXVCompanyImportSelectDialog::slot_pbNextRecord_clicked()
{
    // Wraps around: with 5 records, next from record 4 goes back to 0.
    m_displayedRecord = m_displayedRecord + 1 >= m_records.size() ? 0 : m_displayedRecord + 1;
    showRecord();
}

void MXVCompanyImportSelectDialog::slot_pbPrevRecord_clicked()
{
    // Wraps the other way: from 0 to the last record. With no records it stays at 0.
    m_displayedRecord = m_displayedRecord <= 0 ? qMax(0, m_records.size() - 1) : m_displayedRecord - 1;
    showRecord();
}

void MXVCompanyImportSelectDialog::slot_pbCancel_clicked()
{
    reject();
}

// Item 1 is the type field, so its name follows the chosen list in every box. The button reads
// "Weiter" for both lists because another step follows.
void MXVCompanyImportSelectDialog::setTarget(int target, const QString& typeLabel, const QString& importText)
{
    m_target = target;
    for (int row = 0; row < form.twAssignTable->rowCount(); ++row)
        if (QComboBox* box = assignmentBox(row))
            box->setItemText(1, typeLabel);
    form.pbImport->setText(importText);
}

void MXVCompanyImportSelectDialog::slot_rbCompany1_clicked()
{
    setTarget(TargetPersons, tr("Typ"), tr("Importieren"));
}

void MXVCompanyImportSelectDialog::slot_rbCompany2_clicked()
{
    setTarget(TargetTrades, tr("Gewerk"), tr("Importieren"));
}

void MXVCompanyImportSelectDialog::slot_rbAssignRecords_clicked()
{
    setTarget(TargetBoth, tr("Typ/Gewerk"), tr("Weiter"));
}

// Runs only on focus loss, so between losses the marks reflect the boxes as they were at the last
// loss.
void MXVCompanyImportSelectDialog::recomputeFieldsInUse()
{
    for (int item = 1; item <= 11; ++item)
        m_fieldsInUse[item] = false;
    for (int row = 0; row < form.twAssignTable->rowCount(); ++row) {
        QComboBox* box = assignmentBox(row);
        if (box && box->currentIndex() > 0)
            m_fieldsInUse[box->currentIndex()] = true;
    }
}

// Marks the taken fields in each box's drop-down list; item 0 is never coloured.
void MXVCompanyImportSelectDialog::recolour()
{
    for (int row = 0; row < form.twAssignTable->rowCount(); ++row) {
        QComboBox* box = assignmentBox(row);
        if (!box)
            continue;
        for (int item = 1; item <= 11; ++item)
            box->setItemData(item, QColor(isFieldInUse(item) ? Qt::blue : Qt::black), Qt::ForegroundRole);
    }
}

// Example: row 2 picks item 6 ("PLZ") while row 4 has item 6 → row 4 goes back to 0 and shows a
// blank, so each field keeps one column.
void MXVCompanyImportSelectDialog::assignmentFocusLost(MXVCompanyImportSelectComboBox* box)
{
    const int item = box->currentIndex();
    if (item <= 0) {
        box->setEditText(QString());
    } else {
        const int ownRow = box->property("row").toInt();
        for (int row = 0; row < form.twAssignTable->rowCount(); ++row) {
            QComboBox* other = assignmentBox(row);
            if (row == ownRow || !other || other->currentIndex() != item)
                continue;
            other->setCurrentIndex(0);
            other->setEditText(QString());
        }
        // Once the duplicates are cleared, this box's field is its own, so the blue it may have
        // had from a wheel turn goes.
        box->setStyleSheet(QLatin1String(StyleBlack));
    }
    recomputeFieldsInUse();
    recolour();
}

// A wheel turn does not resolve duplicates. It only shows blue text when the item now selected was
// taken at the last recompute.
void MXVCompanyImportSelectDialog::assignmentWheeled(MXVCompanyImportSelectComboBox* box)
{
    box->setStyleSheet(QLatin1String(isFieldInUse(box->currentIndex()) ? StyleBlue : StyleBlack));
}

void MXVCompanyImportSelectDialog::slot_pbImport_clicked()
{
    const QMap<int, int> assignment = fieldAssignment();
    // With nothing assigned there is nothing to import, so the dialog stays open.
    if (assignment.isEmpty()) {
        MXVMessageBox::information(this, tr("fehlerhafte Zuordnung der Felder"),
                                   tr("Sie haben keine Felder der Firmenliste ausgewählt!"));
        return;
    }
    if (m_target != TargetBoth) {
        importIntoOneList();
        return;
    }
    MXVCompanyImportSelectRecordsDialog step(m_document, assignment, m_records, m_firstDataRow, this);
    const int result = step.exec();
    // Back from the per-record step returns here with the dialog still open and its assignment
    // unchanged. Otherwise this step ends with that step's result.
    if (step.isBackRequested())
        return;
    if (result == QDialog::Accepted)
        accept();
    else
        reject();
}

void MXVCompanyImportSelectDialog::importIntoOneList()
{
    const int target = m_target == TargetPersons ? CompanyImport::Persons : CompanyImport::Trades;
    // One target per record from the first data row on. Example: 50 records, first data row 1 → 49
    // entries, all on the chosen list.
    const int count = qMax(0, m_records.size() - qMax(0, m_firstDataRow));
    WaitCursorGuard waitCursor;
    const CompanyImport::Outcome outcome = CompanyImport::appendAddressRecords(
        m_document, fieldAssignment(), m_records, m_firstDataRow, QVector<int>(count, target));
    waitCursor.stop();
    CompanyImport::endImportDialog(this, outcome, QStringLiteral("MXVCompanyImportSelectDialog"), __LINE__,
                                   tr("Import von Adressen"), QString());
}
