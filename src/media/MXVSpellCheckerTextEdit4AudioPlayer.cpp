/*
 * Makes Ctrl+Down, Ctrl+Right and Ctrl+Left emit play/pause, fast-forward and rewind, and consumes
 * those keys. Any other key, and these arrows without Ctrl, goes on to the spell-checking editor
 * unchanged.
 */
#include "media/MXVSpellCheckerTextEdit4AudioPlayer.h"

#include <QKeyEvent>

MXVSpellCheckerTextEdit4AudioPlayer::MXVSpellCheckerTextEdit4AudioPlayer(QWidget* parent)
    : MXVSpellCheckerTextEdit(parent)
{
}

void MXVSpellCheckerTextEdit4AudioPlayer::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Down:
            emit playPause();
            return;
        case Qt::Key_Right:
            emit fastForward();
            return;
        case Qt::Key_Left:
            emit rewind();
            return;
        default:
            break;
        }
    }
    MXVSpellCheckerTextEdit::keyPressEvent(event);
}
