/*
 * Runs ClampRect, which rewrites its first argument in place, over a table of rectangles and
 * bounds, with one named test per row. The two helpers ahead of the table let EXPECT_EQ compare
 * rectangles and print their edges on failure.
 */
#include <gtest/gtest.h>

#include "entry/smart_render.h"

// Found by argument-dependent lookup from inside the test macros; internal to this file.
static bool operator==(const PF_LRect& a, const PF_LRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static void PrintTo(const PF_LRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

struct ClampCase {
  const char* name;
  PF_LRect rect;
  PF_LRect bounds;
  PF_LRect expected;
};

constexpr PF_LRect kLayer{0, 0, 640, 480};

// Bounds with no width or height, or inverted ones, replace the rectangle whole: {50, 0, 40, 480}
// comes back as it stands. Otherwise edges 700 and 800 against 0 to 640 both become 640, leaving a
// zero-width rectangle on the nearest edge.
const ClampCase kClampCases[] = {
    {"InsideUnchanged", {10, 20, 100, 200}, kLayer, {10, 20, 100, 200}},
    {"PastRightPulledBack", {600, 10, 700, 50}, kLayer, {600, 10, 640, 50}},
    {"WhollyRightCollapsesOnRightEdge", {700, 10, 800, 50}, kLayer, {640, 10, 640, 50}},
    {"WhollyAboveLeftCollapsesOnCorner", {-50, -40, -10, -5}, kLayer, {0, 0, 0, 0}},
    {"BelowBottomCollapsesOnBottomEdge", {5, 500, 30, 600}, kLayer, {5, 480, 30, 480}},
    {"CoveringAllBecomesBounds", {-20, -20, 700, 500}, {-10, -5, 630, 475}, {-10, -5, 630, 475}},
    {"EmptyWidthBoundsReplaceRect", {10, 20, 100, 200}, {0, 0, 0, 480}, {0, 0, 0, 480}},
    {"EmptyHeightBoundsReplaceRect", {10, 20, 100, 200}, {3, 10, 640, 10}, {3, 10, 640, 10}},
    {"InvertedBoundsReplaceRect", {10, 20, 100, 200}, {50, 0, 40, 480}, {50, 0, 40, 480}},
    // Each coordinate is clamped on its own, so an inverted request stays inverted.
    {"InvertedRectClampedPerCoordinate", {700, 300, -5, 100}, kLayer, {640, 300, 0, 100}},
};

class ClampRectTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampRectTest, ClampsEachCoordinateIntoBounds) {
  // Copied because GetParam() returns a const reference and ClampRect needs a rectangle it can
  // write to.
  PF_LRect rect = GetParam().rect;
  ClampRect(rect, GetParam().bounds);
  EXPECT_EQ(rect, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampRectTest, testing::ValuesIn(kClampCases),
                         [](const testing::TestParamInfo<ClampCase>& param_info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // free of spaces and punctuation.
                           return std::string(param_info.param.name);
                         });

}  // namespace
