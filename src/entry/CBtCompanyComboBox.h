#pragma once

#include <QComboBox>
#include <QString>

#include <functional>

class MXVDocument;

// The cell editor of every column that names a company or a person of the
// diary's two company lists. Item 0 is "Neu...", which creates a new person or
// firm on the spot; every other item carries the company row's id as item data.
class CBtCompanyComboBox : public QComboBox
{
    Q_OBJECT

public:
    // Editor kinds of the company columns.
    enum Kind
    {
        KindPersons = 1,
        KindFirmsFormat1 = 2,
        KindFirmsFormat2 = 3,
        KindPersonsAndFirms = 17,
        KindPhotoFirm = 53,
        KindDeficiencyFirm = 55
    };

    explicit CBtCompanyComboBox(QWidget* parent = nullptr);

    void setDocument(MXVDocument* document) { m_document = document; }
    MXVDocument* document() const { return m_document; }
    void setKind(int kind) { m_kind = kind; }
    int kind() const { return m_kind; }

    // Fills the box for its kind from the document's company lists: "Neu...",
    // then the persons and/or firms in list order, frozen copies and entries
    // without display text left out.
    void fill();

    // What the company dialog gave back.
    struct DialogResult
    {
        bool accepted = false;
        QString company;
        QString lastname;
        QString type;
        int category = 0; // 1 person, 2 trade or firm
    };
    // The company dialog lives above this widget; the application registers how
    // it is run: parent and mode (1 firm, 2 person, 3 either). Without one,
    // "Neu..." does nothing.
    using CompanyDialogRunner = std::function<DialogResult(QWidget* parent, int mode)>;
    static void setCompanyDialogRunner(CompanyDialogRunner runner);
    static bool hasCompanyDialogRunner();

signals:
    void clear();

public slots:
    void slot_selectedPersonChanged(int index);
    void slot_selectedCompanyChanged(int index);
    void slot_selectedEntryChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

public:
    void showPopup() override;

private:
    enum class Target
    {
        Persons,
        Firms,
        Either
    };
    void createEntry(int index, Target target);
    // Stores a new row in a company list and gives its id to the item at position.
    void storeNewRow(bool person, const DialogResult& result, int position);
    static CompanyDialogRunner& runner();

    MXVDocument* m_document = nullptr;
    int m_kind = 0;
};
