// The image canvas's context menu: a self-painted menu of the commands that concern the shown item, and the
// canvas's keyed texts.

#include "viewer/imagepreviewlabel.h"

#include "app/popupsurface.h"
#include "app/viewertheme.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QSvgRenderer>

#include <algorithm>

namespace {

// Builds the context menu for the current state of the canvas, runs it and turns the chosen entry
// into a copy or a signal. An entry's object name is its id: createContextMenu sets it,
// contextMenuEvent reads it back once the menu closes, and runContextMenuAction looks it up, so
// both ends must spell it alike. The menu paints its own rows through a private style that also
// supplies the sizes Qt lays the rows out with. Margins and offsets are therefore repeated in the
// style and in the paint code and have to change together.
constexpr int kMenuIconSize = 18;

QColor accentColor()
{
    return viewer_theme::accentStorage();
}

// Text on a selected row uses this colour, and contextMenuIcon takes the same one for its Selected
// pixmap, so label and icon match on the accent.
QColor accentForeground()
{
    return QColor(viewer_theme::foreground(accentColor()));
}

// Builds a menu icon from an SVG resource: neutral ink recoloured for the theme (Normal) and for the text
// on the accent (Selected), with slightly heavier strokes at menu size.
QIcon contextMenuIcon(const QString &path, double dpr)
{
    QFile file(path);
    // Without readable SVG bytes there is nothing to recolour, so Qt gets the path and loads the
    // icon its own way.
    if (!file.open(QIODevice::ReadOnly))
        return QIcon(path);
    const QByteArray svg = file.readAll();
    // The pixmap is sized in device pixels: at a ratio of 1.5, 18 becomes 27. Setting the ratio on
    // the pixmap afterwards lets the painter keep working in 18 x 18 units.
    const int side = qRound(kMenuIconSize * dpr);
    QIcon icon;
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Selected};
    for (QIcon::Mode mode : modes) {
        const QString ink = mode == QIcon::Normal
            ? QString::fromLatin1(viewer_theme::isDark() ? "#dedede" : "#555555")
            : viewer_theme::foreground(accentColor());
        // Each mode starts from the untouched source, because the first replacement removes the
        // very colour the second one has to find.
        QByteArray bytes = svg;
        bytes.replace("#aaaaaa", ink.toUtf8());
        bytes.replace("stroke-width=\"1.0\"", "stroke-width=\"1.5\"");
        QPixmap pixmap(side, side);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(bytes);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, kMenuIconSize, kMenuIconSize));
        // Painting must end before the icon takes the pixmap, which should not be copied while a
        // painter is still active on it.
        painter.end();
        icon.addPixmap(pixmap, mode, QIcon::Off);
    }
    return icon;
}

