#pragma once

#include "entry/MXVSpellCheckerTextEdit.h"

// The player's transcription field: Ctrl with the arrow keys drives the
// playback while the hands stay on the keyboard.
class MXVSpellCheckerTextEdit4AudioPlayer : public MXVSpellCheckerTextEdit
{
    Q_OBJECT

public:
    explicit MXVSpellCheckerTextEdit4AudioPlayer(QWidget* parent = nullptr);

signals:
    void playPause();
    void fastForward();
    void rewind();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
