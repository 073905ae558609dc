#ifndef BEKITS_RECT_H
#define BEKITS_RECT_H

/* Interface Kit: points and rectangles with inclusive edges. */

#include "SupportDefs.h"

class BPoint {
  public:
    BPoint() : x(0), y(0) {}
    BPoint(float x, float y) : x(x), y(y) {}
    float x, y;
};

class BRect {
  public:
    BRect() : left(0), top(0), right(-1), bottom(-1) {}
    BRect(float left, float top, float right, float bottom)
        : left(left), top(top), right(right), bottom(bottom) {}
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    int32 IntegerWidth() const { return int32(right - left); }
    int32 IntegerHeight() const { return int32(bottom - top); }
    bool IsValid() const { return left <= right && top <= bottom; }
    BPoint LeftTop() const { return BPoint(left, top); }
    bool Contains(BPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    float left, top, right, bottom;
};

#endif