// Draws the panel and the rows and measures them, handing every other element to Fusion whatever
// style the application runs. The sizes returned here and the offsets used in drawControl belong
// together.
class ViewerMenuStyle : public QProxyStyle
{
public:
    // rounded: the panel has see-through rounded corners; otherwise it is painted square and opaque.
    explicit ViewerMenuStyle(bool rounded)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_rounded(rounded)
    {
    }
    ~ViewerMenuStyle() override = default;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override
    {
        if (element != PE_PanelMenu) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool dark = viewer_theme::isDark();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(QColor(dark ? "#383838" : "#cccccc"), 1));
        painter->setBrush(QColor(dark ? "#242424" : "#f5f5f5"));
        // A 1 px pen is centred on its path, so the half-pixel inset puts the border exactly on
        // the outermost pixels instead of blurring it over two.
        const QRectF panel = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_rounded) {
            painter->drawRoundedRect(panel, 6, 6);
        } else {
            painter->setRenderHint(QPainter::Antialiasing, false);
            // The whole rectangle is filled, corners included, so that no pixel of an opaque menu
            // is left undefined. Without antialiasing drawRect reaches one pixel further than its
            // size, hence the -1: a 200 px panel gets its right edge at x 199.
            painter->fillRect(option->rect, painter->brush());
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

    // Draws separators and rows with an icon, a label and a highlight. Shortcuts, check marks and
    // submenu arrows are not drawn, and an ampersand in a label would show as it is, since
    // Qt::TextShowMnemonic is not passed.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item || item->version < 1) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const bool dark = viewer_theme::isDark();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        const QRect r = item->rect;
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            // In an 11 px separator running from 0 to 10 the line falls on 5, the middle pixel
            // row.
            const int cy = (r.top() + r.bottom()) / 2;
            painter->setPen(QColor(dark ? "#303030" : "#d0d0d0"));
            painter->drawLine(r.left() + 9, cy, r.right() - 9, cy);
            painter->restore();
            return;
        }
        const bool enabled = item->state & State_Enabled;
        // A disabled entry under the pointer gets no highlight, even though the menu may report it
        // as active.
        const bool selected = enabled && (item->state & State_Selected);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accentColor());
            painter->drawRoundedRect(r, 6, 6);
        }
        if (!item->icon.isNull()) {
            // contextMenuIcon supplies pixmaps for Normal and Selected only; for Disabled, QIcon
            // derives a look from those.
            const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
            const QRect iconRect(r.left() + 7, r.top() + (r.height() - kMenuIconSize) / 2, kMenuIconSize,
                                 kMenuIconSize);
            item->icon.paint(painter, iconRect, Qt::AlignCenter, mode, QIcon::Off);
        }
        QColor text = QColor(dark ? "#dedede" : "#444444");
        if (!enabled)
            text = QColor("#767679");
        else if (selected)
            text = accentForeground();
        painter->setPen(text);
        painter->setFont(item->font);
        // The label starts at 32 whether or not there is an icon, so all labels line up. An icon
        // covers 7 to 25, which leaves 7 px between the two.
        const QRect textRect(QPoint(r.left() + 32, r.top()), QPoint(r.right() - 12, r.bottom()));
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item->text);
        painter->restore();
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override
    {
        switch (metric) {
        case PM_MenuPanelWidth:
            // The border is painted inside the panel and needs no room of its own. The margins of
            // 5 are what paintEvent assumes when it insets the rows.
            return 0;
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 5;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget = nullptr) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item || item->version < 1)
            return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return QSize(162, 11);
        // The label area is 44 px narrower than the row (32 left, 12 right), so 50 leaves 6 px to
        // spare. A 130 px label gives 180, while a short one such as 60 px gets the minimum of
        // 162.
        const int width = std::max(162, item->fontMetrics.horizontalAdvance(item->text) + 50);
        return QSize(width, 34);
    }

private:
    bool m_rounded;
};

// A QMenu that keeps Qt's layout, keyboard and mouse handling but replaces the painting
// completely.
class ViewerContextMenu : public QMenu
{
public:
    ViewerContextMenu(ViewerMenuStyle *menuStyle, QWidget *parent)
        : QMenu(parent)
        , m_menuStyle(menuStyle)
    {
        // setStyle does not take ownership, so the menu becomes the style's parent and deletes it
        // along with itself.
        m_menuStyle->setParent(this);
        setStyle(m_menuStyle);
    }
    ~ViewerContextMenu() override = default;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Source mode overwrites alpha as well. With the default mode, filling with a transparent
        // colour would change nothing, and the corners outside the rounded panel could keep old
        // pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

        // The menu's own style paints, not style(): a window's style sheet reaches the menu through its parent
        // and would wrap the style in one that paints rows from the sheet, with no disabled or hovered look.
        QStyleOption panel;
        panel.initFrom(this);
        m_menuStyle->drawPrimitive(QStyle::PE_PanelMenu, &panel, &painter, this);

