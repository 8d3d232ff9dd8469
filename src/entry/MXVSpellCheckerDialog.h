#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class MXVSpellChecker;

namespace Ui {
class MXVSpellCheckerDialog;
}

// What the user chose for one misspelt word.
enum SpellCheckAction
{
    AbortCheck = 0,
    IgnoreOnce = 1,
    IgnoreAll = 2,
    ReplaceOnce = 3,
    ReplaceAll = 4,
    AddToDict = 5
};

// Shows one misspelt word with the dictionary's suggestions and asks what to do.
class MXVSpellCheckerDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog's window icon, also worn by the box that ends a check.
    static QString windowIconPath();

    MXVSpellCheckerDialog(MXVSpellChecker* checker, QWidget* parent = nullptr);
    ~MXVSpellCheckerDialog() override;

    QString replacement() const;
    SpellCheckAction action() const { return m_result; }
    QString word() const { return m_word; }

    // Loads the word and its suggestions without showing the dialog.
    void prepare(const QString& word);

public slots:
    SpellCheckAction checkWord(const QString& word);
    void ignoreOnce();
    void ignoreAll();
    void replaceOnce();
    void replaceAll();
    void add2Dictionary();

private:
    void finish(SpellCheckAction action);

    std::unique_ptr<Ui::MXVSpellCheckerDialog> m_ui;
    MXVSpellChecker* m_checker;
    QString m_word;
    SpellCheckAction m_result = AbortCheck;
};
