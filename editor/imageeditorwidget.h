#pragma once

#include "app/documentversion.h"
#include "app/regularfile.h"
#include "editor/overwritereason.h"
#include "editor/savedmetadata.h"
#include "editor/savedpixels.h"

#include <QColor>
#include <QFont>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class QLabel;
class QPainter;
class QPlainTextEdit;
class QSaveFile;
class QToolButton;

// The full-page annotation editor a viewer window shows in place of the viewer. It never changes the image
// handed to it: it keeps the source, a crop rectangle over it and a list of annotation elements, and draws
// the edited picture only when asked for one (image()). Every change is one step of an undo history of whole
// states, bounded in count and in memory. The toolbar is built here and placed by the window (toolbar());
// the option bar, text box and crop bar float over the page as its children. GUI thread only.
//
// Two coordinate spaces: page pixels (the widget) and source pixels of the current crop, where (0, 0) is the
// crop's top-left pixel. Every stored coordinate is in source pixels of the current crop.
class ImageEditorWidget : public QWidget
{
    Q_OBJECT

public:
    // In toolbar order; the value is the tool button's index.
    enum Tool : qint32 { Rectangle = 0, Ellipse, Arrow, Pen, Mosaic, Text, Crop };

    // One annotation.
    struct Element
    {
        Tool type = Rectangle;
        QPointF start;             // press point: first corner, arrow tail, top-left of a text
        QPointF end;               // release point: opposite corner, arrow head
        QVector<QPointF> points;   // every point of the drag, press point first; drawn only for Pen
        QColor color;
        double width = 0;          // stroke width in source pixels; Mosaic: the raw size preset (2, 4 or 7)
        int sizeLevel = 1;         // 0 Small, 1 Medium, 2 Large
        int fontPixelSize = 42;    // Text: text height in source pixels
        QString text;              // Text: lines separated by "\n"
        double block = 0;          // Mosaic: block edge in source pixels, fixed at the zoom it was drawn at

        // Points compare with a relative tolerance of 1e-12 (absolute next to zero); everything else exactly.
        bool operator==(const Element &other) const;
        bool operator!=(const Element &other) const { return !(*this == other); }
    };

    // One history entry. The element vector is shared with the live list until one side changes.
    struct State
    {
        QRect crop;
        QVector<Element> elements;
        int selected = -1;
    };

    explicit ImageEditorWidget(QWidget *parent = nullptr);
    ~ImageEditorWidget() override;

    // Starts editing image; path is the document it came from. turn is how far, in degrees clockwise, the
    // picture was turned from the document's upright pixels before it was handed over (the canvas's turn); the
    // save needs it to tell where the document's own pixels lie. shown is the version of the file image was
    // decoded from: its bytes, which every save starts from (metadata, coded blocks, stored values), and a save
    // asks before it replaces a file that holds other bytes. Without one, the file as it is now is taken for
    // that version. dataStopsEarly: the decoder stopped reading that version's picture data before its end (the
    // rest was shown grey), so that a save over it would replace the file with less than it holds. Tool, colour
    // and sizes carry over.
    void begin(const QImage &image, const QString &path, int turn = 0,
               const document_version::Version &shown = document_version::Version(), bool dataStopsEarly = false);
    // Ends editing and lets go of every pixel and element.
    void releaseImage();
    // There are changes not saved yet (the open text box's typing included).
    bool needsSave() const;
    // The crop is not the whole image, or there is at least one element.
    bool modified() const;
    // The flattened picture: the crop with every element and mosaic drawn in. Empty without an image.
    QImage image() const;

    // What the flattened picture is made of: the source (shared, not copied), the crop over it, the elements
    // in drawing order (without one still being typed in the text box) and the font texts are drawn in.
    // Flattening it needs nothing of the widget, so a save flattens on its worker while the window paints.
    struct Flattening
    {
        QImage source;
        QRect crop;
        QVector<Element> elements;
        QFont font;
    };
    Flattening flattening() const;
    // The flattened picture of a snapshot; any thread. image() is flatten(flattening()).
    static QImage flatten(const Flattening &flattening);
    // The part of the flattened picture (pixels of the crop) its elements may have changed, antialiasing and
    // glyphs reaching past their bounds included; empty when they change nothing.
    static QRect drawnArea(const Flattening &flattening);
    // The picture the last save wrote, as the editor flattened it for that save (null before a save).
    QImage savedPicture() const { return m_documentWritten ? m_baseline : QImage(); }
    // Test seam: runs on the flattening thread each time a whole picture is flattened. Empty removes it.
    static void setFlattenHookForTest(const std::function<void()> &hook);

    void undo();
    void redo();
    void deleteSelected();
    void moveSelected(const QPointF &offset);
    // In crop mode: Return and Enter apply, Escape cancels and the arrows move the selection (1 source pixel,
    // 10 with Shift). True when the key was used.
    bool cropModeKey(QKeyEvent *event) { return m_cropMode && cropKey(event); }
    // Escape: backs out of whatever is under way; with nothing under way and nothing selected, asks to leave.
    void cancel();
    // Done: applies a running crop, commits the text box and emits finishRequested.
    void finish();