        const QList<QAction *> entries = actions();
        for (QAction *action : entries) {
            if (!action->isVisible())
                continue;
            QStyleOptionMenuItem option;
            option.initFrom(this);
            const QRect geometry = actionGeometry(action);
            // Only the vertical position comes from Qt's layout. Horizontally the row spans the
            // menu less the 5 px margins reported by pixelMetric.
            option.rect = QRect(5, geometry.top(), width() - 10, geometry.height());
            option.text = action->text();
            option.icon = action->icon();
            option.font = font();
            option.menuItemType =
                action->isSeparator() ? QStyleOptionMenuItem::Separator : QStyleOptionMenuItem::Normal;
            // initFrom has filled in the state of the menu itself, so it is reset and rebuilt from
            // the action; otherwise a disabled action in an enabled menu would look enabled.
            option.state = QStyle::State_None;
            if (action->isEnabled())
                option.state |= QStyle::State_Enabled;
            if (action == activeAction())
                option.state |= QStyle::State_Selected;
            m_menuStyle->drawControl(QStyle::CE_MenuItem, &option, &painter, this);
        }
    }

private:
    ViewerMenuStyle *m_menuStyle;
};

} // namespace

// Looks up a text by key. An unknown key comes back unchanged, so a misspelt one shows up on
// screen rather than as an empty label.
QString ImagePreviewLabel::uiText(const QString &key) const
{
    // The table is built once and holds the untranslated sources, marked for the translation
    // tools. Translating at each call lets a language change take effect.
    static const QHash<QString, const char *> texts = {
        {QStringLiteral("copySelection"), QT_TR_NOOP("Copy selected text")},
        {QStringLiteral("copyAllText"), QT_TR_NOOP("Copy all text")},
        {QStringLiteral("saveImage"), QT_TR_NOOP("Save image as…")},
#ifdef Q_OS_MACOS
        {QStringLiteral("openInPreview"), QT_TR_NOOP("Open in Preview")},
#else
        {QStringLiteral("openInPreview"), QT_TR_NOOP("Open in default application")},
#endif
        {QStringLiteral("openContainingFolder"), QT_TR_NOOP("Open containing folder")},
        {QStringLiteral("copyImage"), QT_TR_NOOP("Copy image")},
        {QStringLiteral("fit"), QT_TR_NOOP("Fit to window")},
        {QStringLiteral("actualSize"), QT_TR_NOOP("Actual size")},
        {QStringLiteral("rotateLeft"), QT_TR_NOOP("Rotate left")},
        {QStringLiteral("rotateRight"), QT_TR_NOOP("Rotate right")},
        {QStringLiteral("emptyHint"), QT_TR_NOOP("Open an image or folder, or drop an image here to view")},
    };
    const auto it = texts.constFind(key);
    return it == texts.constEnd() ? key : tr(it.value());
}

