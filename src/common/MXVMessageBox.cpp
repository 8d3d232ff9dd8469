/*
 * Shows the program's message boxes. The four typed helpers fill a Request and pass it to show.
 * show hands the request to the responder, or builds a QMessageBox with the requested texts,
 * button roles, check box and width, runs it modally, and maps the clicked button back to a
 * standard button. notice builds a box the user cannot dismiss, shows it as a progress window and
 * gives it to the caller to own. All calls share one responder held in a function-local static.
 */
#include "common/MXVMessageBox.h"

#include "common/ProgressBox.h"
#include "common/WaitCursor.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>

MXVMessageBox::Responder& MXVMessageBox::responder()
{
    // Function-local static: it is built on first use, so setResponder works whether it runs
    // before or after the first box.
    static Responder r;
    return r;
}

void MXVMessageBox::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool MXVMessageBox::hasResponder()
{
    return bool(responder());
}

QMessageBox::StandardButton MXVMessageBox::show(QWidget* parent, const Request& request)
{
    // The box shows the normal pointer, also while a responder answers it,
    // and no progress box of the work stands over it.
    const CursorStandAside aside;
    // Lives for the whole call, the responder's answer included. Marked progress windows are
    // hidden from here on and shown again when it is destroyed on return.
    const QuestionShown question;
    if (responder())
        return responder()(request);

    // Information is the fallback should request.icon hold a value outside the four cases.
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (request.icon) {
    case Critical:
        icon = QMessageBox::Critical;
        break;
    case Warning:
        icon = QMessageBox::Warning;
        break;
    case Information:
        icon = QMessageBox::Information;
        break;
    case Question:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, request.title, request.text, request.buttons, parent);
    // NoButton leaves Qt's own choice of default button in place.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    box.setTextFormat(request.textFormat);
    if (!request.informativeText.isEmpty())
        box.setInformativeText(request.informativeText);
    if (!request.windowIcon.isEmpty())
        box.setWindowIcon(QIcon(request.windowIcon));
    // A text for a button absent from request.buttons finds no button and is ignored.
    for (auto it = request.buttonTexts.cbegin(); it != request.buttonTexts.cend(); ++it) {
        if (QAbstractButton* button = box.button(it.key()))
            button->setText(it.value());
    }
    // A button with its own role stands in for the standard one and answers as it.
    QMap<QAbstractButton*, QMessageBox::StandardButton> standsFor;
    for (auto it = request.buttonRoles.cbegin(); it != request.buttonRoles.cend(); ++it) {
        QAbstractButton* standard = box.button(it.key());
        if (!standard)
            continue;
        // The new button copies the standard one's text, including any own text set just above, so
        // a renamed button keeps its name under its new role.
        QPushButton* own = box.addButton(standard->text(), it.value());
        if (request.defaultButton == it.key())
            box.setDefaultButton(own);
        // removeButton only takes the button out of the box, so it must be deleted here.
        box.removeButton(standard);
        delete standard;
        standsFor.insert(own, it.key());
    }
    QCheckBox* checkBox = nullptr;
    if (!request.checkBoxText.isEmpty()) {
        // Parented to the box, so it is freed with the box; its state is read back after exec.
        checkBox = new QCheckBox(request.checkBoxText, &box);
        checkBox->setChecked(request.checkBoxChecked);
        box.setCheckBox(checkBox);
    }
    if (request.minimumWidth > 0) {
        // A spacer spanning every column in a new bottom row enforces the width. A box whose
        // layout is not a grid keeps its own width.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(
                new QSpacerItem(request.minimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                grid->rowCount(), 0, 1, grid->columnCount());
    }
    const int result = box.exec();
    // checkBoxChecked is mutable, so the caller's const Request carries the final state back out.
    if (checkBox)
        request.checkBoxChecked = checkBox->isChecked();
    // For a replaced button, exec does not return the standard button, so the clicked button is
    // looked up first. For example, Close given AcceptRole still returns Close.
    if (standsFor.contains(box.clickedButton()))
        return standsFor.value(box.clickedButton());
    return static_cast<QMessageBox::StandardButton>(result);
}

static QMessageBox::StandardButton showBox(MXVMessageBox::Icon icon, QWidget* parent, const QString& title,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    MXVMessageBox::Request request;
    request.icon = icon;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return MXVMessageBox::show(parent, request);
}

QMessageBox::StandardButton MXVMessageBox::critical(QWidget* parent, const QString& title,
                                                    const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return showBox(Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MXVMessageBox::warning(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return showBox(Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MXVMessageBox::information(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton)
{
    return showBox(Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MXVMessageBox::question(QWidget* parent, const QString& title,
                                                    const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return showBox(Question, parent, title, text, buttons, defaultButton);
}

std::unique_ptr<QMessageBox> MXVMessageBox::notice(QWidget* parent, const QString& title, const QString& text,
                                                   const QString& windowIcon, Qt::WindowModality modality)
{
    Request request;
    request.icon = Information;
    request.title = title;
    request.text = text;
    request.buttons = QMessageBox::NoButton;
    request.windowIcon = windowIcon;
    // The responder's answer is dropped: a notice has no buttons to choose.
    if (responder()) {
        responder()(request);
        return nullptr;
    }
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    if (!windowIcon.isEmpty())
        box->setWindowIcon(QIcon(windowIcon));
    // A button of no text and no height: the notice cannot be dismissed by the user.
    box->addButton(QString(), QMessageBox::AcceptRole)->setFixedHeight(0);
    // Modality and window flags are set before the box is shown: changed on a
    // visible window they would hide it or take no effect.
    box->setWindowModality(modality);
    if (modality != Qt::NonModal)
        box->setWindowFlags(box->windowFlags() & ~Qt::WindowCloseButtonHint &
                            ~Qt::WindowContextHelpButtonHint);
    // A notice is a progress window: it steps aside while the work asks something.
    ProgressWindow::mark(box.get());
    // Goes through ProgressWindow::show, so a notice created while a question is up is held back
    // until the question has gone.
    ProgressWindow::show(box.get());
    // Once, so the box is painted before the long step blocks the event loop.
    QCoreApplication::processEvents();
    return box;
}
