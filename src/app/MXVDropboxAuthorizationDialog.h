#pragma once

#include <QDialog>

namespace Ui {
class MXVDropboxAuthorizationDialogClass;
}

// Asks for the code the Dropbox authorisation page shows once the user has
// authorised the program's app there.
class MXVDropboxAuthorizationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MXVDropboxAuthorizationDialog(QWidget* parent = nullptr);
    ~MXVDropboxAuthorizationDialog() override;

    QString enteredCode() const;

    // Runs the dialog; true with the code when the user finished it.
    static bool askCode(QWidget* parent, QString& code);

public slots:
    void slotOkClicked();

private:
    Ui::MXVDropboxAuthorizationDialogClass* ui;
};
