#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStringList>
#include <QWidget>

// What a window cuts of its own texts and buttons at its present size: the
// names of the labels and buttons shown in it that do not get the room their
// text asks for, or that lie partly outside what their parents show.
inline QStringList cutTextsAndButtons(QWidget* window)
{
    QStringList cut;
    const auto note = [&cut](const QWidget* widget, const char* why) {
        cut << QStringLiteral("%1 (%2)").arg(widget->objectName(), QLatin1String(why));
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window)
            continue;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if ((!label || label->text().isEmpty()) && !button)
            continue;
        // A widget the form places itself (its parent has no layout) keeps
        // the form's size; only whether it is clipped counts, and for a
        // label whether it is as wide as its text.
        const bool laidOut = widget->parentWidget() && widget->parentWidget()->layout();
        // A button without text needs only the room of its icon.
        if (button && button->text().isEmpty()) {
            const QSize icon =
                button->icon().isNull() ? QSize() : button->icon().actualSize(button->iconSize());
            if (widget->width() < icon.width() || widget->height() < icon.height())
                note(widget, "icon cut");
        } else if (!laidOut && label && !label->wordWrap() && widget->width() < label->sizeHint().width()) {
            note(widget, "text cut");
        } else if (laidOut && label && label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                note(label, "lines cut");
        } else if (laidOut && (widget->width() < widget->minimumSizeHint().width() ||
                               (label && widget->width() < widget->sizeHint().width()))) {
            note(widget, "too narrow");
        } else if (laidOut && button && !button->text().isEmpty() &&
                   widget->width() < widget->sizeHint().width()) {
            note(widget, "text cut");
        }
        if (laidOut && !(button && button->text().isEmpty()) &&
            widget->height() < widget->minimumSizeHint().height())
            note(widget, "too low");
        // Clipped by a parent or by the window's edge; of a label only the
        // part its text takes counts.
        QRect shown = widget->rect();
        if (label)
            shown.setSize(shown.size().boundedTo(label->sizeHint()));
        if (!QRegion(shown).subtracted(widget->visibleRegion()).isEmpty())
            note(widget, "clipped");
    }
    return cut;
}

// A 1366 x 768 screen less a task bar of 40 pixels and a title bar of 30.
inline bool fitsSmallScreen(QSize windowSize)
{
    return windowSize.width() <= 1366 && windowSize.height() <= 768 - 40 - 30;
}

inline bool fitsSmallScreen(const QWidget* window)
{
    return fitsSmallScreen(window->size());
}
