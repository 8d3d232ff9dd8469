/*
 * Third import step, used when the records go to both lists: the user picks, record by record,
 * whether each goes to persons, to trades or nowhere. The table is a model over the records from
 * the first data row on, showing the assigned file columns behind a target column. Combo boxes for
 * the targets exist only for rows that have come into view, and m_targets holds the target of
 * every row that has no box yet. Import merges the boxes with m_targets and appends; Back rejects
 * but flags that the previous step should stay open.
 */
#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"

#include "common/WaitCursor.h"
#include "masterdata/AddressRecordsModel.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/CompanyImportEnd.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <utility>

namespace {
const char* const AddressIcon = ":/MXVMainWindow/Resources/4 Stammdaten/04-stammdaten-firmenimport-ex.ico";
} // namespace

MXVCompanyImportSelectRecordsDialog::MXVCompanyImportSelectRecordsDialog(
    MXVDocument* document, QMap<int, int> fieldAssignment, CompanyImport::AddressRecords records,
    int firstDataRow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_document(document),
      m_fieldAssignment(std::move(fieldAssignment)), m_records(std::move(records)), m_model(nullptr),
      m_firstDataRow(qMax(0, firstDataRow)), m_rowCount(qMax(0, m_records.size() - m_firstDataRow)),
      m_targets(m_rowCount, CompanyImport::Skip)
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QTableView* table = form.twAssignTable;
    // Rows of one height, and columns measured once the model is in place.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    const QVector<CompanyImport::AddressField>& fields = CompanyImport::addressFields();
    QStringList headers{tr("Import-Ziel")};
    QVector<int> fileColumns;
    // QMap iterates by ascending field number, so the columns appear in field order, not in file
    // order.
    for (auto it = m_fieldAssignment.cbegin(); it != m_fieldAssignment.cend(); ++it) {
        // A field number outside the known fields gets an empty header.
        headers << (it.key() >= 0 && it.key() < fields.size()
                        ? QCoreApplication::translate("CompanyImport", fields.at(it.key()).header)
                        : QString());
        fileColumns << it.value();
    }
    // The texts come from the records as the table shows them: no item per cell.
    m_model = new AddressRecordsModel(this);
    m_model->setRecords(&m_records, m_firstDataRow, fileColumns, 1, headers);
    table->setModel(m_model);
    // The target boxes of the rows in view; the others are made when they come into view.
    table->viewport()->installEventFilter(this);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MXVCompanyImportSelectRecordsDialog::makeBoxesInView);
    makeBoxesInView();
    // Stretched before the sections size to their contents: the other way
    // round, every text of the first thousand records would be measured now
    // and again when the dialog shows.
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(form.pbSelectAll2Company1, &QPushButton::clicked, this,
            &MXVCompanyImportSelectRecordsDialog::slot_pbSelectAll2Company1_clicked);
    connect(form.pbSelectAll2Company2, &QPushButton::clicked, this,
            &MXVCompanyImportSelectRecordsDialog::slot_pbSelectAll2Company2_clicked);
    connect(form.pbClearSelection, &QPushButton::clicked, this,
            &MXVCompanyImportSelectRecordsDialog::slot_pbClearSelection_clicked);
    connect(form.pbBack, &QPushButton::clicked, this,
            &MXVCompanyImportSelectRecordsDialog::slot_pbBack_clicked);
    connect(form.pbImport, &QPushButton::clicked, this,
            &MXVCompanyImportSelectRecordsDialog::slot_pbImport_clicked);
    connect(form.pbCancel, &QPushButton::clicked, this,
            &MXVCompanyImportSelectRecordsDialog::slot_pbCancel_clicked);
}

MXVCompanyImportSelectRecordsDialog::~MXVCompanyImportSelectRecordsDialog()
{
    // The table goes after this object: while it is torn down, no box is made.
    form.twAssignTable->viewport()->removeEventFilter(this);
    disconnect(form.twAssignTable->verticalScrollBar(), nullptr, this, nullptr);
}

QComboBox* MXVCompanyImportSelectRecordsDialog::existingTargetBox(int row) const
{
    return qobject_cast<QComboBox*>(form.twAssignTable->indexWidget(m_model->index(row, 0)));
}

