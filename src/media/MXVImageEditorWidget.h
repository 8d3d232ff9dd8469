#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QRect>

#include <memory>

class MXVDocument;
class MXVImageEditorGraphicsScene;
class MXVImageEditorGraphicsView;
class QGraphicsPixmapItem;
class QMenu;
class QPushButton;
class QTextDocument;
class QToolButton;

namespace Ui {
class MXVImageEditorWidgetClass;
}

// The photo and sketch editor: the user draws arrows, shapes, symbols and
// texts over a stored photo (photo mode, image id of the photo) or a blank
// picture (sketch mode, image id -1); OK paints them into the picture and
// stores it, replacing the photo's picture or adding a new sketch photo to the
// report.
class MXVImageEditorWidget : public QDialog
{
    Q_OBJECT

public:
    MXVImageEditorWidget(MXVDocument* document, int imageId, int entryId, QPixmap picture, int photoType,
                         QWidget* parent = nullptr);
    ~MXVImageEditorWidget() override;

    // The id of the image stored for a new sketch; -1 when none was stored.
    int getNewImageId() const { return m_newImageId; }
    // Hides every open tool pop-up; true when one was open.
    Q_INVOKABLE bool hideToolPopups();
    // The part of the picture that is shown and painted into: portrait
    // pictures taller than 1.34 times their width show a centred 3:4 band.
    QRect visibleImageRect() const;
    static QRect visibleImageRect(const QSize& size);

    MXVImageEditorGraphicsScene* scene() const { return m_scene.get(); }
    MXVImageEditorGraphicsView* view() const;
    QPixmap workingPixmap() const { return m_workingPixmap; }
    bool backgroundRotated() const { return m_backgroundRotated; }
    QMenu* lineWidthMenu() const { return m_lineWidthMenu; }
    // The pop-up a panel button opens, by the button's object name.
    QWidget* toolPopup(const QString& buttonName) const;

    // Sets the line width as the width menu's entry n does.
    void setLineWidthEntry(int n);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();
    void on_toolButtonImageRotateLeft_clicked();
    void on_toolButtonImageRotateRight_clicked();
    void on_toolButtonLine_clicked();
    void on_toolButtonPolygon_clicked();
    void on_toolButtonSquare_clicked();
    void on_toolButtonRect_clicked();
    void on_toolButtonCircle_clicked();
    void on_toolButtonEllipse_clicked();
    void on_toolButtonText_clicked();
    void on_toolButtonFreehand_clicked();
    void on_toolButtonArrow1_clicked();
    void on_toolButtonArrow2_clicked();
    void on_toolButtonArrow3_clicked();
    void on_toolButtonArrow4_clicked();
    void on_toolButtonArrow5_clicked();
    void on_toolButtonArrow6_clicked();
    void on_toolButtonArrow7_clicked();
    void on_toolButtonTriangle_clicked();
    void on_toolButtonNumberSymbols_clicked();
    void on_toolButtonOtherTextSymbols_clicked();
    void on_toolButtonSymbolX_clicked();
    void on_toolButtonSymbolFilledCircle_clicked();
    void on_toolButtonSymbolAsterisk_clicked();
    void on_toolButtonSymbolDiamond_clicked();
    void on_toolButtonTextSymbol1_clicked();
    void on_toolButtonTextSymbol2_clicked();
    void on_toolButtonTextSymbol3_clicked();
    void on_toolButtonTextSymbol4_clicked();
    void on_toolButtonRotateLeft_clicked();
    void on_toolButtonRotateRight_clicked();
    void on_toolButtonUpscale_clicked();
    void on_toolButtonDownscale_clicked();
    void on_toolButtonColor_clicked();
    void slotTextDocumentChanged(QTextDocument* document);

private:
    void checkFonts(QWidget* parent, bool sketch);
    void buildPopups();
    QWidget* makePopup(const QString& name, QSize minimumSize, const QList<QList<QPushButton*>>& rows);
    QPushButton* popupButton(const QString& name, int tool, const QString& icon, int iconSize);
    QPushButton* popupTextButton(const QString& name, int tool, const QString& text, const QString& family,
                                 int pointSize, bool bold);
    void buildLineWidthMenu();
    void showSymbolFaces();
    // Every tool choice first ends a shape in progress and closes the pop-ups.
    void commonFirstStep();
    void chooseTool(int tool, int drawState = 0);
    void togglePopup(QToolButton* button);
    void startText(bool ownSymbol);
    void applyLineWidth(int width);
    void scaleSelection(bool enlarge);
    void rotateSelection(double degrees);
    void rotateBackground(double degrees);
    void fitView();
    // Gives the tool column the room its buttons and captions need.
    void fitToolColumn();
    // True when the user may leave: nothing drawn, or the discard was confirmed.
    bool mayDiscard();
    // Paints and stores; false (after telling the user) when storing failed.
    bool store(const QPixmap& painted);

    std::unique_ptr<Ui::MXVImageEditorWidgetClass> ui;
    std::unique_ptr<MXVImageEditorGraphicsScene> m_scene;
    MXVDocument* m_document = nullptr;
    int m_photoType = 0;
    int m_imageId = -1;
    int m_entryId = 0;
    int m_newImageId = -1;
    QPixmap m_workingPixmap;
    QGraphicsPixmapItem* m_backgroundItem = nullptr;
    bool m_backgroundRotated = false;
    QList<QPair<QToolButton*, QWidget*>> m_popups;
    QMenu* m_lineWidthMenu = nullptr;
};
