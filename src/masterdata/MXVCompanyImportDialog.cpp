#include "masterdata/MXVCompanyImportDialog.h"

#include "common/MXVFileDialog.h"
#include "common/MXVMessageBox.h"
#include "common/ProgressBox.h"
#include "common/ScreenHelpers.h"
#include "document/MXVDocument.h"
#include "masterdata/AddressRecordsModel.h"
#include "masterdata/CompanyImport.h"
#include "masterdata/MXVCompanyImportSelectDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>

#include <utility>

namespace {
const int PreviewRows = 6;
// How long a reading may take before its progress shows.
const int ProgressDelayMs = 2000;
} // namespace

MXVCompanyImportDialog::MXVCompanyImportDialog(MXVDocument* document, const QString& filePath,
                                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_document(document),
      m_filePath(filePath), m_codecName(CompanyImport::initialCodecName()), m_preview(nullptr)
{
    form.setupUi(this);
    m_preview = new AddressRecordsModel(this);
    form.tableWidgetPreview->setModel(m_preview);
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
    QTableView* preview = form.tableWidgetPreview;
    preview->setMinimumHeight(preview->horizontalHeader()->sizeHint().height() +
                              PreviewRows * preview->verticalHeader()->defaultSectionSize() +
                              preview->horizontalScrollBar()->sizeHint().height() +
                              2 * preview->frameWidth());
    growToLayout(this);
    // The caption wraps into more lines the narrower the dialog is; the
    // layout's minimum knows nothing of that. As high as the narrowest
    // dialog needs, the buttons below never cover the preview.
    layout()->activate();
    if (layout()->hasHeightForWidth())
        setMinimumHeight(qMax(minimumHeight(), layout()->totalHeightForWidth(minimumWidth())));
    resize(size().expandedTo(minimumSize()));

    readFile(parent);
    fillPreview();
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
    // A file past a bound of the import is refused: there is nothing to assign.
    if (dialog.wasRefused() || dialog.exec() != QDialog::Accepted)
        return false;
    document->setMasterDataChanged(true);
    return true;
}

int MXVCompanyImportDialog::firstDataRow() const
{
    return form.spinBoxFirstRow->value() - 1;
}

bool MXVCompanyImportDialog::readFile(QWidget* messageParent)
{
    // The preview lets go of the records before they change.
    m_preview->setRecords(nullptr, 0, {});
    // A long file takes seconds: after a moment, how far the reading is.
    ProgressBox progress(tr("Die Adressdatei wird gelesen ..."), QString(), 1000, ProgressDelayMs,
                         messageParent);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    CompanyImport::AddressReadResult read = CompanyImport::readAddressFile(
        m_filePath, m_codecName, m_separator, [&progress](qint64 done, qint64 size) {
            progress.setValue(size > 0 ? int(qMin<qint64>(1000, done * 1000 / size)) : 0);
        });
    // Gone before a message about the reading: it would block it.
    progress.reset();
    progress.hide();
    m_records = std::move(read.records);
    m_refused = !read.refusal.isEmpty();
    if (m_refused)
        MXVMessageBox::warning(messageParent, tr("Dateifehler"), read.refusal);
    else if (!read.ok)
        MXVMessageBox::warning(messageParent, tr("Dateifehler"),
                               tr("Die Datei konnte nicht geöffnet werden."));
    return read.ok || m_refused;
}

void MXVCompanyImportDialog::setSeparator(QChar separator)
{
    m_separator = separator;
    reread();
}

void MXVCompanyImportDialog::reread()
{
    // The records are split as the file is read: a new separator reads it anew.
    if (!readFile(this))
        reject();
    fillPreview();
}

void MXVCompanyImportDialog::fillPreview()
{
    QHeaderView* header = form.tableWidgetPreview->horizontalHeader();
    // Fixed sections while the model changes: the table measures its columns once, afterwards.
    header->setSectionResizeMode(QHeaderView::Fixed);
    QVector<int> columns(m_records.columnCount());
    for (int column = 0; column < columns.size(); ++column)
        columns[column] = column;
    m_preview->setRecords(&m_records, 0, columns);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    form.spinBoxFirstRow->setMaximum(qMax(1, m_records.size()));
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
    reread();
}

void MXVCompanyImportDialog::slot_pbNext_clicked()
{
    MXVCompanyImportSelectDialog step(m_document, m_records, m_records.columnCount(), firstDataRow(), this);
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
