// The page side of the web host: the canvas, the page's events, waiting,
// the picture viewer and the end of the program. Included before the
// program's own JavaScript; the host calls Module.mrv.
'use strict';

Module.mrv = (function () {
    const screen = document.getElementById('screen');
    const ctx = screen.getContext('2d', { alpha: false });
    const image = ctx.createImageData(640, 400);
    const picture = document.getElementById('picture');
    const pictureCtx = picture.getContext('2d', { alpha: false });
    const ending = document.getElementById('ending');
    const CURSOR_HALF_PERIOD_MS = 114; // 8 frames at 70 Hz

    const mrv = {
        state: 'loading',
        frames: 0,
        firstFrameAt: 0,
        frame: null,    // the last frame's cells and cursor, for tests
        picture: null,  // the picture on show: file, width, height
        cursorDrawn: false,
    };
    let cursor = { visible: false };
    let cursorTimer = 0;
    let wake = null;     // ends the host's current wait
    let dismiss = null;  // ends a picture or a message
    let rows = 25;
    let ready = false;
    let audio = null;

    function drawCursor(on) {
        if (on) {
            ctx.fillStyle = cursor.style;
            ctx.fillRect(cursor.x, cursor.y, cursor.width, cursor.height);
        } else {
            ctx.putImageData(image, 0, 0, cursor.x, cursor.y, cursor.width, cursor.height);
        }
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
                            cursorX, cursorY, cursorShape) {
        rows = frameRows;
        image.data.set(HEAPU8.subarray(pixels, pixels + 640 * 400 * 4));
        ctx.putImageData(image, 0, 0);
        mrv.cursorDrawn = false;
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
        if (!mrv.frames++) mrv.firstFrameAt = performance.now();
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
        picture.hidden = false;
        mrv.picture = { file, width, height };
        mrv.state = 'picture';
        await new Promise(resolve => { dismiss = () => { dismiss = null; resolve(); }; });
        picture.hidden = true;
        screen.hidden = false;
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

    mrv.finished = function () {
        stopCursor();
        if (cursor.visible && !mrv.cursorDrawn) drawCursor(true);
        mrv.state = 'finished';
        ending.hidden = false;
        document.getElementById('again').focus();
    };
    function startAgain() {
        location.reload();
    }
    document.getElementById('again').addEventListener('click', startAgain);

    // Keys go to the program, or end a picture or a message.
    window.addEventListener('keydown', e => {
        if (mrv.state === 'finished') {
            if (e.key === 'Enter' || e.key === ' ') {
                e.preventDefault();
                startAgain();
            }
            return;
        }
        if (!ready || e.metaKey) return;
        if (dismiss) {
            e.preventDefault();
            dismiss();
            return;
        }
        stringToUTF8(e.key, Module._mrv_key_buffer(), 32);
        if (Module._mrv_key(e.ctrlKey, e.altKey, e.shiftKey)) {
            e.preventDefault();
            wakeHost();
        }
    });

    // The mouse: the cell under the pointer and the buttons held, in the
    // driver's bits (the browser's are the same: left 1, right 2, middle 4).
    function mouse(e) {
        if (!ready || mrv.state !== 'running') return;
        const box = screen.getBoundingClientRect();
        const col = Math.min(79, Math.max(0, Math.floor((e.clientX - box.left) * 80 / box.width)));
        const row = Math.min(rows - 1, Math.max(0, Math.floor((e.clientY - box.top) * rows / box.height)));
        Module._mrv_mouse(col, row, e.buttons);
        wakeHost();
    }
    screen.addEventListener('pointermove', mouse);
    screen.addEventListener('pointerdown', e => {
        screen.setPointerCapture(e.pointerId);
        mouse(e);
    });
    screen.addEventListener('pointerup', mouse);
    screen.addEventListener('contextmenu', e => e.preventDefault());
    picture.addEventListener('pointerdown', e => {
        e.preventDefault();
        if (dismiss) dismiss();
    });
    picture.addEventListener('contextmenu', e => e.preventDefault());
    window.addEventListener('pointerdown', e => {
        if (dismiss && mrv.state === 'message') dismiss();
    });

    Module.onRuntimeInitialized = () => { ready = true; };
    return mrv;
})();
