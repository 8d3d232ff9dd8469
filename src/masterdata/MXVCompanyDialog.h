#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class MXVCompanyDialogClass;
}

// Asks for one new entry of the diary's company lists: a person involved in
// the building or a trade or building firm. The caller reads the texts and the
// category after an accepted run and appends the row itself.
class MXVCompanyDialog : public QDialog
{
    Q_OBJECT

public:
    // Mode 1 a trade or firm, 2 a person, 3 the user chooses.
    MXVCompanyDialog(int mode, QWidget* parent = nullptr);
    ~MXVCompanyDialog() override;

    QString getCompany() const { return m_company; }
    QString getLastname() const { return m_lastname; }
    QString getType() const { return m_type; }
    // 1 person involved in the building, 2 trade or building firm.
    int getCategory() const { return m_category; }

private slots:
    void on_pBt_ok_clicked();
    void on_pBt_cancel_clicked();
    void on_rdBt_addPerson_toggled(bool checked);
    void on_rdBt_addCompany_toggled(bool checked);

private:
    std::unique_ptr<Ui::MXVCompanyDialogClass> ui;
    QString m_company;
    QString m_lastname;
    QString m_type;
    int m_category = 2;
};
