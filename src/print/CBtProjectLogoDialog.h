#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CBtProjectLogoDialog;
}
class CBtProjectLogoPanel;

// "Logo bearbeiten": the two project logos, one tab each, with the printed
// logo height and whether the logos go below the header texts.
class CBtProjectLogoDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DefaultLogoPrintHeight = 25;

    explicit CBtProjectLogoDialog(QWidget* parent = nullptr);
    ~CBtProjectLogoDialog() override;

    CBtProjectLogoPanel* panel(int index) const { return index == 0 ? m_firstPanel : m_secondPanel; }

public slots:
    void accept_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::CBtProjectLogoDialog> ui;
    CBtProjectLogoPanel* m_firstPanel = nullptr;
    CBtProjectLogoPanel* m_secondPanel = nullptr;
};
