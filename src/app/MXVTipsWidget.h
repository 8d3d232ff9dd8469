#pragma once

#include <QDialog>
#include <QStringList>

class MXVMainWindow;
class QUrl;

namespace Ui {
class MXVTipsWidgetClass;
}

// A small modal dialog in one of two modes, chosen when it is built: the
// welcome page ("Starthilfe"), which offers ways to begin, or the tips of the
// day ("Tipps und Tricks"), which shows one numbered tip at a time and
// remembers the last one shown, so every start shows the next.
class MXVTipsWidget : public QDialog
{
    Q_OBJECT

public:
    // The address of the video course the welcome page links to.
    static const char* const VideoCourseAddress;

    MXVTipsWidget(QWidget* parent, bool welcomeMode);
    ~MXVTipsWidget() override;

    bool isWelcomeMode() const { return m_welcomeMode; }
    // The index of the page shown; -1 before the first.
    int currentIndex() const { return m_index; }
    int pageCount() const { return m_texts.size(); }

    // The welcome text or the 21 tips, as the dialog shows them.
    static QString welcomeText();
    static QStringList tipTexts();

public slots:
    void slot_anchorClicked(const QUrl& link);

private slots:
    void on_checkBoxShowTips_stateChanged(int state);
    void on_pushButtonNext_clicked();
    void on_pushButtonClose_clicked();

private:
    void showNextPage();
    QString settingsKeyShowOnStart() const;
    // The window that opens the sample diary, the help and the tips.
    MXVMainWindow* mainWindow() const;

    Ui::MXVTipsWidgetClass* ui;
    QStringList m_texts;
    int m_index = -1;
    bool m_welcomeMode = false;
};
