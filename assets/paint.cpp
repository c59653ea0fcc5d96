// Draws the game's images (block tiles, empty well, desktop icons) and writes them as PNG.
//
// Run from this folder; the PNGs are written beside this file:
//   g++ -std=c++20 -O2 -Wall -Wextra paint.cpp $(pkg-config --cflags --libs libpng) -o paint && ./paint && rm paint
// The Windows build runs it with --icons for its program icon (see main).
//
// Everything is computed from fixed numbers, so the output is the same on every run.

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

struct Image {
    int w, h, channels;  // channels: 3 = RGB, 4 = RGBA
    std::vector<std::uint8_t> px;

    Image(int width, int height, int ch)
        : w(width), h(height), channels(ch), px(std::size_t(width) * height * ch, 0) {}

    void set(int x, int y, Rgb c) {
        std::uint8_t* p = &px[(std::size_t(y) * w + x) * channels];
        p[0] = std::uint8_t(std::clamp(c.r, 0, 255));
        p[1] = std::uint8_t(std::clamp(c.g, 0, 255));
        p[2] = std::uint8_t(std::clamp(c.b, 0, 255));
        if (channels == 4) p[3] = 255;
    }
};

// Tile colours in the order the tiles appear in blocks.png.
constexpr std::array<Rgb, 7> kColours{{
    {220, 40, 40},    // red
    {50, 200, 60},    // green
    {50, 90, 230},    // blue
    {235, 210, 40},   // yellow
    {210, 50, 200},   // magenta
    {40, 200, 220},   // cyan
    {240, 140, 30},   // orange
}};

Rgb lighter(Rgb c) {  // 45 % of the way to white
    return {c.r + (255 - c.r) * 45 / 100, c.g + (255 - c.g) * 45 / 100, c.b + (255 - c.b) * 45 / 100};
}

Rgb darker(Rgb c) {  // 55 % brightness; every colour above keeps one channel well above 40
    return {c.r * 55 / 100, c.g * 55 / 100, c.b * 55 / 100};
}

// A square tile with a flat face, a light top/left bevel and a dark bottom/right
// bevel; the corners where the two bevels meet are split along the diagonal.
void drawTile(Image& img, int x0, int y0, int size, int bevel, Rgb face) {
    const Rgb hi = lighter(face), lo = darker(face);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int nearTopLeft = std::min(x, y);
            const int nearBottomRight = std::min(size - 1 - x, size - 1 - y);
            Rgb c = face;
            if (nearTopLeft < bevel && nearTopLeft <= nearBottomRight)
                c = hi;
            else if (nearBottomRight < bevel)
                c = lo;
            img.set(x0 + x, y0 + y, c);
        }
    }
}

// The game keys colour 0 of its 16-bit 5-6-5 surfaces as transparent, so no
// opaque pixel may quantise to 0 there.
bool quantisesToBlack(const std::uint8_t* p) { return p[0] < 8 && p[1] < 4 && p[2] < 8; }

bool write(const Image& img, const std::string& path) {
    if (img.channels == 3) {
        for (std::size_t i = 0; i < img.px.size(); i += 3)
            if (quantisesToBlack(&img.px[i])) {
                std::fprintf(stderr, "%s: a pixel would be transparent in 5-6-5\n", path.c_str());
                return false;
            }
    }
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(img.w);
    out.height = png_uint_32(img.h);
    out.format = img.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&out, path.c_str(), 0, img.px.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), out.message);
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", path.c_str(), img.w, img.h);
    return true;
}

constexpr int kTile = 20;  // one well cell, in pixels

Image paintBlocks() {
    Image img(kTile * int(kColours.size()), kTile, 3);
    for (std::size_t i = 0; i < kColours.size(); ++i) drawTile(img, int(i) * kTile, 0, kTile, 2, kColours[i]);
    return img;
}

// The empty well, 10 x 20 cells: dark and quiet so that falling pieces stand out.
Image paintWell() {
    const int w = 10 * kTile, h = 20 * kTile;
    Image img(w, h, 3);
    for (int y = 0; y < h; ++y) {
        const int shade = 2 - 5 * y / h;  // a very slight darkening towards the floor
        const Rgb base{16 + shade, 18 + shade, 30 + shade};
        for (int x = 0; x < w; ++x) {
            const bool line = x % kTile == 0 || y % kTile == 0 || x == w - 1 || y == h - 1;
            img.set(x, y, line ? Rgb{base.r + 14, base.g + 14, base.b + 14} : base);
        }
    }
    return img;
}

// Desktop icon: a few pieces stacked in a 4 x 4 cell square on a transparent
// background, drawn at the requested size so edges stay sharp.
Image paintIcon(int size) {
    struct Cell {
        int col, row, colour;
    };
    constexpr Cell cells[] = {
        {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {2, 1, 4},  // T, magenta
        {0, 1, 6}, {0, 2, 6}, {0, 3, 6}, {1, 3, 6},  // L, orange
        {2, 2, 3}, {3, 2, 3}, {2, 3, 3}, {3, 3, 3},  // O, yellow
    };
    Image img(size, size, 4);  // starts fully transparent
    const int pad = size / 16, cell = (size - 2 * pad) / 4;
    const int offset = (size - 4 * cell) / 2;
    const int bevel = std::max(2, cell / 7);
    for (const Cell& c : cells)
        drawTile(img, offset + c.col * cell, offset + c.row * cell, cell, bevel, kColours[std::size_t(c.colour)]);
    return img;
}

}  // namespace

// Without arguments: every PNG above, beside this file. With "--icons DIR SIZE...": only the
// desktop icon, as DIR/icon-SIZE.png at each size, which is how the Windows build draws its
// program icon's sizes from this same drawing.
int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--icons") {
        bool ok = true;
        for (int i = 3; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size < 16 || size > 256) {
                std::fprintf(stderr, "icon size %s: not within 16 to 256\n", argv[i]);
                return 1;
            }
            ok = ok && write(paintIcon(size), std::string(argv[2]) + "/icon-" + argv[i] + ".png");
        }
        return ok ? 0 : 1;
    }
    bool ok = write(paintBlocks(), "blocks.png") && write(paintWell(), "back.png");
    for (int size : {64, 128, 256}) ok = ok && write(paintIcon(size), "icon-" + std::to_string(size) + ".png");
    return ok ? 0 : 1;
}
