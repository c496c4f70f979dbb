// What the page's Download… offers, made in the page so the program does not
// grow: a zip of icon files, one PNG per icon of a file
// (<BASE>-<NNN>.png, as `vexilo-ico to-png --each` names them), and a
// Windows icon of one icon at 16, 32, 64, 128 and 256 pixels. Icons come
// as 900 bytes, column by column, each a slot 0..15 or 16 for clear; the
// colours are the program's own (vexilo_shown_colours). Placed in front of
// vexilo.js.
'use strict';

var vexiloDownloads = (function () {
    const IconSize = 30, IconBytes = 900, Clear = 16;

    // Names as a person sorts them: RECOVER2 before RECOVER10, letter case aside.
    function naturalCompare(a, b) {
        const split = s => s.toUpperCase().match(/\d+|\D+/g) || [];
        const x = split(a), y = split(b);
        for (let i = 0; i < Math.min(x.length, y.length); ++i) {
            if (x[i] === y[i]) continue;
            const dx = /^\d/.test(x[i]), dy = /^\d/.test(y[i]);
            if (dx && dy) {
                const d = Number(x[i]) - Number(y[i]);
                if (d !== 0) return d;
                return x[i].length - y[i].length;  // 007 after 7
            }
            return x[i] < y[i] ? -1 : 1;
        }
        return x.length - y.length || (a < b ? -1 : a > b ? 1 : 0);
    }

    // <BASE>-<NNN>.png for icon n of count, BASE the file's name without .ico.
    function pngName(fileName, n, count) {
        const base = fileName.replace(/\.ico$/i, '');
        const digits = Math.max(3, String(count).length);
        return `${base}-${String(n).padStart(digits, '0')}.png`;
    }

    // ---- zip: stored entries, the files' own times ----

    const crcTable = new Uint32Array(256).map((_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    function crc32(bytes, c = 0xFFFFFFFF) {
        for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
        return c;
    }

    // MS-DOS date and time, local, as every unzip program shows them; the
    // format starts in 1980.
    function dosDateTime(ms) {
        let d = new Date(ms);
        if (!(d.getFullYear() >= 1980)) d = new Date(1980, 0, 1);
        if (d.getFullYear() > 2107) d = new Date(2107, 11, 31, 23, 59, 58);
        return {
            time: d.getHours() << 11 | d.getMinutes() << 5 | d.getSeconds() >> 1,
            date: (d.getFullYear() - 1980) << 9 | (d.getMonth() + 1) << 5 | d.getDate(),
        };
    }

    // entries: [{name, bytes, mtime (ms)}]
    function zip(entries) {
        const chunks = [], central = [];
        let offset = 0;
        const header = (size, fill) => { const b = new Uint8Array(size); fill(new DataView(b.buffer)); return b; };
        for (const entry of entries) {
            const bytes = entry.bytes;
            const nameBytes = new TextEncoder().encode(entry.name);
            const crc = (crc32(bytes) ^ 0xFFFFFFFF) >>> 0;
            const { time, date } = dosDateTime(entry.mtime);
            const local = header(30, v => {
                v.setUint32(0, 0x04034b50, true); v.setUint16(4, 20, true); v.setUint16(6, 0x0800, true);
                v.setUint16(10, time, true); v.setUint16(12, date, true);
                v.setUint32(14, crc, true); v.setUint32(18, bytes.length, true); v.setUint32(22, bytes.length, true);
                v.setUint16(26, nameBytes.length, true);
            });
            central.push(header(46, v => {
                v.setUint32(0, 0x02014b50, true); v.setUint16(4, 20, true); v.setUint16(6, 20, true);
                v.setUint16(8, 0x0800, true); v.setUint16(12, time, true); v.setUint16(14, date, true);
                v.setUint32(16, crc, true); v.setUint32(20, bytes.length, true);
                v.setUint32(24, bytes.length, true); v.setUint16(28, nameBytes.length, true); v.setUint32(42, offset, true);
            }), nameBytes);
            chunks.push(local, nameBytes, bytes);
            offset += local.length + nameBytes.length + bytes.length;
        }
        const centralSize = central.reduce((n, c) => n + c.length, 0);
        const end = header(22, v => {
            v.setUint32(0, 0x06054b50, true); v.setUint16(8, entries.length, true); v.setUint16(10, entries.length, true);
            v.setUint32(12, centralSize, true); v.setUint32(16, offset, true);
        });
        return new Blob([...chunks, ...central, end], { type: 'application/zip' });
    }

    // ---- pictures ----

    // The icon as a size×size RGBA picture: 30×30 centred on 32×32 with a
    // clear border of one pixel, each pixel a block of size/32 (size 32, 64,
    // 128, 256); at 16 each 2×2 block of the 32×32 picture becomes its most
    // frequent value, ties to the first of top-left, top-right, bottom-left,
    // bottom-right. 30 gives the icon alone. Values above 16 are clear.
    function rgba(icon, colours, size) {
        const value = (x, y) => {  // in the 32×32 picture
            if (x < 1 || y < 1 || x > IconSize || y > IconSize) return Clear;
            const v = icon[(x - 1) * IconSize + (y - 1)];
            return v < Clear ? v : Clear;
        };
        let at;
        if (size === IconSize) {
            at = (x, y) => value(x + 1, y + 1);
        } else if (size === 16) {
            at = (x, y) => {
                const four = [value(2 * x, 2 * y), value(2 * x + 1, 2 * y), value(2 * x, 2 * y + 1), value(2 * x + 1, 2 * y + 1)];
                let best = four[0], most = 0;
                for (const v of four) {
                    const n = four.filter(w => w === v).length;
                    if (n > most) { most = n; best = v; }
                }
                return best;
            };
        } else {
            const block = size / 32;
            at = (x, y) => value(Math.floor(x / block), Math.floor(y / block));
        }
        const out = new Uint8ClampedArray(size * size * 4);
        for (let y = 0; y < size; ++y)
            for (let x = 0; x < size; ++x) {
                const v = at(x, y), i = (y * size + x) * 4;
                if (v === Clear) continue;  // transparent black
                out[i] = colours[v * 3]; out[i + 1] = colours[v * 3 + 1]; out[i + 2] = colours[v * 3 + 2]; out[i + 3] = 255;
            }
        return out;
    }

    function png(pixels, size) {
        const canvas = document.createElement('canvas');
        canvas.width = canvas.height = size;
        canvas.getContext('2d').putImageData(new ImageData(pixels, size, size), 0, 0);
        return new Promise((resolve, reject) =>
            canvas.toBlob(b => b ? resolve(b) : reject(new Error('the browser made no PNG')), 'image/png'));
    }

    // A 32-bit bitmap entry: its header, BGRA rows bottom up, then the AND
    // mask (1 where transparent), rows padded to four bytes.
    function bitmapEntry(pixels, size) {
        const maskRow = Math.ceil(size / 32) * 4;
        const out = new Uint8Array(40 + size * size * 4 + maskRow * size);
        const v = new DataView(out.buffer);
        v.setUint32(0, 40, true); v.setInt32(4, size, true); v.setInt32(8, size * 2, true);
        v.setUint16(12, 1, true); v.setUint16(14, 32, true); v.setUint32(20, size * size * 4 + maskRow * size, true);
        for (let y = 0; y < size; ++y) {
            const row = size - 1 - y;
            for (let x = 0; x < size; ++x) {
                const s = (y * size + x) * 4, d = 40 + (row * size + x) * 4;
                out[d] = pixels[s + 2]; out[d + 1] = pixels[s + 1]; out[d + 2] = pixels[s]; out[d + 3] = pixels[s + 3];
                if (pixels[s + 3] === 0) out[40 + size * size * 4 + row * maskRow + (x >> 3)] |= 0x80 >> (x & 7);
            }
        }
        return out;
    }

    // A Windows icon file of one icon: bitmaps up to 64 pixels, PNG above.
    async function windowsIcon(icon, colours) {
        const sizes = [16, 32, 64, 128, 256];
        const images = [];
        for (const size of sizes) {
            const pixels = rgba(icon, colours, size);
            images.push(size <= 64 ? bitmapEntry(pixels, size) : new Uint8Array(await (await png(pixels, size)).arrayBuffer()));
        }
        const head = new Uint8Array(6 + 16 * sizes.length);
        const v = new DataView(head.buffer);
        v.setUint16(2, 1, true);
        v.setUint16(4, sizes.length, true);
        let offset = head.length;
        sizes.forEach((size, i) => {
            const e = 6 + 16 * i;
            head[e] = size & 0xFF; head[e + 1] = size & 0xFF;  // 0 means 256
            v.setUint16(e + 4, 1, true); v.setUint16(e + 6, 32, true);
            v.setUint32(e + 8, images[i].length, true); v.setUint32(e + 12, offset, true);
            offset += images[i].length;
        });
        return new Blob([head, ...images], { type: 'image/x-icon' });
    }

    // One PNG per icon of an icon file (its records after the leading one).
    async function pngsOf(fileName, bytes, colours, mtime) {
        const count = Math.floor(bytes.length / IconBytes) - 1;
        const entries = [];
        for (let n = 1; n <= count; ++n) {
            const icon = bytes.subarray(n * IconBytes, (n + 1) * IconBytes);
            const blob = await png(rgba(icon, colours, IconSize), IconSize);
            entries.push({ name: pngName(fileName, n, count), bytes: new Uint8Array(await blob.arrayBuffer()), mtime });
        }
        return zip(entries);
    }

    return { naturalCompare, pngName, zip, dosDateTime, rgba, windowsIcon, pngsOf };
})();
