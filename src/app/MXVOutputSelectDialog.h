#pragma once

#include <QDialog>

class QCheckBox;
class QIcon;
class QPushButton;

// Asks whether an output goes to the printer or into a PDF file and, for outputs
// made of several lists, whether the lists are separated by page breaks.
class MXVOutputSelectDialog : public QDialog
{
    Q_OBJECT

public:
    enum OutputKind
    {
        OutputPrinter = 0,
        OutputPdf = 1
    };

    MXVOutputSelectDialog(const QIcon& windowIcon, bool withPageBreakOption, QWidget* parent = nullptr);

    // The chosen output; read it only after the dialog was accepted.
    int outputKind = OutputPrinter;
    QPushButton* btnCancel;
    QPushButton* btnPrint;
    QPushButton* btnPdfOutput;
    QCheckBox* checkBox;

public slots:
    void btnPrint_clicked();
    void btnPdfOutput_clicked();

private:
    void storeCheckBoxState();
};
