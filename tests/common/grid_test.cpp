// The toggle grid: positions on a paged strip, checked against hand-worked tables.

#include "common/grid.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Strip {
    std::int32_t pageWidth;
    std::int32_t perPage;
    std::vector<CGFloat> positions; // for toggles 1, 2, 3, …
};

void expectPositions(const Strip& strip) {
    for (std::size_t i = 0; i < strip.positions.size(); ++i) {
        const auto n = static_cast<std::int32_t>(i + 1);
        EXPECT_EQ(calculateXPositionForAppNumber(n, strip.pageWidth, strip.perPage),
                  strip.positions[i])
            << "toggle " << n << " on pages " << strip.pageWidth << " wide, " << strip.perPage
            << " per page";
    }
}

TEST(Grid, WorkedTable) {
    const std::vector<Strip> table = {
        {300, 5, {15, 71, 127, 183, 239, 315}},
        {275, 5, {15, 65, 115, 165, 215, 290}},
        {300, 4, {15, 90, 165, 240, 315}},
        {275, 4, {15, 81, 147, 213, 290}},
        {300, 3, {15, 127, 239, 315}},
        // Seven toggles of the default five per page: two pages, 600 points.
        {300, 5, {15, 71, 127, 183, 239, 315, 371}},
    };
    for (const auto& strip : table)
        expectPositions(strip);
}

TEST(Grid, EdgesOfTheRule) {
    const std::vector<Strip> table = {
        // One per page: no spacing, every toggle starts its own page.
        {300, 1, {15, 315, 615, 915}},
        // Too many for the width: spacing -11 (truncated from -11.67), the toggles overlap.
        {275, 7, {15, 49, 83, 117, 151, 185, 219, 290}},
        // An exact fit: spacing 0, the toggles touch.
        {300, 6, {15, 60, 105, 150, 195, 240, 315}},
    };
    for (const auto& strip : table)
        expectPositions(strip);
}

TEST(Grid, FirstOfEveryPageIsAtItsMargin) {
    for (std::int32_t perPage : {1, 3, 4, 5, 7})
        for (std::int32_t page = 0; page < 5; ++page)
            EXPECT_EQ(calculateXPositionForAppNumber(page * perPage + 1, 275, perPage),
                      15 + page * 275);
}

TEST(Grid, CountsBelowOneLayOutAsTheDefault) {
    for (std::int32_t perPage : {0, -1, -5, INT_MIN}) {
        EXPECT_EQ(effectiveSwitchesPerPage(perPage), 5);
        expectPositions({300, perPage, {15, 71, 127, 183, 239, 315, 371}});
    }
    EXPECT_EQ(effectiveSwitchesPerPage(1), 1);
    EXPECT_EQ(effectiveSwitchesPerPage(INT_MAX), INT_MAX);
}

TEST(Grid, ExtremeInputsStayDefined) {
    // Nothing here may overflow (the sanitizer build checks); the values follow the formula.
    EXPECT_EQ(calculateXPositionForAppNumber(0, 300, 5), 15 - 56);
    EXPECT_LT(calculateXPositionForAppNumber(INT_MIN, 300, 5), -1e11);
    EXPECT_GT(calculateXPositionForAppNumber(INT_MAX, INT_MAX, INT_MAX), 2e9);
    EXPECT_GT(calculateXPositionForAppNumber(INT_MAX, 300, 1), 6e11);
}

} // namespace
