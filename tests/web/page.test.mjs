// The magazine's page in headless Chromium and Firefox, as a reader uses it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { HEIGHT, WIDTH, compare, drawReference } from './reference.mjs';
import {
    browserCpuMs, cellPoint, clickCell, findText, frame, layerOffRows, openPage, pageDir, rowText, saidAfter,
    screenText, shot, swipe, tapCell, textDisagrees, waitFor, waitForState, firefox,
} from './support.mjs';

// Touch is emulated in Chromium alone (the phone's viewport, its touch
// screen), and the accessibility tree read from Chromium's.
const touchTest = { skip: firefox && 'touch is tested in Chromium' };

const onScreen = (f, text) => screenText(f).includes(text);
const atMenu = f => f.rows === 50 && rowText(f, 50).includes('Information');

async function toTitlePrompt(page) {
    return waitFor(page, 'the title prompt', f => f.rows === 25 && rowText(f, 23).includes("Yer' Choice:"));
}

async function toMenu(page) {
    await toTitlePrompt(page);
    await page.keyboard.press('y');
    return waitFor(page, 'the menu screen with Information open', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
}

// Some pixels of the picture on show are not black.
async function pictureDrawn(page) {
    return page.evaluate(() => {
        const c = document.getElementById('picture');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let lit = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) ++lit;
        return { lit, width: c.width, height: c.height, shown: !c.hidden };
    });
}

async function leavePicture(page, name) {
    await waitForState(page, 'picture');
    const p = await pictureDrawn(page);
    assert.ok(p.shown && p.lit > 0, `${name}: the picture canvas (${p.width}x${p.height}) shows ${p.lit} lit pixels`);
    await shot(page, name);
    await page.keyboard.press(' ');
}

// Waits as waitFor does, and holds the page's text layer against the frame
// it came with.
async function waitForWithText(page, what, test, timeoutMs) {
    const f = await waitFor(page, what, test, timeoutMs);
    const wrong = textDisagrees(f);
    assert.equal(wrong, '', `${what}: the text layer differs from the frame`);
    assert.equal(await layerOffRows(page), '', `${what}: the text layer's rows stand where the screen's are drawn`);
    return f;
}

