// The window manager's frame around a top-level window, known before the
// window is first shown: X11 window managers that follow the EWMH tell it
// on request (_NET_REQUEST_FRAME_EXTENTS), so that the frame can be placed
// where it belongs at once, instead of the window moving after it appears.
#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace mainwindow {

// Asks the window manager what frame it will put around `window` (not yet
// shown) and waits a moment for the answer. Creates the window's native
// window on X11. Empty when the platform is not X11, the window manager
// offers no such request or does not answer in time.
std::optional<QMargins> RequestFrameExtents(QWidget &window);

}  // namespace mainwindow
