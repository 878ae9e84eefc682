#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// An RGB picture in memory, and its PNG form. Enough for the seeded head pictures, covers
// and icons; nothing here reads PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3, row by row

    Picture(int w, int h, std::uint32_t background);
    void fillCircle(double cx, double cy, double r, std::uint32_t colour);
    void fillEllipse(double cx, double cy, double rx, double ry, std::uint32_t colour);
    void fillRect(int x, int y, int w, int h, std::uint32_t colour);
    // A vertical gradient from top to bottom colour.
    void fillGradient(std::uint32_t top, std::uint32_t bottom);
    // The PNG file bytes (8-bit RGB, no interlace).
    std::string png() const;

private:
    void set(int x, int y, std::uint32_t colour);
};

} // namespace standin
