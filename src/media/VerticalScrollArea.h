#pragma once

#include <QScrollArea>

// A scroll area that scrolls only vertically: it widens itself to its
// content, so no horizontal scroll bar is ever needed.
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    bool eventFilter(QObject* object, QEvent* event) override;
};
