#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class MXVPrintTextsEditorClass;
}
class MXVPrintTextModel;

// "Drucktexte ändern": edits the one model of the standard print texts in
// place. OK stores the texts of the current language; Cancel, Esc and the
// window's close button put back the texts that were in force when the dialog
// opened, asking first when texts were edited.
class MXVPrintTextsEditor : public QDialog
{
    Q_OBJECT

public:
    explicit MXVPrintTextsEditor(QWidget* parent = nullptr);
    ~MXVPrintTextsEditor() override;

    // True when nothing was edited or the user agrees to throw the edits away.
    bool confirmDiscard();

private slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_pb_factoryDefaults_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The stored texts back in the model; the defaults when none are stored.
    void restoreStoredTexts();

    std::unique_ptr<Ui::MXVPrintTextsEditorClass> ui;
    MXVPrintTextModel* m_model = nullptr;
};
