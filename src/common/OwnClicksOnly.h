#pragma once

#include <QObject>

class QWidget;

// Keeps a click that was begun before a window showed out of that window: a
// window opened by a press sees neither that press's release nor the second
// half of a double click that began on its parent, nor a drag that began
// there. Inside the window, releases, double clicks and moves with a button
// held count only after a press inside it. Lives as a child of the window.
class OwnClicksOnly : public QObject
{
    Q_OBJECT

public:
    explicit OwnClicksOnly(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    // A press landed in the window since it was last shown.
    bool m_pressed = false;
};
