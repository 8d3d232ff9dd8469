#pragma once

#include <QDialog>
#include <QSize>

class QSpinBox;

// Sets the size in pixels of the blank picture a new sketch is drawn on
// ("sketch/width", "sketch/height").
class MXVSketchSizeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MXVSketchSizeDialog(QWidget* parent = nullptr);

    // The stored size of new sketches, the defaults where none is stored.
    static QSize sketchSize();
    // The size a new sketch is drawn on: the stored size, with the default
    // for a side stored as 0 (a picture without pixels cannot be stored).
    static QSize newSketchSize();
    // The longest side the dialog offers.
    static constexpr int MaximumSide = 10000;

    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }

public slots:
    void slotSaveClicked();
    void slotDefaultClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
};
