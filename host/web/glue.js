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
    const keys = $('keys'), controls = $('controls'), ending = $('ending'), saying = $('said'), fitButton = $('fit');
    const ctx = screen.getContext('2d', { alpha: false });
    const band = $('band');
    let bandCtx = null; // made on the band's first use, not before the first frame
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
    // Wherever a box of whole dots fits (every dot a whole number of device
    // pixels across and down, 3x4 is 4:3 within 2%), every stroke is as
    // wide as every other; the reader may choose to fill the window
    // instead (the choice is remembered). Elsewhere the dots are enlarged by
    // whole numbers and then the browser makes the whole smaller smoothly,
    // the same for every dot. On a touch screen held sideways the keys
    // stand beside the screen, upright below it.
    const FIT_KEY = 'mrv.fit';
    const OPTIONS_PX = 28; // the row of the choice below the screen (index.html)
    let fit = 'whole';
    // The choice is read once the first frame is out: the page's storage is
    // opened on its first use, which costs the first frame some milliseconds.
    function readFit() {
        try { if (localStorage.getItem(FIT_KEY) === 'fill') fit = 'fill'; } catch (e) { /* no storage: whole dots */ }
        showFit();
        if (fit === 'fill') layout();
    }
    function showFit() {
        fitButton.textContent = fit === 'whole' ? 'Dots: whole' : 'Dots: fill the window';
        fitButton.setAttribute('aria-pressed', String(fit === 'whole'));
    }
    fitButton.addEventListener('click', () => {
        fit = fit === 'whole' ? 'fill' : 'whole';
        try { localStorage.setItem(FIT_KEY, fit); } catch (e) { /* kept for this visit only */ }
        showFit();
        layout();
    });
    showFit();
    function wholeScale(width, height) {
        let best = null;
        for (let sx = 1; DOTS_WIDTH * sx <= width; ++sx) {
            const sy = Math.round(sx * 1.35);
            const shape = DOTS_WIDTH * sx / (DOTS_HEIGHT * sy);
            if (DOTS_HEIGHT * sy <= height && Math.abs(shape * 3 / 4 - 1) <= 0.02) best = { sx, sy };
        }
        return best;
    }
    // The box nearest `width` device pixels wide whose dots are whole, if
    // one is within 2% of it.
    function wholeNear(width) {
        const sx = Math.max(1, Math.round(width / DOTS_WIDTH)), sy = Math.round(sx * 1.35);
        const shape = DOTS_WIDTH * sx / (DOTS_HEIGHT * sy);
        return Math.abs(DOTS_WIDTH * sx / width - 1) <= 0.02 && Math.abs(shape * 3 / 4 - 1) <= 0.02 ? { sx, sy } : null;
    }
    // The screen's dots in device pixels for a window's room: whole dots or
    // the largest 4:3 box.
    function dotsFor(width, height) {
        const fitWidth = Math.max(4, Math.floor(Math.min(width, height * 4 / 3) / 4) * 4);
        const whole = wholeScale(width, height);
        const exact = !!whole && (fit === 'whole' || DOTS_WIDTH * whole.sx >= 0.98 * fitWidth);
        return { whole: exact ? whole : null, width: exact ? DOTS_WIDTH * whole.sx : fitWidth };
    }
    // Browser zoom changes the device pixel ratio and the window's size in
    // CSS pixels together, the window's device pixels staying as they are: the
    // screen grows (or shrinks) with it, from the box it would have unzoomed,
    // and the page scrolls where it no longer fits. A ratio that changes with
    // the window's device pixels (another monitor) keeps the zoom. A phone's
    // pinch-zoom leaves the ratio alone.
    let unzoomedDpr = window.devicePixelRatio || 1, lastDpr = unzoomedDpr, lastDevice = null;
    function zoomOf(dpr) {
        const device = [innerWidth * dpr, innerHeight * dpr];
        if (dpr !== lastDpr) {
            const same = lastDevice && device.every((d, i) => Math.abs(d - lastDevice[i]) <= 2 * Math.max(dpr, lastDpr));
            if (!same) unzoomedDpr *= dpr / lastDpr;
        }
        lastDpr = dpr;
        lastDevice = device;
        const zoom = dpr / unzoomedDpr;
        return Math.abs(zoom - 1) < 0.01 ? 1 : zoom;
    }
    const KEY_PITCH_PX = 54; // a key and the gap after it
    function layout() {
        const dpr = window.devicePixelRatio || 1;
        const zoom = zoomOf(dpr);
        const side = mrv.touch && !keys.hidden && innerWidth > innerHeight;
        document.body.classList.toggle('side', side);
        // Sideways, as many columns of keys as it takes for all to fit the height.
        const perColumn = Math.max(1, Math.floor((innerHeight - 24) / KEY_PITCH_PX));
        keys.style.gridTemplateColumns = side ? `repeat(${Math.ceil(keys.children.length / perColumn)}, auto)` : '';
        // The keys' box is measured only when they are shown: a layout
        // forced before the first frame would cost it.
        const beside = side ? controls.offsetWidth : 0;
        const below = (side ? 0 : keys.hidden ? OPTIONS_PX : controls.offsetHeight) + (ending.hidden ? 0 : ending.offsetHeight);
        const width = Math.floor(Math.max(0, innerWidth - beside) * dpr);
        const height = Math.floor(Math.max(0, innerHeight - below) * dpr);
        let room = dotsFor(width, height);
        if (zoom !== 1) {
            // The room the window would have unzoomed, the box for it, and
            // that box zoomed: whole dots where they come within 2% of it.
            const unzoomed = dotsFor(Math.floor(Math.max(0, innerWidth * zoom - beside) * unzoomedDpr),
                                     Math.floor(Math.max(0, innerHeight * zoom - below) * unzoomedDpr));
            const zoomed = unzoomed.width * zoom;
            room = { whole: wholeNear(zoomed), width: Math.max(4, Math.round(zoomed / 4) * 4) };
        }
        const whole = room.whole, exact = !!whole;
        // Device pixels of the dots on the screen, and the canvas's own.
        const dotsWidth = exact ? DOTS_WIDTH * whole.sx : room.width;
        const dotsHeight = exact ? DOTS_HEIGHT * whole.sy : room.width * 3 / 4;
        // The box is a whole number of CSS pixels that is a whole number of
        // device pixels too, at a corner that is both: the browser scales
        // and moves a box that is not, and its dots with it. The few device
        // pixels over are the monitor's black border.
        let step = 1;
        while (step < 8 && !Number.isInteger(step * dpr)) ++step;
        const css = device => Math.ceil(device / dpr / step) * step;
        const place = free => Math.max(0, Math.floor(free / 2 / dpr / step) * step);
        const boxWidth = css(dotsWidth), boxHeight = css(dotsHeight);
        document.body.classList.toggle('scrolls', boxWidth * dpr > width || boxHeight * dpr > height);
        Object.assign(stage.style, {
            width: `${boxWidth}px`, height: `${boxHeight}px`,
            marginLeft: `${place(width - boxWidth * dpr)}px`,
            // On a touch screen held upright the keys follow the screen at once.
            marginTop: `${mrv.touch && !side ? 0 : place(height - boxHeight * dpr)}px`,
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
        mrv.scale = { dpr, exact, sx, sy, boxWidth: dotsWidth, boxHeight: dotsHeight, x, y, unit: Math.round(step * dpr),
                      // the dots in the box, in CSS pixels
                      css: { left: x * kx, top: y * ky, width: DOTS_WIDTH * sx * kx, height: DOTS_HEIGHT * sy * ky } };
        // Until the first frame the canvas stays as it is, black (it has no
        // alpha); after, it is drawn again whole.
        if (mrv.frames) {
            ctx.fillRect(0, 0, backWidth, backHeight);
            blit(0, 0, DOTS_WIDTH, DOTS_HEIGHT);
        }
        foldBand();
        fitText();
    }
    // Dots onto the page's canvas, enlarged by whole numbers.
    function blit(x, y, w, h) {
        const s = mrv.scale;
        if (!s) return;
        ctx.imageSmoothingEnabled = false;
        ctx.drawImage(dots, x, y, w, h, s.x + x * s.sx, s.y + y * s.sy, w * s.sx, h * s.sy);
    }
    // ---- Scanlines that change again and again (the cursor's blink,
    // PRESS A KEY's pulse) are drawn on a band, a canvas of their own over
    // the screen: a change to the screen's canvas has the browser compose
    // the whole of it again, a change to the band only the band.
    const BAND_MOST = 32; // scanlines
    let bandRows = null;  // [from, to) that the band shows
    let lastRows = null;  // the scanlines changed last
    // The dots' scanlines [from, to) changed: onto the page.
    function update(from, to) {
        const again = lastRows && lastRows[0] === from && lastRows[1] === to;
        lastRows = [from, to];
        if (bandRows && from >= bandRows[0] && to <= bandRows[1]) return drawBand();
        const rows = again && to - from <= BAND_MOST && bandFor(from, to);
        if (rows) {
            if (bandRows) blit(0, bandRows[0], DOTS_WIDTH, bandRows[1] - bandRows[0]);
            bandRows = rows;
            placeBand();
            return drawBand();
        }
        blit(0, from, DOTS_WIDTH, to - from);
        if (!bandRows || from >= bandRows[1] || to <= bandRows[0]) return;
        if (from <= bandRows[0] && to >= bandRows[1]) foldBand();
        else drawBand();
    }
    // The band's scanlines around [from, to): with whole dots its edges are
    // on whole CSS pixels that are whole device pixels too, as the screen's
    // box is, so the browser moves and scales nothing.
    function bandFor(from, to) {
        const s = mrv.scale;
        if (!s) return null;
        const unit = s.exact ? s.unit : 1, on = line => (s.y + line * s.sy) % unit === 0;
        for (let i = 0; i < 8 && !on(from); ++i) --from;
        for (let i = 0; i < 8 && !on(to); ++i) ++to;
        return on(from) && on(to) && from >= 0 && to <= DOTS_HEIGHT ? [from, to] : null;
    }
    function placeBand() {
        const s = mrv.scale, from = bandRows[0], to = bandRows[1];
        const ky = s.css.height / (DOTS_HEIGHT * s.sy); // CSS pixels a canvas pixel
        band.width = screen.width;
        band.height = (to - from) * s.sy;
        Object.assign(band.style, { top: `${(s.y + from * s.sy) * ky}px`, height: `${(to - from) * s.sy * ky}px` });
        band.classList.toggle('smooth', !s.exact);
        band.hidden = screen.hidden;
    }
    function drawBand() {
        const s = mrv.scale, from = bandRows[0], to = bandRows[1];
        bandCtx = bandCtx || band.getContext('2d', { alpha: false, desynchronized: true });
        bandCtx.imageSmoothingEnabled = false;
        bandCtx.drawImage(dots, 0, from, DOTS_WIDTH, to - from, s.x, 0, DOTS_WIDTH * s.sx, (to - from) * s.sy);
    }
    // The screen's canvas holds all again.
    function foldBand() {
        bandRows = lastRows = null;
        band.hidden = true;
    }
    // The dots' box on the page, in CSS pixels.
    function dotsBox() {
        const box = stage.getBoundingClientRect(), c = mrv.scale.css;
        return { left: box.left + c.left, top: box.top + c.top, width: c.width, height: c.height };
    }

    // ---- The screen's text: one line per row over the canvas, each as
    // tall as its row whatever it holds, stretched to the row's width, and
    // changed only where the host says the characters changed. Box and
    // block characters, and words of nothing but signs, are pictures: they
    // stay in the text for copying, but are not read aloud. The menu's
    // highlighted entry is marked.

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
    // Code page 437's box and block characters, shapes, dingbats and dots.
    const ART = /[\u2500-\u25ff\u2219\u00b7\u263a-\u266b\u2022\u2302]/;
    // Letters and digits as code page 437 has them: ASCII's, the accented
    // Latin ones and the Greek ones (a Unicode property class would cost
    // the first frame milliseconds to compile).
    const WORDY = /[A-Za-z0-9\u00aa\u00b5\u00ba\u00c0-\u024f\u0370-\u03ff]/;
    // A line as runs of what is read and what is not: [{ art, text }]. The
    // spaces between words are read with them; those before, after and
    // between pictures are not.
    function runs(line) {
        const marks = [];
        for (const token of line.match(/\s+|\S+/g) || []) {
            const spaces = /^\s/.test(token), wordy = WORDY.test(token);
            for (const ch of token) marks.push(spaces ? null : !wordy || ART.test(ch));
        }
        // Spaces are read only with words on both sides.
        const after = [];
        for (let i = marks.length - 1, next = true; i >= 0; --i) {
            if (marks[i] !== null) next = marks[i];
            after[i] = next;
        }
        const out = [];
        let before = true;
        [...line].forEach((ch, i) => {
            let art = marks[i];
            if (art === null) art = before || after[i];
            else before = art;
            if (out.length && out[out.length - 1].art === art) out[out.length - 1].text += ch;
            else out.push({ art, text: ch });
        });
        return out;
    }
    // What a line says aloud.
    function said(line) {
        return runs(line).map(r => (r.art ? ' ' : r.text)).join('').replace(/\s+/g, ' ').trim();
    }
    function fillRow(row, line, marked) {
        row.textContent = '';
        row.removeAttribute('aria-hidden');
        const parts = runs(line);
        if (parts.every(r => r.art)) row.setAttribute('aria-hidden', 'true');
        // An empty row is a line of its own when copied.
        if (!line) row.appendChild(document.createElement('br'));
        // The mark holds the row's words, from the first to the last.
        const first = parts.findIndex(r => !r.art), last = parts.length - 1 - [...parts].reverse().findIndex(r => !r.art);
        let into = row;
        parts.forEach((r, i) => {
            if (marked && i === first) into = row.appendChild(document.createElement('mark'));
            if (r.art) {
                const span = into.appendChild(document.createElement('span'));
                span.setAttribute('aria-hidden', 'true');
                span.textContent = r.text;
            } else {
                into.appendChild(document.createTextNode(r.text));
            }
            if (i === last) into = row;
        });
    }
    let lines = [];
    let markedRow = -1;
    function showText(mark) {
        if (mark === markedRow && textLayer.children.length === lines.length && textLayer.shown === lines) return;
        textLayer.shown = lines;
        const refit = textLayer.children.length !== lines.length;
        while (textLayer.children.length < lines.length) textLayer.appendChild(document.createElement('div'));
        while (textLayer.children.length > lines.length) textLayer.lastChild.remove();
        // The first frame gets its text plain, split into what is read and
        // what is not once it is out (plainText): the split costs it some
        // milliseconds of script and of layout.
        const plain = !mrv.frames;
        lines.forEach((line, i) => {
            const row = textLayer.children[i];
            if (plain) {
                row.textContent = line;
                row.line = undefined;
            } else if (row.line !== line || (i === mark) !== (i === markedRow)) {
                fillRow(row, line, i === mark);
                row.line = line;
            }
        });
        markedRow = mark;
        if (refit) fitText();
    }

    // ---- What the screen in front of the reader is, in words, from its
    // text and colours: for the live region, for the menu's highlight in the
    // text, and for the keys the page keeps (see press).

    // Each picture as the magazine's makers describe it.
    const PICTURE_WORDS = {
        'MRV3.DAT': 'A chrome ball, a green one, a gold one, a copper one and a small red one stand on an endless red and cream chequered floor under a dusk sky.',
        'MRV4.DAT': 'A fractal coast: spirals of blue and black seahorse tails curl out of a warm orange and yellow glow.',
        'MRV5.DAT': 'A ringed planet, banded in orange and cream, hangs in a starry sky over the grey craters of its moon.',
        'MRV6.DAT': 'A full moon over jagged snowy mountains lays a broken silver path on a dark lake.',
        'MRV7.DAT': 'Green hills flecked with yellow gorse fold around a winding blue lake, under soft white clouds.',
        'MRV8.DAT': 'The word PYRITES in gold letters, on fire: flames rise from every letter into the black.',
        'MRV9.DAT': 'Evening: telegraph poles march down to a small house on a dark hill, under a crescent moon and one bright star in a purple and orange sky.',
        'MRV10.DAT': 'Three pink mallow flowers with green leaves on a swirling purple ground.',
        'MRV11.DAT': 'MORVANE in chrome letters over a sun going down into the sea, and the words "see you in issue #2".',
    };
    const cellAttr = (f, col, row) => f.cells[row * 80 + col] >> 8;
    // The menu screen: the toolbar's titles with the open one, and the open
    // box's entries (the text on the box's grey) with the highlighted one,
    // the one whose colours no other entry has.
    function menuOf(f) {
        const bar = lines[f.rows - 1] || '';
        if (f.rows !== 50 || !bar.includes('Information') || !bar.includes('Logos')) return null;
        const titles = [...bar.matchAll(/\S+(?: \S+)*/g)].map(m => ({ text: m[0], attr: cellAttr(f, m.index, f.rows - 1) }));
        const open = titles.find(t => titles.filter(u => u.attr === t.attr).length === 1);
        const entries = [];
        for (let row = f.rows / 2; row < f.rows - 1; ++row) {
            const line = lines[row] || '';
            let text = '', attr = -1;
            for (let col = 0; col < line.length; ++col) {
                if ((cellAttr(f, col, row) >> 4 & 7) !== 7) continue;
                text += line[col];
                if (attr < 0 && WORDY.test(line[col])) attr = cellAttr(f, col, row);
            }
            text = said(text);
            if (text) entries.push({ row, text, attr });
        }
        const high = entries.length > 1 ? entries.findIndex(e => entries.filter(o => o.attr === e.attr).length === 1) : -1;
        return { menu: open ? open.text : '', entries, high };
    }
    const readAloud = () => lines.map(said).filter(Boolean).join(' ');
    let screenNow = { kind: 'loading', words: '' };
    let lastEntry = '';  // the entry chosen last, for the screen it opens
    function screenOf(f) {
        if (mrv.state === 'picture') {
            const words = PICTURE_WORDS[mrv.picture.file];
            return { kind: 'picture', words: `${lastEntry ? `Picture ${lastEntry}. ` : 'Picture. '}${words || ''} Any key goes back.` };
        }
        if (mrv.state === 'finished') return { kind: 'finished', words: `${readAloud()}. The magazine has ended; Start again is below.` };
        if (mrv.state === 'message') return { kind: 'message', words: `${readAloud()}. Any key goes on.` };
        if (f.rows === 25 && (lines[22] || '').includes("Yer' Choice:")) return { kind: 'title', words: `Title screen. ${said(lines[22])} Press Y or N.` };
        const menu = menuOf(f);
        if (menu) {
            const entry = menu.entries[menu.high];
            if (entry) lastEntry = entry.text;
            const where = entry ? `: ${entry.text}, ${menu.high + 1} of ${menu.entries.length}` : '';
            return { kind: 'menu', words: `${menu.menu} menu${where}`, mark: entry ? entry.row : -1 };
        }
        const title = /Title\s*:\s*(.*?)\s{2,}.*Read:\s*(\d+)%/.exec(lines[2] || ''), author = /Author:\s*(.*?)\s{2,}/.exec(lines[1] || '');
        if (f.rows === 25 && title) {
            return { kind: 'article', title: title[1],
                     words: `Article: ${title[1]}${author ? `, by ${author[1]}` : ''}. ${title[2]}% read.` };
        }
        const prompt = lines.some(l => l.includes('PRESS A KEY'));
        return { kind: 'art', words: `${lastEntry || 'The screen'}${prompt ? '. PRESS A KEY' : ''}` };
    }
    // The live region says what changed once the screen has settled (a
    // box opening or a logo drawn line by line says nothing on the way).
    let sayTimer = 0;
    let spoken = { kind: 'loading' };
    function tell() {
        const was = screenNow;
        screenNow = screenOf(mrv.frame);
        if (screenNow.words === was.words) return;
        const now = screenNow;
        clearTimeout(sayTimer);
        // A menu whose box is still opening has nothing to say yet.
        if (now.kind === 'menu' && now.mark < 0) return;
        sayTimer = setTimeout(() => {
            let words = now.words;
            if (now.kind === 'menu' && spoken.kind !== 'menu') words = `Menu screen. ${words}`;
            // A page on in the same article: how far in.
            if (now.kind === 'article' && spoken.kind === 'article' && spoken.title === now.title)
                words = words.slice(words.lastIndexOf('. ') + 2);
            spoken = now;
            saying.textContent = words;
        }, 150);
    }
    mrv.screen = () => screenNow;

    // ---- The frame and the hardware cursor.
    function drawCursor(on) {
        if (on) {
            dotsCtx.fillStyle = cursor.style;
            dotsCtx.fillRect(cursor.x, cursor.y, cursor.width, cursor.height);
        } else {
            dotsCtx.putImageData(image, 0, 0, cursor.x, cursor.y, cursor.width, cursor.height);
        }
        update(cursor.y, cursor.y + cursor.height);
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
            update(changedFrom, changedTo);
        }
        if (text !== null) lines = text.split('\n');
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
        // The first frame's words wait until it is out (as its text does).
        if (mrv.frames && (text !== null || changedTo > changedFrom)) tell();
        showText(screenNow.kind === 'menu' ? screenNow.mark : -1);
        if (rowsChanged) fitText();
        if (!mrv.frames++) {
            mrv.firstFrameAt = performance.now();
            // Measured once the browser has drawn the first frame: a task
            // queued in the next animation frame runs after its paint.
            // So is what can wait: the text's font, the reader's choice of
            // whole dots or the window filled, and the focus on the screen,
            // which has it from the start.
            if (!textMeasured) requestAnimationFrame(() => setTimeout(() => {
                tell();
                textLayer.shown = null;
                showText(markedRow);
                measureText();
                readFit();
                if (document.activeElement === document.body) stage.focus({ preventScroll: true });
            }, 0));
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
        tell();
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
        screen.hidden = band.hidden = true;
        textLayer.hidden = true;
        picture.hidden = false;
        mrv.picture = { file, width, height };
        mrv.state = 'picture';
        tell();
        picture.setAttribute('aria-label', screenNow.words);
        await new Promise(resolve => { dismiss = () => { dismiss = null; resolve(); }; });
        picture.hidden = true;
        screen.hidden = false;
        band.hidden = !bandRows;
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
        tell();
        ending.hidden = false;
        keys.hidden = true; // the program reads no more keys
        layout();
        $('again').focus();
    };
    function startAgain() {
        location.reload();
    }
    $('again').addEventListener('click', startAgain);

    // ---- Keys. Only the keys the program reads on the screen in front of
    // the reader are kept from the browser (browser_keys.h, and
    // SCREEN_KEYS); they go to the program, or end a picture or a message.
    // A screen not named here (a logo drawn, PRESS A KEY, a picture, a
    // message) takes any key the program reads.
    const named = list => (key, ctrl) => !ctrl && list.includes(key);
    const SCREEN_KEYS = {
        title: (key, ctrl) => !ctrl && /^[yn]$/i.test(key),
        menu: named(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Enter', ' ', 'Escape']),
        article: (key, ctrl) => (ctrl ? /^l$/i.test(key)
            : ['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End', 'Enter', ' ', 'Escape'].includes(key)),
    };
    function programKey(key, ctrl, alt, shift, give) {
        stringToUTF8(key, Module._mrv_key_buffer(), 32);
        return !!Module._mrv_key(ctrl, alt, shift, give);
    }
    function press(key, ctrl, alt, shift, typed) {
        if (!ready || mrv.state === 'finished') return false;
        const reads = mrv.state === 'running' && SCREEN_KEYS[screenNow.kind];
        if (typed && reads && !reads(key, ctrl)) return false;
        if (!programKey(key, ctrl, alt, shift, !dismiss)) return false;
        if (dismiss) dismiss();
        else wakeHost();
        return true;
    }
    window.addEventListener('keydown', e => {
        const pageButton = e.target.tagName === 'BUTTON' && !keys.contains(e.target);
        if (mrv.state === 'finished') {
            // Enter and Space on "Start again" are the button's own.
            if (!pageButton && (e.key === 'Enter' || e.key === ' ')) {
                e.preventDefault();
                startAgain();
            }
            return;
        }
        if (e.metaKey || (pageButton && (e.key === 'Enter' || e.key === ' '))) return;
        if (press(e.key, e.ctrlKey, e.altKey, e.shiftKey, true)) e.preventDefault();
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
    // The wheel, in notches as a wheel mouse turns them: a step of a wheel
    // (some 100 pixels, 3 lines) is one notch however small the browser
    // says it is, a bigger one as many notches; a touchpad's small steps add
    // up to a notch every 100 pixels.
    const WHEEL_NOTCH_PX = 100, WHEEL_STEP_PX = 40;
    let wheelPx = 0;
    function wheel(e) {
        if (!ready || mrv.state !== 'running') return;
        e.preventDefault();
        const px = e.deltaY * (e.deltaMode === 1 ? WHEEL_NOTCH_PX / 3 : e.deltaMode === 2 ? 3 * WHEEL_NOTCH_PX : 1);
        let notches;
        if (Math.abs(px) >= WHEEL_STEP_PX) {
            notches = Math.sign(px) * Math.max(1, Math.round(Math.abs(px) / WHEEL_NOTCH_PX));
            wheelPx = 0;
        } else {
            wheelPx += px;
            notches = Math.trunc(wheelPx / WHEEL_NOTCH_PX);
            wheelPx -= notches * WHEEL_NOTCH_PX;
        }
        if (!notches) return;
        const { col, row } = cellAt(e);
        Module._mrv_wheel(col, row, e.buttons, notches);
        wakeHost();
    }

    // ---- Touch: the on-screen keys by the screen; a tap on a cell is the
    // pointer moved there, then a press and a release (web_host.cpp); a
    // vertical swipe is line steps, one a row, and a quick long one ends
    // with a page step.
    const TAP_SLOP_PX = 10, FLICK_MS = 300;
    // Rows shorter than this many CSS pixels are smaller than a finger: a
    // tap goes to the nearest row within two that has words near it.
    const SMALL_ROW_PX = 12, NEAR_ROWS = 2, NEAR_COLUMNS = 12;
    let finger = null;
    let fingersDown = 0;
    let keysWaiting = false; // the keys come once no finger is on the page
    function touchScreen() {
        if (mrv.touch) return;
        mrv.touch = true;
        if (fingersDown) keysWaiting = true;
        else showKeys();
    }
    function showKeys() {
        keysWaiting = false;
        keys.hidden = mrv.state === 'finished';
        layout();
    }
    function tapCell(e) {
        const box = dotsBox(), rowHeight = box.height / rows;
        const at = cellAt(e);
        if (rowHeight >= SMALL_ROW_PX) return at;
        const y = e.clientY - box.top;
        let best = null;
        for (let row = Math.max(0, at.row - NEAR_ROWS); row <= Math.min(rows - 1, at.row + NEAR_ROWS); ++row) {
            const near = (lines[row] || '').slice(Math.max(0, at.col - NEAR_COLUMNS), at.col + NEAR_COLUMNS + 1);
            const away = Math.abs((row + 0.5) * rowHeight - y);
            if (said(near) && (!best || away < best.away)) best = { row, away };
        }
        return best ? { col: at.col, row: best.row } : at;
    }
    function touchDown(e) {
        touchScreen();
        // A finger that ends a message is the message's, not the program's.
        const program = ready && mrv.state === 'running';
        finger = { id: e.pointerId, x: e.clientX, y: e.clientY, stepY: e.clientY, at: performance.now(),
                   swiped: false, program };
        if (!program) return;
        const { col, row } = tapCell(e);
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
                const { col, row } = tapCell(e);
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
    screen.addEventListener('wheel', wheel, { passive: false });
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
        if (e.pointerType !== 'touch') return;
        ++fingersDown;
        touchScreen();
    }, true);
    window.addEventListener('pointerdown', e => {
        if (dismiss && mrv.state === 'message' && !keys.contains(e.target)) dismiss();
    });
    // Nothing moves under a finger: the keys that the first touch brings
    // come when it has left (after the screen's own handlers have had it).
    const fingerUp = e => {
        if (e.pointerType !== 'touch') return;
        fingersDown = Math.max(0, fingersDown - 1);
        if (!fingersDown && keysWaiting) setTimeout(showKeys, 0);
    };
    window.addEventListener('pointerup', fingerUp);
    window.addEventListener('pointercancel', fingerUp);
    // The on-screen keys never take the focus: Enter and Space after a tap
    // on one are the keyboard's, not the button's again.
    keys.addEventListener('pointerdown', e => e.preventDefault());
    keys.addEventListener('mousedown', e => e.preventDefault());
    keys.addEventListener('click', e => {
        const button = e.target.closest('button');
        if (!button) return;
        if (document.activeElement === button) stage.focus({ preventScroll: true });
        press(button.dataset.key, false, false, false);
    });
    if (matchMedia('(pointer: coarse)').matches) touchScreen();

    window.addEventListener('resize', layout);
    layout();

    // A click on the page's own button leaves the focus where it was.
    fitButton.addEventListener('mousedown', e => e.preventDefault());
    Module.onRuntimeInitialized = () => { ready = true; };
    return mrv;
})();
