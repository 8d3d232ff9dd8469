#pragma once

#include <QDialog>

namespace Ui {
class MXVEntrySelectorWidgetClass;
}

// Lets the user choose which daily reports an operation covers. The dialog only
// hands back what was chosen; the caller resolves it against the diary.
class MXVEntrySelectorWidget : public QDialog
{
    Q_OBJECT

public:
    enum Mode
    {
        ModePrint = 0,
        ModePhotoAlbum = 1
    };

    // Values of getSelectionType / setSelectionType.
    enum SelectionType
    {
        SelectionNone = 0,
        SelectionAll = 1,
        SelectionLocked = 2,
        SelectionDrafts = 3,
        SelectionCurrent = 4,
        SelectionNumberRange = 5
    };

    MXVEntrySelectorWidget(int mode, QWidget* parent = nullptr);
    ~MXVEntrySelectorWidget() override;

    void setInfoText(const QString& text);
    void setSelectionType(int type);
    void setFromNumber(const QString& number);
    void setToNumber(const QString& number);

    int getSelectionType() const;
    QString getFromNumber() const;
    QString getToNumber() const;

    // True when the dialog was closed with "PDF speichern".
    bool pdfRequested = false;

private slots:
    void on_pushButtonPDF_clicked();
    void on_pushButtonPrint_clicked();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void slot_entryNumberEdited();

private:
    Ui::MXVEntrySelectorWidgetClass* ui;
};
