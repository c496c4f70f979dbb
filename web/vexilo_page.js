// The page around the program, placed in front of vexilo.js after the
// layout, storage and downloads scripts: the canvas at the size the window
// layout gives, the input queue the web host takes events from (mouse,
// touch and pen through Pointer Events, keys, the wheel's notches, the
// on-screen keyboard's text), the tab's title, the sleep of a waiting point,
// the tone, the workspace (its lock and storage), the note, and the page's
// controls. The host's calls land here (src/host/web_host.cpp,
// src/dos/host_storage.cpp, apps/vexilo_web.cpp).
'use strict';

var vexiloPage = (function () {
    performance.mark('vexilo: script');
    const WorkspaceDir = '/workspace';
    const IconsDir = WorkspaceDir + '/ICONS';
    const IconsDos = 'ICONS\\';      // the icon directory as the prompt starts with it
    const MaxTypedName = 255;        // the prompt's text, the directory included
    const IconBytes = 900, RecordBytes = 901;
    const MaxCursorPixels = 128;     // browsers refuse larger cursor images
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
    const shown = new ImageData(vexiloLayout.Width, vexiloLayout.Height);  // the 640×480 screen as presented
    let frame = null;  // shown, as a canvas to draw from at k times: made when first needed
    let frameContext = null;
    const events = [];
    let running = false;
    let picture = vexiloLayout.picture(640, 480, 1);  // in CSS pixels of the stage
    let stageOrigin = { x: 0, y: 0 };                  // the stage's place, CSS pixels of the page
    let cursorRows = [];
    let cursorCss = 'default';
    let cursorShown = false;
    let waking = null;             // ends the program's current sleep
    const pageTitle = document.title;
    let programTitle = pageTitle;
    const consoleLines = [];
    const notes = [];              // what the note says, one sentence each

    const storage = vexiloStorage.create(WorkspaceDir);

    // For the browser test and anyone curious: what the page has done.
    const stats = { presents: 0, wakeups: 0, sleeping: false, sleepingIndefinitely: false, ended: false,
                    exitCode: null, started: false, textExpected: false,
                    get queued() { return events.length; }, get storage() { return storage.stats; },
                    get unstored() { return storage.unstored(); } };

    // One line in the header (a click shows it whole), so that a long note
    // never takes room from the screen.
    function note(text, replace) {
        if (replace) notes.length = 0;
        if (text) notes.push(text);
        $('note').textContent = notes.join(' ');
        $('note').title = $('note').textContent;
    }

    // ---- the canvas ----

    // The screen fills the largest 4:3 area of the stage, its window; the
    // canvas holds it at k times 640×480, drawn nearest-neighbour, and the
    // browser's smooth scaling makes the one reduction to the shown size, so
    // every screen pixel stays a crisp block at any size. The window's
    // origin is put on a device pixel, so that the blocks are too. At a
    // whole scale on whole device pixels (2×, 3× …) there is nothing to
    // reduce: the canvas is the 640×480 screen itself, enlarged
    // nearest-neighbour by the browser, the same blocks without drawing
    // them. Nothing is sized before the program shows its screen: the
    // page's first layout then costs the program's start nothing.
    //
    // Zoomed in, the screen is larger than the stage, which then scrolls
    // (its scroll bars, two fingers): each step about doubles the fitting
    // size, rounded up to a whole number of device pixels a screen pixel,
    // so that the canvas stays the 640×480 screen, enlarged in whole blocks,
    // placed on whole device pixels and scrolled by whole CSS pixels. The
    // screen point at the focus (the view's middle unless told) stays where
    // it was.
    function layout(focus) {
        if (!displayShown) return;
        const ratio = window.devicePixelRatio || 1;
        const stageElement = $('stage');
        const stage = stageElement.getBoundingClientRect();
        const before = picture, scrolledBefore = scrolled();
        stageOrigin = { x: Math.ceil(stage.left * ratio - 1e-6) / ratio, y: Math.ceil(stage.top * ratio - 1e-6) / ratio };
        const fit = vexiloLayout.picture(Math.floor(stage.right - stageOrigin.x), Math.floor(stage.bottom - stageOrigin.y), ratio);
        const fitting = fit.width * ratio / vexiloLayout.Width;
        zoomLimit = 1;
        while (zoomLimit < 4 && zoomedScale(fitting, zoomLimit) / ratio < FingerScale) ++zoomLimit;
        zoom = Math.min(zoom, zoomLimit);
        stageElement.classList.toggle('zoomed', zoom > 0);
        const view = { width: stageElement.clientWidth - (stageOrigin.x - stage.left),
                       height: stageElement.clientHeight - (stageOrigin.y - stage.top) };
        if (zoom === 0) {
            picture = fit;
        } else {
            const n = zoomedScale(fitting, zoom);
            const width = vexiloLayout.Width * n / ratio, height = vexiloLayout.Height * n / ratio;
            const middle = (room, size) => Math.max(0, Math.floor((room - size) / 2 * ratio) / ratio);
            picture = { x: middle(view.width, width), y: middle(view.height, height), width, height, upscale: 1 };
        }
        canvas.style.left = (stageOrigin.x - stage.left + picture.x) + 'px';
        canvas.style.top = (stageOrigin.y - stage.top + picture.y) + 'px';
        canvas.style.width = picture.width + 'px';
        canvas.style.height = picture.height + 'px';
        const whole = v => Math.abs(v - Math.round(v)) < 1e-6;
        const enlarged = whole(picture.width * ratio / vexiloLayout.Width) && whole(picture.x * ratio) && whole(picture.y * ratio);
        canvas.style.imageRendering = enlarged ? 'pixelated' : 'auto';
        const k = enlarged ? 1 : picture.upscale;
        const width = k * vexiloLayout.Width, height = k * vexiloLayout.Height;
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            if (stats.presents > 0) redraw();
        }
        if (zoom > 0) {
            // The screen point at the focus, as a fraction of the picture,
            // kept there at the new size: the focus in the view, or the
            // view's middle, which moves when the view's size changes.
            const was = viewShown || view;
            const from = focus ? { x: focus.x - stageOrigin.x, y: focus.y - stageOrigin.y }
                               : { x: was.width / 2, y: was.height / 2 };
            const to = focus ? from : { x: view.width / 2, y: view.height / 2 };
            const u = (from.x + scrolledBefore.x - before.x) / before.width;
            const v = (from.y + scrolledBefore.y - before.y) / before.height;
            scrollTo(u * picture.width + picture.x - to.x, v * picture.height + picture.y - to.y);
        } else {
            scrollTo(0, 0);
        }
        viewShown = view;
        if (stats.presents > 0) updateCursor();
        showZoom();
    }
    let viewShown = null;  // the stage's visible size at the last layout, CSS pixels
    let zoom = 0;  // 0: the whole screen fits; 1 … zoomLimit: the steps in
    let zoomLimit = 1;
    // The last step is the first to make a screen pixel this many CSS
    // pixels: a cell then is about a fingertip, a command button more.
    const FingerScale = 4;

    // Device pixels a screen pixel at a zoom step, from the fitting size's:
    // about twice the last step's, whole, and always more.
    function zoomedScale(fitting, step) {
        let n = fitting;
        for (let i = 1; i <= step; ++i) n = Math.max(Math.floor(n + 1e-6) + 1, Math.ceil(fitting * 2 ** i - 1e-6));
        return n;
    }

    // The stage's scroll, on whole CSS pixels: a browser may keep a
    // fraction but give scrollLeft rounded, and the pointer's mapping reads
    // it back. The browser keeps it within the picture.
    function scrollTo(x, y) {
        const stageElement = $('stage');
        stageElement.scrollLeft = Math.max(0, Math.round(x));
        stageElement.scrollTop = Math.max(0, Math.round(y));
    }
    function scrolled() {
        const stageElement = $('stage');
        return { x: stageElement.scrollLeft, y: stageElement.scrollTop };
    }

    function zoomTo(step, focus) {
        if (!displayShown) return;  // nothing to enlarge yet
        const next = Math.max(0, Math.min(zoomLimit, step));
        if (next === zoom) return;
        zoom = next;
        layout(focus);
    }

    function showZoom() {
        $('zoom-out').disabled = zoom === 0;
        $('zoom-in').disabled = zoom >= zoomLimit;
    }
    let displayShown = false;

    function redraw() {
        if (canvas.width === vexiloLayout.Width) {
            context.putImageData(shown, 0, 0);
            return;
        }
        if (!frame) {
            frame = document.createElement('canvas');
            frame.width = vexiloLayout.Width;
            frame.height = vexiloLayout.Height;
            frameContext = frame.getContext('2d', { alpha: false });
        }
        frameContext.putImageData(shown, 0, 0);
        context.imageSmoothingEnabled = false;
        context.drawImage(frame, 0, 0, canvas.width, canvas.height);
    }

    function present(rgba) {
        shown.data.set(rgba);
        redraw();
        ++stats.presents;
        if (!stats.firstPresentMs) {
            stats.firstPresentMs = performance.now();
            performance.mark('vexilo: first frame');
            setTimeout(updateCursor);  // after the frame: the arrow is not needed for it
        }
        showTouchColour();
        if (afterPresent) afterPresent();
    }
    let afterPresent = null;

    // The colour of screen pixel (x, y) as shown: [r, g, b].
    function shownPixel(x, y) {
        const i = 4 * (y * vexiloLayout.Width + x);
        return [shown.data[i], shown.data[i + 1], shown.data[i + 2]];
    }

    // The shown screen as a 640×480 canvas, for anyone who wants to read it.
    function shownCanvas() {
        const c = document.createElement('canvas');
        c.width = vexiloLayout.Width;
        c.height = vexiloLayout.Height;
        c.getContext('2d').putImageData(shown, 0, 0);
        return c;
    }

    // The program's arrow at the picture's scale, as a CSS cursor: drawn at
    // the whole scale above it, then reduced as the picture is.
    let cursorMadeFor = '';  // the rows, the picture's width and the ratio it was made for
    function updateCursor() {
        const ratio = window.devicePixelRatio || 1;
        const madeFor = `${cursorRows.join('/')} ${picture.width} ${ratio}`;
        if (madeFor !== cursorMadeFor) makeCursor(ratio);
        cursorMadeFor = madeFor;
    }

    function makeCursor(ratio) {
        if (cursorRows.length === 0) return;
        const scale = picture.width * ratio / vexiloLayout.Width;  // device pixels per screen pixel
        const k = Math.max(1, Math.ceil(scale));
        const rows = cursorRows.length, columns = cursorRows[0].length;
        const big = document.createElement('canvas');
        big.width = columns * k;
        big.height = rows * k;
        const g = big.getContext('2d');
        cursorRows.forEach((row, y) => {
            for (let x = 0; x < row.length; ++x) {
                if (row[x] === '.') continue;
                g.fillStyle = row[x] === 'B' ? '#000' : '#fff';
                g.fillRect(x * k, y * k, k, k);
            }
        });
        const fit = Math.min(scale, MaxCursorPixels / Math.max(rows, columns));
        const image = document.createElement('canvas');
        image.width = Math.max(1, Math.round(columns * fit));
        image.height = Math.max(1, Math.round(rows * fit));
        const h = image.getContext('2d');
        h.imageSmoothingQuality = 'high';
        h.drawImage(big, 0, 0, image.width, image.height);
        const url = image.toDataURL();
        cursorCss = ratio === 1 ? `url(${url}) 0 0, default` : `image-set(url(${url}) ${ratio}x) 0 0, default`;
        canvas.style.cursor = cursorShown ? cursorCss : 'none';
    }

    function setCursorShape(rows) {
        performance.mark('vexilo: host');
        cursorRows = rows.split('\n').filter(r => r.length > 0);
        if (stats.presents > 0) updateCursor();
    }

    function showCursor(visible) {
        cursorShown = visible;
        canvas.style.cursor = visible ? cursorCss : 'none';
    }

    function showDisplay(open) {
        if (open && !stats.started) performance.mark('vexilo: display');
        document.body.classList.toggle('graphics', open);
        displayShown = open;
        // The program's title belongs to its screen; without it the tab is the page's.
        document.title = open ? programTitle : pageTitle;
        if (open) {
            layout();
            if (!stats.started) started();
            if (document.activeElement !== $('typing')) canvas.focus({ preventScroll: true });
        }
    }

    function setTitle(title) {
        programTitle = title;
        if (document.body.classList.contains('graphics')) document.title = title;
    }

    // ---- input ----

    // Event types as src/host/web_host.cpp reads them (WebEvent).
    const KeyCode = 1, ExtendedKey = 2, Motion = 3, ButtonDown = 4, ButtonUp = 5, Wheel = 6;

    function queue(event) {
        events.push(event);
        if (waking) waking(true);
    }

    function takeEvent() { return events.shift(); }

    // A page position (CSS pixels) as the window layout maps it.
    function screenPoint(clientX, clientY) {
        const s = scrolled();
        return vexiloLayout.toScreen(picture, clientX - stageOrigin.x + s.x, clientY - stageOrigin.y + s.y);
    }

    // The one place where a pointer's change becomes the host's events:
    // buttons are DOM's bits (1 primary, 2 secondary, 4 middle), as the host's.
    let held = 0;           // buttons the program has seen go down
    let activePointer = null;
    let touchButton = 1;    // what a finger or a pen is: the left button, or the right
    function pointerTo(clientX, clientY, buttons) {
        const p = screenPoint(clientX, clientY);
        queue([Motion, p.x, p.y]);
        for (const bit of [1, 2, 4]) {
            if ((buttons & bit) && !(held & bit)) queue([ButtonDown, bit, p.x, p.y, p.outside ? 1 : 0]);
            if (!(buttons & bit) && (held & bit)) queue([ButtonUp, bit, p.x, p.y, 0]);
        }
        held = buttons;
    }

    // A finger or a pen is one button, down while it touches; a mouse
    // reports its buttons itself (a second button pressed during a drag
    // comes as a move).
    const buttonsOf = e => e.pointerType === 'mouse' ? e.buttons & 7 : (e.type === 'pointerdown' || e.type === 'pointermove') && e.buttons ? touchButton : 0;

    // Two fingers on the canvas move the zoomed view and, spread or
    // pinched, zoom it a step about their middle; they never paint. So a
    // finger's press waits, kept with its moves, until it has moved a
    // little, has lasted a moment or has ended (a tap), and is dropped
    // unseen when a second finger comes first. A press the program has
    // already seen ends where the finger is when the second one comes.
    const TouchWaitMs = 150, TouchSlop = 8;  // CSS pixels
    const PinchStep = 1.6;                    // the spread's change that makes a step
    const fingers = new Map();   // the touches down on the canvas: pointer id -> place
    let waitingTouch = null;     // the press not yet seen: its place, its changes, its timer
    let gesture = null;          // two fingers: the stage point under their middle, their spread
    let gestureOver = false;     // after two fingers, the one left does nothing until all are up

    function deliver(clientX, clientY, buttons) {
        if (waitingTouch) waitingTouch.changes.push([clientX, clientY, buttons]);
        else pointerTo(clientX, clientY, buttons);
    }

    function releaseWaiting() {
        const w = waitingTouch;
        if (!w) return;
        clearTimeout(w.timer);
        waitingTouch = null;
        for (const c of w.changes) pointerTo(c[0], c[1], c[2]);
    }

    function fingersMiddle() {
        const two = [...fingers.values()].slice(0, 2);
        const s = scrolled();
        return { x: (two[0].x + two[1].x) / 2, y: (two[0].y + two[1].y) / 2, scrollX: s.x, scrollY: s.y,
                 spread: Math.max(1, Math.hypot(two[0].x - two[1].x, two[0].y - two[1].y)) };
    }

    function startGesture() {
        applyGesture();  // the two fingers' way so far, before a third counts
        if (waitingTouch) {
            clearTimeout(waitingTouch.timer);
            waitingTouch = null;
            activePointer = null;
        } else if (activePointer !== null && fingers.has(activePointer)) {
            const f = fingers.get(activePointer);
            pointerTo(f.x, f.y, 0);
            activePointer = null;
        }
        // A mouse or pen pressed meanwhile keeps its press.
        gestureOver = true;
        gesture = fingersMiddle();
    }

    // Each finger's move comes as its own event: the view follows them
    // once a frame, from where all of them are, so that their middle does
    // not swing by half a finger's move between the two.
    let gestureFrame = 0;
    function moveGesture() {
        if (!gestureFrame) gestureFrame = requestAnimationFrame(applyGesture);
    }

    function applyGesture() {
        if (gestureFrame) cancelAnimationFrame(gestureFrame);
        gestureFrame = 0;
        if (!gesture) return;
        const m = fingersMiddle();
        const step = m.spread >= gesture.spread * PinchStep ? 1 : m.spread <= gesture.spread / PinchStep ? -1 : 0;
        if (step !== 0 && zoom + step >= 0 && zoom + step <= zoomLimit) {
            zoomTo(zoom + step, m);
            gesture = fingersMiddle();
        } else {
            scrollTo(gesture.x + gesture.scrollX - m.x, gesture.y + gesture.scrollY - m.y);
        }
    }

    function onPointerDown(e) {
        if (!running) return;
        const finger = e.pointerType === 'touch';
        if (!finger && !e.isPrimary) return;
        e.preventDefault();
        if (finger) {
            fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
            if (fingers.size > 1 || gestureOver) {
                if (fingers.size > 1) startGesture();
                return;
            }
        }
        startAudio();
        if (stats.textExpected && e.pointerType !== 'mouse') $('typing').focus({ preventScroll: true });
        else canvas.focus({ preventScroll: true });
        if (activePointer === null) {
            activePointer = e.pointerId;
            canvas.setPointerCapture(e.pointerId);
        }
        if (e.pointerId !== activePointer) return;
        if (finger) waitingTouch = { x: e.clientX, y: e.clientY, changes: [], timer: setTimeout(releaseWaiting, TouchWaitMs) };
        deliver(e.clientX, e.clientY, buttonsOf(e));
    }

    function onPointerMove(e) {
        if (!running) return;
        if (fingers.has(e.pointerId)) {
            fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
            if (gesture) return moveGesture();
            if (gestureOver) return;
        } else if (!e.isPrimary) {
            return;
        }
        if (activePointer === null) {
            // Hovering: only the position; buttons pressed elsewhere do not count.
            if (e.pointerType === 'mouse') pointerTo(e.clientX, e.clientY, 0);
            return;
        }
        if (e.pointerId !== activePointer) return;
        const list = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
        const last = list.length > 0 ? list[list.length - 1] : e;
        deliver(last.clientX, last.clientY, buttonsOf(e));
        if (waitingTouch && Math.hypot(last.clientX - waitingTouch.x, last.clientY - waitingTouch.y) >= TouchSlop)
            releaseWaiting();
    }

    function onPointerUp(e) {
        // A finger's capture ends with it; its up comes all the same.
        if (e.type !== 'lostpointercapture' && fingers.has(e.pointerId)) {
            if (gesture) {
                // The way the fingers went up to here, not left for a frame that comes too late.
                fingers.set(e.pointerId, { x: e.clientX, y: e.clientY });
                applyGesture();
            }
            fingers.delete(e.pointerId);
            if (fingers.size < 2) gesture = null;
            else if (gesture) gesture = fingersMiddle();
            if (fingers.size === 0) gestureOver = false;
        }
        if (e.pointerId !== activePointer) return;
        if (e.type === 'pointercancel' && waitingTouch) {
            // Taken by the browser before the program saw it: it stays unseen.
            clearTimeout(waitingTouch.timer);
            waitingTouch = null;
        }
        deliver(e.clientX, e.clientY, e.type === 'pointercancel' ? 0 : buttonsOf(e));
        releaseWaiting();
        if (held === 0) {
            activePointer = null;
            if (canvas.hasPointerCapture(e.pointerId)) canvas.releasePointerCapture(e.pointerId);
        }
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
        if (notches !== 0) queue([Wheel, notches]);
    }

    // The key's codes through the hosts' table; 0 when it is the browser's.
    function keyCodes(e) {
        const strings = Module._vexilo_key_strings();
        stringToUTF8(e.code || '', strings, 64);
        stringToUTF8(e.key || '', strings + 64, 64);
        const modifiers = (e.ctrlKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.getModifierState('AltGraph') ? 4 : 0) |
                          (e.getModifierState('NumLock') ? 8 : 0) | (e.shiftKey ? 16 : 0) | (e.metaKey ? 32 : 0);
        const n = Module._vexilo_key_down(modifiers);
        if (n <= 0) return n;
        const codes = Module._vexilo_key_codes() >> 2;
        return [...HEAP32.subarray(codes, codes + n)];
    }

    function queueCode(c) { queue(c & 0x100 ? [ExtendedKey, c & 0xFF] : [KeyCode, c]); }

    function onKeyDown(e) {
        if (!running || e.isComposing || e.keyCode === 229) return;  // an input method's keys end as text
        const typing = e.target === $('typing');
        if (!typing && e.target.closest && e.target.closest('dialog, input, button, select, textarea')) return;
        const codes = keyCodes(e);
        if (codes === 0) return;  // the browser keeps the key's own meaning
        e.preventDefault();
        startAudio();
        if (codes < 0) {
            if (!e.repeat) toggleFullscreen();
            return;
        }
        codes.forEach(queueCode);
    }

    function toggleFullscreen() {
        if (document.fullscreenElement) document.exitFullscreen();
        else $('stage').requestFullscreen().catch(() => {});
    }

    // The on-screen keyboard: an off-screen text input, focused while the
    // program waits for typed text. Keys with a keyboard come as keydown
    // above; what a touch keyboard or an input method inserts comes here.
    const TypingFiller = '\u00a0\u00a0\u00a0\u00a0';  // so that Backspace has something to delete
    function onTypingInput(e) {
        const field = e.target;
        if (e.inputType === 'deleteContentBackward') queueCode(8);
        else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') queueCode(13);
        else if (e.data) for (const c of e.data) for (const code of cp437Codes(c)) queueCode(code);
        field.value = TypingFiller;
    }
    function cp437Codes(c) {
        if (c === '\n' || c === '\r') return [13];
        const code = c.codePointAt(0);
        return code >= 32 && code <= 126 ? [code] : [];
    }
    function onTypingBeforeInput(e) {
        if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
            e.preventDefault();
            queueCode(13);
        }
    }

    function expectText(expected) {
        stats.textExpected = expected;
        const field = $('typing');
        if (expected) {
            field.value = TypingFiller;
            field.focus({ preventScroll: true });
        } else if (document.activeElement === field) {
            canvas.focus({ preventScroll: true });
        }
    }

    // A waiting point's sleep: until ms pass (never when ms < 0) or, when
    // wakeOnInput, until an input event is queued.
    function sleep(ms, wakeOnInput, resolve) {
        let timer = null;
        const over = () => {
            if (timer !== null) clearTimeout(timer);
            waking = null;
            stats.sleeping = stats.sleepingIndefinitely = false;
            ++stats.wakeups;
            resolve();
        };
        if (wakeOnInput && events.length > 0) return over();
        stats.sleeping = true;
        stats.sleepingIndefinitely = ms < 0 && wakeOnInput;
        if (wakeOnInput) waking = over;
        if (ms >= 0) timer = setTimeout(over, ms);
    }

    // ---- touch: which button a finger is ----

    function setTouchButton(bit) {
        touchButton = bit;
        const b = $('touch-button');
        b.setAttribute('aria-pressed', bit === 2 ? 'true' : 'false');
        b.querySelector('.which').textContent = bit === 2 ? 'right' : 'left';
        showTouchColour();
    }

    // In the editor the swatch beside the control shows the colour a touch
    // paints with, as the editor's own colour box shows it.
    function showTouchColour() {
        const swatch = $('touch-colour');
        const marks = editorMarks();
        if (!marks || !editorShown(marks)) {
            swatch.style.background = 'transparent';
            return;
        }
        const [x, y] = touchButton === 2 ? marks.right : marks.left;
        const d = shownPixel(x, y);
        swatch.style.background = `rgb(${d[0]}, ${d[1]}, ${d[2]})`;
    }

    let marksCache = null;
    function editorMarks() {
        if (marksCache || !Module._vexilo_editor_marks) return marksCache;
        const p = Module._vexilo_editor_marks() >> 2;
        const n = HEAP32.subarray(p, p + 36);
        marksCache = { swatches: [], left: [n[32], n[33]], right: [n[34], n[35]] };
        for (let i = 0; i < 16; ++i) marksCache.swatches.push([n[2 * i], n[2 * i + 1]]);
        return marksCache;
    }

    function editorShown(marks) {
        const colours = shownColours();
        return marks.swatches.every(([x, y], slot) => {
            const d = shownPixel(x, y);
            return d[0] === colours[slot * 3] && d[1] === colours[slot * 3 + 1] && d[2] === colours[slot * 3 + 2];
        });
    }

    function shownColours() {
        const p = Module._vexilo_shown_colours();
        return HEAPU8.slice(p, p + 48);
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

    // One tab at a time has the workspace: the lock is asked for first thing
    // (web/page_early.js), and the stored files are read while the program
    // compiles. A second tab says why it does not start, and never starts by
    // itself: a reload of the first would hand the workspace to a tab in the
    // background.
    const lockHeld = vexiloEarly.lock.then(release => {
        if (release === undefined) {
            note('This browser cannot lock the workspace: keep Vexilo open in one tab only.');
        } else if (release === null) {
            document.body.classList.add('other-tab');
            return new Promise(() => {});  // never: this tab does not start
        } else {
            releaseLock = release;
        }
        performance.mark('vexilo: lock');
    });
    const stored = Promise.all([storage.load(), lockHeld]).then(both => storage.confirm(both[0])).then(entries => {
        performance.mark('vexilo: storage read');
        return entries;
    }).catch(err => {
        note('The browser keeps no storage for this page: nothing will outlast the tab.');
        console.warn(err);
        return null;
    });

    const recoveryFiles = () => iconFiles().filter(n => /^RECOVER\d+\.ico$/i.test(n));
    let recoveriesBefore = [];

    const workspace = {
        locked: false,

        // Puts the stored files in place, the demo on a first visit, and makes
        // the workspace the current directory.
        async open() {
            performance.mark('vexilo: main');
            const entries = await stored;
            workspace.locked = true;
            if (entries) {
                storage.mount(FS, entries);
            } else {
                FS.mkdir(WorkspaceDir);
            }
            if (!FS.analyzePath(WorkspaceDir + '/VEXILO.CFG').exists) await firstVisit();
            FS.chdir(WorkspaceDir);
            recoveriesBefore = recoveryFiles();
            performance.mark('vexilo: workspace');
        },

        unstored: () => workspace.locked && storage.unstored(),

        async store() {
            if (!workspace.locked) return true;
            if (!stats.firstPresentMs) performance.mark('vexilo: store');
            const ok = await storage.store();
            if (!stats.firstPresentMs) performance.mark('vexilo: stored');
            if (!ok) note('The browser did not store the last change (' + storage.stats.lastError + '); it is kept here and tried again.');
            return ok;
        },

        // After Quit: what the program left is stored before another tab may
        // take the workspace.
        unlock() {
            workspace.store().then(() => {
                workspace.locked = false;
                if (releaseLock) releaseLock();
                releaseLock = null;
            });
        },
    };

    // A first visit's workspace: the demo (demo.pack, made by
    // web/pack_demo.py), or, when it cannot be fetched, an empty one.
    async function firstVisit() {
        let packed = null;
        try {
            const response = await fetch('demo.pack');
            if (response.ok) packed = new Uint8Array(await response.arrayBuffer());
        } catch (err) {
            packed = null;
        }
        if (!packed) {
            note('The demo icons could not be fetched: ICONS starts empty.');
            FS.writeFile(WorkspaceDir + '/VEXILO.CFG', 'PATH=ICONS\r\n');
            if (!FS.analyzePath(IconsDir).exists) FS.mkdir(IconsDir);
            return;
        }
        const view = new DataView(packed.buffer);
        for (let at = 0; at < packed.length;) {
            const nameLength = view.getUint16(at, true);
            const path = new TextDecoder().decode(packed.subarray(at + 2, at + 2 + nameLength));
            const size = view.getUint32(at + 2 + nameLength, true);
            at += 6 + nameLength;
            let dir = WorkspaceDir;
            for (const part of path.split('/').slice(0, -1)) {
                dir += '/' + part;
                if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
            }
            FS.writeFile(WorkspaceDir + '/' + path, packed.slice(at, at + size));
            at += size;
        }
    }

    // The program's screen is up: start-up is over, and a recovery file it
    // made is told, with its reason.
    function started() {
        stats.started = true;
        const made = recoveryFiles().filter(n => !recoveriesBefore.includes(n));
        for (const name of made) {
            recoveryNotes.push(name);
            note(`Unsaved icons of your last visit are in ${name}.`);
        }
        startupLines.splice(0).forEach(noteError);
    }
    const recoveryNotes = [];

    // ---- the console ----

    function print(text) {
        for (const line of text.split('\n')) consoleLines.push(line.replace(/\r$/, ''));
    }

    // The program's own lines on standard error say what was not done and
    // why; they go to the note. A recovery at start-up the page says in its
    // own words, so the lines of start-up wait until it is known.
    const startupLines = [];
    function printError(text) {
        console.warn(text);
        noteError(text);
    }
    function noteError(text) {
        const line = text.replace(/^vexilo: /, '').trim();
        if (line === '') return;
        if (!stats.started) return startupLines.push(line);
        if (recoveryNotes.some(name => line.includes(name))) return;
        note(line.charAt(0).toUpperCase() + line.slice(1) + (/[.!?]$/.test(line) ? '' : '.'));
    }

    // ---- the end ----

    function ended(code, failure) {
        running = false;
        stats.ended = true;
        stats.exitCode = code;
        document.body.classList.remove('graphics');
        document.body.classList.add('ended');
        document.title = pageTitle;
        $('add').disabled = $('zoom-in').disabled = $('zoom-out').disabled = true;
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
        return FS.readdir(IconsDir).filter(n => n !== '.' && n !== '..' && FS.isFile(FS.stat(IconsDir + '/' + n).mode))
            .sort(vexiloDownloads.naturalCompare);
    }

    // Why the program could not load a file of this name, or '' when it can:
    // the name must be typed at the prompt after the icon directory.
    function nameProblem(name) {
        if (!/\.ico$/i.test(name)) return 'the name does not end in .ico';
        if (/[^\x20-\x7e]/.test(name)) return 'the name has characters that cannot be typed at the prompt (only ASCII 32\u2013126)';
        if (/[\\/]/.test(name)) return 'the name has a \\ or a /, which the prompt takes for directories';
        if (IconsDos.length + name.length > MaxTypedName)
            return `the name is longer than the prompt takes after ${IconsDos} (${MaxTypedName - IconsDos.length} characters)`;
        return '';
    }

    async function addIconFiles(files) {
        const added = [], refused = [];
        for (const file of files) {
            const problem = nameProblem(file.name);
            if (problem) {
                refused.push(`${file.name}: ${problem}`);
                continue;
            }
            if (file.size === 0 || file.size % IconBytes !== 0) {
                refused.push(`${file.name}: not an icon file (a whole number of 900-byte records)`);
                continue;
            }
            // The program matches names without regard to case: one file per name.
            const same = iconFiles().find(n => n.toUpperCase() === file.name.toUpperCase());
            if (same && !window.confirm(`Replace ${same} in ICONS?`)) continue;
            FS.writeFile(IconsDir + '/' + (same || file.name), new Uint8Array(await file.arrayBuffer()));
            added.push(same || file.name);
        }
        if (added.length > 0) await workspace.store();
        const parts = [];
        if (added.length > 0) parts.push('Added to ICONS: ' + added.join(', ') + '.');
        if (refused.length > 0) parts.push('Not added: ' + refused.join('; ') + '.');
        note(parts.join(' '), true);
    }

    function download(name, blob) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }

    const fileBytes = name => FS.readFile(IconsDir + '/' + name);
    const fileTime = name => FS.stat(IconsDir + '/' + name).mtime.getTime();

    // The selected icon's picture from the work file, or null.
    function selectedIcon() {
        const n = Module._vexilo_selected_icon ? Module._vexilo_selected_icon() : 0;
        const work = WorkspaceDir + '/TempSprt.A#$';
        if (n < 1 || !FS.analyzePath(work).exists) return null;
        const bytes = FS.readFile(work);
        if (n * RecordBytes > bytes.length) return null;
        return { n, pixels: bytes.slice((n - 1) * RecordBytes, (n - 1) * RecordBytes + IconBytes) };
    }

    function openDownloads() {
        const list = $('download-list');
        list.replaceChildren();
        const files = iconFiles();
        const item = (label, action) => {
            const b = document.createElement('button');
            b.type = 'button';
            b.textContent = label;
            b.addEventListener('click', async () => {
                $('downloads').close();
                try {
                    await action();
                } catch (err) {
                    note('The download failed: ' + (err && err.message || err) + '.', true);
                }
            });
            const li = document.createElement('li');
            li.appendChild(b);
            list.appendChild(li);
            return li;
        };
        const icon = selectedIcon();
        if (icon)
            item(`Icon ${icon.n}, the selected one, as a Windows icon (vexilo-icon-${icon.n}.ico)`, async () =>
                download(`vexilo-icon-${icon.n}.ico`, await vexiloDownloads.windowsIcon(icon.pixels, shownColours())));
        if (files.length > 1)
            item(`All ${files.length} icon files (ICONS.zip)`, () =>
                download('ICONS.zip', vexiloDownloads.zip(files.map(n => ({ name: 'ICONS/' + n, bytes: fileBytes(n), mtime: fileTime(n) })))));
        for (const name of files) {
            const icons = Math.max(0, Math.floor(FS.stat(IconsDir + '/' + name).size / IconBytes) - 1);
            const li = item(`${name} (${icons} icon${icons === 1 ? '' : 's'})`,
                            () => download(name, new Blob([fileBytes(name)], { type: 'application/octet-stream' })));
            if (icons > 0) {
                const base = name.replace(/\.ico$/i, '');
                const b = document.createElement('button');
                b.type = 'button';
                b.className = 'pngs';
                b.textContent = `one PNG per icon (${base}-png.zip)`;
                b.addEventListener('click', async () => {
                    $('downloads').close();
                    download(`${base}-png.zip`, await vexiloDownloads.pngsOf(name, fileBytes(name), shownColours(), fileTime(name)));
                });
                li.append(' \u00b7 ', b);
            }
        }
        if (files.length === 0) list.textContent = 'ICONS holds no files yet.';
        $('downloads').showModal();
    }

    function start() {
        // The stage changes with the window, and with the header when its note grows.
        // Without a focus: the screen point in the view's middle stays there.
        window.addEventListener('resize', () => layout());
        if (window.ResizeObserver) new ResizeObserver(() => layout()).observe($('stage'));
        canvas.addEventListener('pointerdown', onPointerDown);
        canvas.addEventListener('pointermove', onPointerMove);
        canvas.addEventListener('pointerup', onPointerUp);
        canvas.addEventListener('pointercancel', onPointerUp);
        canvas.addEventListener('lostpointercapture', onPointerUp);
        canvas.addEventListener('contextmenu', e => e.preventDefault());
        canvas.addEventListener('wheel', onWheel, { passive: false });
        window.addEventListener('keydown', onKeyDown);
        $('typing').addEventListener('beforeinput', onTypingBeforeInput);
        $('typing').addEventListener('input', onTypingInput);
        $('note').addEventListener('click', () => $('note').classList.toggle('whole'));
        $('add').addEventListener('click', e => { e.currentTarget.blur(); $('add-files').click(); });
        $('add-files').addEventListener('change', e => {
            const files = [...e.target.files];
            e.target.value = '';
            addIconFiles(files);
        });
        $('download').addEventListener('click', e => { e.currentTarget.blur(); openDownloads(); });
        $('zoom-in').addEventListener('click', e => { e.currentTarget.blur(); zoomTo(zoom + 1); });
        $('zoom-out').addEventListener('click', e => { e.currentTarget.blur(); zoomTo(zoom - 1); });
        $('touch-button').addEventListener('click', e => {
            e.currentTarget.blur();
            setTouchButton(touchButton === 1 ? 2 : 1);
        });
        // Installed, it starts without a network; asked for once the page is
        // up, so that it takes nothing from the start.
        if ('serviceWorker' in navigator && location.protocol !== 'file:')
            window.addEventListener('load', () => setTimeout(() =>
                navigator.serviceWorker.register('service_worker.js').catch(() => {}), 1000));
        // No layout yet: asking for one now would hold the program's start
        // up for the page's first layout; the stage's observer gives it.
        running = true;
    }

    start();
    return { setCursorShape, showDisplay, showCursor, present, takeEvent, sleep, tone, setTitle, ended, expectText,
             workspace, stats, print, printError, wheelCounter, nameProblem, storage,
             layout: () => Object.assign({ ratio: window.devicePixelRatio || 1, zoom, zoomLimit }, picture),
             frame: shownCanvas, onNextPresent: f => { afterPresent = () => { afterPresent = null; f(); }; },
             setTouchButton };
})();

// The program as the page's head began compiling it (web/page_early.js).
Module['instantiateWasm'] = (imports, receive) => {
    vexiloEarly.wasm.then(module => WebAssembly.instantiate(module, imports).then(instance => receive(instance, module)))
        .catch(err => vexiloPage.ended(70, 'the program could not be started: ' + (err && err.message || err)));
    return {};
};
Module['onRuntimeInitialized'] = () => performance.mark('vexilo: compiled');
Module['print'] = text => vexiloPage.print(text);
Module['printErr'] = text => vexiloPage.printError(text);
Module['onAbort'] = what => vexiloPage.ended(70, String(what));
