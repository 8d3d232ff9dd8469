/*
 * Runs the dialog that asks for one new entry of the company lists. The mode picks the title, the
 * type label and the starting category, and in mode 3 two radio buttons switch the category
 * afterwards. OK keeps the three texts as typed and accepts unless all of them are empty, and
 * cancel clears them.
 */
#include "masterdata/MXVCompanyDialog.h"

#include "common/ScreenHelpers.h"
#include "document/MXVDocument.h"
#include "document/MXVSchema.h"
#include "ui_MXVCompanyDialog.h"

MXVCompanyDialog::MXVCompanyDialog(int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::MXVCompanyDialogClass>())
{
    ui->setupUi(this);
    QString title;
    // Mode 3 starts on trades and ticks the firm button to match. The group box with the two
    // buttons shows only in this mode, and its toggled slots then set the category.
    switch (mode) {
    case 2:
        title = tr("Am Bau beteiligte Person anlegen");
        m_category = MXVSchema::CompanyPersons;
        ui->lbl_type->setText(tr("Typ:"));
        break;
    case 3:
        title = tr("Am Bau beteiligte Person / Baufirma anlegen");
        m_category = MXVSchema::CompanyTrades;
        ui->lbl_type->setText(tr("Gewerk:"));
        ui->rdBt_addPerson->setChecked(false);
        ui->rdBt_addCompany->setChecked(true);
        ui->gBx_changeType->show();
        break;
    default:
        // Mode 1, and any other value: a trade or firm.
        title = tr("Gewerk / Baufirma anlegen");
        m_category = MXVSchema::CompanyTrades;
        ui->lbl_type->setText(tr("Gewerk:"));
        break;
    }
    setWindowTitle(title);
    setToolTip(title);
    // Every other mode hides the group box and sets the height to 125, so the room that box would
    // take is not left empty.
    if (mode != 3) {
        ui->gBx_changeType->hide();
        resize(width(), 125);
    }
    ui->le_company->setFocus();
    growToLayout(this);
}

MXVCompanyDialog::~MXVCompanyDialog() = default;

void MXVCompanyDialog::on_pBt_ok_clicked()
{
    // Taken as typed: a field of blanks counts as filled.
    m_company = ui->le_company->text();
    m_lastname = ui->le_name->text();
    m_type = ui->le_type->text();
    // An entry with all three fields empty ends the run as rejected, the same as cancel.
    if (m_company.isEmpty() && m_lastname.isEmpty() && m_type.isEmpty()) {
        reject();
        return;
    }
    MXVDocument::showDataProtectionMessage(this);
    accept();
}

void MXVCompanyDialog::on_pBt_cancel_clicked()
{
    // Cleared so that the getters give empty texts after cancel, even if an earlier OK had set
    // them.
    m_company.clear();
    m_lastname.clear();
    m_type.clear();
    reject();
}

void MXVCompanyDialog::on_rdBt_addPerson_toggled(bool checked)
{
    // toggled also fires for the button that loses its tick. Acting only on the gained tick keeps
    // the category of the chosen button.
    if (!checked)
        return;
    ui->lbl_type->setText(tr("Typ:"));
    m_category = MXVSchema::CompanyPersons;
}

void MXVCompanyDialog::on_rdBt_addCompany_toggled(bool checked)
{
    if (!checked)
        return;
    ui->lbl_type->setText(tr("Gewerk:"));
    m_category = MXVSchema::CompanyTrades;
}
