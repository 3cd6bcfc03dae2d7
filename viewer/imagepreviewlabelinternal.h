#pragma once

// Pieces of the image canvas shared between its source files; not for use outside the canvas.

class QWidget;

namespace canvas_internal {

// The 64 x 64 spinner child ("imageLoadingOverlay"), hidden until its delayed visibility shows it.
QWidget *createLoadingOverlay(QWidget *canvas);
// Starts (true) or ends (false) the spinner's 100 ms delayed visibility.
void setLoadingOverlayActive(QWidget *overlay, bool active);

} // namespace canvas_internal
