// EXPECT_VEC_NEAR(a, b, eps): each of two eng::Vector3 values' components within eps, each
// failure naming the expression and its component.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/transform3d.h"

#define EXPECT_VEC_NEAR(a, b, eps)               \
  do {                                           \
    const ::eng::Vector3 _a = (a), _b = (b);     \
    EXPECT_NEAR(_a.x, _b.x, eps) << #a << " x";  \
    EXPECT_NEAR(_a.y, _b.y, eps) << #a << " y";  \
    EXPECT_NEAR(_a.z, _b.z, eps) << #a << " z";  \
  } while (0)

// The same for two eng::Vector2 values.
#define EXPECT_VEC2_NEAR(a, b, eps)              \
  do {                                           \
    const ::eng::Vector2 _a = (a), _b = (b);     \
    EXPECT_NEAR(_a.x, _b.x, eps) << #a << " x";  \
    EXPECT_NEAR(_a.y, _b.y, eps) << #a << " y";  \
  } while (0)
