/*
 * Lets the user edit the two project logos, one per tab, and two print settings: the printed logo
 * height and whether the logos go below the header texts. Each tab is a CBtProjectLogoPanel
 * created with index 0 or 1, and each loads its own logo. OK writes both settings first and then
 * asks each panel to store its logo. Cancel only rejects, so imports or deletions that were not
 * stored are dropped with the dialog.
 */
#include "print/CBtProjectLogoDialog.h"

#include "common/CBtSettings.h"
#include "common/ScreenHelpers.h"
#include "print/CBtProjectLogoPanel.h"
#include "print/PrintSettingsKeys.h"

#include "ui_CBtProjectLogoDialog.h"

CBtProjectLogoDialog::CBtProjectLogoDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::CBtProjectLogoDialog>())
{
    ui->setupUi(this);
    m_firstPanel = new CBtProjectLogoPanel(0, this);
    m_firstPanel->setObjectName(QStringLiteral("firstLogoPanel"));
    m_secondPanel = new CBtProjectLogoPanel(1, this);
    m_secondPanel->setObjectName(QStringLiteral("secondLogoPanel"));
    ui->tabWidget->addTab(m_firstPanel, tr("Erstes Logo"));
    ui->tabWidget->addTab(m_secondPanel, tr("Zweites Logo"));

    QVariant value;
    // Without a stored setting the height is DefaultLogoPrintHeight (25), and logos go under the
    // header.
    int height = DefaultLogoPrintHeight;
    if (CBtSettings::readValue(QLatin1String(PrintSettingsKeys::LogoPrintHeight), value))
        height = value.toInt();
    ui->sbLogoHeight->setValue(height);
    bool underHeader = true;
    if (CBtSettings::readValue(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader), value))
        underHeader = value.toBool();
    ui->cbxUnderHeader->setChecked(underHeader);

    connect(ui->pbOk, &QPushButton::clicked, this, &CBtProjectLogoDialog::accept_clicked);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CBtProjectLogoDialog::~CBtProjectLogoDialog() = default;

void CBtProjectLogoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    resizeToScreenPercent(this, 40, 30, true);
}

void CBtProjectLogoDialog::accept_clicked()
{
    // Commits digits typed but not yet confirmed, so value() returns what the user sees.
    ui->sbLogoHeight->interpretText();
    CBtSettings::writeValue(QLatin1String(PrintSettingsKeys::PrintLogosUnderHeader),
                            ui->cbxUnderHeader->isChecked());
    CBtSettings::writeValue(QLatin1String(PrintSettingsKeys::LogoPrintHeight), ui->sbLogoHeight->value());
    // Each panel stores on its own: a failed one is rolled back and reported,
    // the other is still stored.
    m_firstPanel->storeLogo();
    m_secondPanel->storeLogo();
    accept();
}
