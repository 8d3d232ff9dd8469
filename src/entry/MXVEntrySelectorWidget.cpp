/*
 * Holds the choice of which reports an operation covers, using five radio buttons and a from/to
 * pair of number fields. The caller presets the form through the setters, runs the dialog, and
 * reads the choice back through the getters and pdfRequested. The mode given at construction
 * decides which closing buttons exist: print mode hides OK and keeps PDF and Print, and every
 * other mode hides those two and keeps OK. Typing into either number field checks the range
 * button, so the getters then report a number range.
 */
#include "entry/MXVEntrySelectorWidget.h"

#include "ui_MXVEntrySelectorWidget.h"

#include <QIcon>

MXVEntrySelectorWidget::MXVEntrySelectorWidget(int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(new Ui::MXVEntrySelectorWidgetClass)
{
    ui->setupUi(this);

    // Any mode other than ModePrint takes the OK path. Only ModePhotoAlbum also gets an icon of
    // its own; other values keep the window's default icon.
    if (mode == ModePrint) {
        setWindowIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/2 Drucken/02-drucken-baubericht.ico")));
        ui->pushButtonOk->hide();
    } else {
        if (mode == ModePhotoAlbum)
            setWindowIcon(
                QIcon(QStringLiteral(":/MXVMainWindow/Resources/7 Ansicht/06-ansicht-fotoalbum-up.ico")));
        ui->pushButtonPDF->hide();
        ui->pushButtonPrint->hide();
    }
    // pdfRequested stays false unless the PDF button closes the dialog, so a caller can read it
    // after OK, Print or Cancel alike.
    pdfRequested = false;

    // Only typing switches to the number range; setting the text from code does not.
    connect(ui->lineEditEntry5From, &QLineEdit::textEdited, this,
            &MXVEntrySelectorWidget::slot_entryNumberEdited);
    connect(ui->lineEditEntry5To, &QLineEdit::textEdited, this,
            &MXVEntrySelectorWidget::slot_entryNumberEdited);
}

MXVEntrySelectorWidget::~MXVEntrySelectorWidget()
{
    delete ui;
}

void MXVEntrySelectorWidget::setInfoText(const QString& text)
{
    ui->label->setText(text);
}

void MXVEntrySelectorWidget::setSelectionType(int type)
{
    // The buttons exclude each other, so a type outside 1 to 5 cannot clear a checked one.
    ui->radioButtonEntry1->setChecked(type == SelectionAll);
    ui->radioButtonEntry2->setChecked(type == SelectionLocked);
    ui->radioButtonEntry3->setChecked(type == SelectionDrafts);
    ui->radioButtonEntry4->setChecked(type == SelectionCurrent);
    ui->radioButtonEntry5->setChecked(type == SelectionNumberRange);
}

void MXVEntrySelectorWidget::setFromNumber(const QString& number)
{
    ui->lineEditEntry5From->setText(number);
}

void MXVEntrySelectorWidget::setToNumber(const QString& number)
{
    ui->lineEditEntry5To->setText(number);
}

int MXVEntrySelectorWidget::getSelectionType() const
{
    if (ui->radioButtonEntry1->isChecked())
        return SelectionAll;
    if (ui->radioButtonEntry2->isChecked())
        return SelectionLocked;
    if (ui->radioButtonEntry3->isChecked())
        return SelectionDrafts;
    if (ui->radioButtonEntry4->isChecked())
        return SelectionCurrent;
    if (ui->radioButtonEntry5->isChecked())
        return SelectionNumberRange;
    // Reached only when none of the five buttons is checked.
    return SelectionNone;
}

QString MXVEntrySelectorWidget::getFromNumber() const
{
    return ui->lineEditEntry5From->text();
}

QString MXVEntrySelectorWidget::getToNumber() const
{
    return ui->lineEditEntry5To->text();
}

// PDF and Print both accept the dialog; only pdfRequested tells the caller which of the two was
// pressed.
void MXVEntrySelectorWidget::on_pushButtonPDF_clicked()
{
    pdfRequested = true;
    accept();
}

void MXVEntrySelectorWidget::on_pushButtonPrint_clicked()
{
    pdfRequested = false;
    accept();
}

void MXVEntrySelectorWidget::on_pushButtonOk_clicked()
{
    accept();
}

void MXVEntrySelectorWidget::on_pushButtonCancel_clicked()
{
    reject();
}

void MXVEntrySelectorWidget::slot_entryNumberEdited()
{
    // Any typed number text moves the choice to the range, so getSelectionType() then returns
    // SelectionNumberRange and the caller reads the two fields.
    ui->radioButtonEntry1->setChecked(false);
    ui->radioButtonEntry2->setChecked(false);
    ui->radioButtonEntry3->setChecked(false);
    ui->radioButtonEntry4->setChecked(false);
    ui->radioButtonEntry5->setChecked(true);
}
