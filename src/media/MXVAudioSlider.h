#pragma once

#include <QSlider>

// The player's seek bar: a click beside the handle jumps to the clicked place
// instead of stepping a page towards it.
class MXVAudioSlider : public QSlider
{
    Q_OBJECT

public:
    explicit MXVAudioSlider(QWidget* parent = nullptr);

signals:
    void updatePlayer(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
