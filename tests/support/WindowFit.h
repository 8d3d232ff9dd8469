#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QRegion>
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
        if (label && label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                note(label, "lines cut");
        } else if (widget->width() < widget->minimumSizeHint().width() ||
                   (label && widget->width() < widget->sizeHint().width())) {
            note(widget, "too narrow");
        } else if (button && !button->text().isEmpty() && widget->width() < widget->sizeHint().width()) {
            note(widget, "text cut");
        }
        if (widget->height() < widget->minimumSizeHint().height())
            note(widget, "too low");
        // Clipped by a parent or by the window's edge.
        if (!QRegion(widget->rect()).subtracted(widget->visibleRegion()).isEmpty())
            note(widget, "clipped");
    }
    return cut;
}

// A 1366 x 768 screen less a task bar of 40 pixels and a title bar of 30.
inline bool fitsSmallScreen(const QWidget* window)
{
    return window->width() <= 1366 && window->height() <= 768 - 40 - 30;
}
