#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

namespace Ui {
class CBtProjectLogoPanel;
}

// One project logo of the logo dialog: the picture, buttons to import and to
// remove it, and its alignment in the page header. Changes stay in the panel
// until storeLogo() writes them to the diary.
class CBtProjectLogoPanel : public QWidget
{
    Q_OBJECT

public:
    enum Alignment
    {
        AlignNone = 0,
        AlignLeft = 1,
        AlignCentre = 2,
        AlignRight = 3
    };

    // logoIndex 0 is the first logo, 1 the second.
    explicit CBtProjectLogoPanel(int logoIndex, QWidget* parent = nullptr);
    ~CBtProjectLogoPanel() override;

    // Writes the logo as a new image row and points the project row at it, in
    // one transaction; the old rows are deleted. False (nothing changed) when a
    // step failed.
    bool storeLogo();

    // Refreshes the view: the picture fitted into the scroll area, the
    // alignment's radio button selected.
    void showLogo();

    // Loads the image row; false (nothing changed) when it is missing or no picture.
    bool read_image(int imageId, int alignment);

    const QImage& image() const { return m_image; }
    int storedId() const { return m_storedId; }
    int replacedId() const { return m_replacedId; }
    int alignment() const { return m_alignment; }
    int logoIndex() const { return m_logoIndex; }

    // The image as it is stored: reduced to the photo size, on white where it is
    // transparent. The thumbnail is made from the image as passed in.
    static QImage storedImage(const QImage& image, int photoSize);
    static QImage thumbnailImage(const QImage& image);

public slots:
    void append_clicked();
    void delete_clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool read_1_image();
    bool read_2_image();
    bool readLogo(const QString& sql, const char* functionName);
    int append_new_image(const QImage& image);
    bool delete_old_image(int imageId);
    bool update_mxv(int imageId, int alignment);

    // The alignment a newly imported logo starts with.
    int newLogoAlignment() const;
    // The alignment chosen with the radio buttons.
    int chosenAlignment() const;

    std::unique_ptr<Ui::CBtProjectLogoPanel> ui;
    QImage m_image;
    int m_storedId = 0;
    int m_alignment = AlignNone;
    int m_replacedId = 0;
    int m_logoIndex = 0;
};
