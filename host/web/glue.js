// The page side of the web host: the screen's canvas and its size, the
// screen's text, the page's events (keyboard, mouse, touch and the
// on-screen keys), waiting, the picture viewer and the end of the program.
// Included before the program's own JavaScript; the host calls Module.mrv.
'use strict';

// The WebAssembly is inside mrv.js as base64, in emscripten's wasmBinaryFile
// (a data: URL), so that the page opens from disk. This emscripten would
// fetch that URL, which costs the browser some 10 ms for the megabyte;
// decoded here it costs about one (docs/WEB.md, "Its first frame and
// size"). A build with the WebAssembly beside mrv.js gets it compiled as it
// streams in.
Module.instantiateWasm = function (imports, receive) {
    const done = r => receive(r.instance, r.module);
    if (!wasmBinaryFile.startsWith('data:')) {
        WebAssembly.instantiateStreaming(fetch(wasmBinaryFile), imports).then(done, abort);
        return {};
    }
    const base64 = wasmBinaryFile.slice(wasmBinaryFile.indexOf(',') + 1);
    let bytes;
    if (Uint8Array.fromBase64) {
        bytes = Uint8Array.fromBase64(base64);
    } else {
        const binary = atob(base64);
        bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    }
    WebAssembly.instantiate(bytes, imports).then(done, abort);
    return {};
};