    bool saveAs();
    // Saves to path without asking (the format from its suffix); a failure is shown as "Save failed".
    bool saveToPath(const QString &path);
    bool saveOriginal();
    bool canOverwrite() const;
    // Why the document may not be overwritten in place; None when it may. canOverwrite is this answer.
    overwrite_reason::Reason overwriteReason() const;
    // What Overwrite would leave out of the photo, decided as the save decides it from the document's metadata
    // (no pixel is decoded); nothing while its bytes are still being read.
    saved_metadata::Losses overwritePlan() const;
    // The version of the document the edit began from, or that this editor last saved: its stamp and bytes.
    // Another program that rewrote the file or replaced it since leaves other bytes there.
    const document_version::Version &documentVersion() const { return m_document; }
    // Whether the document file holds that version still (a rename, chmod or touch changes nothing); GUI
    // thread, may read the file on a worker.
    bool documentUnchanged();
    // What the last save could not keep of the photo's metadata, said to the user with the save; empty when
    // the file holds all of it.
    QString saveNotice() const { return m_saveNotice; }
    void copyImage();

    void applyTheme();
    void retranslateUi();

    // The strip of tools and actions; the window puts it into its title bar and shows it while editing.
    QWidget *toolbar() const { return m_toolbar; }

    // Adds offset to the element's start, end and every point.
    static void translateElement(Element &element, const QPointF &offset);
    // The history's size estimate of one state in bytes: element records, pen points and text, no pixels.
    static qint64 historySize(const State &state);
    // Drops the oldest states until at most 50 remain and, while 2 or more remain, their estimate fits 32 MiB.
    static void trimHistory(QVector<State> &stack);

