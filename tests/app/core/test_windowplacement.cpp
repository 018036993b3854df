// Where the main window opens on work areas larger and smaller than it.
#include "WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

using mainwindow::PlaceFrameOnWorkArea;
using mainwindow::PlaceOnWorkArea;

struct PlaceCase {
    QSize frame;
    QRect area;
    QPoint corner;
};

TEST(WindowPlacement, CentredWhereItFitsElseAtTheTopLeftEdge) {
    const PlaceCase cases[] = {
        // Fits: centred ((1280 - 1096) / 2, (1024 - 549) / 2 rounded down).
        {{1096, 549}, {0, 0, 1280, 1024}, {92, 237}},
        // Wider than 800: at the left edge; its height fits and is centred.
        {{1096, 549}, {0, 0, 800, 600}, {0, 25}},
        // Twice the size on 1280x800: larger both ways, at the corner.
        {{2192, 1098}, {0, 0, 1280, 800}, {0, 0}},
        // A panel takes the top 36 rows; a second screen lies to the right.
        {{2192, 1098}, {0, 36, 1280, 764}, {0, 36}},
        {{1096, 549}, {1280, 0, 800, 600}, {1280, 25}},
        {{600, 900}, {1280, 100, 1920, 600}, {1280 + 660, 100}},
        // Exactly the area's size.
        {{800, 600}, {0, 0, 800, 600}, {0, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlaceOnWorkArea(c.frame, c.area), c.corner)
            << c.frame.width() << "x" << c.frame.height() << " on " << c.area.x() << ","
            << c.area.y() << " " << c.area.width() << "x" << c.area.height();
    }
}

struct FrameCase {
    QMargins extents;  // left, top, right, bottom
    QRect area;
    QSize window;
    QPoint corner;  // of the frame
};

// The frame, not the window inside it, is centred. The extents are those that
// openbox (1, 20, 1, 5) and icewm (5, 24, 5, 5) report for the main window.
TEST(WindowPlacement, TheFrameWithItsExtentsIsCentred) {
    const QMargins openbox(1, 20, 1, 5), icewm(5, 24, 5, 5);
    const FrameCase cases[] = {
        // 1098x574 and 1106x578 frames: (1280 - 1098) / 2, (800 - 574) / 2 ...
        {openbox, {0, 0, 1280, 800}, {1096, 549}, {91, 113}},
        {icewm, {0, 0, 1280, 800}, {1096, 549}, {87, 111}},
        {openbox, {0, 0, 1280, 1024}, {1096, 549}, {91, 225}},
        {icewm, {0, 0, 1280, 1024}, {1096, 549}, {87, 223}},
        // Too wide for 800x600: at the left edge; the height fits and is centred.
        {openbox, {0, 0, 800, 600}, {1096, 549}, {0, 13}},
        {icewm, {0, 0, 800, 600}, {1096, 549}, {0, 11}},
        // Extents not told: the window alone is centred.
        {{}, {0, 0, 1280, 800}, {1096, 549}, {92, 125}},
        // Twice the size: larger both ways, at the corner.
        {openbox, {0, 0, 1280, 800}, {2192, 1098}, {0, 0}},
        // The frame exactly the area's size, and one row taller than it.
        {openbox, {0, 0, 800, 600}, {798, 575}, {0, 0}},
        {openbox, {0, 0, 800, 600}, {798, 576}, {0, 0}},
        // A panel takes the top 36 rows: 36 + (764 - 574) / 2.
        {openbox, {0, 36, 1280, 764}, {1096, 549}, {91, 131}},
        // The odd pixel goes after: 183 / 2 and 227 / 2 rounded down.
        {openbox, {0, 0, 1281, 801}, {1096, 549}, {91, 113}},
        // Uneven extents: a 40 px border on the left only, a 540x300 frame.
        {{40, 0, 0, 0}, {0, 0, 1000, 700}, {500, 300}, {230, 200}},
        // A second screen to the right.
        {icewm, {1280, 0, 800, 600}, {1096, 549}, {1280, 11}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PlaceFrameOnWorkArea(c.window, c.extents, c.area), c.corner)
            << c.window.width() << "x" << c.window.height() << " with " << c.extents.left() << ","
            << c.extents.top() << "," << c.extents.right() << "," << c.extents.bottom() << " on "
            << c.area.x() << "," << c.area.y() << " " << c.area.width() << "x" << c.area.height();
    }
}

// Over many sizes: the corner is always on the area; a frame that fits lies
// wholly inside it with equal margins (to a pixel); one that does not starts
// at the area's edge in that direction.
TEST(WindowPlacement, TheCornerIsAlwaysOnTheWorkArea) {
    const QRect areas[] = {{0, 0, 800, 600}, {0, 36, 1280, 764}, {-1024, 0, 1024, 768}, {1920, 200, 1080, 1700}};
    for (const QRect &area : areas) {
        for (int w = 100; w <= 2500; w += 37) {
            for (int h = 50; h <= 2000; h += 41) {
                const QPoint p = PlaceOnWorkArea(QSize(w, h), area);
                ASSERT_TRUE(area.contains(p)) << w << "x" << h;
                const struct {
                    int start, size, areaStart, areaSize;
                } axes[] = {{p.x(), w, area.x(), area.width()}, {p.y(), h, area.y(), area.height()}};
                for (const auto &a : axes) {
                    if (a.size <= a.areaSize) {
                        const int before = a.start - a.areaStart;
                        const int after = a.areaStart + a.areaSize - (a.start + a.size);
                        ASSERT_GE(before, 0) << w << "x" << h;
                        ASSERT_GE(after, 0) << w << "x" << h;
                        ASSERT_LE(std::abs(before - after), 1) << w << "x" << h;
                    } else {
                        ASSERT_EQ(a.start, a.areaStart) << w << "x" << h;
                    }
                }
            }
        }
    }
}

}  // namespace
