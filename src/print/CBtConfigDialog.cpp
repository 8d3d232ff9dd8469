/*
 * Edits the four print fonts on sample widgets. The constructor copies the configured fonts into
 * the samples, and the font buttons and Defaults change only the samples. OK writes them back to
 * the shared configuration and saves it, while Cancel closes without touching it.
 */
#include "print/CBtConfigDialog.h"

#include "common/MXVFontDialog.h"
#include "common/ScreenHelpers.h"
#include "print/CBtConfig.h"
#include "print/CBtTextDemo.h"

#include "ui_CBtConfigDialog.h"

CBtConfigDialog::CBtConfigDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::CBtConfigDialog>())
{
    ui->setupUi(this);

    connect(ui->pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->pbOk, &QPushButton::clicked, this, &CBtConfigDialog::accept_clicked);
    connect(ui->pbDefaults, &QPushButton::clicked, this, &CBtConfigDialog::default_clicked);
    connect(ui->pbHeaderFont, &QPushButton::clicked, this, &CBtConfigDialog::header_clicked);
    connect(ui->pbHeadingsFont, &QPushButton::clicked, this, &CBtConfigDialog::title_clicked);
    connect(ui->pbBodyFont, &QPushButton::clicked, this, &CBtConfigDialog::contents_clicked);
    connect(ui->pbFooterFont, &QPushButton::clicked, this, &CBtConfigDialog::footer_clicked);

    CBtConfig* config = CBtConfig::instance();
    ui->demoHeader->setFont(config->headerFont);
    ui->demoHeadings->setFont(config->headingsFont);
    ui->demoBody->setFont(config->bodyFont);
    ui->demoFooter->setFont(config->footerFont);
}

CBtConfigDialog::~CBtConfigDialog() = default;

void CBtConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The width is set on every show, after the base handling, as 35 percent of the screen.
    resizeWidthToScreenPercent(this, 35, true);
}

void CBtConfigDialog::accept_clicked()
{
    CBtConfig* config = CBtConfig::instance();
    config->headerFont = ui->demoHeader->font();
    config->headingsFont = ui->demoHeadings->font();
    // The body font goes through setBodyFont, so the small footer, which has no sample, follows
    // its family and keeps its own size.
    config->setBodyFont(ui->demoBody->font());
    config->footerFont = ui->demoFooter->font();
    // Saved at once, not only when the configuration object is destroyed.
    config->save();
    QDialog::accept();
}

void CBtConfigDialog::default_clicked()
{
    CBtConfig* config = CBtConfig::instance();
    // Defaults reach only the samples; nothing is stored until OK.
    ui->demoHeader->setFont(config->defaultHeaderFont());
    ui->demoHeadings->setFont(config->defaultHeadingsFont());
    ui->demoBody->setFont(config->defaultBodyFont());
    ui->demoFooter->setFont(config->defaultFooterFont());
}

void CBtConfigDialog::chooseFont(CBtTextDemo* sample, const QString& caption)
{
    bool ok = false;
    const QFont chosen = MXVFontDialog::getFont(&ok, sample->font(), this, caption);
    if (ok && chosen != sample->font())
        sample->setFont(chosen);
}

void CBtConfigDialog::header_clicked()
{
    chooseFont(ui->demoHeader, tr("Kopfzeile"));
}

void CBtConfigDialog::title_clicked()
{
    chooseFont(ui->demoHeadings, tr("Überschriften"));
}

void CBtConfigDialog::contents_clicked()
{
    chooseFont(ui->demoBody, tr("Normaltext"));
}

void CBtConfigDialog::footer_clicked()
{
    chooseFont(ui->demoFooter, tr("Fußzeile"));
}
