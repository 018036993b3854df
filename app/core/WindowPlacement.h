// Where the main window opens: its frame (the window with the window
// manager's title bar and borders) centred on the work area of its screen,
// then moved so that the frame's top-left corner (the title bar and the menu
// bar below it) lies inside that area. A frame larger than the work area
// starts at the area's left or top edge and extends to the right or below.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace mainwindow {

// The top-left corner for a frame of size `frame` on the work area
// `available` (both in the same pixels).
inline QPoint PlaceOnWorkArea(const QSize &frame, const QRect &available) {
    // Centred: equal margins, the odd pixel after. A frame that fits stays
    // inside the area; one that does not keeps its left and top edges on it.
    const auto place = [](int start, int room, int size) {
        const int centred = start + (room - size) / 2;
        return std::max(std::min(centred, start + room - size), start);
    };
    return QPoint(place(available.x(), available.width(), frame.width()),
                  place(available.y(), available.height(), frame.height()));
}

// The top-left corner of the frame around a window of size `window`, to which
// the window manager adds `extents` (its borders and title bar; none when it
// has not told them).
inline QPoint PlaceFrameOnWorkArea(const QSize &window, const QMargins &extents, const QRect &available) {
    return PlaceOnWorkArea(window.grownBy(extents), available);
}

}  // namespace mainwindow
