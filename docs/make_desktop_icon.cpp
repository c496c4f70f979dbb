// make-desktop-icon OUT.png: the window's picture as the installed icon.
#include <png.h>

#include <cstdio>

#include "shell/window_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-desktop-icon OUT.png\n", stderr);
        return 2;
    }
    const vexilo::WindowIcon icon = vexilo::windowIcon();
    // Zeroed first because libpng's simplified API expects unset fields, its opaque pointer among
    // them, to be null.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = vexilo::WindowIcon::Size;
    image.height = vexilo::WindowIcon::Size;
    image.format = PNG_FORMAT_RGBA;
    png_byte rgba[vexilo::WindowIcon::Size * vexilo::WindowIcon::Size * 4];
    // Shifts put the bytes in R, G, B, A order whatever the machine's endianness: 0xFF102030
    // becomes 10 20 30 FF. The buffer has room for exactly Size x Size pixels.
    for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
        uint32_t p = icon.pixels[i];
        rgba[4 * i] = static_cast<png_byte>(p >> 16);
        rgba[4 * i + 1] = static_cast<png_byte>(p >> 8);
        rgba[4 * i + 2] = static_cast<png_byte>(p);
        rgba[4 * i + 3] = static_cast<png_byte>(p >> 24);
    }
    // Row stride 0 means tightly packed rows. On failure libpng leaves its reason in
    // image.message.
    if (!png_image_write_to_file(&image, argv[1], 0, rgba, 0, nullptr)) {
        std::fprintf(stderr, "make-desktop-icon: %s: %s\n", argv[1], image.message);
        return 1;
    }
    return 0;
}
