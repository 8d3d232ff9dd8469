#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QRegExpValidator;

namespace Ui {
class MXVTextInputDialogClass;
}

// Asks for one line of text under a header, restricted by a regular expression
// (for example a report's two-character author id).
class MXVTextInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVTextInputDialog(QWidget* parent = nullptr);
    ~MXVTextInputDialog() override;

    void setup(const QString& title, const QIcon& icon, const QString& header, const QString& label,
               const QString& text, int minimumWidth, int minimumHeight, const QString& regExp);
    QString text() const;

private slots:
    void on_pushButtonOK_clicked();
    void on_pushButtonCancel_clicked();

private:
    Ui::MXVTextInputDialogClass* ui;
    QRegExpValidator* m_validator = nullptr;
};
