// Small value types shared by the whole engine: points, sizes, rectangles, colours and the
// 2D affine transform. Coordinates are y-up; rotation angles are degrees, clockwise-positive.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Equality is exact on both components, so two results that differ only by rounding are not equal.
// Division does not check for zero.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    // std::hypot keeps the squares from overflowing or vanishing when a component is very large or
    // very small.
    float length() const { return std::hypot(x, y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
};

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size&) const = default;
};

// The origin is the corner with the smallest x and y, the lower left in y-up space. That holds
// only while the size is not negative: with a negative width maxX() lies below minX() and
// contains() is never true.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float minX() const { return origin.x; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    // All four edges count as inside, so a point on the edge two neighbouring rectangles share is
    // in both.
    constexpr bool contains(Vec2 p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
    // Touching counts: (0, 0, 10, 10) and (10, 0, 5, 5) intersect, because the first one's maxX()
    // of 10 is not less than the second one's minX() of 10.
    constexpr bool intersects(const Rect& r) const
    {
        return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
    }
    // The smallest rectangle that holds both; a rectangle with neither width nor height adds nothing.
    constexpr Rect united(const Rect& r) const
    {
        // Both sides must be zero or less for a rectangle to be skipped, so a flat line of width 5
        // and height 0 still widens the result.
        if (size.width <= 0 && size.height <= 0) return r;
        if (r.size.width <= 0 && r.size.height <= 0) return *this;
        const float x0 = minX() < r.minX() ? minX() : r.minX();
        const float y0 = minY() < r.minY() ? minY() : r.minY();
        const float x1 = maxX() > r.maxX() ? maxX() : r.maxX();
        const float y1 = maxY() > r.maxY() ? maxY() : r.maxY();
        return {x0, y0, x1 - x0, y1 - y0};
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Rgb {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Rgb&) const = default;

    // Rgb is incomplete inside its own body, so the constants are only declared here and get their
    // constexpr values after it.
    static const Rgb kWhite;
    static const Rgb kBlack;
};
inline constexpr Rgb Rgb::kWhite{255, 255, 255};
inline constexpr Rgb Rgb::kBlack{0, 0, 0};

struct Rgba {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Rgba() = default;
    constexpr Rgba(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so an Rgb can be passed where an Rgba is wanted and becomes opaque.
    constexpr Rgba(Rgb c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;
};

// Channels built from bytes run from 0 to 1, as 51 / 255 = 0.2; the constructor from four floats
// stores its values unclamped.
struct RgbaF {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr RgbaF() = default;
    constexpr RgbaF(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr RgbaF(Rgb c, float a_ = 1) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    constexpr RgbaF(Rgba c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr bool operator==(const RgbaF&) const = default;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Transform {
    // The defaults make the identity. The x axis is sent to (a, b) and the y axis to (c, d).
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr bool operator==(const Transform&) const = default;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `first`, then this.
    constexpr Transform operator*(const Transform& first) const
    {
        // Order matters: translation(10, 0) * (scale by 2) sends (1, 0) to 12 on x, while the same
        // two the other way round send it to 22.
        return {a * first.a + c * first.b, b * first.a + d * first.b,        a * first.c + c * first.d,
                b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    Transform inverse() const
    {
        const float det = a * d - b * c;
        // A transform that flattens an axis cannot be undone; the result is then the identity, so
        // points come back unchanged.
        if (det == 0) return {};
        const float id = 1.0f / det;
        // With a = d = 2 and tx = 10, det is 4, the new a is 0.5 and the new tx is -20 * 0.25 =
        // -5, so 12 goes back to 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    // The axis-aligned bounds of `r` after this transform.
    Rect boundsOf(const Rect& r) const
    {
        // All four corners are needed because a rotation can make any of them the extreme one. A 4
        // by 2 box at the origin, turned 90 degrees clockwise, gives (0, -4, 2, 4).
        const Vec2 c[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.maxX(), r.maxY()}),
                           apply({r.minX(), r.maxY()})};
        // Starting from a real corner, not from zero, keeps a box far from the origin from being
        // stretched to it.
        float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
        for (const Vec2& p : c) {
            minX = p.x < minX ? p.x : minX;
            maxX = p.x > maxX ? p.x : maxX;
            minY = p.y < minY ? p.y : minY;
            maxY = p.y > maxY ? p.y : maxY;
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
    static constexpr Transform identity() { return {}; }
    static constexpr Transform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

inline constexpr float kPi = 3.14159265358979323846f;
constexpr float degreesToRadians(float d)
{
    return d * kPi / 180.0f;
}
constexpr float radiansToDegrees(float r)
{
    return r * 180.0f / kPi;
}

} // namespace engine
