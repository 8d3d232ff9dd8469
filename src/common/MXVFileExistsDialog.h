#pragma once

#include <QDialog>

namespace Ui {
class MXVFileExistsDialogClass;
}

// Asks whether an existing file is replaced or kept during an export into a
// folder. "Für alle" lets the exporting code stop asking for the rest of it.
class MXVFileExistsDialog : public QDialog
{
    Q_OBJECT

public:
    // An empty title or message keeps the form's text.
    MXVFileExistsDialog(QWidget* parent, const QString& title, const QString& message);
    ~MXVFileExistsDialog() override;

    // Asks with the normal pointer; no progress box of the exporting work
    // stands over the question.
    int exec() override;

    // The check box state at the moment one of the two buttons was pressed;
    // false when the dialog was left any other way.
    bool isForAll() const { return m_forAll; }

private slots:
    void on_pushButtonReplaceFile_clicked();
    void on_pushButtonKeepFile_clicked();

private:
    Ui::MXVFileExistsDialogClass* ui;
    bool m_forAll = false;
};
