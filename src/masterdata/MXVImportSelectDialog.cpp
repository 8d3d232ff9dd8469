/*
 * Offers the two sources of a company import, another diary or an address text file, and hands the
 * choice to that import's static importChosenFile with the same document. Cancel rejects.
 */
#include "masterdata/MXVImportSelectDialog.h"

#include "masterdata/MXVCompanyImportDialog.h"
#include "masterdata/MXVCompanyImportZezDialog.h"

MXVImportSelectDialog::MXVImportSelectDialog(MXVDocument* document, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_document(document)
{
    form.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    connect(form.btnImportZezData, &QPushButton::clicked, this,
            &MXVImportSelectDialog::btnImportZezData_clicked);
    connect(form.btnImportExternalData, &QPushButton::clicked, this,
            &MXVImportSelectDialog::btnImportExternalData_clicked);
    connect(form.btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

MXVImportSelectDialog::~MXVImportSelectDialog() = default;

void MXVImportSelectDialog::btnImportExternalData_clicked()
{
    // This dialog ends with the import's result: accepted only when the import reports success,
    // rejected otherwise.
    if (MXVCompanyImportDialog::importChosenFile(m_document, this))
        accept();
    else
        reject();
}

void MXVImportSelectDialog::btnImportZezData_clicked()
{
    // A diary import whose file choice is cancelled or whose file cannot be read also returns
    // false, so this dialog is rejected.
    if (MXVCompanyImportZezDialog::importChosenFile(m_document, this))
        accept();
    else
        reject();
}
