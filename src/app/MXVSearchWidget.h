#pragma once

#include "app/FullTextSearch.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class MXVAllEntryTableModel;
class MXVDocument;
class QTreeWidgetItem;

namespace Ui {
class MXVSearchWidgetClass;
}

// The full-text search of the open diary: a term, the case and whole-word
// options and, after "Suchen", one result item per report with hits and below
// it one item per group of fields with its number of hits. A double click on a
// result asks to show that report (entryClicked). Disabled while no diary is open.
class MXVSearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MXVSearchWidget(QWidget* parent = nullptr);
    ~MXVSearchWidget() override;

    // Matching with the term and the options the form shows now.
    bool matchesValue(const QVariant& value) const;
    bool matchesCompany(const QVariant& companyId) const;

    // Searches the reports of the model's document and fills the result tree.
    void runSearch(MXVAllEntryTableModel* model);

signals:
    void entryClicked(int entry_id, QString searchText, bool caseSensitive, bool wholeWord);

public slots:
    void slotDocumentOpened(MXVDocument* document);
    void slotDocumentClosed(MXVDocument* document);
    void on_pushButtonSearch_clicked();
    void on_treeWidgetResult_itemDoubleClicked(QTreeWidgetItem* item, int column);
    void on_treeWidgetResult_itemClicked(QTreeWidgetItem* item, int column);

private:
    SearchTermMatcher matcher() const;

    std::unique_ptr<Ui::MXVSearchWidgetClass> ui;
    QPointer<MXVDocument> m_document;
};
