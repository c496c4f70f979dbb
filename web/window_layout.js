// Where the 640×480 screen is drawn in a window, and which screen pixel a
// window position shows: the rule of the desktop window, so that both
// programs fit and hit alike (the shared cases are in
// tests/host/window_layout_cases.txt). Window units are device pixels; a
// position may be fractional. Placed in front of vexilo.js.
'use strict';

var vexiloLayout = (function () {
    const Width = 640, Height = 480;
    const MaxScale = 8;  // the backing store's factor: 5120×3840 at most

    // The largest 4:3 picture that fits, centred on whole pixels, and the
    // integer factor k at or above its size that it is drawn at before the
    // one smooth reduction to the picture.
    function picture(windowWidth, windowHeight) {
        const w = Math.max(0, Math.floor(windowWidth)), h = Math.max(0, Math.floor(windowHeight));
        let width, height;
        if (w * 3 <= h * 4) {
            width = w;
            height = Math.floor(w * 3 / 4);
        } else {
            height = h;
            width = Math.floor(h * 4 / 3);
        }
        width = Math.max(width, 4);
        height = Math.max(height, 3);
        return {
            x: Math.floor((w - width) / 2), y: Math.floor((h - height) / 2), width, height,
            k: Math.min(MaxScale, Math.max(1, Math.ceil(width / Width))),
        };
    }

    // The screen pixel at a window position, clamped, and whether the
    // position lies outside the picture.
    function toScreen(p, wx, wy) {
        const fx = (wx - p.x) * Width / p.width, fy = (wy - p.y) * Height / p.height;
        const outside = !(fx >= 0 && fx < Width && fy >= 0 && fy < Height);
        const clamp = (v, n) => Math.min(n - 1, Math.max(0, Math.floor(v)));
        return { x: clamp(fx, Width), y: clamp(fy, Height), outside };
    }

    return { picture, toScreen, Width, Height };
})();