// Makes a box once for a row in range and reuses it afterwards, so a box keeps the user's choice
// as the row scrolls out and back in.
QComboBox* MXVCompanyImportSelectRecordsDialog::targetBox(int row)
{
    if (row < 0 || row >= m_rowCount)
        return nullptr;
    if (QComboBox* box = existingTargetBox(row))
        return box;
    auto* box = new QComboBox;
    box->addItems({tr("nicht importieren"), tr("Am Bau beteiligte Person"), tr("Gewerk/Baufirma")});
    box->setEditable(true);
    box->lineEdit()->setReadOnly(true);
    box->setMaxVisibleItems(3);
    // Target values are used directly as box indexes: 0 skip, 1 person, 2 trade. An empty text
    // shows skip as a blank.
    box->setCurrentIndex(m_targets.at(row));
    if (m_targets.at(row) == CompanyImport::Skip)
        box->setEditText(QString());
    form.twAssignTable->setIndexWidget(m_model->index(row, 0), box);
    connect(box, QOverload<int>::of(&QComboBox::activated), this,
            &MXVCompanyImportSelectRecordsDialog::slot_comboboxIndex_changed);
    return box;
}

void MXVCompanyImportSelectRecordsDialog::makeBoxesInView()
{
    // A combo box for each of thousands of records would take seconds to make
    // and to lay out on every scroll step.
    QTableView* table = form.twAssignTable;
    if (m_rowCount == 0)
        return;
    const int first = qMax(0, table->rowAt(0));
    // rowAt gives -1 below the last row. Example: room for 8 rows but only 3 records → last
    // becomes 2.
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0)
        last = m_rowCount - 1;
    for (int row = first; row <= last; ++row)
        targetBox(row);
}

bool MXVCompanyImportSelectRecordsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form.twAssignTable->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        makeBoxesInView();
    return QDialog::eventFilter(watched, event);
}

// Connected to activated, so it reacts only to user choices. Index 0 shows a blank like a fresh
// box.
void MXVCompanyImportSelectRecordsDialog::slot_comboboxIndex_changed(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (box && index == 0)
        box->setEditText(QString());
}

// Rows without a box take the target from m_targets when their box is made. Rows with a box are
// set here directly, because their box is read at import instead of m_targets.
void MXVCompanyImportSelectRecordsDialog::setAllTargets(int target)
{
    m_targets.fill(target);
    for (int row = 0; row < m_rowCount; ++row) {
        QComboBox* box = existingTargetBox(row);
        if (!box)
            continue;
        box->setCurrentIndex(target);
        if (target == 0)
            box->setEditText(QString());
    }
}

void MXVCompanyImportSelectRecordsDialog::slot_pbSelectAll2Company1_clicked()
{
    setAllTargets(CompanyImport::Persons);
}

void MXVCompanyImportSelectRecordsDialog::slot_pbSelectAll2Company2_clicked()
{
    setAllTargets(CompanyImport::Trades);
}

void MXVCompanyImportSelectRecordsDialog::slot_pbClearSelection_clicked()
{
    setAllTargets(CompanyImport::Skip);
}

void MXVCompanyImportSelectRecordsDialog::slot_pbBack_clicked()
{
    // The caller checks this flag after the rejection and keeps the previous step open.
    m_backRequested = true;
    reject();
}

void MXVCompanyImportSelectRecordsDialog::slot_pbCancel_clicked()
{
    m_backRequested = false;
    reject();
}

void MXVCompanyImportSelectRecordsDialog::slot_pbImport_clicked()
{
    m_backRequested = false;
    WaitCursorGuard waitCursor;
    // A row without a box has the target it was given last.
    QVector<int> targets = m_targets;
    // A box's current index takes precedence over m_targets, since choices made in a box are not
    // written back there.
    for (int row = 0; row < m_rowCount; ++row)
        if (QComboBox* box = existingTargetBox(row))
            targets[row] = box->currentIndex();
    const CompanyImport::Outcome outcome = CompanyImport::appendAddressRecords(
        m_document, m_fieldAssignment, m_records, m_firstDataRow, targets);
    waitCursor.stop();
    CompanyImport::endImportDialog(this, outcome, QStringLiteral("MXVCompanyImportSelectRecordsDialog"),
                                   __LINE__, tr("Import von Adressen"), QLatin1String(AddressIcon));
}