// The caller gets a new menu each time and deletes it after use. Texts and enabled states are a
// snapshot of the canvas at this moment and are not updated while the menu is open.
QMenu *ImagePreviewLabel::createContextMenu()
{
    // Rounded and see-through where the window system shows it; square and opaque where it would be black.
    const bool rounded = popup_surface::translucencyAvailable();
    auto *menu = new ViewerContextMenu(new ViewerMenuStyle(rounded), this);
    menu->setAttribute(Qt::WA_TranslucentBackground, rounded);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint);
    QFont menuFont = menu->font();
    menuFont.setPixelSize(13);
    menuFont.setWeight(QFont::Normal);
    menu->setFont(menuFont);
    menu->setObjectName(QStringLiteral("viewerContextMenu"));

    const bool image = hasImage();
    const bool motionFrame = !m_motionFrame.isNull();
    const double dpr = menu->devicePixelRatioF();
    // The id goes into the object name because the visible text is translated and cannot identify
    // the entry.
    auto add = [menu](const QString &id, const QString &text, bool enabled) {
        QAction *action = menu->addAction(text);
        action->setObjectName(id);
        action->setEnabled(enabled);
        return action;
    };

    if (m_animated) {
        add(QStringLiteral("toggleAnimation"), m_animationPaused ? tr("Play animation") : tr("Pause animation"), true);
        menu->addSeparator();
    }
    // A picture standing in for one still loading is not the file's: there is nothing to copy yet.
    add(QStringLiteral("copy"), tr("Copy"), image && (!isImageStandIn() || hasTextSelection()));
    add(QStringLiteral("save"), tr("Save as"), image);
    // The entry is listed as soon as there is a motion video, but enabled only when a frame is
    // there to export and no export is running.
    if (m_animated || motionFrame || m_hasMotionVideo)
        add(QStringLiteral("exportFrame"), tr("Export current frame"), !m_mediaExportBusy && (m_animated || motionFrame));
    if (m_hasMotionVideo)
        add(QStringLiteral("exportMotionVideo"), tr("Export original video"), !m_mediaExportBusy);
    add(QStringLiteral("imageInfo"), tr("Image information"), image);
    menu->addSeparator();
    // Both text entries stay listed but disabled without an image or with text features off, so
    // the menu keeps its shape.
    const bool text = image && m_textFeaturesEnabled;
    add(QStringLiteral("extractText"), tr("Extract text"), text)
        ->setIcon(contextMenuIcon(QStringLiteral(":/icons/mac_ocr.svg"), dpr));
    add(QStringLiteral("translate"), tr("Translate"), text)
        ->setIcon(contextMenuIcon(QStringLiteral(":/icons/mac_translate.svg"), dpr));
    menu->addSeparator();
    add(QStringLiteral("openExternally"), uiText(QStringLiteral("openInPreview")), image);
    add(QStringLiteral("reveal"), uiText(QStringLiteral("openContainingFolder")), image);
    menu->addSeparator();
    add(QStringLiteral("rename"), tr("Rename"), image);
    add(QStringLiteral("delete"), tr("Delete"), image);
    return menu;
}

// Runs the menu to its end before returning. A null event is accepted and opens the menu at the
// mouse pointer.
void ImagePreviewLabel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    const QPoint at = event ? event->globalPos() : QCursor::pos();
    // Blocks in its own event loop until the menu closes, and returns null when it is dismissed
    // without a choice.
    QAction *chosen = menu->exec(at);
    // The action belongs to the menu, so its id is copied before the menu is deleted.
    const QString id = chosen ? chosen->objectName() : QString();
    delete menu;
    if (event)
        event->accept();
    if (!id.isEmpty())
        runContextMenuAction(id);
}

// Copy is handled here, with selected text taking precedence over the image.
void ImagePreviewLabel::runContextMenuAction(const QString &id)
{
    if (id == QLatin1String("copy")) {
        if (hasTextSelection())
            copySelectedText();
        else
            copyImageAsAsked();
        return;
    }
    // Every other entry is a request the main window carries out.
    using Request = void (ImagePreviewLabel::*)();
    // Maps ids to signals of this class. A new menu entry needs a line here too, or choosing it
    // does nothing.
    static const QHash<QString, Request> requests = {
        {QStringLiteral("toggleAnimation"), &ImagePreviewLabel::toggleAnimationRequested},
        {QStringLiteral("save"), &ImagePreviewLabel::saveImageRequested},
        {QStringLiteral("exportFrame"), &ImagePreviewLabel::exportFrameRequested},
        {QStringLiteral("exportMotionVideo"), &ImagePreviewLabel::exportMotionVideoRequested},
        {QStringLiteral("imageInfo"), &ImagePreviewLabel::imageInfoRequested},
        {QStringLiteral("extractText"), &ImagePreviewLabel::extractTextRequested},
        {QStringLiteral("translate"), &ImagePreviewLabel::translateRequested},
        {QStringLiteral("openExternally"), &ImagePreviewLabel::openExternallyRequested},
        {QStringLiteral("reveal"), &ImagePreviewLabel::revealFileRequested},
        {QStringLiteral("rename"), &ImagePreviewLabel::renameFileRequested},
        {QStringLiteral("delete"), &ImagePreviewLabel::deleteFileRequested},
    };
    // An id that is not in the table yields a null member pointer, which skips the emit.
    if (const Request request = requests.value(id))
        emit(this->*request)();
}
