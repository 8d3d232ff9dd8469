#pragma once

#include <QDialog>
#include <QList>
#include <QLocale>

class MXVDocument;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class VerticalScrollArea;

// Chooses the deficiency of a report that photos are given to: one radio
// button per deficiency of the report, each with a "Details" button.
class MXVDeficiencyAssignDialog : public QDialog
{
    Q_OBJECT

public:
    MXVDeficiencyAssignDialog(MXVDocument* document, int entryId, bool imported, const QString& hint,
                              QWidget* parent = nullptr);

    // The chosen deficiency after acceptance; -1 before.
    int selectedDeficiencyId() const { return m_selectedDeficiencyId; }
    const QList<int>& deficiencyIds() const { return m_deficiencyIds; }
    const QList<QRadioButton*>& radios() const { return m_radios; }
    const QList<QPushButton*>& detailsButtons() const { return m_detailsButtons; }
    VerticalScrollArea* scrollArea() const { return m_scrollArea; }

    // A description on one line: line breaks become blanks, and a text longer
    // than 97 characters is cut there and ends in "...".
    static QString radioText(const QString& description);
    // How a deadline is written in the program language.
    static QString deadlineFormat(const QLocale& locale);
    // The text of the details box of a deficiency; empty when it is not in the report.
    QString deficiencyDetails(int deficiencyId) const;

public slots:
    void slotAssignDeficiencyClicked();
    void showDeficiencyDetails(int deficiencyId);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    MXVDocument* m_document;
    int m_entryId;
    QList<int> m_deficiencyIds;
    QList<QRadioButton*> m_radios;
    QList<QPushButton*> m_detailsButtons;
    QList<QHBoxLayout*> m_rowLayouts;
    QButtonGroup* m_group = nullptr;
    VerticalScrollArea* m_scrollArea = nullptr;
    int m_selectedDeficiencyId = -1;
};