Module.mrv = (function () {
    const DOTS_WIDTH = 720, DOTS_HEIGHT = 400; // the VGA's text screen, in 9-dot cells
    const CURSOR_HALF_PERIOD_MS = 114; // 8 frames at 70 Hz
    const $ = id => document.getElementById(id);
    const stage = $('stage'), screen = $('screen'), picture = $('picture'), textLayer = $('text');
    const keys = $('keys'), ending = $('ending');
    const ctx = screen.getContext('2d', { alpha: false });
    const pictureCtx = picture.getContext('2d', { alpha: false });
    // The screen's dots, one canvas pixel each; the page's canvas shows
    // them enlarged by whole numbers (see layout).
    const dots = document.createElement('canvas');
    dots.width = DOTS_WIDTH;
    dots.height = DOTS_HEIGHT;
    const dotsCtx = dots.getContext('2d', { alpha: false });
    const image = dotsCtx.createImageData(DOTS_WIDTH, DOTS_HEIGHT);

    const mrv = {
        state: 'loading',
        frames: 0,
        firstFrameAt: 0,
        frame: null,    // the last frame's cells and cursor, for tests
        picture: null,  // the picture on show: file, width, height
        cursorDrawn: false,
        dots,           // the screen's dots as drawn, for tests
        scale: null,    // how the dots are shown: see layout
        touch: false,   // the page has seen a touch screen
    };
    let cursor = { visible: false };
    let cursorTimer = 0;
    let wake = null;     // ends the host's current wait
    let dismiss = null;  // ends a picture or a message
    let rows = 25;
    let ready = false;
    let audio = null;

    // ---- The screen's size (docs/WEB.md). The dots are shown at 4:3.
    // Where the window has room, every dot is a whole number of device
    // pixels across and down (3x4 is 4:3 within 2%), so every stroke is as
    // wide as every other; the largest such size is taken when it is at
    // least 90% of the largest 4:3 box. Elsewhere the dots are enlarged by
    // whole numbers and then the browser makes the whole smaller smoothly,
    // the same for every dot. On a touch screen held sideways the screen
    // fills the width, and the page scrolls.
    function wholeScale(width, height) {
        let best = null;
        for (let sx = 1; DOTS_WIDTH * sx <= width; ++sx) {
            const sy = Math.round(sx * 1.35);
            const shape = DOTS_WIDTH * sx / (DOTS_HEIGHT * sy);
            if (DOTS_HEIGHT * sy <= height && Math.abs(shape * 3 / 4 - 1) <= 0.02) best = { sx, sy };
        }
        return best;
    }
    function layout() {
        const dpr = window.devicePixelRatio || 1;
        const landscapeTouch = mrv.touch && innerWidth > innerHeight;
        document.body.classList.toggle('scrolls', landscapeTouch);
        const below = (keys.hidden ? 0 : keys.offsetHeight) + (ending.hidden ? 0 : ending.offsetHeight);
        const width = Math.floor(innerWidth * dpr);
        const height = landscapeTouch ? Infinity : Math.floor(Math.max(0, innerHeight - below) * dpr);
        const fitWidth = Math.max(4, Math.floor(Math.min(width, height * 4 / 3) / 4) * 4);
        const whole = wholeScale(width, height);
        const exact = !!whole && DOTS_WIDTH * whole.sx >= 0.9 * fitWidth;
        // Device pixels of the dots on the screen, and the canvas's own.
        const dotsWidth = exact ? DOTS_WIDTH * whole.sx : fitWidth;
        const dotsHeight = exact ? DOTS_HEIGHT * whole.sy : fitWidth * 3 / 4;
        // The box is a whole number of CSS pixels that is a whole number of
        // device pixels too, at a corner that is both: the browser scales
        // and moves a box that is not, and its dots with it. The few device
        // pixels over are the monitor's black border.
        let step = 1;
        while (step < 8 && !Number.isInteger(step * dpr)) ++step;
        const css = device => Math.ceil(device / dpr / step) * step;
        const place = free => Math.max(0, Math.floor(free / 2 / dpr / step) * step);
        const boxWidth = css(dotsWidth), boxHeight = css(dotsHeight);
        Object.assign(stage.style, {
            width: `${boxWidth}px`, height: `${boxHeight}px`,
            marginLeft: `${place(width - boxWidth * dpr)}px`,
            // On a touch screen the keys follow the screen at once.
            marginTop: `${mrv.touch ? 0 : place(height - boxHeight * dpr)}px`,
        });
        // Whole device pixels for every dot on the canvas; where they are
        // not the screen's own, the browser makes the canvas smaller
        // smoothly.
        const backWidth = exact ? boxWidth * dpr : DOTS_WIDTH * Math.ceil(dotsWidth / DOTS_WIDTH);
        const backHeight = exact ? boxHeight * dpr : DOTS_HEIGHT * Math.ceil(dotsHeight / DOTS_HEIGHT);
        const sx = exact ? whole.sx : backWidth / DOTS_WIDTH, sy = exact ? whole.sy : backHeight / DOTS_HEIGHT;
        screen.classList.toggle('smooth', !exact);
        if (screen.width !== backWidth || screen.height !== backHeight) {
            screen.width = backWidth;
            screen.height = backHeight;
        }
        const x = Math.floor((backWidth - DOTS_WIDTH * sx) / 2), y = Math.floor((backHeight - DOTS_HEIGHT * sy) / 2);
        const kx = boxWidth / backWidth, ky = boxHeight / backHeight; // CSS pixels a canvas pixel
        mrv.scale = { dpr, exact, sx, sy, boxWidth: dotsWidth, boxHeight: dotsHeight, x, y,
                      // the dots in the box, in CSS pixels
                      css: { left: x * kx, top: y * ky, width: DOTS_WIDTH * sx * kx, height: DOTS_HEIGHT * sy * ky } };
        // Until the first frame the canvas stays as it is, black (it has no
        // alpha); after, it is drawn again whole.
        if (mrv.frames) {
            ctx.fillRect(0, 0, backWidth, backHeight);
            blit(0, 0, DOTS_WIDTH, DOTS_HEIGHT);
        }
        fitText();
    }
    // Dots onto the page's canvas, enlarged by whole numbers.
    function blit(x, y, w, h) {
        const s = mrv.scale;
        if (!s) return;
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(dots, x, y, w, h, s.x + x * s.sx, s.y + y * s.sy, w * s.sx, h * s.sy);
    }
    // The dots' box on the page, in CSS pixels.
    function dotsBox() {
        const box = stage.getBoundingClientRect(), c = mrv.scale.css;
        return { left: box.left + c.left, top: box.top + c.top, width: c.width, height: c.height };
    }

    // ---- The screen's text: one line per row over the canvas, each
    // stretched to the row's width, changed only where the host says the
    // characters changed.

    // The width of 80 characters in the text's font at 100px: at first the
    // usual 0.6em of a monospace font, measured once the first frame is out
    // (loading the font for the measure costs some milliseconds).
    let textWidth = 80 * 60, textMeasured = false;
    function measureText() {
        const measure = document.createElement('canvas').getContext('2d');
        measure.font = '100px monospace'; // the text's font (index.html)
        textWidth = measure.measureText('M'.repeat(80)).width || textWidth;
        textMeasured = true;
        fitText();
    }
    function fitText() {
        if (!mrv.scale || !textLayer.children.length) return;
        const box = mrv.scale.css;
        Object.assign(textLayer.style, { left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` });
        const rowHeight = box.height / rows;
        textLayer.style.fontSize = `${rowHeight}px`;
        textLayer.style.lineHeight = `${rowHeight}px`;
        const stretch = box.width / (textWidth * rowHeight / 100);
        for (const line of textLayer.children) line.style.transform = `scaleX(${stretch})`;
    }
    function showText(text) {
        const lines = text.split('\n');
        let refit = false;
        while (textLayer.children.length < lines.length) {
            textLayer.appendChild(document.createElement('div'));
            refit = true;
        }
        while (textLayer.children.length > lines.length) textLayer.lastChild.remove();
        lines.forEach((line, i) => {
            const row = textLayer.children[i];
            if (row.textContent !== line) row.textContent = line;
        });
        if (refit) fitText();
    }

    // ---- The frame and the hardware cursor.
    function drawCursor(on) {
        if (on) {
            dotsCtx.fillStyle = cursor.style;
            dotsCtx.fillRect(cursor.x, cursor.y, cursor.width, cursor.height);
        } else {
            dotsCtx.putImageData(image, 0, 0, cursor.x, cursor.y, cursor.width, cursor.height);
        }
        blit(cursor.x, cursor.y, cursor.width, cursor.height);
        mrv.cursorDrawn = on;
    }
    function cursorPhase() {
        return Math.floor(performance.now() / CURSOR_HALF_PERIOD_MS) % 2 === 0;
    }
    // The cursor's blink, woken at each change of phase and only while the
    // cursor is shown.
    function blinkCursor() {
        const on = cursorPhase();
        if (on !== mrv.cursorDrawn) drawCursor(on);
        cursorTimer = setTimeout(blinkCursor, CURSOR_HALF_PERIOD_MS - performance.now() % CURSOR_HALF_PERIOD_MS + 1);
    }
    function stopCursor() {
        clearTimeout(cursorTimer);
        cursorTimer = 0;
    }

    mrv.present = function (cells, frameRows, pixels, cursorVisible, cx, cy, cw, ch, color,
                            pointerShown, pointerCol, pointerRow, blinkOn,
                            cursorX, cursorY, cursorShape, text, changedFrom, changedTo) {
        const rowsChanged = frameRows !== rows;
        rows = frameRows;
        // The old cursor off first, from the dots as they were; then the
        // scanlines that changed.
        if (mrv.cursorDrawn) drawCursor(false);
        if (changedTo > changedFrom) {
            const start = changedFrom * DOTS_WIDTH * 4, end = changedTo * DOTS_WIDTH * 4;
            image.data.set(HEAPU8.subarray(pixels + start, pixels + end), start);
            dotsCtx.putImageData(image, 0, 0, 0, changedFrom, DOTS_WIDTH, changedTo - changedFrom);
            blit(0, changedFrom, DOTS_WIDTH, changedTo - changedFrom);
        }
        if (text !== null) showText(text);
        if (rowsChanged) fitText();
        // The program's pointer is a cell of the screen; the browser's own
        // arrow would stand on top of it.
        screen.style.cursor = pointerShown ? 'none' : 'default';
        const c = color >>> 0;
        cursor = { visible: !!cursorVisible, x: cx, y: cy, width: cw, height: ch,
                   style: `rgb(${c & 255},${(c >> 8) & 255},${(c >> 16) & 255})` };
        stopCursor();
        if (cursor.visible) blinkCursor();
        mrv.frame = {
            rows: frameRows,
            cells: HEAPU16.slice(cells >> 1, (cells >> 1) + frameRows * 80),
            cursor: { x: cursorX, y: cursorY, shape: cursorShape },
            pointer: pointerShown ? { col: pointerCol, row: pointerRow } : null,
            blinkOn: !!blinkOn,
            at: performance.now(),
        };
        if (!mrv.frames++) {
            mrv.firstFrameAt = performance.now();
            // Measured once the browser has drawn the first frame: a task
            // queued in the next animation frame runs after its paint.
            if (!textMeasured) requestAnimationFrame(() => setTimeout(measureText, 0));
        }
        if (mrv.state === 'loading') mrv.state = 'running';
    };

    mrv.sleep = function (ms) {
        return new Promise(resolve => {
            const timer = setTimeout(done, ms);
            function done() {
                clearTimeout(timer);
                wake = null;
                resolve();
            }
            wake = done;
        });
    };
    function wakeHost() {
        if (wake) wake();
    }

    mrv.waitDismiss = function () {
        const was = mrv.state;
        if (mrv.state === 'running') mrv.state = 'message';
        return new Promise(resolve => {
            dismiss = () => {
                dismiss = null;
                mrv.state = was;
                resolve();
            };
        });
    };

    // The viewer: the picture on a screen of the mode it names (or of its
    // own size), the whole screen at 4:3, until a key or a click. As the
    // terminal's viewer does, a larger picture is made smaller to fit, the
    // same on both axes, and a smaller one stands in the middle.
    mrv.showPicture = async function (file, width, height) {
        let bitmap;
        try {
            const bytes = FS.readFile(file);
            bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/gif' }));
        } catch (e) {
            return 1;
        }
        width = width || bitmap.width;
        height = height || bitmap.height;
        picture.width = width;
        picture.height = height;
        pictureCtx.fillStyle = '#000';
        pictureCtx.fillRect(0, 0, width, height);
        const scale = Math.min(1, width / bitmap.width, height / bitmap.height);
        const w = Math.round(bitmap.width * scale), h = Math.round(bitmap.height * scale);
        pictureCtx.imageSmoothingEnabled = scale < 1;
        pictureCtx.drawImage(bitmap, Math.floor((width - w) / 2), Math.floor((height - h) / 2), w, h);
        bitmap.close();
        screen.hidden = true;
        textLayer.hidden = true;
        picture.hidden = false;
        mrv.picture = { file, width, height };
        mrv.state = 'picture';
        await new Promise(resolve => { dismiss = () => { dismiss = null; resolve(); }; });
        picture.hidden = true;
        screen.hidden = false;
        textLayer.hidden = false;
        mrv.picture = null;
        mrv.state = 'running';
        return 0;
    };

    mrv.beep = function () {
        try {
            audio = audio || new AudioContext();
            const tone = audio.createOscillator(), gain = audio.createGain();
            tone.type = 'square';
            tone.frequency.value = 750;
            gain.gain.value = 0.05;
            tone.connect(gain).connect(audio.destination);
            tone.start();
            tone.stop(audio.currentTime + 0.12);
        } catch (e) {
            // No sound on this page: the beep is lost, as on a PC without a speaker.
        }
    };

    // The end: "Start again" below the last screen, never over it.
    mrv.finished = function () {
        stopCursor();
        if (cursor.visible && !mrv.cursorDrawn) drawCursor(true);
        mrv.state = 'finished';
        ending.hidden = false;
        keys.hidden = true; // the program reads no more keys
        layout();
        $('again').focus();
    };
    function startAgain() {
        location.reload();
    }
    $('again').addEventListener('click', startAgain);

    // ---- Keys. Only the keys the program reads are kept from the browser
    // (browser_keys.h); they go to the program, or end a picture or a
    // message.
    function programKey(key, ctrl, alt, shift, give) {
        stringToUTF8(key, Module._mrv_key_buffer(), 32);
        return !!Module._mrv_key(ctrl, alt, shift, give);
    }
    function press(key, ctrl, alt, shift) {
        if (!ready || mrv.state === 'finished' || !programKey(key, ctrl, alt, shift, !dismiss)) return false;
        if (dismiss) dismiss();
        else wakeHost();
        return true;
    }
    window.addEventListener('keydown', e => {
        if (mrv.state === 'finished') {
            // Enter and Space on "Start again" are the button's own.
            if (e.target.tagName !== 'BUTTON' && (e.key === 'Enter' || e.key === ' ')) {
                e.preventDefault();
                startAgain();
            }
            return;
        }
        if (e.metaKey || (e.target.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' '))) return;
        if (press(e.key, e.ctrlKey, e.altKey, e.shiftKey)) e.preventDefault();
    });

    // ---- The mouse: the cell under the pointer and the buttons held, in
    // the driver's bits (the browser's are the same: left 1, right 2,
    // middle 4).
    function cellAt(e) {
        const box = dotsBox();
        return {
            col: Math.min(79, Math.max(0, Math.floor((e.clientX - box.left) * 80 / box.width))),
            row: Math.min(rows - 1, Math.max(0, Math.floor((e.clientY - box.top) * rows / box.height))),
        };
    }
    function mouse(e) {
        if (!ready || mrv.state !== 'running') return;
        const { col, row } = cellAt(e);
        Module._mrv_mouse(col, row, e.buttons);
        wakeHost();
    }

    // ---- Touch: the on-screen keys below the screen; a tap on a cell is
    // the pointer moved there, then a press and a release (web_host.cpp);
    // a vertical swipe is line steps, one a row, and a quick long one ends
    // with a page step.
    const TAP_SLOP_PX = 10, FLICK_MS = 300;
    let finger = null;
    function touchScreen() {
        if (mrv.touch) return;
        mrv.touch = true;
        keys.hidden = mrv.state === 'finished';
        layout();
    }
    function touchDown(e) {
        touchScreen();
        // A finger that ends a message is the message's, not the program's.
        const program = ready && mrv.state === 'running';
        finger = { id: e.pointerId, x: e.clientX, y: e.clientY, stepY: e.clientY, at: performance.now(),
                   swiped: false, program };
        if (!program) return;
        const { col, row } = cellAt(e);
        Module._mrv_touch(col, row, 0);
        wakeHost();
    }
    function touchMove(e) {
        if (!finger || finger.id !== e.pointerId || !finger.program) return;
        const rowHeight = dotsBox().height / rows;
        if (Math.abs(e.clientY - finger.y) > TAP_SLOP_PX) finger.swiped = true;
        if (!finger.swiped) return;
        // The finger moves the text: up is the next line.
        while (Math.abs(e.clientY - finger.stepY) >= rowHeight) {
            const up = e.clientY < finger.stepY;
            finger.stepY += up ? -rowHeight : rowHeight;
            press(up ? 'ArrowDown' : 'ArrowUp', false, false, false);
        }
    }
    function touchUp(e) {
        if (!finger || finger.id !== e.pointerId) return;
        const f = finger;
        finger = null;
        if (!f.program) return;
        const dy = e.clientY - f.y;
        if (!f.swiped && Math.abs(e.clientX - f.x) <= TAP_SLOP_PX) {
            if (mrv.state === 'running') {
                const { col, row } = cellAt(e);
                Module._mrv_touch(col, row, 1);
                wakeHost();
            }
        } else if (f.swiped && performance.now() - f.at < FLICK_MS &&
                   Math.abs(dy) > dotsBox().height / 4) {
            press(dy < 0 ? 'PageDown' : 'PageUp', false, false, false);
        }
    }
    screen.addEventListener('pointerdown', e => {
        if (e.pointerType === 'touch') return touchDown(e);
        screen.setPointerCapture(e.pointerId);
        mouse(e);
    });
    screen.addEventListener('pointermove', e => (e.pointerType === 'touch' ? touchMove(e) : mouse(e)));
    screen.addEventListener('pointerup', e => (e.pointerType === 'touch' ? touchUp(e) : mouse(e)));
    screen.addEventListener('pointercancel', () => { finger = null; });
    // Taps are the screen's own (the pointer events above): a click
    // listener tells the browser so, which would otherwise give a tap near
    // the screen's edge to the keys beside it.
    screen.addEventListener('click', () => {});
    screen.addEventListener('contextmenu', e => e.preventDefault());
    picture.addEventListener('pointerdown', e => {
        e.preventDefault();
        if (dismiss) dismiss();
    });
    picture.addEventListener('contextmenu', e => e.preventDefault());
    window.addEventListener('pointerdown', e => {
        if (e.pointerType === 'touch') touchScreen();
        if (dismiss && mrv.state === 'message' && !keys.contains(e.target)) dismiss();
    });
    keys.addEventListener('click', e => {
        const button = e.target.closest('button');
        if (button) press(button.dataset.key, false, false, false);
    });
    if (matchMedia('(pointer: coarse)').matches) touchScreen();

    window.addEventListener('resize', layout);
    layout();

    Module.onRuntimeInitialized = () => { ready = true; };
    return mrv;
})();
