#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class MXVDocument;

namespace Ui {
class MXVEntrySelectorWidget4AudioClass;
}

// "Diktate verwalten": exports the dictations of chosen reports as mp3 files
// into a folder, or deletes them; by default only those whose text was taken
// over in the player.
class MXVEntrySelectorWidget4Audio : public QDialog
{
    Q_OBJECT

public:
    MXVEntrySelectorWidget4Audio(MXVDocument* document, int currentRow, QWidget* parent = nullptr);
    ~MXVEntrySelectorWidget4Audio() override;

    // Fills the selection (stored number to report id) from the choice in the form.
    void collectSelectedReports();
    const QMap<QString, int>& selection() const { return m_selection; }

    // The numbers (without draft suffix) that lie between from and to in text
    // order, both included, after the bounds were padded with leading zeros to
    // the given digit count.
    static bool numberInRange(const QString& number, const QString& from, const QString& to, int digitCount);
    // The exported file's name: diary name, "Bericht", the report's number
    // part with its author, "Leistungsstand_Diktat.mp3"; no part can lead out
    // of the folder.
    static QString exportFileName(const QString& diaryPath, const QString& storedNumber,
                                  const QString& userId);

public slots:
    void on_pbExportDictations_clicked();
    void on_pbDeleteDictations_clicked();
    void on_pbCancel_clicked();
    void slot_entryNumberEdited();

private:
    // Warns and returns false when nothing is selected.
    bool hasSelection();
    QString exportStartFolder() const;

    Ui::MXVEntrySelectorWidget4AudioClass* ui;
    MXVDocument* m_document;
    int m_currentRow;
    QMap<QString, int> m_selection;
};
