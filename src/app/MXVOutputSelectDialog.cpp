/*
 * Builds a small dialog that offers PDF or printer output and, optionally, a check box for
 * separating lists by page breaks, whose state is kept in the settings. A click on either output
 * button records the choice in outputKind, stores the check box state and accepts the dialog. The
 * caller therefore reads outputKind after exec() returns with the dialog accepted.
 */
#include "app/MXVOutputSelectDialog.h"

#include "common/CBtSettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QIcon>
#include <QPushButton>

namespace {
// Settings key shared by the read in the constructor and the write after each output choice.
const QString kCheckBoxStateKey = QStringLiteral("OutputSelectDialog/checkboxState");
}

MXVOutputSelectDialog::MXVOutputSelectDialog(const QIcon& windowIcon, bool withPageBreakOption,
                                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    btnCancel = new QPushButton(tr("&Abbrechen"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnPrint = new QPushButton(tr("&Drucken"));
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPdfOutput = new QPushButton(tr("&PDF speichern"));
    btnPdfOutput->setObjectName(QStringLiteral("btnPdfOutput"));
    checkBox = new QCheckBox(tr("&Listen mit Seitenumbruch trennen"));
    checkBox->setObjectName(QStringLiteral("checkBox"));
    outputKind = OutputPrinter;

    setMinimumWidth(160);
    setWindowTitle(tr("Ausgabe wählen"));
    setWindowIcon(windowIcon);

    btnCancel->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-allgemein-cancel.png")));
    btnPrint->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-datei-drucken-firmenliste.png")));
    btnPdfOutput->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-datei-pdf.png")));
    // No default button: Enter must not start an output by accident.
    btnPrint->setAutoDefault(false);
    btnPdfOutput->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout;
    layout->addWidget(btnPdfOutput);
    layout->addWidget(btnPrint);
    // With the option, the check box takes the place of Cancel, which is hidden and never
    // connected. Leaving the dialog without output is then possible only through Escape or the
    // window's close button.
    QWidget* unplaced = nullptr;
    if (withPageBreakOption) {
        QVariant state;
        // The box is ticked only when readValue returns true and the value it read converts to
        // true. A missing setting leaves it unticked.
        checkBox->setChecked(CBtSettings::readValue(kCheckBoxStateKey, state) && state.toBool());
        layout->addSpacing(10);
        layout->addWidget(checkBox);
        layout->addSpacing(10);
        unplaced = btnCancel;
    } else {
        layout->addWidget(btnCancel);
        unplaced = checkBox;
    }
    setLayout(layout);
    // The control left out of the layout goes with the dialog but is never shown.
    unplaced->setParent(this);
    unplaced->hide();

    connect(btnPrint, &QPushButton::clicked, this, &MXVOutputSelectDialog::btnPrint_clicked);
    connect(btnPdfOutput, &QPushButton::clicked, this, &MXVOutputSelectDialog::btnPdfOutput_clicked);
    if (!withPageBreakOption)
        connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void MXVOutputSelectDialog::btnPrint_clicked()
{
    // The choice is set before accept() so that it is in place when exec() returns.
    outputKind = OutputPrinter;
    storeCheckBoxState();
    accept();
}

void MXVOutputSelectDialog::btnPdfOutput_clicked()
{
    outputKind = OutputPdf;
    storeCheckBoxState();
    accept();
}

void MXVOutputSelectDialog::storeCheckBoxState()
{
    // Also without the option, which leaves the stored state false.
    CBtSettings::writeValue(kCheckBoxStateKey, checkBox->isChecked());
}
