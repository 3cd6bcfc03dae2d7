// temporary stand-ins until the theme lands
#include "viewer/imagepreviewlabel.h"
#include "viewer/imagepreviewlabelinternal.h"
#include <QMenu>
#include <QWidget>
namespace canvas_internal {
// The overlay starts hidden and is owned by the canvas, which deletes it.
QWidget *createLoadingOverlay(QWidget *canvas) { auto *w = new QWidget(canvas); w->hide(); return w; }
void setLoadingOverlayActive(QWidget *, bool) {}
}
void ImagePreviewLabel::positionLoadingOverlay() {}
// Clears the error title for true and false alike.
void ImagePreviewLabel::setImageLoading(bool loading) { m_loading = loading; clearLoadError(); update(); }
// setImageLoading must run first: it clears m_errorTitle, so storing t before it would lose the
// new title.
void ImagePreviewLabel::setLoadError(const QString &t, const QString &, const QString &) { setImageLoading(false); m_errorTitle = t; update(); }
void ImagePreviewLabel::clearLoadError() { m_errorTitle.clear(); }
void ImagePreviewLabel::layoutErrorButton() {}
void ImagePreviewLabel::layoutErrorCard(QRect *, QRect *, QRect *, QRect *, QRect *) const {}
void ImagePreviewLabel::paintErrorCard(QPainter &) {}
QString ImagePreviewLabel::uiText(const QString &key) const { return key; }
// Each call makes a new menu, which lives as long as the label unless the caller deletes it
// sooner.
QMenu *ImagePreviewLabel::createContextMenu() { return new QMenu(this); }
void ImagePreviewLabel::contextMenuEvent(QContextMenuEvent *) {}
void ImagePreviewLabel::runContextMenuAction(const QString &) {}