    // Test seam over the file system checks and the final step of a save, which cannot be made to fail for
    // real when the tests run as root. Empty members keep the real behaviour.
    struct FileSystem
    {
        std::function<bool(const QString &path)> isWritable;   // a file or a folder
        std::function<bool(QSaveFile &file)> commit;
        // Runs on the saving thread just before the file written takes the target's place.
        std::function<void(const QString &path)> beforeCommit;
    };
    static void setFileSystemForTest(const FileSystem &fileSystem);

signals:
    void finishRequested();
    void canceled();
    void saved(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ImageEditorTestAccess;

    // Model and history.
    State state() const;
    void restore(const State &state);
    void remember();
    void updateHistory();
    bool hasImage() const { return !m_source.isNull(); }
    QRect sourceRect() const { return m_source.rect(); }
    // Moves m_crop to rect (source pixels of the current crop) and lets the elements follow.
    void cropTo(const QRect &rect);
    void resetViewState();

    // Page construction, theme and texts.
    QIcon makeEditorIcon(const QString &body) const;
    QToolButton *makeActionButton(const QString &body, const QString &toolTip);
    void buildToolbar();
    void buildOptions();
    void buildCropBar();
    void updateOptions();
    void positionOptions();
    int sizeLevel() const;

    // View.
    QRectF imageRect() const;
    QPointF imagePoint(const QPointF &pagePoint) const;
    double displayScale() const;
    void resetView();
    bool startPan(QMouseEvent *event);
    bool continuePan(QMouseEvent *event);
    bool endPan(QMouseEvent *event);

    // Drawing and flattening. The members draw in the widget's font; the static ones in the font given.
    QRectF elementBounds(const Element &element) const { return elementBounds(element, font()); }
    void drawElement(QPainter &painter, const Element &element) const { drawElement(painter, element, font()); }
    QFont elementFont(int pixelSize) const { return elementFont(font(), pixelSize); }
    static QRectF elementBounds(const Element &element, const QFont &base);
    static void drawElement(QPainter &painter, const Element &element, const QFont &base);
    static QFont elementFont(const QFont &base, int pixelSize);
    bool isEditedInTextBox(int index) const;
    // Repaints the layer in dirty (page pixels), grown to whole mosaics; returns the page area of the mosaics
    // it repainted (empty when none).
    QRect paintLayer(const QRect &dirty, double dpr, const QRectF &clip, const QRectF &display);
    void paintSelection(QPainter &painter, const QRectF &display) const;
    // The page area an element covers, with room for its handles and antialiasing.
    QRect pageArea(const QRectF &sourceRect, double extra) const;

    // Mosaic block edge in source pixels for a size preset drawn at the current zoom, and the edge a mosaic
    // is rendered with in a picture of the given size.
    double mosaicBlock(double preset) const;
    static double renderedMosaicBlock(const Element &element, const QSize &picture);

    // Tools, selection and pointer editing.
    void setTool(Tool tool);
    void changeSize(int index);
    void changeColor(const QColor &color);
    void selectElement(int index);
    Element draft() const;
    double sourceLineWidth() const;
    int hitHandle(const QPointF &point) const;
    int hitElement(const QPointF &point) const;
    void clearSelection();
    void dragTo(const QPointF &point);
    void updateHoverCursor(const QPointF &point);
    void updateDraft(const Element &before);

    // Crop mode.
    void enterCrop();
    void exitCropSession();
    void applyCrop();
    void cancelCrop();
    void leaveCropTool();
    void setCropAspect(int index);
    double cropAspectRatio() const;
    QRectF cropDisplayRect() const;
    static QVector<QPointF> cropHandlePoints(const QRectF &rect);
    int hitCrop(const QPointF &pagePoint) const;
    void updateCropBar();
    void positionCropBar();
    void cropPress(QMouseEvent *event);
    void cropMove(QMouseEvent *event);
    void cropRelease(QMouseEvent *event);
    bool cropKey(QKeyEvent *event);
    void paintCropOverlay(QPainter &painter) const;

    // Saving and copying.
    // replacing: when set, the target must still be this file when the new one takes its place.
    // written (when given) receives the version the file now holds and saved the picture it was made from.
    bool exportToFile(const QString &path, QString *error, const regular_file::Stamp *replacing = nullptr,
                      document_version::Version *written = nullptr, QImage *saved = nullptr);
    bool save(const QString &path, const regular_file::Stamp *replacing);
    // A save starts from the file this editor last wrote only when the bytes of the version the edit began from
    // could not be kept; where that version's upright pixels lie in the edit's picture.
    bool savesFromWritten() const;
    saved_pixels::Layout saveLayout() const;
    // Save as onto the document itself or another name of it: the same checks as Overwrite, written to target.
    bool saveOverDocument(const QString &target);

    // In-place text box.
    void editText(int index, const QPointF &anchor);
    void commitText();
    void discardText();
    void hideTextInput();
    void positionTextInput();
    bool textBoxOpen() const;
    bool textInputKey(QKeyEvent *event);

    QWidget *m_toolbar = nullptr;
    QWidget *m_options = nullptr;
    QWidget *m_cropBar = nullptr;
    QLabel *m_cropSizeLabel = nullptr;
    QList<QToolButton *> m_cropAspectButtons;
    QToolButton *m_undoButton = nullptr;
    QList<QToolButton *> m_toolButtons;
    QList<QToolButton *> m_actionButtons;
    QList<QToolButton *> m_sizeButtons;
    QList<QToolButton *> m_colorButtons;
    QWidget *m_colorRow = nullptr;
    QPlainTextEdit *m_textInput = nullptr;
    QVector<Element> m_elements;
    QImage m_source;
    QImage m_displayCache;
    QRect m_crop;
    QRect m_displayCacheCrop;
    QRect m_savedCrop;
    QVector<Element> m_savedElements;
    double m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_lastPanPos;
    bool m_spaceHeld = false;
    bool m_panning = false;
    QVector<State> m_undoStack;
    QVector<State> m_redoStack;
    QString m_path;
    // The turn handed to begin, 0, 90, 180 or 270.
    int m_turn = 0;
    // The bytes of the version the edit began from, the ones m_source was decoded from (another program may
    // replace the file meanwhile, and what the user edited is still what a save keeps; a file too large to keep
    // them with its picture is read while the edit runs, if it is still that version). Its upright pixels,
    // turned by m_turn, are the whole of m_source. Every save takes its stored values, coded blocks and
    // metadata wherever the picture still shows it, whatever was saved in between: an undo or a move after a
    // save gives the photo's own values back, not the sRGB picture brought into its colour space.
    QFuture<QByteArray> m_originContent;
    // The version of the document on disk as the editor knows it: at first the one the edit began from, after a
    // save the file written. Overwrite replaces only that version (a newer file is asked about) and looks at
    // what its file holds. Its bytes, and where its upright pixels lie in m_source (turned by m_documentTurn
    // they cover m_documentRect); m_baseline is its picture over m_documentRect, the picture last saved. A save
    // starts from the file written only when the bytes of the version the edit began from could not be kept.
    document_version::Version m_document;
    QFuture<QByteArray> m_documentContent;
    int m_documentTurn = 0;
    QRect m_documentRect;
    QImage m_baseline;
    // The version is a file this editor wrote.
    bool m_documentWritten = false;
    // The decoder stopped reading the version's picture data before its end: it is not overwritten.
    bool m_documentStopsEarly = false;
    QString m_saveNotice;
    Tool m_tool = Rectangle;
    QColor m_color;
    int m_lineWidth = 4;
    int m_fontPixelSize = 42;
    bool m_drawing = false;
    bool m_dragging = false;
    bool m_dragChanged = false;
    int m_selected = -1;
    int m_activeHandle = -1;
    Element m_dragOrigin;
    int m_editingIndex = -1;
    QPointF m_textAnchor;
    QPointF m_dragStart;
    QPointF m_dragEnd;
    QVector<QPointF> m_penPoints;
    bool m_cropMode = false;
    QRectF m_cropRect;
    int m_cropDrag = -1;
    int m_cropAspect = 0;
    QPointF m_cropAnchor;
    QPointF m_cropPressPoint;
    QRectF m_cropPressRect;

    // The page-sized layer of picture and elements. It persists between paints so that a paint redraws only
    // the area that changed; it is valid where the last paints drew it.
    QImage m_layer;
};
