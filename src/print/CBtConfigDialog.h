#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CBtConfigDialog;
}
class CBtTextDemo;

// "Schriftarten ändern": the header, headings, body and footer print fonts,
// each on a sample line. The fonts being edited live in the samples until OK
// stores them in the print configuration.
class CBtConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CBtConfigDialog(QWidget* parent = nullptr);
    ~CBtConfigDialog() override;

public slots:
    void accept_clicked();
    void default_clicked();
    void header_clicked();
    void title_clicked();
    void contents_clicked();
    void footer_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Asks for a new font for the sample; the sample changes only when the
    // user confirms a font that differs from its own.
    void chooseFont(CBtTextDemo* sample, const QString& caption);

    std::unique_ptr<Ui::CBtConfigDialog> ui;
};
