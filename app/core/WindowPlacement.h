// Where the main window opens: centred on the work area of its screen, then
// moved so that the top-left corner of its frame (the title bar and the menu
// bar below it) lies inside that area. A frame larger than the work area
// starts at the area's left or top edge and extends to the right or below.
#pragma once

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

}  // namespace mainwindow
