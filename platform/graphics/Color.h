/*
 * Holds an RGBA colour in doubles, built from 0..255 integers, a packed 0xRRGGBB number, or preset
 * greys and primaries.
 */
#pragma once

#include <cstdint>
#include <string>

namespace graphics {

// RGBA, each component 0..1.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    // Divides each integer by 255, so rgb(255, 128, 0) gives components 1, about 0.502, and 0.
    static Color rgb(int r, int g, int b, double a = 1.0) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
    // 0xRRGGBB
    static Color hex(std::uint32_t rgb, double a = 1.0) {
        // hex(0x336699) takes the bytes 0x33, 0x66 and 0x99, that is 51, 102 and 153.
        return Color::rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, a);
    }
    static Color white(double w = 1.0, double a = 1.0) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color blue() { return {0, 0, 1, 1}; }

    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    // Any alpha at or below zero counts as clear, whatever r, g and b hold.
    bool isClear() const { return a <= 0; }
    bool operator==(const Color&) const = default;
    // "#rrggbb" or "#rrggbbaa" when not opaque, for dumps.
    std::string describe() const;
};

} // namespace graphics
