// Where the 640×480 screen is drawn in a window, and which screen pixel a
// window position shows: the rule of the desktop window
// (src/host/window_layout.h), so that both programs fit and hit alike, and
// tested against the same cases (tests/host/window_layout_cases.txt).
// Window units are CSS pixels; a position may be fractional. Placed in
// front of vexilo.js.
'use strict';

var vexiloLayout = (function () {
    const Width = 640, Height = 480;
    const MaxUpscale = 16;

    // The largest 4:3 picture that fits, 4m by 3m units, centred; and the
    // integer factor k, at or above its size in device pixels, that it is
    // drawn at before the one smooth reduction to the picture.
    function picture(windowWidth, windowHeight, ratio) {
        const r = ratio > 0 ? ratio : 1;
        const m = Math.max(0, Math.min(Math.floor(windowWidth / 4), Math.floor(windowHeight / 3)));
        const width = 4 * m, height = 3 * m;
        const k = Math.ceil(width * r / Width);
        return {
            x: Math.max(0, Math.floor((windowWidth - width) / 2)), y: Math.max(0, Math.floor((windowHeight - height) / 2)),
            width, height, upscale: k >= 1 ? Math.min(k, MaxUpscale) : 1,
        };
    }

    // The screen pixel at a window position, clamped, and whether the
    // position lies outside the picture.
    function toScreen(p, wx, wy) {
        if (p.width <= 0 || p.height <= 0) return { x: 0, y: 0, outside: true };
        const sx = Math.floor((wx - p.x) * Width / p.width), sy = Math.floor((wy - p.y) * Height / p.height);
        const outside = !(sx >= 0 && sx < Width && sy >= 0 && sy < Height);
        const clamp = (v, n) => (v >= 0 ? Math.min(v, n - 1) : 0);
        return { x: clamp(sx, Width), y: clamp(sy, Height), outside };
    }

    return { picture, toScreen, Width, Height };
})();
