#include "masterdata/MXVCompanyImportSelectRecordsDialog.h"

#include "common/WaitCursor.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/CompanyImportEnd.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>

#include <utility>

namespace {
const char* const AddressIcon = ":/MXVMainWindow/Resources/4 Stammdaten/04-stammdaten-firmenimport-ex.ico";
} // namespace

MXVCompanyImportSelectRecordsDialog::MXVCompanyImportSelectRecordsDialog(MXVDocument* document,
                                                                         QMap<int, int> fieldAssignment,
                                                                         QList<QStringList> records,
                                                                         int firstDataRow, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_document(document),
      m_fieldAssignment(std::move(fieldAssignment)), m_records(std::move(records)),
      m_firstDataRow(qMax(0, firstDataRow)), m_rowCount(qMax(0, m_records.size() - m_firstDataRow))
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QTableWidget* table = form.twAssignTable;
    // Filled with fixed sections: measuring once afterwards keeps long files quick.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setRowCount(m_rowCount);
    table->setColumnCount(m_fieldAssignment.size() + 1);

    const QStringList targets{tr("nicht importieren"), tr("Am Bau beteiligte Person"), tr("Gewerk/Baufirma")};
    for (int row = 0; row < m_rowCount; ++row) {
        auto* box = new QComboBox;
        box->addItems(targets);
        box->setEditable(true);
        box->lineEdit()->setReadOnly(true);
        box->setMaxVisibleItems(3);
        box->setCurrentIndex(0);
        box->setEditText(QString());
        table->setCellWidget(row, 0, box);
        connect(box, QOverload<int>::of(&QComboBox::activated), this,
                &MXVCompanyImportSelectRecordsDialog::slot_comboboxIndex_changed);
    }

    const QVector<CompanyImport::AddressField>& fields = CompanyImport::addressFields();
    QStringList headers{tr("Import-Ziel")};
    QList<int> fileColumns;
    for (auto it = m_fieldAssignment.cbegin(); it != m_fieldAssignment.cend(); ++it) {
        headers << (it.key() >= 0 && it.key() < fields.size()
                        ? QCoreApplication::translate("CompanyImport", fields.at(it.key()).header)
                        : QString());
        fileColumns << it.value();
    }
    table->setHorizontalHeaderLabels(headers);

    for (int row = 0; row < m_rowCount; ++row) {
        const QStringList& record = m_records.at(m_firstDataRow + row);
        for (int k = 0; k < fileColumns.size(); ++k) {
            auto* item = new QTableWidgetItem(record.value(fileColumns.at(k)));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(row, k + 1, item);
        }
    }
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);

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

MXVCompanyImportSelectRecordsDialog::~MXVCompanyImportSelectRecordsDialog() = default;

QComboBox* MXVCompanyImportSelectRecordsDialog::targetBox(int row) const
{
    return qobject_cast<QComboBox*>(form.twAssignTable->cellWidget(row, 0));
}

void MXVCompanyImportSelectRecordsDialog::slot_comboboxIndex_changed(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (box && index == 0)
        box->setEditText(QString());
}

void MXVCompanyImportSelectRecordsDialog::setAllTargets(int target)
{
    for (int row = 0; row < m_rowCount; ++row) {
        QComboBox* box = targetBox(row);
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
    QVector<int> targets(m_rowCount, CompanyImport::Skip);
    for (int row = 0; row < m_rowCount; ++row)
        if (QComboBox* box = targetBox(row))
            targets[row] = box->currentIndex();
    const CompanyImport::Outcome outcome = CompanyImport::appendAddressRecords(
        m_document, m_fieldAssignment, m_records, m_firstDataRow, targets);
    waitCursor.stop();
    CompanyImport::endImportDialog(this, outcome, QStringLiteral("MXVCompanyImportSelectRecordsDialog"),
                                   __LINE__, tr("Import von Adressen"), QLatin1String(AddressIcon));
}
