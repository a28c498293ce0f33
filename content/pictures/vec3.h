// Three-vectors for the pictures that trace rays or light spheres.
#pragma once

#include <cmath>

namespace pictures {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector has no direction: its components would come out NaN.
inline Vec3 Unit(Vec3 a) {
    return a * (1.0f / std::sqrt(Dot(a, a)));
}
// n must have length one, or the result is no mirror image: d = (1, -1, 0) on n = (0, 1, 0) gives
// (1, 1, 0).
inline Vec3 Reflect(Vec3 d, Vec3 n) {
    return d - n * (2 * Dot(d, n));
}

} // namespace pictures