test('a reader walks from the title prompt through the menus, the article, a logo and a picture to the farewell', async t => {
    const { browser, page, errors, openedAt } = await openPage();
    const ran = [];
    const waitFor = waitForWithText;
    try {
        let f = await toTitlePrompt(page);
        const promptAt = await page.evaluate(() => Module.mrv.frame.at);
        t.diagnostic(`title prompt ${promptAt.toFixed(0)} ms after the page began to load (${Date.now() - openedAt} ms as the test saw it)`);
        await shot(page, '1-title');
        ran.push('title prompt');

        await page.keyboard.press('y');
        f = await waitFor(page, 'the menu screen', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        await shot(page, '2-menu');
        ran.push('Y', 'menu screen');

        await page.keyboard.press('ArrowRight');
        f = await waitFor(page, 'the Logos menu after Right', f => onScreen(f, 'by Krait [Opal]'));
        await shot(page, '3-logos-menu');
        const info = rowText(f, 50).indexOf('Information') + 1;
        await clickCell(page, info + 2, 50, 50);
        f = await waitFor(page, 'the Information menu after a click on its title',
                          f => onScreen(f, 'Our Humble Beginning') && !onScreen(f, 'by Krait'));
        ran.push('Right', 'click on a title');

        // The reader frame: the title on row 3 from column 32, how far in
        // the reader is in columns 70-73.
        const percent = f => rowText(f, 3).slice(69, 73);
        await page.keyboard.press('Enter');
        f = await waitFor(page, 'the article', f => f.rows === 25 && rowText(f, 3).slice(31).startsWith('Our Humble Beginning'));
        assert.equal(percent(f), '  0%', `the article opens at the top:\n${screenText(f)}`);
        await shot(page, '4-article');
        await page.keyboard.press('PageDown');
        f = await waitFor(page, 'the article a page on', f => f.rows === 25 && percent(f) !== '  0%');
        await shot(page, '5-article-pgdn');
        // Ctrl+L leaves the article too, and the browser must not take it.
        await page.keyboard.down('Control');
        await page.keyboard.press('l');
        await page.keyboard.up('Control');
        await waitFor(page, 'the menu screen after Ctrl+L in the article', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        ran.push('article with PgDn, left with Ctrl+L');

        await page.keyboard.press('ArrowRight');
        await waitFor(page, 'the Logos menu', f => onScreen(f, 'by Krait [Opal]'));
        await page.keyboard.press('Enter');
        f = await waitFor(page, 'PRESS A KEY under the logo', f => onScreen(f, 'PRESS A KEY'), 20000);
        await shot(page, '6-logo');
        await page.keyboard.press(' ');
        await waitFor(page, 'the menu screen after the logo', f => atMenu(f) && onScreen(f, 'by Krait [Opal]'));
        ran.push('logo to PRESS A KEY');

        const hasPicture = name => page.evaluate(n => FS.analyzePath(n).exists, `/${name}`);
        assert.ok(await hasPicture('MRV3.DAT'), 'MRV3.DAT is not in the page');
        await page.keyboard.press('ArrowRight');
        await waitFor(page, 'the Feature VGA Art menu', f => onScreen(f, 'by Tallow [Opal]'));
        await shot(page, '7-vga-art-menu');
        await page.keyboard.press('Enter');
        await leavePicture(page, '7-picture');
        await waitFor(page, 'the menu screen after the picture', f => atMenu(f) && onScreen(f, 'by Tallow [Opal]'));
        ran.push('picture drawn and left with a key');

        await page.keyboard.press('Escape');
        assert.ok(await hasPicture('MRV11.DAT'), 'MRV11.DAT is not in the page');
        await leavePicture(page, '8-closing-picture');
        ran.push('closing picture');
        await waitForState(page, 'finished');
        f = await frame(page);
        assert.match(rowText(f, 1), /^Morvane \(MRV\) . Issue #1$/, `the farewell's first line:\n${screenText(f)}`);
        assert.equal(rowText(f, 2), 'May the shaka be with you!', `the farewell's second line:\n${screenText(f)}`);
        assert.ok(await page.$eval('#ending', e => !e.hidden), 'the page offers to start again');
        await shot(page, '9-farewell');
        ran.push('Esc', 'farewell');

        await page.click('#again');
        await waitFor(page, 'the title prompt again after Start again', f => f.rows === 25 && rowText(f, 23).includes("Yer' Choice:"));
        ran.push('start again');
        assert.deepEqual(errors, [], 'the page threw');
    } finally {
        t.diagnostic(`walk steps run: ${ran.join(', ')}`);
        await browser.close();
    }
});

// The dots as the page drew them, with the frame they show.
async function drawnDots(page) {
    return page.evaluate((w, h) => {
        const f = Module.mrv.frame;
        return {
            pixels: Array.from(Module.mrv.dots.getContext('2d').getImageData(0, 0, w, h).data),
            frame: { rows: f.rows, cells: Array.from(f.cells), pointer: f.pointer, blinkOn: f.blinkOn, cursor: f.cursor },
            cursorOn: Module.mrv.cursorDrawn,
            scale: Module.mrv.scale,
        };
    }, WIDTH, HEIGHT);
}

// The screen as the browser shows it, in device pixels (a screenshot of
// the screen's box), against the reference enlarged by the page's whole
// factors: the number of device pixels that differ and the first few.
// skip: a cell left out (the blinking cursor's).
async function shownAgainst(page, reference, scale, rows, skip) {
    // A screenshot is taken in whole CSS pixels: one around the box, and
    // the box cut from it in device pixels.
    const box = await page.$eval('#screen', e => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; });
    const clip = { x: Math.floor(box.left), y: Math.floor(box.top) };
    clip.width = Math.ceil(box.right) - clip.x;
    clip.height = Math.ceil(box.bottom) - clip.y;
    const cut = { x: Math.round((box.left - clip.x) * scale.dpr) + scale.x, y: Math.round((box.top - clip.y) * scale.dpr) + scale.y,
                  width: scale.boxWidth, height: scale.boxHeight };
    const png = await page.screenshot({ clip, encoding: 'base64', captureBeyondViewport: false });
    return page.evaluate(async (png, ref64, sx, sy, rows, skip, cut) => {
        const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
        const c = new OffscreenCanvas(cut.width, cut.height), g = c.getContext('2d');
        g.drawImage(bitmap, -cut.x, -cut.y);
        const got = g.getImageData(0, 0, cut.width, cut.height).data;
        const ref = Uint8Array.from(atob(ref64), ch => ch.charCodeAt(0));
        const cellHeight = 400 / rows;
        let differ = 0;
        const first = [];
        for (let y = 0; y < cut.height; ++y) {
            for (let x = 0; x < cut.width; ++x) {
                const dx = Math.floor(x / sx), dy = Math.floor(y / sy);
                if (skip && Math.floor(dx / 9) === skip.x - 1 && Math.floor(dy / cellHeight) === skip.y - 1) continue;
                const i = (y * cut.width + x) * 4, j = (dy * 720 + dx) * 4;
                if (got[i] !== ref[j] || got[i + 1] !== ref[j + 1] || got[i + 2] !== ref[j + 2]) {
                    if (first.length < 5) first.push(`device pixel (${x},${y}), dot (${dx},${dy}), cell (${Math.floor(dx / 9) + 1},${Math.floor(dy / cellHeight) + 1})`);
                    ++differ;
                }
            }
        }
        const covered = bitmap.width >= cut.x + cut.width && bitmap.height >= cut.y + cut.height;
        return { width: covered ? cut.width : 0, height: covered ? cut.height : 0, differ, first };
    }, png, Buffer.from(reference).toString('base64'), scale.sx, scale.sy, rows, skip, cut);
}

// The page's canvas holds the dots enlarged by its whole factors, exactly.
async function canvasAgainst(page, reference) {
    return page.evaluate(ref64 => {
        const c = document.getElementById('screen');
        const got = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const ref = Uint8Array.from(atob(ref64), ch => ch.charCodeAt(0));
        const { sx, sy, x: left, y: top } = Module.mrv.scale;
        let differ = 0;
        for (let y = top; y < top + 400 * sy; ++y)
            for (let x = left; x < left + 720 * sx; ++x) {
                const i = (y * c.width + x) * 4, j = (Math.floor((y - top) / sy) * 720 + Math.floor((x - left) / sx)) * 4;
                if (got[i] !== ref[j] || got[i + 1] !== ref[j + 1] || got[i + 2] !== ref[j + 2]) ++differ;
            }
        return differ;
    }, Buffer.from(reference).toString('base64'));
}

// Device pixel ratios of common screens, each with a window where whole
// factors fit (3x4 device pixels a dot) and a phone-sized one where they
// do not.
const ratios = [1, 1.5, 2, 3];
for (const dpr of ratios) {
    test(`at a device pixel ratio of ${dpr} the screen is its cells in 9-dot VGA cells, every dot the same size`, async () => {
        // Room below for the choice of whole dots.
        const roomy = { width: Math.ceil(2200 / dpr), height: Math.ceil(1640 / dpr) + 30, deviceScaleFactor: dpr };
        const { browser, page } = await openPage({ viewport: roomy });
        try {
            const check = async (what, shape) => {
                const got = await drawnDots(page);
                const reference = drawReference(got.frame, got.cursorOn);
                const diff = compare(got.pixels, reference, got.frame.rows);
                assert.equal(diff.pixels, 0, `${what}: ${diff.pixels} dots differ, in cells ${diff.cells.join(' ')}`);
                const s = got.scale;
                assert.ok(s.exact && s.sx === 3 && s.sy === 4,
                          `${what}: with room for it, each dot is 3x4 device pixels, not ${JSON.stringify(s)}`);
                // The cursor blinks while the screenshot is taken: its cell is left out.
                const skip = got.frame.cursor.shape ? got.frame.cursor : null;
                const shown = await shownAgainst(page, drawReference(got.frame, false), s, got.frame.rows, skip);
                assert.deepEqual([shown.width, shown.height], [2160, 1600], `${what}: the screen's size in device pixels`);
                assert.equal(shown.differ, 0, `${what}: ${shown.differ} device pixels are not their dot's colour: ${shown.first.join('; ')}`);
                return got;
            };
            await toTitlePrompt(page);
            // The cursor's blinking row is on its band by now.
            await page.waitForFunction(() => !document.getElementById('band').hidden);
            const title = await check('the title prompt, 8x16 font, the cursor\'s row on its band');
            assert.equal(title.frame.cursor.shape, 2, 'the title prompt shows the underline cursor');
            await page.keyboard.press('y');
            await waitFor(page, 'the menu screen', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
            await page.waitForFunction(() => performance.now() - Module.mrv.frame.at > 300, { polling: 50 });
            const p = await cellPoint(page, 10, 10, 50);
            await page.mouse.move(p.x, p.y);
            await waitFor(page, 'the pointer at (10,10)', f => f.pointer && f.pointer.col === 9 && f.pointer.row === 9);
            await check('the menu screen, 8x8 font, with the pointer');
            // A frame that changes a few rows (the highlight) redraws those.
            const frames = await page.evaluate(() => Module.mrv.frames);
            await page.keyboard.press('ArrowDown');
            await page.waitForFunction(n => Module.mrv.frames > n, {}, frames);
            await check('the menu screen after the highlight moved down');

            // A window too small for whole factors: the dots are enlarged by
            // whole numbers on the canvas, and the box is 4:3.
            await page.setViewport({ width: 390, height: 700, deviceScaleFactor: dpr });
            await page.waitForFunction(d => Module.mrv.scale.boxWidth <= 390 * d, {}, dpr);
            const got = await drawnDots(page);
            const s = got.scale;
            assert.ok(!s.exact && Number.isInteger(s.sx) && Number.isInteger(s.sy), `a phone-sized window: ${JSON.stringify(s)}`);
            assert.ok(Math.abs(s.boxWidth / s.boxHeight - 4 / 3) < 0.01, `the screen is 4:3: ${JSON.stringify(s)}`);
            assert.equal(await canvasAgainst(page, drawReference(got.frame, got.cursorOn)), 0,
                         'the canvas holds every dot as the same block of pixels');
        } finally {
            await browser.close();
        }
    });
}

test('the page sits idle at the menu', async t => {
    const { browser, page } = await openPage();
    try {
        await toMenu(page);
        // The box has zoomed open; give the page a moment to settle.
        await page.waitForFunction(() => {
            const now = performance.now();
            return now - Module.mrv.frame.at > 500;
        }, { timeout: 10000, polling: 100 });
        const before = browserCpuMs(browser), start = Date.now();
        await new Promise(r => setTimeout(r, 5000));
        const used = browserCpuMs(browser) - before, wall = Date.now() - start;
        const percent = 100 * used / wall;
        t.diagnostic(`idle at the menu: ${percent.toFixed(1)}% of a core over ${wall} ms (all of Chromium's processes)`);
        // A generous bound: a page that spins takes a whole core.
        assert.ok(percent < 25, `idle at the menu the page used ${percent.toFixed(1)}% of a core`);
    } finally {
        await browser.close();
    }
});

test('a picture file that is not there gets the viewer\'s message, and a key goes back to the menu', async () => {
    const { browser, page } = await openPage();
    try {
        await toMenu(page);
        await page.evaluate(() => FS.analyzePath('/MRV3.DAT').exists && FS.unlink('/MRV3.DAT'));
        await page.keyboard.press('ArrowLeft');
        await waitFor(page, 'the Feature VGA Art menu', f => onScreen(f, 'by Tallow [Opal]'));
        await page.keyboard.press('Enter');
        const f = await waitFor(page, 'the viewer\'s message', f => onScreen(f, 'MRV3.DAT'));
        assert.equal(f.rows, 25, `the message stands on the 80x25 screen:\n${screenText(f)}`);
        assert.match(rowText(f, 1), /^MRV2\.DAT: MRV3\.DAT: No such file or directory$/, `the viewer's words:\n${screenText(f)}`);
        await shot(page, 'viewer-message');
        await page.keyboard.press(' ');
        await waitFor(page, 'the menu screen after the message', f => atMenu(f) && onScreen(f, 'by Tallow [Opal]'));
    } finally {
        await browser.close();
    }
});

test('"N" at the title prompt leaves the title screen down to the prompt, and the page offers to start again', async () => {
    const { browser, page } = await openPage();
    try {
        await toTitlePrompt(page);
        await page.keyboard.press('n');
        await waitForState(page, 'finished');
        const f = await frame(page);
        // As the terminal's history keeps it: every row down to the cursor's,
        // that one up to the cursor, nothing after.
        assert.match(rowText(f, 23), /Yer' Choice:$/, `the prompt's row:\n${screenText(f)}`);
        for (let y = 24; y <= 25; ++y) assert.equal(rowText(f, y), '', `row ${y} after the prompt:\n${screenText(f)}`);
        assert.ok(await page.$eval('#ending', e => !e.hidden), 'the page offers to start again');
        const boxes = await page.evaluate(() => {
            const r = id => { const b = document.getElementById(id).getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom }; };
            return { screen: r('screen'), again: r('again'), height: innerHeight };
        });
        const overlap = !(boxes.again.top >= boxes.screen.bottom || boxes.again.bottom <= boxes.screen.top ||
                          boxes.again.left >= boxes.screen.right || boxes.again.right <= boxes.screen.left);
        assert.ok(!overlap, `"Start again" covers nothing of the screen: ${JSON.stringify(boxes)}`);
        assert.ok(boxes.again.bottom <= boxes.height, `"Start again" is in the window: ${JSON.stringify(boxes)}`);
        await page.keyboard.press('Enter');
        await waitFor(page, 'the title prompt again after Enter', f => f.rows === 25 && rowText(f, 23).includes("Yer' Choice:"));
    } finally {
        await browser.close();
    }
});


const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The row of an entry in the open menu box is its own; the highlight is
// the entry whose row has another colour than the others.
function highlighted(f, entries) {
    const attr = text => { const at = findText(f, text); return at && f.cells[(at.y - 1) * 80 + at.x - 1] >> 8; };
    const attrs = entries.map(attr);
    return entries.filter((e, i) => attrs.filter(a => a === attrs[i]).length === 1);
}

test('a phone user, with touch alone, goes from the title prompt through an article, a logo and a picture to the farewell', touchTest, async t => {
    const { browser, page, errors } = await openPage({ viewport: phone });
    const ran = [];
    const tapKey = key => page.tap(`#keys button[data-key="${key}"]`);
    const tapText = async (f, text) => {
        const at = findText(f, text);
        assert.ok(at, `"${text}" is on the screen:\n${screenText(f)}`);
        await tapCell(page, at.x + 1, at.y, f.rows);
    };
    try {
        await toTitlePrompt(page);
        const layout = await page.evaluate(() => {
            const r = e => { const b = document.getElementById(e).getBoundingClientRect(); return { top: b.top, bottom: b.bottom, height: b.height }; };
            const smallest = Math.min(...Array.from(document.querySelectorAll('#keys button'), b => Math.min(b.offsetWidth, b.offsetHeight)));
            return { screen: r('screen'), keys: r('keys'), keysShown: !document.getElementById('keys').hidden, smallest,
                     touchAction: getComputedStyle(document.getElementById('screen')).touchAction };
        });
        assert.ok(layout.keysShown, 'a touch screen gets the on-screen keys');
        assert.ok(layout.keys.top >= layout.screen.bottom - 0.5, `the keys stand below the screen: ${JSON.stringify(layout)}`);
        assert.ok(layout.smallest >= 44, `each key is big enough for a thumb (${layout.smallest} CSS pixels)`);
        assert.notEqual(layout.touchAction, 'none', 'pinch-zoom is not blocked on the screen');
        ran.push('keys below the screen');

        await tapKey('y');
        let f = await waitForWithText(page, 'the menu screen after Y', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        ran.push('Y');

        // A tap on an entry runs that entry, not the highlighted one.
        await tapText(f, 'Logos');
        f = await waitFor(page, 'the Logos menu after a tap on its title', f => onScreen(f, 'by Krait [Opal]'));
        await page.waitForFunction(() => performance.now() - Module.mrv.frame.at > 300, { polling: 50 });
        f = await frame(page);
        assert.equal(f.pointer, null, 'no pointer cell after a tap');
        await tapText(f, 'by Orrin [Velvet Vault]');
        f = await waitFor(page, 'PRESS A KEY under the logo', f => onScreen(f, 'PRESS A KEY'), 20000);
        await shot(page, 'touch-logo');
        await tapKey('Enter');
        f = await waitFor(page, 'the Logos menu after the logo', f => atMenu(f) && onScreen(f, 'by Orrin [Velvet Vault]'));
        assert.deepEqual(highlighted(f, ['by Krait [Opal]', 'by Orrin [Velvet Vault]', 'by Cinder [Apiary]']),
                         ['by Orrin [Velvet Vault]'], `the tapped entry ran and is highlighted:\n${screenText(f)}`);
        ran.push('tap on the second logo');

        await tapText(f, 'Information');
        f = await waitFor(page, 'the Information menu after a tap on its title', f => onScreen(f, 'Our Humble Beginning'));
        const percent = f => rowText(f, 3).slice(69, 73);
        await tapText(f, 'Our Humble Beginning');
        f = await waitForWithText(page, 'the article', f => f.rows === 25 && rowText(f, 3).slice(31).startsWith('Our Humble Beginning'));
        assert.equal(percent(f), '  0%');
        const firstLine = rowText(f, 6);
        await swipe(page, 40, 15, 25, 3);
        f = await waitFor(page, 'the article lines on after a swipe up', f => f.rows === 25 && rowText(f, 6) !== firstLine);
        await shot(page, 'touch-article');
        await tapKey('PageDown');
        f = await waitFor(page, 'the article a page on', f => f.rows === 25 && percent(f) !== '  0%');
        // The word ESC of the bottom bar leaves the article.
        const esc = findText(f, 'ESC');
        assert.ok(esc, `the article's bottom bar has ESC:\n${screenText(f)}`);
        await tapCell(page, esc.x + 1, esc.y, 25);
        f = await waitFor(page, 'the menu screen after a tap on ESC', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        ran.push('article: tap, swipe, PgDn, tap on ESC');

        const hasPicture = name => page.evaluate(n => FS.analyzePath(n).exists, `/${name}`);
        assert.ok(await hasPicture('MRV4.DAT'), 'MRV4.DAT is not in the page');
        await tapText(f, 'Feature VGA Art');
        f = await waitFor(page, 'the Feature VGA Art menu', f => onScreen(f, 'by Jink [Rue]'));
        await tapText(f, 'by Jink [Rue]');
        await waitForState(page, 'picture');
        assert.equal(await page.evaluate(() => Module.mrv.picture.file), 'MRV4.DAT', 'the tapped entry\'s picture');
        await shot(page, 'touch-picture');
        await page.tap('#picture');
        f = await waitFor(page, 'the menu screen after the picture', f => atMenu(f) && onScreen(f, 'by Jink [Rue]'));
        ran.push('tap on the second picture, left with a tap');

        await tapKey('Escape');
        assert.ok(await hasPicture('MRV11.DAT'), 'MRV11.DAT is not in the page');
        await waitForState(page, 'picture');
        await page.tap('#picture');
        await waitForState(page, 'finished');
        f = await frame(page);
        assert.equal(rowText(f, 2), 'May the shaka be with you!', `the farewell:\n${screenText(f)}`);
        await shot(page, 'touch-farewell');
        ran.push('Esc', 'farewell');
        await page.tap('#again');
        await toTitlePrompt(page);
        ran.push('start again');
        assert.deepEqual(errors, [], 'the page threw');
    } finally {
        t.diagnostic(`touch walk steps run: ${ran.join(', ')}`);
        await browser.close();
    }
});

// The menu reads the pointer only once its box has opened; a tap that came
// while the box was still blacked out or growing must not run the entry
// highlighted when it opens. The menu is opened with the on-screen Right
// key: a tap on its title would leave a release the menu has not read yet,
// which holds the tap back on its own.
test('a tap on an entry while its menu is still opening runs the entry tapped', touchTest, async () => {
    const { browser, page } = await openPage({ viewport: phone });
    const logos = ['by Krait [Opal]', 'by Orrin [Velvet Vault]', 'by Cinder [Apiary]'];
    const tapKey = key => page.tap(`#keys button[data-key="${key}"]`);
    try {
        await toTitlePrompt(page);
        await tapKey('y');
        await waitFor(page, 'the menu screen', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        await tapKey('ArrowRight');
        let f = await waitFor(page, 'the Logos menu', f => onScreen(f, logos[0]));
        const entry = findText(f, logos[1]);
        await tapKey('ArrowLeft');
        await waitFor(page, 'the Information menu', f => onScreen(f, 'Our Humble Beginning'));

        await tapKey('ArrowRight');
        await waitFor(page, 'the Information box blacked out', f => !onScreen(f, 'Our Humble Beginning'), 2000);
        await tapCell(page, entry.x + 1, entry.y, 50);
        f = await frame(page);
        assert.ok(!onScreen(f, logos[1]), `the tap came before the Logos box was open:\n${screenText(f)}`);
        f = await waitFor(page, 'PRESS A KEY under the logo', f => onScreen(f, 'PRESS A KEY'), 20000);
        await tapKey('Enter');
        f = await waitFor(page, 'the Logos menu after the logo', f => atMenu(f) && onScreen(f, logos[1]));
        assert.deepEqual(highlighted(f, logos), [logos[1]], `the tapped entry ran and is highlighted:\n${screenText(f)}`);
    } finally {
        await browser.close();
    }
});

test('the mouse wheel moves the menu highlight an entry a notch and scrolls the article three lines a notch', async () => {
    const { browser, page } = await openPage();
    const info = ['Our Humble Beginning', 'Site Listing', 'Member Listing'];
    const percent = f => rowText(f, 3).slice(69, 73);
    try {
        await toMenu(page);
        const p = await cellPoint(page, 40, 10, 50); // the backdrop, off the box
        await page.mouse.move(p.x, p.y);
        await page.mouse.wheel({ deltaY: 100 });
        let f = await waitFor(page, 'Site Listing highlighted', f => highlighted(f, info)[0] === info[1]);
        await page.mouse.wheel({ deltaY: -100 });
        await waitFor(page, 'the first entry highlighted again', f => highlighted(f, info)[0] === info[0]);
        await page.keyboard.press('Enter');
        f = await waitFor(page, 'the article', f => f.rows === 25 && percent(f) === '  0%');
        await page.mouse.wheel({ deltaY: 100 });
        f = await waitFor(page, 'the article three lines on', f => f.rows === 25 && percent(f) !== '  0%');
        const once = percent(f);
        // A touchpad's small steps add up to a notch.
        for (let i = 0; i < 10; ++i) await page.mouse.wheel({ deltaY: 10 });
        await waitFor(page, 'the article three lines further', f => f.rows === 25 && percent(f) !== once);
    } finally {
        await browser.close();
    }
});

// Keys as the browser delivers them; kept: the page called preventDefault.
function keptKeys(page, keys) {
    return page.evaluate(keys => keys.map(([key, mods]) => {
        const e = new KeyboardEvent('keydown', { key, ...mods, bubbles: true, cancelable: true });
        // Given to the program, a key would act: only the question is asked here.
        const ready = Module._mrv_key;
        Module._mrv_key = (c, a, s) => ready(c, a, s, 0);
        document.body.dispatchEvent(e);
        Module._mrv_key = ready;
        return `${mods.ctrlKey ? 'Ctrl+' : ''}${mods.shiftKey ? 'Shift+' : ''}${key}${e.defaultPrevented ? ' kept' : ''}`;
    }), keys);
}

test('the page keeps only the keys the screen in front reads, and leaves the browser its own, Tab included', async () => {
    const { browser, page } = await openPage();
    try {
        await toTitlePrompt(page);
        const browsers = [
            ['F5', {}], ['r', { ctrlKey: true }], ['R', { ctrlKey: true, shiftKey: true }], ['w', { ctrlKey: true }],
            ['t', { ctrlKey: true }], ['Tab', { ctrlKey: true }], ['f', { ctrlKey: true }], ['c', { ctrlKey: true }],
            ['v', { ctrlKey: true }], ['I', { ctrlKey: true, shiftKey: true }], ['Tab', {}], ['Tab', { shiftKey: true }],
            ['F1', {}], ['F3', {}], ['F6', {}], ['F7', {}],
        ];
        const theirs = browsers.map(([key, mods]) => `${mods.ctrlKey ? 'Ctrl+' : ''}${mods.shiftKey ? 'Shift+' : ''}${key}`);
        const asked = [['y', {}], ['N', { shiftKey: true }], ['a', {}], ['Escape', {}], ['ArrowDown', {}], ['PageDown', {}],
                       ['Enter', {}], ['l', { ctrlKey: true }]];
        assert.deepEqual(await keptKeys(page, [...asked, ...browsers]), [
            'y kept', 'Shift+N kept', 'a', 'Escape', 'ArrowDown', 'PageDown', 'Enter', 'Ctrl+l', ...theirs,
        ], 'the title prompt reads Y and N alone');
        await page.keyboard.press('y');
        await waitFor(page, 'the menu screen', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        assert.deepEqual(await keptKeys(page, asked), [
            'y', 'Shift+N', 'a', 'Escape kept', 'ArrowDown kept', 'PageDown', 'Enter kept', 'Ctrl+l',
        ], 'the menu reads the arrows, Enter, Space and Esc');
        await page.keyboard.press('Enter');
        await waitFor(page, 'the article', f => f.rows === 25 && rowText(f, 3).slice(31).startsWith('Our Humble Beginning'));
        assert.deepEqual(await keptKeys(page, [...asked, ...browsers]), [
            'y', 'Shift+N', 'a', 'Escape kept', 'ArrowDown kept', 'PageDown kept', 'Enter kept', 'Ctrl+l kept', ...theirs,
        ], 'the article reads its keys and Ctrl+L');
    } finally {
        await browser.close();
    }
});

test('idle, the page changes nothing: no frame, and not a character of the screen\'s text', async () => {
    const { browser, page } = await openPage();
    try {
        const f0 = await toMenu(page);
        await page.waitForFunction(() => performance.now() - Module.mrv.frame.at > 500, { timeout: 10000, polling: 100 });
        const changes = await page.evaluate(() => new Promise(resolve => {
            let mutations = 0;
            const seen = new MutationObserver(list => { mutations += list.length; });
            seen.observe(document.getElementById('text'), { subtree: true, childList: true, characterData: true, attributes: true });
            const frames = Module.mrv.frames;
            setTimeout(() => { seen.disconnect(); resolve({ mutations, frames: Module.mrv.frames - frames }); }, 1500);
        }));
        assert.deepEqual(changes, { mutations: 0, frames: 0 });
        // A frame that changes colours only (the highlight moves) leaves the
        // text as it is: only the mark moves, from one row to the other.
        const before = await page.evaluate(() => Array.from(document.querySelectorAll('#text > div'), d => d.textContent).join('\n'));
        await page.evaluate(() => {
            window.rowsTouched = new Set();
            const rows = Array.from(document.querySelectorAll('#text > div'));
            new MutationObserver(list => list.forEach(m => window.rowsTouched.add(rows.findIndex(r => r.contains(m.target)))))
                .observe(document.getElementById('text'), { subtree: true, childList: true, characterData: true });
        });
        const frames = await page.evaluate(() => Module.mrv.frames);
        await page.keyboard.press('ArrowDown');
        await page.waitForFunction(n => Module.mrv.frames > n, {}, frames);
        await new Promise(r => setTimeout(r, 200));
        const after = await page.evaluate(() => ({ text: Array.from(document.querySelectorAll('#text > div'), d => d.textContent).join('\n'),
                                                   rows: [...window.rowsTouched].sort((a, b) => a - b) }));
        assert.equal(after.text, before);
        const entries = ['Our Humble Beginning', 'Site Listing'].map(e => findText(f0, e).y - 1);
        assert.deepEqual(after.rows, entries, 'the highlight moved and more than its rows were written again');
    } finally {
        await browser.close();
    }
});

// The page served over HTTP, as from any web server.
test('served over HTTP, the page asks for nothing that is not there and logs no error', async () => {
    const types = { '.html': 'text/html', '.js': 'text/javascript' };
    const server = createServer(async (req, res) => {
        const name = new URL(req.url, 'http://x').pathname.replace(/^\/$/, '/index.html');
        try {
            const body = await readFile(join(pageDir, name.slice(1)));
            res.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream' });
            res.end(body);
        } catch {
            res.writeHead(404);
            res.end();
        }
    });
    await new Promise(r => server.listen(0, '127.0.0.1', r));
    const url = `http://127.0.0.1:${server.address().port}/`;
    let browser;
    try {
        const opened = await (async () => {
            const launched = await openPage({ url: 'about:blank' });
            browser = launched.browser;
            const { page } = launched;
            const problems = [];
            page.on('console', m => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
            page.on('requestfailed', r => problems.push(`failed: ${r.url()}`));
            page.on('response', r => { if (r.status() >= 400) problems.push(`${r.status()}: ${r.url()}`); });
            await page.goto(url);
            return { page, problems };
        })();
        await toTitlePrompt(opened.page);
        await new Promise(r => setTimeout(r, 300));
        assert.deepEqual(opened.problems, []);
    } finally {
        if (browser) await browser.close();
        server.close();
    }
});

// The screen and every on-screen key inside the window, none over another.
async function touchLayout(page) {
    return page.evaluate(() => {
        const r = e => { const b = e.getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom }; };
        const screen = r(document.getElementById('screen'));
        const keys = Array.from(document.querySelectorAll('#keys button'), r);
        const inside = b => b.left >= -0.5 && b.top >= -0.5 && b.right <= innerWidth + 0.5 && b.bottom <= innerHeight + 0.5;
        const over = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
        return { screen, shape: (screen.right - screen.left) / (screen.bottom - screen.top),
                 keysShown: !document.getElementById('keys').hidden,
                 outside: [screen, ...keys].filter(b => !inside(b)).length,
                 covered: keys.filter(k => over(k, screen)).length,
                 scrolls: document.scrollingElement.scrollHeight > innerHeight + 1,
                 window: [innerWidth, innerHeight] };
    });
}

test('on phones and tablets held either way, the screen and every key fit the window, and nothing moves under the first touch', touchTest, async () => {
    const sideways = [[844, 390], [740, 360], [1180, 820]];
    for (const [width, height] of [...sideways, [390, 844]]) {
        const { browser, page } = await openPage({ viewport: { ...phone, width, height } });
        try {
            await toTitlePrompt(page);
            const l = await touchLayout(page);
            assert.ok(l.keysShown && l.outside === 0 && l.covered === 0 && !l.scrolls && Math.abs(l.shape * 3 / 4 - 1) <= 0.02,
                      `${width}x${height}: ${JSON.stringify(l)}`);
        } finally {
            await browser.close();
        }
    }
    // A laptop with a touch screen: its first touch brings the keys, but
    // only once the finger has left, and the tap runs what it touched.
    // Its main pointer is the touchpad's, fine (the emulated touch screen alone would be coarse).
    const finePointer = () => {
        const media = window.matchMedia.bind(window);
        window.matchMedia = query => (query.includes('coarse') ? { matches: false } : media(query));
    };
    const { browser, page } = await openPage({ viewport: { width: 1280, height: 960, hasTouch: true }, atStart: finePointer });
    try {
        await toMenu(page);
        const before = await touchLayout(page);
        assert.ok(!before.keysShown, 'no keys before the first touch');
        await page.waitForFunction(() => performance.now() - Module.mrv.frame.at > 300, { polling: 50 });
        const f = await frame(page);
        const logos = findText(f, 'Logos');
        await tapCell(page, logos.x + 1, logos.y, 50);
        await waitFor(page, 'the Logos menu after the first touch', f => onScreen(f, 'by Krait [Opal]'));
        const after = await touchLayout(page);
        assert.ok(after.keysShown && after.outside === 0, `after the first touch the keys are there: ${JSON.stringify(after)}`);
    } finally {
        await browser.close();
    }
});

// Which entry a tap ran: the entry the page names once the entry's screen
// is up.
async function ranAfterTap(page, point) {
    await page.touchscreen.tap(point.x, point.y);
    await page.waitForFunction(() => Module.mrv.screen().kind === 'art', { timeout: 10000, polling: 20 });
    return page.evaluate(() => Module.mrv.screen().words.replace(/\. PRESS A KEY$/, ''));
}

test('upright on a phone a tap runs the entry under the finger, near its row or on it a second time; the keys keep no focus', touchTest, async () => {
    const { browser, page } = await openPage({ viewport: phone });
    const tapKey = key => page.tap(`#keys button[data-key="${key}"]`);
    const backToMenu = async () => {
        await waitFor(page, 'PRESS A KEY', f => onScreen(f, 'PRESS A KEY'), 20000);
        await tapKey('Enter');
        return waitFor(page, 'the menu screen', f => atMenu(f) && onScreen(f, 'by Krait [Opal]'));
    };
    try {
        await toTitlePrompt(page);
        await tapKey('y');
        await waitFor(page, 'the menu screen', f => atMenu(f) && onScreen(f, 'Our Humble Beginning'));
        await tapKey('ArrowRight');
        let f = await waitFor(page, 'the Logos menu', f => onScreen(f, 'by Krait [Opal]'));
        await page.waitForFunction(() => performance.now() - Module.mrv.frame.at > 300, { polling: 50 });
        const rowHeight = (await cellPoint(page, 1, 2, 50)).y - (await cellPoint(page, 1, 1, 50)).y;
        const centre = async text => { const at = findText(f, text); return cellPoint(page, at.x + 3, at.y, 50); };
        // A finger off the row's centre by more than half a row: between rows, still nearest this one.
        for (const [entry, dy] of [['by Orrin [Velvet Vault]', 0.8], ['by Cinder [Apiary]', -0.8]]) {
            const p = await centre(entry);
            assert.equal(await ranAfterTap(page, { x: p.x, y: p.y + dy * rowHeight }), entry, `a tap ${dy} rows off "${entry}"`);
            f = await backToMenu();
        }
        // The pointer stands on "by Cinder" from the last tap; the highlight
        // is moved away with the keys, and a tap at the same point runs Cinder.
        await page.keyboard.press('ArrowUp');
        await page.keyboard.press('ArrowUp');
        await waitFor(page, 'the highlight on Krait', f => highlighted(f, ['by Krait [Opal]', 'by Cinder [Apiary]']).includes('by Krait [Opal]'));
        const cinder = await centre('by Cinder [Apiary]');
        assert.equal(await ranAfterTap(page, { x: cinder.x, y: cinder.y - 0.8 * rowHeight }), 'by Cinder [Apiary]', 'a second tap on the same cell');
        await backToMenu();

        // After a tap on an on-screen key, Enter is the keyboard's.
        await tapKey('ArrowLeft');
        f = await waitFor(page, 'the Information menu', f => onScreen(f, 'Our Humble Beginning'));
        await tapKey('Enter');
        await waitFor(page, 'the article', f => f.rows === 25 && rowText(f, 3).slice(31).startsWith('Our Humble Beginning'));
        await tapKey('PageDown');
        await waitFor(page, 'the article a page on', f => rowText(f, 3).slice(69, 73) !== '  0%');
        assert.equal(await page.evaluate(() => document.activeElement.tagName), 'DIV', 'the key tapped keeps no focus');
        await page.keyboard.press('Enter');
        await waitFor(page, 'the menu screen after Enter', f => atMenu(f));
    } finally {
        await browser.close();
    }
});

// Windows and device pixel ratios where a box of whole dots near 4:3 fits
// (3x4 device pixels a dot: 2160x1600) though it is well under the window.
test('whole dots wherever they fit, or the window filled if the reader chooses it, which the page remembers', async () => {
    const pairs = [[1920, 1080, 2], [1366, 768, 3], [1440, 900, 3]];
    const { browser, page } = await openPage({ viewport: { width: pairs[0][0], height: pairs[0][1], deviceScaleFactor: pairs[0][2] } });
    try {
        for (const [width, height, dpr] of pairs) {
            await page.setViewport({ width, height, deviceScaleFactor: dpr });
            await toTitlePrompt(page);
            await page.waitForFunction(d => Module.mrv.scale.dpr === d, {}, dpr);
            const s = await page.evaluate(() => Module.mrv.scale);
            assert.ok(s.exact && s.sx === 3 && s.sy === 4, `${width}x${height} at ${dpr}: ${JSON.stringify(s)}`);
            const got = await drawnDots(page);
            const shown = await shownAgainst(page, drawReference(got.frame, false), s, got.frame.rows, got.frame.cursor);
            assert.equal(shown.differ, 0, `${width}x${height} at ${dpr}: ${shown.differ} device pixels are not their dot's colour: ${shown.first.join('; ')}`);
        }
        await page.click('#fit');
        await page.waitForFunction(() => !Module.mrv.scale.exact);
        const filled = await page.evaluate(() => Module.mrv.scale);
        assert.ok(filled.boxHeight > 1600, `filling the window: ${JSON.stringify(filled)}`);
        await page.reload();
        await toTitlePrompt(page);
        // The choice is read once the first frame is out.
        await page.waitForFunction(() => !Module.mrv.scale.exact, { timeout: 3000 })
            .catch(() => assert.fail('the choice is remembered'));
        assert.equal(await page.$eval('#fit', b => b.getAttribute('aria-pressed')), 'false');
        await page.click('#fit');
        await page.waitForFunction(() => Module.mrv.scale.exact);
    } finally {
        await browser.close();
    }
});

test('browser zoom grows the screen and shrinks it, whole dots where the zoomed size has them, the page scrolling where it no longer fits', async () => {
    // Zoom as the browser does it: the device pixel ratio times the zoom,
    // the window's CSS pixels divided by it, its device pixels the same.
    const unzoomed = { width: 2200, height: 1670 };
    const zoomed = z => ({ width: Math.round(unzoomed.width / z), height: Math.round(unzoomed.height / z), deviceScaleFactor: z });
    const { browser, page } = await openPage({ viewport: zoomed(1) });
    try {
        await toMenu(page);
        // [zoom, whole dots or null, the screen's width in device pixels]
        const cases = [[1, [3, 4], 2160], [2, [6, 8], 4320], [1.25, null, 2700], [0.8, null, 1728], [1, [3, 4], 2160]];
        for (const [zoom, whole, width] of cases) {
            await page.setViewport(zoomed(zoom));
            // (The browser holds the ratio as a float: 0.8 is 0.80000001.)
            await page.waitForFunction(d => Math.abs(Module.mrv.scale.dpr - d) < 1e-6, {}, zoom);
            const s = await page.evaluate(() => Module.mrv.scale);
            const what = `zoomed ${zoom * 100}%: ${JSON.stringify(s)}`;
            assert.ok(Math.abs(s.boxWidth - width) <= 4, what);
            assert.equal(s.exact, !!whole, what);
            if (whole) assert.deepEqual([s.sx, s.sy], whole, what);
            // Scrolled to its end, the screen's foot is in the window.
            const reach = await page.evaluate(() => {
                const scrolls = getComputedStyle(document.body).overflowY !== 'hidden';
                scrollTo(0, 1e6);
                const foot = document.getElementById('stage').getBoundingClientRect().bottom;
                scrollTo(0, 0);
                return { scrolls, foot, height: innerHeight };
            });
            assert.equal(reach.scrolls, zoom > 1, `${what}: the page scrolls only where the screen does not fit`);
            assert.ok(reach.foot <= reach.height + 1, `${what}: the screen's foot is reached, ${JSON.stringify(reach)}`);
            if (zoom === 2) {
                const got = await drawnDots(page);
                assert.equal(await canvasAgainst(page, drawReference(got.frame, got.cursorOn)), 0,
                             `${what}: the canvas holds every dot as the same block of pixels`);
            }
        }
    } finally {
        await browser.close();
    }
});

// The accessibility tree as lines of "role name".
async function readOut(page) {
    if (firefox) return null;
    const tree = await page.accessibility.snapshot({ interestingOnly: true });
    const lines = [];
    const walk = n => {
        lines.push(`${n.role} ${n.name || ''}${n.focused ? ' (focused)' : ''}`);
        (n.children || []).forEach(walk);
    };
    walk(tree);
    return lines;
}
const ART_CHARS = /[\u2500-\u25ff]/;

test('a blind reader hears each screen in words: what changed, the highlighted entry, the article as text, each picture described', async () => {
    const { browser, page } = await openPage();
    const noArt = (heard, where) => assert.deepEqual(heard.filter(l => ART_CHARS.test(l)), [], `no box or block character is read on ${where}`);
    try {
        await toTitlePrompt(page);
        let said = await saidAfter(page, '');
        assert.equal(said, "Title screen. Are you ready to get a major buzz? (Y/N) Yer' Choice: Press Y or N.");
        assert.equal(await page.evaluate(() => document.activeElement.id), 'stage', 'the screen has the focus');
        let heard = await readOut(page);
        if (heard) {
            assert.ok(heard.includes('application Morvane #1, the disk magazine (focused)'), `the screen has the focus:\n${heard.join('\n')}`);
            noArt(heard, 'the title screen');
            assert.ok(heard.includes('StaticText M O R V A N E'), `the title's words are read:\n${heard.join('\n')}`);
        }

        await page.keyboard.press('y');
        said = await saidAfter(page, said);
        assert.equal(said, 'Menu screen. Information menu: Our Humble Beginning, 1 of 3');
        heard = await readOut(page);
        if (heard) {
            noArt(heard, 'the menu screen');
            for (const words of ['the disk magazine of Apiary', 'Our Humble Beginning', 'Member Listing', 'Information     Logos    Feature VGA Art'])
                assert.ok(heard.includes(`StaticText ${words}`), `"${words}" is read as it is:\n${heard.join('\n')}`);
        }
        const marked = () => page.$$eval('#text mark', m => m.map(e => e.textContent.trim()));
        assert.deepEqual(await marked(), ['Our Humble Beginning'], 'the highlighted entry is marked in the text');
        await page.keyboard.press('ArrowDown');
        said = await saidAfter(page, said);
        assert.equal(said, 'Information menu: Site Listing, 2 of 3');
        assert.deepEqual(await marked(), ['Site Listing'], 'Down moves the mark');

        await page.keyboard.press('ArrowUp');
        said = await saidAfter(page, said);
        await page.keyboard.press('Enter');
        said = await saidAfter(page, said);
        assert.equal(said, 'Article: Our Humble Beginning, by Quillon of Apiary. 0% read.');
        heard = await readOut(page);
        if (heard) {
            noArt(heard, 'the article');
            const at = heard.indexOf('StaticText So here it is. Issue one. If you are reading this then Halfspin\'s reader');
            assert.ok(at > 0 && heard[at + 1] === 'StaticText did not fall over on your machine, the disk survived the post, and you',
                      `the article's lines are read as text, in order:\n${heard.join('\n')}`);
        }
        await page.keyboard.press('PageDown');
        said = await saidAfter(page, said);
        assert.match(said, /^[1-9]\d*% read\.$/);
        await page.keyboard.press('Escape');
        said = await saidAfter(page, said);
        await page.keyboard.press('ArrowLeft');
        said = await saidAfter(page, said);
        assert.equal(said, 'Feature VGA Art menu: 640x480x256 by Tallow [Opal], 1 of 8');
        await page.keyboard.press('Enter');
        said = await saidAfter(page, said);
        assert.match(said, /^Picture 640x480x256 by Tallow \[Opal\]\. A chrome ball, .*\. Any key goes back\.$/);
        assert.equal(await page.$eval('#picture', p => p.getAttribute('aria-label')), said, 'the picture is named by its words');
        heard = await readOut(page);
        if (heard) {
            assert.ok(heard.includes(`image ${said}`), `the picture is described:\n${heard.join('\n')}`);
        }
        await page.keyboard.press(' ');
        said = await saidAfter(page, said);
        assert.match(said, /^Menu screen\. Feature VGA Art menu/);
    } finally {
        await browser.close();
    }
});

test('the text layer stands on the screen: find lights up the words where they are drawn, and a copy is the screen, blank rows and all', async () => {
    const { browser, page } = await openPage();
    try {
        await toMenu(page);
        await page.waitForFunction(() => performance.now() - Module.mrv.frame.at > 500, { polling: 100 });
        const found = await page.evaluate(() => {
            window.getSelection().removeAllRanges();
            if (!window.find('Member Listing')) return null;
            const r = window.getSelection().getRangeAt(0).getBoundingClientRect();
            return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        });
        const f = await frame(page);
        const at = findText(f, 'Member Listing');
        const first = await cellPoint(page, at.x, at.y, 50), last = await cellPoint(page, at.x + 13, at.y, 50);
        assert.ok(found && found.top <= first.y && found.bottom >= first.y && found.left <= first.x && found.right >= last.x,
                  `"Member Listing" is found where it is drawn (cells ${at.x}-${at.x + 13} of row ${at.y}, centres ${first.x}-${last.x}, ${first.y}): ${JSON.stringify(found)}`);
        const copied = await page.evaluate(() => {
            const range = document.createRange();
            range.selectNodeContents(document.getElementById('text'));
            window.getSelection().removeAllRanges();
            window.getSelection().addRange(range);
            return window.getSelection().toString();
        });
        const lines = copied.replace(/\n$/, '').split('\n');
        assert.equal(lines.length, 50, `a copy of the menu screen is its 50 rows:\n${copied}`);
        const ascii = line => line.replace(/[^\x20-\x7e]/g, '.').replace(/\s+$/, '');
        lines.forEach((line, i) => assert.equal(ascii(line), ascii(rowText(f, i + 1)), `row ${i + 1} as copied`));
    } finally {
        await browser.close();
    }
});
