#include "masterdata/MXVCompanyImportDialog.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ScreenHelpers.h"
#include "document/MXVDocument.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/MXVCompanyImportSelectDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>

namespace {
const int PreviewRows = 6;
} // namespace

MXVCompanyImportDialog::MXVCompanyImportDialog(MXVDocument* document, const QString& filePath,
                                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_document(document),
      m_filePath(filePath), m_codecName(CompanyImport::initialCodecName())
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    form.rbComma->setChecked(true);
    // The items go in before the slots are connected: the first item must not
    // re-read the file with its own codec.
    form.cbxCodec->addItem(tr("Windows"));
    form.cbxCodec->addItem(tr("Apple"));
    form.cbxCodec->setEditable(false);
    form.leSeparator->setEnabled(false);
    connect(form.rbComma, &QRadioButton::clicked, this, &MXVCompanyImportDialog::slot_rbComma_clicked);
    connect(form.rbTabStop, &QRadioButton::clicked, this, &MXVCompanyImportDialog::slot_rbTabStop_clicked);
    connect(form.rbSemicolon, &QRadioButton::clicked, this,
            &MXVCompanyImportDialog::slot_rbSemicolon_clicked);
    connect(form.rbOther, &QRadioButton::clicked, this, &MXVCompanyImportDialog::slot_rbOther_clicked);
    connect(form.leSeparator, &QLineEdit::textEdited, this,
            &MXVCompanyImportDialog::slot_leSeparator_changed);
    connect(form.cbxCodec, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MXVCompanyImportDialog::slot_cbxCodec_changed);
    connect(form.pbNext, &QPushButton::clicked, this, &MXVCompanyImportDialog::slot_pbNext_clicked);
    connect(form.pbCancel, &QPushButton::clicked, this, &MXVCompanyImportDialog::slot_pbCancel_clicked);

    // The preview shows several records, its header and its scroll bar.
    QTableWidget* preview = form.tableWidgetPreview;
    preview->setMinimumHeight(preview->horizontalHeader()->sizeHint().height() +
                              PreviewRows * preview->verticalHeader()->defaultSectionSize() +
                              preview->horizontalScrollBar()->sizeHint().height() +
                              2 * preview->frameWidth());
    growToLayout(this);

    readFile();
    if (m_fileText.isEmpty())
        MXVMessageBox::warning(parent, tr("Dateifehler"), tr("Die Datei konnte nicht geöffnet werden."));
    resplit();
}

MXVCompanyImportDialog::~MXVCompanyImportDialog() = default;

QString MXVCompanyImportDialog::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        return QDir::homePath();
    return documents;
}

bool MXVCompanyImportDialog::importChosenFile(MXVDocument* document, QWidget* parent)
{
    MXVFileDialog::Request request;
    request.kind = MXVFileDialog::OpenFileName;
    request.caption = tr("Zu importierende Adressdatei auswählen");
    request.directory = QDir::toNativeSeparators(startFolder());
    request.filter = tr("Adressdateien (*.csv *.txt *.asc *.tab *.prn);;alle Dateien (*)");
    const MXVFileDialog::Answer answer = MXVFileDialog::run(parent, request);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return false;
    MXVCompanyImportDialog dialog(document, answer.paths.first(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    document->setMasterDataChanged(true);
    return true;
}

int MXVCompanyImportDialog::firstDataRow() const
{
    return form.spinBoxFirstRow->value() - 1;
}

void MXVCompanyImportDialog::readFile()
{
    m_fileText = CompanyImport::readAddressFile(m_filePath, m_codecName);
}

void MXVCompanyImportDialog::setSeparator(QChar separator)
{
    m_separator = separator;
    resplit();
}

void MXVCompanyImportDialog::resplit()
{
    m_records = CompanyImport::splitAddressText(m_fileText, m_separator);
    m_columnCount = CompanyImport::columnCount(m_records);
    fillPreview();
    form.spinBoxFirstRow->setMaximum(qMax(1, m_records.size()));
}

void MXVCompanyImportDialog::fillPreview()
{
    QTableWidget* table = form.tableWidgetPreview;
    QHeaderView* header = table->horizontalHeader();
    table->clear();
    table->setRowCount(m_records.size());
    table->setColumnCount(m_columnCount);
    // Fixed sections while filling: the table measures its columns once, afterwards.
    header->setSectionResizeMode(QHeaderView::Fixed);
    for (int row = 0; row < m_records.size(); ++row) {
        const QStringList& record = m_records.at(row);
        for (int column = 0; column < record.size(); ++column) {
            auto* item = new QTableWidgetItem(record.at(column));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(row, column, item);
        }
    }
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void MXVCompanyImportDialog::slot_rbComma_clicked()
{
    form.leSeparator->setEnabled(false);
    setSeparator(QLatin1Char(','));
}

void MXVCompanyImportDialog::slot_rbTabStop_clicked()
{
    form.leSeparator->setEnabled(false);
    setSeparator(QLatin1Char('\t'));
}

void MXVCompanyImportDialog::slot_rbSemicolon_clicked()
{
    form.leSeparator->setEnabled(false);
    setSeparator(QLatin1Char(';'));
}

void MXVCompanyImportDialog::slot_rbOther_clicked()
{
    form.leSeparator->setEnabled(true);
    const QString text = form.leSeparator->text();
    setSeparator(text.isEmpty() ? m_separator : text.at(0));
}

void MXVCompanyImportDialog::slot_leSeparator_changed(const QString& text)
{
    if (!text.isEmpty())
        setSeparator(text.at(0));
}

void MXVCompanyImportDialog::slot_cbxCodec_changed(int index)
{
    m_codecName = CompanyImport::codecNameForChoice(index);
    readFile();
    if (m_fileText.isEmpty()) {
        MXVMessageBox::warning(this, tr("Dateifehler"), tr("Die Datei konnte nicht geöffnet werden."));
        reject();
    }
    resplit();
}

void MXVCompanyImportDialog::slot_pbNext_clicked()
{
    MXVCompanyImportSelectDialog step(m_document, m_records, m_columnCount, firstDataRow(), this);
    hide();
    const int result = step.exec();
    show();
    if (result == QDialog::Accepted)
        accept();
    else
        reject();
}

void MXVCompanyImportDialog::slot_pbCancel_clicked()
{
    reject();
}
