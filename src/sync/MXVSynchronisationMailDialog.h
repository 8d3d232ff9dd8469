#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class MXVDocument;

namespace Ui {
class MXVSynchronisationMailDialogClass;
}

// The e-mail that carries an exchange file (the diary itself or its
// master-data file) to the site managers' devices. The recipients are kept in
// the diary, subject and text as templates in the settings, one pair per kind
// of file ("%1" the file name, "%2" the date). Sending hands the message to the
// desktop's mail program; the dialog closes as accepted whatever became of it.
class MXVSynchronisationMailDialog : public QDialog
{
    Q_OBJECT
public:
    enum Kind
    {
        DiaryFile = 1,
        MasterDataFile = 2
    };

    MXVSynchronisationMailDialog(MXVDocument* document, const QString& attachment, int kind,
                                 QWidget* parent = nullptr);
    ~MXVSynchronisationMailDialog() override;

    // The recipients line stored in the diary; empty when there is none.
    QString readRecipients() const;
    // Stores the recipients line of the editor in the diary and marks it changed.
    bool storeRecipients();
    // True when the recipients may be used (all valid, or the user ignores the faulty ones).
    bool checkRecipients();
    // The default subject and text of the kind into the editors.
    void resetTexts();
    // Hands the message to the mail program.
    void sendMail();

    QString attachment() const { return m_attachment; }
    int kind() const { return m_kind; }

    // The default subject and text of a kind, unfilled.
    static QString defaultSubject(int kind);
    static QString defaultContent(int kind);
    // The settings keys of the templates of a kind (below "manualSynch/").
    static QString subjectKey(int kind);
    static QString contentKey(int kind);

public slots:
    void slotCancelButton();
    void slotSendButton();
    void slot_pbResetTextButton();

private:
    QString fill(const QString& text) const;
    // Stores a changed text as a template when it still names the file and the date.
    void storeTemplate(const QString& text, const QString& firstShown, const QString& key) const;

    std::unique_ptr<Ui::MXVSynchronisationMailDialogClass> ui;
    MXVDocument* m_document;
    QString m_recipients;
    QString m_attachment;
    int m_kind;
    QString m_subject;
    QString m_content;
    QString m_dateText;
    QString m_fileName;
};
