/*
 * Computes the message box icons as images. messageBoxIcon picks a shape function by the type's
 * icon bits, and render asks that function for the colour at many points of a 32 x 32 square and
 * averages the answers into pixels. The shapes are put together from small tests of whether a
 * point lies in a disc, stroke, triangle or hook. The first test that answers decides the colour,
 * so the ground is ruled out first and the marks are tested before the fill. Nothing is cached:
 * each call draws anew.
 */
#include "platform/controls/MessageBoxIcon.h"

#include "platform/controls/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace platform::controls {

namespace {

struct P {
    float x, y;
};

float distanceToSegment(P p, P a, P b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // A segment of no length would divide by zero; t = 0 measures the distance to a instead.
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Keeping t on the segment gives strokes round ends.
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

bool inStroke(P p, P a, P b, float halfWidth) { return distanceToSegment(p, a, b) <= halfWidth; }
bool inDisc(P p, P c, float r) { return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) <= r * r; }

// Inside the triangle a, b, c (either winding).
bool inTriangle(P p, P a, P b, P c)
{
    auto side = [](P p, P a, P b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    // The signs differ only for a point outside. A point on an edge gives 0 there and counts as
    // inside.
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

// The question mark's hook: a ring open on its lower left.
bool inHook(P p)
{
    const float dx = p.x - 16, dy = p.y - 12.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    // y grows downward, so dx < 0 with dy > 0 is the lower left quarter. The ring is 3.2 wide,
    // like the tail stroke with its half width of 1.6.
    return d >= 3.6f && d <= 6.8f && !(dx < 0 && dy > 0);
}

// Each pixel sampled 4 x 4 times: shape decides the colour at a point
// (transparent: 0), the pixel takes the average.
ControlImage render(const std::function<uint32_t(P)>& shape)
{
    constexpr int n = kMessageBoxIconSize, s = 4;
    std::vector<uint32_t> argb(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint32_t a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < s; ++sy)
                for (int sx = 0; sx < s; ++sx) {
                    const uint32_t c = shape({x + (sx + 0.5f) / s, y + (sy + 0.5f) / s});
                    const uint32_t ca = c >> 24;
                    a += ca;
                    // Colours are weighted by alpha, so transparent samples don't darken the
                    // edges.
                    r += ((c >> 16) & 0xFF) * ca, g += ((c >> 8) & 0xFF) * ca, b += (c & 0xFF) * ca;
                }
            // No sample hit the shape: the pixel stays 0, and the division by a below is avoided.
            if (a == 0)
                continue;
            // With 8 of 16 samples opaque red, a = 2040 and alpha = 127, while r / a is still the
            // full 0xD8: the colour is not premultiplied.
            const uint32_t alpha = a / (s * s);
            argb[size_t(y) * n + x] = (alpha << 24) | ((r / a) << 16) | ((g / a) << 8) | (b / a);
        }
    return ControlImage(n, n, std::move(argb));
}

constexpr uint32_t kRed = 0xFFD83B2C, kBlue = 0xFF1E64C8, kYellow = 0xFFF5C518, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF202020, kEdge = 0xFF806000;
constexpr P kCentre{16, 16};

}

ControlImage messageBoxIcon(uint32_t type)
{
    // The field is compared whole, since BoxIconWarning (0x30) contains the bits of both error and
    // question.
    switch (type & BoxIconMask) {
    case BoxIconError:
        return render([](P p) -> uint32_t {
            if (!inDisc(p, kCentre, 15))
                return 0;
            if (inStroke(p, {10.5f, 10.5f}, {21.5f, 21.5f}, 2.2f) || inStroke(p, {21.5f, 10.5f}, {10.5f, 21.5f}, 2.2f))
                return kWhite;
            return kRed;
        });
    case BoxIconQuestion:
        return render([](P p) -> uint32_t {
            if (!inDisc(p, kCentre, 15))
                return 0;
            if (inHook(p) || inStroke(p, {17.5f, 18.2f}, {16, 20.5f}, 1.6f) || inDisc(p, {16, 25}, 2.0f))
                return kWhite;
            return kBlue;
        });
    case BoxIconWarning:
        return render([](P p) -> uint32_t {
            const P top{16, 1.5f}, left{1, 30}, right{31, 30};
            if (!inTriangle(p, top, left, right))
                return 0;
            if (inStroke(p, {16, 10}, {16, 20}, 1.9f) || inDisc(p, {16, 25}, 2.1f))
                return kBlack;
            // Between the outer triangle and this smaller one lies the dark rim.
            if (!inTriangle(p, {16, 4}, {3.2f, 28.8f}, {28.8f, 28.8f}))
                return kEdge;
            return kYellow;
        });
    case BoxIconInformation:
        return render([](P p) -> uint32_t {
            if (!inDisc(p, kCentre, 15))
                return 0;
            if (inDisc(p, {16, 9}, 2.2f) || inStroke(p, {16, 14}, {16, 24}, 2.0f))
                return kWhite;
            return kBlue;
        });
    default:
        return {};
    }
}

}
