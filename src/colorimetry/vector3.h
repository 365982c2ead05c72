// The 3 × 3 arithmetic of the colour conversions: one vector and one matrix type, with the
// product and the inverse. The tables' named rows (Xyz, Rgb, CmfRow) convert to and from Vector3
// where a matrix acts on them.
#pragma once

#include <array>

namespace mavo {

using Vector3 = std::array<double, 3>;
// Row-major: m[row][column].
using Matrix3 = std::array<Vector3, 3>;

// Each component summed left to right, (m0·v0 + m1·v1) + m2·v2.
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

}  // namespace mavo
