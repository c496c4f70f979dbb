// The page around the program, placed in front of vexilo.js: the canvas and
// its scale, the input queue the web host takes events from, the wheel's
// notches, the tab's title, the sleep of a waiting point, the tone, the
// workspace in IndexedDB, and the page's two controls. The host's calls
// land here (src/host/web_host.cpp, src/dos/host_storage.cpp,
// apps/vexilo_web.cpp).
'use strict';

var vexiloPage = (function () {
    const WorkspaceDir = '/workspace';
    const IconsDir = WorkspaceDir + '/ICONS';
    const LockName = 'vexilo-workspace';
    const WorkFileName = 'TempSprt.A#$';
    const FlushDelayMs = 400;      // the work file: once the program has been waiting this long
    const MaxCursorScale = 8;      // browsers refuse cursor images above 128 pixels
    const IconBytes = 900;
    // A wheel step in the browser's legacy wheel units, which every step of a
    // notched wheel comes in whatever the system's scroll setting; also the
    // pixels of a step in Chromium, which is how far a trackpad must move.
    const WheelStep = 120;
    const WheelLineUnits = WheelStep / 3;  // three lines a step, the usual setting
    const WheelPauseMs = 500;              // a trackpad's stroke ends: its rest is dropped
    const MaxWheelNotches = 1000000;

    const $ = id => document.getElementById(id);
    const canvas = $('screen');
    const context = canvas.getContext('2d', { alpha: false });
    const events = [];
    let running = false;
    let scale = 1;                 // device pixels per screen pixel
    let cursorRows = [];
    let cursorCss = 'default';
    let cursorShown = false;
    let buttonsHeld = 0;
    let waking = null;             // ends the program's current sleep
    const pageTitle = document.title;
    let programTitle = pageTitle;
    const consoleLines = [];
    let partialLine = '';

    // For the browser test and anyone curious: what the page has done.
    const stats = { presents: 0, wakeups: 0, sleeping: false, sleepingIndefinitely: false, flushes: 0,
                    flushFailures: 0, flushScheduled: false, flushesRunning: 0, ended: false, exitCode: null,
                    get queued() { return events.length; } };

    function note(text) { $('note').textContent = text; }

    // ---- the canvas ----

    function layout() {
        const ratio = window.devicePixelRatio || 1;
        const stage = $('stage');
        scale = Math.max(1, Math.floor(Math.min(stage.clientWidth * ratio / 640, stage.clientHeight * ratio / 480)));
        canvas.style.width = (640 * scale / ratio) + 'px';
        canvas.style.height = (480 * scale / ratio) + 'px';
        makeCursor(ratio);
    }

    // The program's arrow at the canvas's integer scale, as a CSS cursor.
    function makeCursor(ratio) {
        if (cursorRows.length === 0) return;
        const s = Math.min(scale, MaxCursorScale);
        const image = document.createElement('canvas');
        image.width = cursorRows[0].length * s;
        image.height = cursorRows.length * s;
        const g = image.getContext('2d');
        cursorRows.forEach((row, y) => {
            for (let x = 0; x < row.length; ++x) {
                if (row[x] === '.') continue;
                g.fillStyle = row[x] === 'B' ? '#000' : '#fff';
                g.fillRect(x * s, y * s, s, s);
            }
        });
        const url = image.toDataURL();
        cursorCss = ratio === 1 ? `url(${url}) 0 0, default` : `image-set(url(${url}) ${ratio}x) 0 0, default`;
        canvas.style.cursor = cursorShown ? cursorCss : 'none';
    }

    function setCursorShape(rows) {
        cursorRows = rows.split('\n').filter(r => r.length > 0);
        layout();
    }

    function showCursor(visible) {
        cursorShown = visible;
        canvas.style.cursor = visible ? cursorCss : 'none';
    }

    function showDisplay(open) {
        document.body.classList.toggle('graphics', open);
        // The program's title belongs to its screen; without it the tab is the page's.
        document.title = open ? programTitle : pageTitle;
        if (open) canvas.focus();
    }

    function setTitle(title) {
        programTitle = title;
        if (document.body.classList.contains('graphics')) document.title = title;
    }

    function present(rgba) {
        context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), 640, 480), 0, 0);
        ++stats.presents;
    }

    // ---- input ----

    // Event types as src/host/web_host.cpp reads them.
    const KeyCode = 1, ExtendedKey = 2, Motion = 3, ButtonDown = 4, ButtonUp = 5, Wheel = 6;

    function queue(event) {
        events.push(event);
        if (waking) waking(true);
    }

    function takeEvent() { return events.shift(); }

    function canvasPoint(e) {
        const ratio = window.devicePixelRatio || 1;
        const r = canvas.getBoundingClientRect();
        return [Math.max(0, Math.floor((e.clientX - r.left) * ratio)), Math.max(0, Math.floor((e.clientY - r.top) * ratio))];
    }

    const buttonBits = { 0: 1, 1: 4, 2: 2 };

    function onMouseDown(e) {
        if (!running) return;
        e.preventDefault();
        canvas.focus();
        startAudio();
        const bit = buttonBits[e.button] || 0;
        if (!bit) return;
        buttonsHeld |= bit;
        const [x, y] = canvasPoint(e);
        queue([ButtonDown, bit << 16 | x, y, scale]);
    }

    function onMouseUp(e) {
        const bit = buttonBits[e.button] || 0;
        if (!running || !(buttonsHeld & bit)) return;
        buttonsHeld &= ~bit;
        const [x, y] = canvasPoint(e);
        queue([ButtonUp, bit << 16 | x, y, scale]);
    }

    // Outside the canvas only a drag that began on it moves the mouse.
    function onMouseMove(e) {
        if (!running || (e.target !== canvas && !buttonsHeld)) return;
        const [x, y] = canvasPoint(e);
        queue([Motion, x, y, scale]);
    }

    // Adds a wheel's events up into whole notches, positive toward the user;
    // gives null for what is the browser's (Ctrl with the wheel, a pinch:
    // the zoom). A notched wheel gives one notch a step however far the
    // browser would scroll for it; smaller deltas (a trackpad, a free-spinning
    // wheel) add up to a step, and what is left over is dropped once the
    // movement turns back or pauses.
    function wheelCounter() {
        let rest = 0, lastTime = -Infinity;
        return e => {
            if (e.ctrlKey) return null;
            let units;
            // deltaMode before deltaY: a browser may give lines as pixels to
            // a page that reads deltaY first.
            if (e.deltaMode === 1) units = e.deltaY * WheelLineUnits;
            else if (e.deltaMode === 2) units = e.deltaY * WheelStep;  // a page a step
            else if (e.wheelDeltaY) units = -e.wheelDeltaY;
            else units = e.deltaY;
            if (!Number.isFinite(units) || units === 0) return 0;
            units = Math.max(-MaxWheelNotches * WheelStep, Math.min(MaxWheelNotches * WheelStep, units));
            if (e.timeStamp - lastTime > WheelPauseMs || Math.sign(units) !== Math.sign(rest)) rest = 0;
            lastTime = e.timeStamp;
            rest += units;
            // Fractions of a pixel need not add up exactly: a hair's bias.
            const notches = Math.trunc(rest / WheelStep + Math.sign(rest) * 1e-9);
            rest -= notches * WheelStep;
            return notches;
        };
    }
    const wheelNotches = wheelCounter();

    // Over the canvas the wheel is the program's: it never scrolls the page
    // (nor a page this one is framed in).
    function onWheel(e) {
        if (!running) return;
        const notches = wheelNotches(e);
        if (notches === null) return;
        e.preventDefault();
        if (notches !== 0) queue([Wheel, notches, 0, 0]);
    }

    function onKeyDown(e) {
        if (!running || e.isComposing) return;
        if (e.target.closest && e.target.closest('dialog, input, button, select, textarea')) return;
        const strings = Module._vexilo_key_strings();
        stringToUTF8(e.code || '', strings, 64);
        stringToUTF8(e.key || '', strings + 64, 64);
        const modifiers = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.getModifierState('AltGraph') ? 4 : 0) |
                          (e.getModifierState('NumLock') ? 8 : 0) | (e.shiftKey ? 16 : 0);
        const n = Module._vexilo_key_down(modifiers);
        if (n === 0) return;  // the browser keeps the key's own meaning
        e.preventDefault();
        startAudio();
        if (n < 0) {
            if (!e.repeat) toggleFullscreen();
            return;
        }
        const codes = Module._vexilo_key_codes() >> 2;
        for (let i = 0; i < n; ++i) {
            const c = HEAP32[codes + i];
            queue(c & 0x100 ? [ExtendedKey, c & 0xFF, 0, 0] : [KeyCode, c, 0, 0]);
        }
    }

    function toggleFullscreen() {
        if (document.fullscreenElement) document.exitFullscreen();
        else $('stage').requestFullscreen().catch(() => {});
    }

    // A waiting point's sleep: until ms pass (never when ms < 0) or, when
    // wakeOnInput, until an input event is queued.
    function sleep(ms, wakeOnInput, resolve) {
        let timer = null;
        const done = () => {
            if (timer !== null) clearTimeout(timer);
            waking = null;
            stats.sleeping = stats.sleepingIndefinitely = false;
            ++stats.wakeups;
            resolve();
        };
        if (wakeOnInput && events.length > 0) return done();
        stats.sleeping = true;
        stats.sleepingIndefinitely = ms < 0 && wakeOnInput;
        if (wakeOnInput) waking = done;
        if (ms >= 0) timer = setTimeout(done, ms);
    }

    // ---- the tone ----

    let audio = null, oscillator = null;

    // Browsers let a page make sound only once the user has done something.
    function startAudio() {
        if (audio) return;
        try {
            audio = new AudioContext();
            audio.suspend();
        } catch (err) {
            audio = null;
        }
    }

    function tone(hz) {
        if (!audio) return;
        if (oscillator) {
            oscillator.stop();
            oscillator.disconnect();
            oscillator = null;
        }
        if (hz <= 0) {
            audio.suspend();  // an idle audio context still costs a thread
            return;
        }
        oscillator = audio.createOscillator();
        oscillator.type = 'square';
        oscillator.frequency.value = hz;
        const gain = audio.createGain();
        gain.gain.value = 0.08;
        oscillator.connect(gain).connect(audio.destination);
        oscillator.start();
        audio.resume();
    }

    // ---- the workspace ----

    let releaseLock = null;
    let flushChain = Promise.resolve(true);
    let flushTimer = null;
    let flushedSignature = '';   // what the last scheduled flush will have written

    const workspace = {
        locked: false,

        async open() {
            FS.mkdir(WorkspaceDir);
            FS.mount(IDBFS, {}, WorkspaceDir);
            const loaded = await new Promise(resolve => FS.syncfs(true, err => resolve(!err)));
            if (!loaded) note('The browser keeps no storage for this page: nothing will outlast the tab.');
            const firstVisit = !FS.analyzePath(WorkspaceDir + '/VEXILO.CFG').exists;
            if (firstVisit) copyTree('/demo', WorkspaceDir);
            FS.chdir(WorkspaceDir);
            // A first visit's demo reaches IndexedDB with the first flush.
            flushedSignature = firstVisit ? '' : signature();
        },

        // Held until unlock or the tab goes: one page at a time has the workspace.
        lock() {
            if (!navigator.locks) {
                note('This browser cannot lock the workspace: keep Vexilo open in one tab only.');
                workspace.locked = true;
                return Promise.resolve(true);
            }
            return new Promise(resolve => {
                navigator.locks.request(LockName, { ifAvailable: true }, lock => {
                    if (!lock) return resolve(false);
                    workspace.locked = true;
                    resolve(true);
                    return new Promise(release => { releaseLock = release; });
                });
            });
        },

        unlock() {
            workspace.flush().then(() => {
                workspace.locked = false;
                if (releaseLock) releaseLock();
                releaseLock = null;
            });
        },

        // Every file to IndexedDB, one flush after the other. Only the page
        // that holds the lock writes there: a second tab touches nothing.
        flush() {
            if (flushTimer !== null) clearTimeout(flushTimer);
            flushTimer = null;
            stats.flushScheduled = false;
            flushedSignature = signature();
            ++stats.flushesRunning;
            flushChain = flushChain.then(() => new Promise(resolve => {
                if (!workspace.locked) return resolve(true);
                FS.syncfs(false, err => {
                    if (err) ++stats.flushFailures;
                    else ++stats.flushes;
                    resolve(!err);
                });
            })).then(ok => { --stats.flushesRunning; return ok; });
            return flushChain;
        },
    };

    // Names, sizes and times of every file: what a flush would have to write.
    function signature() {
        const parts = [];
        const walk = dir => {
            for (const name of FS.readdir(dir)) {
                if (name === '.' || name === '..') continue;
                const path = dir + '/' + name;
                const st = FS.stat(path);
                if (FS.isDir(st.mode)) walk(path);
                parts.push(path + ':' + st.size + ':' + st.mtime.getTime());
            }
        };
        walk(WorkspaceDir);
        return parts.join('|');
    }

    function copyTree(from, to) {
        for (const name of FS.readdir(from)) {
            if (name === '.' || name === '..') continue;
            const source = from + '/' + name, target = to + '/' + name;
            if (FS.isDir(FS.stat(source).mode)) {
                if (!FS.analyzePath(target).exists) FS.mkdir(target);
                copyTree(source, target);
            } else {
                FS.writeFile(target, FS.readFile(source));
            }
        }
    }

    // At every waiting point: a change since the last flush (the work file
    // as the program edits the library) is flushed once the program has
    // been waiting a while, so closing the tab loses at most that moment.
    function waiting() {
        if (!workspace.locked) return;
        const now = signature();
        if (now === flushedSignature && flushTimer === null) return;
        if (flushTimer !== null && now === pendingSignature) return;
        pendingSignature = now;
        if (flushTimer !== null) clearTimeout(flushTimer);
        stats.flushScheduled = true;
        flushTimer = setTimeout(() => workspace.flush(), FlushDelayMs);
    }
    let pendingSignature = '';

    // ---- the end ----

    function print(text) {
        for (const line of (partialLine + text).split('\n')) consoleLines.push(line.replace(/\r$/, ''));
        partialLine = '';
    }

    function ended(code, failure) {
        running = false;
        stats.ended = true;
        stats.exitCode = code;
        document.body.classList.remove('graphics');
        document.body.classList.add('ended');
        document.title = pageTitle;
        $('add').disabled = true;
        // What the program wrote after its banner is why it stopped: a
        // runtime error's report, or a start-up check's message.
        const banner = consoleLines.findIndex(l => l === 'Icon Manager/Editor');
        const report = consoleLines.slice(banner + 1).filter(l => l.trim() !== '');
        if (failure) report.push('Vexilo stopped: ' + failure);
        $('report').textContent = report.join('\n');
        $('ended').textContent = 'Vexilo has ended \u2014 reload to start again';
    }

    // ---- the page's controls ----

    function iconFiles() {
        if (!FS.analyzePath(IconsDir).exists) return [];
        return FS.readdir(IconsDir).filter(n => n !== '.' && n !== '..' && FS.isFile(FS.stat(IconsDir + '/' + n).mode)).sort();
    }

    function safeName(name) {
        const base = name.split(/[\\/]/).pop().replace(/[\u0000-\u001f]/g, '_');
        return base === '' || base === '.' || base === '..' ? '' : base;
    }

    async function addIconFiles(files) {
        const added = [], refused = [];
        for (const file of files) {
            const name = safeName(file.name);
            if (name === '' || file.size === 0 || file.size % IconBytes !== 0) {
                refused.push(file.name);
                continue;
            }
            // The program matches names without regard to case: one file per name.
            const same = iconFiles().find(n => n.toUpperCase() === name.toUpperCase());
            if (same && !window.confirm(`Replace ${same} in ICONS?`)) continue;
            FS.writeFile(IconsDir + '/' + (same || name), new Uint8Array(await file.arrayBuffer()));
            added.push(same || name);
        }
        if (added.length > 0) await workspace.flush();
        const parts = [];
        if (added.length > 0) parts.push('Added to ICONS: ' + added.join(', ') + '.');
        if (refused.length > 0) parts.push('Not icon files (a whole number of 900-byte records): ' + refused.join(', ') + '.');
        note(parts.join(' '));
    }

    function download(name, bytes) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    // A zip of stored (uncompressed) entries: icon files compress little
    // enough that a deflater is not worth its weight here.
    function zip(entries) {
        const crcTable = new Uint32Array(256).map((_, n) => {
            let c = n;
            for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            return c >>> 0;
        });
        const crc32 = bytes => {
            let c = 0xFFFFFFFF;
            for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
            return (c ^ 0xFFFFFFFF) >>> 0;
        };
        const chunks = [], central = [];
        let offset = 0;
        const header = (size, fill) => { const b = new Uint8Array(size); fill(new DataView(b.buffer)); return b; };
        for (const entry of entries) {
            const bytes = entry.bytes;
            const nameBytes = new TextEncoder().encode(entry.name);
            const crc = crc32(bytes);
            const local = header(30, v => {
                v.setUint32(0, 0x04034b50, true); v.setUint16(4, 20, true); v.setUint16(6, 0x0800, true);
                v.setUint32(14, crc, true); v.setUint32(18, bytes.length, true); v.setUint32(22, bytes.length, true);
                v.setUint16(26, nameBytes.length, true);
            });
            central.push(header(46, v => {
                v.setUint32(0, 0x02014b50, true); v.setUint16(4, 20, true); v.setUint16(6, 20, true);
                v.setUint16(8, 0x0800, true); v.setUint32(16, crc, true); v.setUint32(20, bytes.length, true);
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
        return new Blob([...chunks, ...central, end]);
    }

    function openDownloads() {
        const list = $('download-list');
        list.replaceChildren();
        const files = iconFiles();
        const item = (label, action) => {
            const b = document.createElement('button');
            b.type = 'button';
            b.textContent = label;
            b.addEventListener('click', () => { action(); $('downloads').close(); });
            const li = document.createElement('li');
            li.appendChild(b);
            list.appendChild(li);
        };
        if (files.length > 1)
            item(`All ${files.length} icon files (ICONS.zip)`, () =>
                download('ICONS.zip', zip(files.map(n => ({ name: 'ICONS/' + n, bytes: FS.readFile(IconsDir + '/' + n) })))));
        for (const name of files) {
            const icons = Math.max(0, FS.stat(IconsDir + '/' + name).size / IconBytes - 1);
            item(`${name} (${Math.floor(icons)} icon${icons === 1 ? '' : 's'})`, () => download(name, FS.readFile(IconsDir + '/' + name)));
        }
        if (files.length === 0) list.textContent = 'ICONS holds no files yet.';
        $('downloads').showModal();
    }

    function start() {
        window.addEventListener('resize', layout);
        canvas.addEventListener('mousedown', onMouseDown);
        canvas.addEventListener('contextmenu', e => e.preventDefault());
        canvas.addEventListener('wheel', onWheel, { passive: false });
        window.addEventListener('mouseup', onMouseUp);
        window.addEventListener('mousemove', onMouseMove);
        window.addEventListener('keydown', onKeyDown);
        // Hidden soon means closed: what is still waiting for its flush goes now.
        document.addEventListener('visibilitychange', () => {
            if (document.visibilityState === 'hidden' && flushTimer !== null) workspace.flush();
        });
        $('add').addEventListener('click', e => { e.currentTarget.blur(); $('add-files').click(); });
        $('add-files').addEventListener('change', e => {
            const files = [...e.target.files];
            e.target.value = '';
            addIconFiles(files);
        });
        $('download').addEventListener('click', e => { e.currentTarget.blur(); openDownloads(); });
        running = true;
        layout();
    }

    start();
    return { setCursorShape, showDisplay, showCursor, present, takeEvent, sleep, waiting, tone, setTitle, ended,
             workspace, stats, print, wheelCounter, layout: () => ({ scale }) };
})();

Module['print'] = text => vexiloPage.print(text);
Module['printErr'] = text => console.warn(text);
Module['onAbort'] = what => vexiloPage.ended(70, String(what));
