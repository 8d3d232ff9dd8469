/*
 * Builds the small tool button that completer fields place inside themselves, with its icon, an
 * 8×8 icon size, an arrow cursor and a translated tooltip, and tests whether typed text ends in a
 * word-ending punctuation character.
 */
#include "entry/MXVCompleterButton.h"

#include <QCoreApplication>
#include <QIcon>
#include <QToolButton>

QToolButton* createCompleterButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(QStringLiteral(":/MXVMainWindow/Resources/icon-completerbutton.png")));
    button->setIconSize(QSize(8, 8));
    button->setCursor(Qt::ArrowCursor);
    button->setObjectName(QStringLiteral("toolButtonCompleter"));
    button->setToolTip(QCoreApplication::translate(
        "MXVCompleter",
        "Diese Funktion erlaubt das automatische Einfügen der \nTexte, die bisher in dieses Feld "
        "eingetragen wurden."));
    return button;
}

// Only the last character counts: "abc," gives true, "a,b" gives false, and an empty text gives
// false.
bool isEndOfWordCharacter(const QString& text)
{
    static const QString endOfWord = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,./;'[]\\-=");
    return !text.isEmpty() && endOfWord.contains(text.right(1));
}
