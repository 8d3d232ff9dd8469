#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class MXVDocument;
class MXVMainWindow;

namespace Ui {
class MXVLanguageWidgetClass;
}

// The choice of the program language ("language"). The choice is stored on
// OK; a changed language takes effect at the next start, which the dialog
// offers to bring about at once by ending the program with the restart code
// after the open diary was closed (it is opened again after the restart).
class MXVLanguageWidget : public QDialog
{
    Q_OBJECT

public:
    // Ends the event loop with an exit code; tests install their own.
    using ExitFunction = std::function<void(int exitCode)>;

    explicit MXVLanguageWidget(QWidget* parent = nullptr);
    ~MXVLanguageWidget() override;

    // Handed in by the main window before the dialog is shown; without them a
    // new language only applies at the next start.
    void setDocument(MXVDocument* document) { m_document = document; }
    void setMainWindow(MXVMainWindow* mainWindow) { m_mainWindow = mainWindow; }

    int currentCode() const { return m_currentCode; }
    int chosenCode() const { return m_chosenCode; }

    // An empty function restores the real end of the event loop.
    static void setExitFunction(ExitFunction exit);

public slots:
    void actionLoad();
    void actionSave();
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    static ExitFunction& exitFunction();

    std::unique_ptr<Ui::MXVLanguageWidgetClass> ui;
    int m_currentCode = 0;
    int m_chosenCode = 0;
    MXVDocument* m_document = nullptr;
    MXVMainWindow* m_mainWindow = nullptr;
};
