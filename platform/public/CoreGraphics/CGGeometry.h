/*
 * Provides plain value types for geometry and inline functions that compute on them without shared
 * state. Rectangles may carry a negative width or height; the edge functions normalise this, and
 * the containment and transform functions build on them. Transforms treat a point as a row vector,
 * so in a concatenation the left operand applies first. The scale, rotate and translate helpers
 * rely on that to put their step before the existing transform.
 */
#pragma once

// Core Graphics geometry: points, sizes, rectangles, affine transforms and edge insets, in points.

#include <cmath>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    // Compares the stored fields exactly, without tolerance or normalising.
    bool operator==(const CGRect&) const = default;
};

// The matrix [a b 0; c d 0; tx ty 1]: a point (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct CGAffineTransform {
    // The defaults form the identity, so a default-made transform leaves points where they are.
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};

struct UIEdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

inline constexpr CGRect CGRectZero{};
inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};
inline constexpr UIEdgeInsets UIEdgeInsetsZero{};

inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) {
    return {x, y};
}
inline constexpr CGSize CGSizeMake(CGFloat width, CGFloat height) {
    return {width, height};
}
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return {{x, y}, {width, height}};
}
// All four parameters have the same type, so a swapped order compiles unnoticed: top, left,
// bottom, right.
inline constexpr UIEdgeInsets UIEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom,
                                               CGFloat right) {
    return {top, left, bottom, right};
}

inline CGFloat CGRectGetMinX(CGRect r) {
    // With a negative width the origin is the right edge: x 10 and width -4 give a minimum of 6
    // and a maximum of 10.
    return std::fmin(r.origin.x, r.origin.x + r.size.width);
}
inline CGFloat CGRectGetMinY(CGRect r) {
    return std::fmin(r.origin.y, r.origin.y + r.size.height);
}
inline CGFloat CGRectGetMaxX(CGRect r) {
    return std::fmax(r.origin.x, r.origin.x + r.size.width);
}
inline CGFloat CGRectGetMaxY(CGRect r) {
    return std::fmax(r.origin.y, r.origin.y + r.size.height);
}
inline CGFloat CGRectGetMidX(CGRect r) {
    // Needs no normalising: x 10 and width -4 give 8, the middle of 6 and 10.
    return r.origin.x + r.size.width / 2;
}
inline CGFloat CGRectGetMidY(CGRect r) {
    return r.origin.y + r.size.height / 2;
}
inline CGFloat CGRectGetWidth(CGRect r) {
    return std::fabs(r.size.width);
}
inline CGFloat CGRectGetHeight(CGRect r) {
    return std::fabs(r.size.height);
}
// Edges are half-open: a point on the maximum edge lies outside, as the platform has it.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
    // A rectangle of zero width or height contains no point, since its minimum and maximum
    // coincide.
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
           p.y < CGRectGetMaxY(r);
}
inline bool CGRectEqualToRect(CGRect a, CGRect b) {
    // Two rectangles covering the same area differ here if one is written with a negative size.
    return a == b;
}

inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d,
                                               CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
inline CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) {
    return {sx, 0, 0, sy, 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) {
    return {1, 0, 0, 1, tx, ty};
}
// A positive angle turns clockwise on the screen, whose y axis points down.
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat cosine = std::cos(angle), sine = std::sin(angle);
    return {cosine, sine, -sine, cosine, 0, 0};
}
// `t1` then `t2`.
inline CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
inline CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    // The scale applies before `t`, so the translation already in `t` is not scaled.
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
inline CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    // The offset is measured in the coordinates of `t`: translating a scale of 2 by (10, 0) gives
    // a `tx` of 20.
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
// A singular transform answers itself unchanged, as the platform does.
inline CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    CGFloat determinant = t.a * t.d - t.b * t.c;
    // Only an exact zero is caught; a tiny determinant still divides and gives very large entries.
    // For a scale of 2 with `tx` 10 the determinant is 4, and the inverse has scale 0.5 and `tx`
    // -5.
    if (determinant == 0) return t;
    return {t.d / determinant,
            -t.b / determinant,
            -t.c / determinant,
            t.a / determinant,
            (t.c * t.ty - t.d * t.tx) / determinant,
            (t.b * t.tx - t.a * t.ty) / determinant};
}
inline bool CGAffineTransformIsIdentity(CGAffineTransform t) {
    // An exact comparison, so a rotation undone by its opposite may miss it through rounding.
    return t == CGAffineTransformIdentity;
}
inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// The smallest rectangle holding the transformed corners of `r`.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    // All four corners are needed because a rotation can make any of them the extreme. A quarter
    // turn takes (0, 0, 10, 20) to x from -20 to 0 and y from 0 to 10, up to rounding.
    CGPoint corners[] = {
        CGPointApplyAffineTransform({CGRectGetMinX(r), CGRectGetMinY(r)}, t),
        CGPointApplyAffineTransform({CGRectGetMaxX(r), CGRectGetMinY(r)}, t),
        CGPointApplyAffineTransform({CGRectGetMinX(r), CGRectGetMaxY(r)}, t),
        CGPointApplyAffineTransform({CGRectGetMaxX(r), CGRectGetMaxY(r)}, t),
    };
    // Starts from a real corner; starting from zero would stretch the result to include the
    // origin.
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const CGPoint& corner : corners) {
        minX = std::fmin(minX, corner.x);
        maxX = std::fmax(maxX, corner.x);
        minY = std::fmin(minY, corner.y);
        maxY = std::fmax(maxY, corner.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}
