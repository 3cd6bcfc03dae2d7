#pragma once

class QWidget;

// Popups and floating tool windows with rounded corners are see-through outside their corners, which only a
// compositing window manager shows as see-through. Without one (a plain X11 window manager) the X server
// shows those pixels black, so such windows are made opaque and square instead. GUI thread only.
namespace popup_surface {

// True when see-through windows show as such: always, except on X11 while no compositing manager owns the
// screen's compositing selection.
bool translucencyAvailable();

// Sets the see-through background on a popup or floating window before its native window exists, only where
// it shows as such. Returns what it set; the caller paints square corners and an opaque fill when false.
bool prepare(QWidget *window);

// The corner radius to paint: the rounded radius where see-through windows work, else 0 (square).
int cornerRadius(int rounded);

// Tests: forces the answer of translucencyAvailable (-1 restores asking the window system, 0 no, 1 yes).
void setTranslucencyForTesting(int available);

} // namespace popup_surface
