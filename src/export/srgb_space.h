// The sRGB colour space of IEC 61966-2-1 (its matrix from CIE XYZ to linear RGB, its white and its
// transfer curve), and the 3 × 3 arithmetic that the colour conversions share.
#pragma once

#include <array>

namespace mavo {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>;

constexpr Vector3 multiply(const Matrix3& m, const Vector3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

constexpr Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 product{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            product[row][column] =
                a[row][0] * b[0][column] + a[row][1] * b[1][column] + a[row][2] * b[2][column];
        }
    }
    return product;
}

// By the adjugate; the matrices here are all far from singular.
constexpr Matrix3 inverse(const Matrix3& m) {
    const Matrix3 adjugate = {{
        {m[1][1] * m[2][2] - m[1][2] * m[2][1], m[0][2] * m[2][1] - m[0][1] * m[2][2],
         m[0][1] * m[1][2] - m[0][2] * m[1][1]},
        {m[1][2] * m[2][0] - m[1][0] * m[2][2], m[0][0] * m[2][2] - m[0][2] * m[2][0],
         m[0][2] * m[1][0] - m[0][0] * m[1][2]},
        {m[1][0] * m[2][1] - m[1][1] * m[2][0], m[0][1] * m[2][0] - m[0][0] * m[2][1],
         m[0][0] * m[1][1] - m[0][1] * m[1][0]},
    }};
    const double determinant =
        m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0];
    Matrix3 result{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            result[row][column] = adjugate[row][column] / determinant;
        }
    }
    return result;
}

// CIE XYZ (Y = 1 for the white) to linear sRGB, as IEC 61966-2-1 publishes it.
extern const Matrix3 xyzToLinearSrgb;
// Its inverse, so that a colour read back from sRGB lands where it came from.
extern const Matrix3 linearSrgbToXyz;
// The sRGB white, D65: the XYZ that the matrix sends to (1, 1, 1).
extern const Vector3 srgbWhite;

// The sRGB transfer curve, linear light to encoded value, and back; both on 0..1.
double encodeSrgb(double linear);
double decodeSrgb(double encoded);

}  // namespace mavo
