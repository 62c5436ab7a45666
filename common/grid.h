#pragma once

// Where a toggle sits on a paged strip: each page holds one row of `perPage` square toggles, 45
// points wide, spread across the page between 15-point margins. Every surface that offers system
// toggles (the alert window, the long look, the banner view) places them with this one rule.

#include "CoreGraphics/CGGeometry.h"

#include <cstdint>

inline constexpr std::int32_t kToggleSize = 45;
inline constexpr std::int32_t kDefaultSwitchesPerPage = 5;

// The toggles per page a surface actually lays out. A stored count of 0 or less (or one whose low
// 32 bits are 0) would divide by zero or page backwards; such a count gets the settings' default,
// so the strip looks as it does for a user who never chose a count.
std::int32_t effectiveSwitchesPerPage(std::int32_t perPage);

// The x of the left edge of toggle `appNumber` (counted from 1) on a strip of pages `pageWidth`
// wide, measured from the strip's left edge. The spacing between toggles is truncated to whole
// points and never clamped: too many toggles for the width overlap, an exact fit makes them touch.
CGFloat calculateXPositionForAppNumber(std::int32_t appNumber, std::int32_t pageWidth,
                                       std::int32_t perPage);
