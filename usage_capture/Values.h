#pragma once
// The plain value structures a capture variant can hold.

namespace Vorlog {

struct Color
{
    int red;
    int green;
    int blue;
    int alpha;  // 0 transparent to 255 opaque
};

struct Point
{
    int x;
    int y;
};

struct PointF
{
    double x;
    double y;
};

struct Rectangle
{
    int x;
    int y;
    int width;
    int height;
};

struct RectangleF
{
    double x;
    double y;
    double width;
    double height;
};

struct Vector2D
{
    double x;
    double y;
};

struct Vector3D
{
    double x;
    double y;
    double z;
};

struct Box3D
{
    double minX;
    double minY;
    double minZ;
    double maxX;
    double maxY;
    double maxZ;
};

}  // namespace Vorlog
