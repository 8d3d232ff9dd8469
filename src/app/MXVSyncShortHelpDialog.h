#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class MXVSyncShortHelpDialogClass;
}

// A short guide of the synchronisation menu: a read-only text and "Schließen".
class MXVSyncShortHelpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MXVSyncShortHelpDialog(QWidget* parent = nullptr);
    ~MXVSyncShortHelpDialog() override;

    void setText(const QString& text);
    QString text() const;
    // For a short text: the text field's smallest size.
    void setTextMinimumSize(int width, int height);

public slots:
    void closeClicked();

private:
    std::unique_ptr<Ui::MXVSyncShortHelpDialogClass> ui;
};
