// The page in headless Chromium or Firefox: opening it, reading its screen, typing and
// clicking as a reader would, and waiting for screens with timeouts.
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.MRV_PAGE_DIR || join(repo, 'build/web/page');
export const shotDir = join(dirname(pageDir), 'shots');

// The browser the tests run in: Debian's Chromium, or with MRV_BROWSER=firefox
// Debian's Firefox ESR.
export const firefox = process.env.MRV_BROWSER === 'firefox';

// A desktop window, or any other viewport (a phone: isMobile, hasTouch);
// url: where the page is served, else it is opened from disk (dir: the
// page's folder, when not the build's); atStart: a function run in the page
// before its own scripts.
export async function openPage({ viewport = { width: 1024, height: 768 }, url, dir = pageDir, atStart } = {}) {
    if (!existsSync(join(dir, 'index.html'))) throw new Error(`no page in ${dir}: run tools/web.sh`);
    const browser = firefox
        // Firefox is driven through WebDriver BiDi.
        ? await puppeteer.launch({ browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr' })
        : await puppeteer.launch({
            executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
            // Root cannot use Chromium's sandbox.
            args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--disable-extensions', '--mute-audio'],
        });
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', e => errors.push(e.message));
    await page.setViewport(viewport);
    if (atStart) await page.evaluateOnNewDocument(atStart);
    const openedAt = Date.now();
    await page.goto(url || pathToFileURL(join(dir, 'index.html')).href);
    return { browser, page, errors, openedAt };
}

// A cell as text for the tests' checks and messages: ASCII as it is, any
// other code page 437 character as a middle dot.
function cellText(code) {
    return code >= 0x20 && code < 0x7f ? String.fromCharCode(code) : code === 0 ? ' ' : '\u00b7';
}

// The last frame, and the page's text layer as it stood with it.
export async function frame(page) {
    return page.evaluate(() => {
        const f = typeof Module === 'object' && Module.mrv && Module.mrv.frame;
        return f && { rows: f.rows, cells: Array.from(f.cells), cursor: f.cursor, pointer: f.pointer,
                      blinkOn: f.blinkOn, state: Module.mrv.state,
                      text: Array.from(document.querySelectorAll('#text div'), d => d.textContent) };
    });
}

// Where the text layer does not say what the frame's cells hold: "" or
// the first rows that differ. Printable ASCII must be itself, other
// characters anything but ASCII (code page 437's glyphs), and the spaces at
// a row's end are left out.
export function textDisagrees(f) {
    const wrong = [];
    if (f.text.length !== f.rows) return `the text has ${f.text.length} lines for ${f.rows} rows`;
    for (let y = 1; y <= f.rows && wrong.length < 3; ++y) {
        const line = [...f.text[y - 1]];
        let end = 80;
        while (end > 0 && (f.cells[(y - 1) * 80 + end - 1] & 0xff) === 0x20) --end;
        let ok = line.length === end;
        for (let x = 0; ok && x < end; ++x) {
            const code = f.cells[(y - 1) * 80 + x] & 0xff, ch = line[x];
            ok = code >= 0x20 && code < 0x7f ? ch === String.fromCharCode(code)
               : code === 0 ? ch === ' ' : ch.codePointAt(0) >= 0x80;
        }
        if (!ok) wrong.push(`row ${y}: text "${line.join('')}", cells "${rowText(f, y)}"`);
    }
    return wrong.join('\n');
}

// The 1-based cell where text starts on the screen, or null.
export function findText(f, text) {
    for (let y = 1; y <= f.rows; ++y) {
        const x = rowText(f, y).indexOf(text);
        if (x >= 0) return { x: x + 1, y };
    }
    return null;
}

export function rowText(f, y) {
    let s = '';
    for (let x = 0; x < 80; ++x) s += cellText(f.cells[(y - 1) * 80 + x] & 0xff);
    return s.replace(/\s+$/, '');
}

export function screenText(f) {
    if (!f) return '(no frame yet)';
    const lines = [];
    for (let y = 1; y <= f.rows; ++y) lines.push(String(y).padStart(2) + '|' + rowText(f, y));
    return lines.join('\n');
}

// Waits until test(frame) holds; the failure says what the screen showed.
export async function waitFor(page, what, test, timeoutMs = 10000) {
    const until = Date.now() + timeoutMs;
    let f = null;
    for (;;) {
        // A page that is loading again has no frame yet.
        f = await frame(page).catch(() => null);
        if (f && test(f)) return f;
        if (Date.now() > until) break;
        await new Promise(r => setTimeout(r, 20));
    }
    throw new Error(`waited ${timeoutMs} ms for ${what}; the screen (${f ? f.state : 'none'}) showed:\n${screenText(f)}`);
}

export async function waitForState(page, state, timeoutMs = 10000) {
    await page.waitForFunction(s => typeof Module === 'object' && Module.mrv && Module.mrv.state === s, { timeout: timeoutMs }, state)
        .catch(async () => {
            const f = await frame(page);
            throw new Error(`waited for the page to be ${state}; it is ${f && f.state}:\n${screenText(f)}`);
        });
}

// The screen position of a cell's centre (1-based cells of the frame shown).
export async function cellPoint(page, x, y, rows) {
    const box = await page.$eval('#screen', c => { const r = c.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height }; });
    return { x: box.left + (x - 0.5) * box.width / 80, y: box.top + (y - 0.5) * box.height / rows };
}

export async function clickCell(page, x, y, rows) {
    const p = await cellPoint(page, x, y, rows);
    await page.mouse.click(p.x, p.y);
}

export async function tapCell(page, x, y, rows) {
    const p = await cellPoint(page, x, y, rows);
    await page.touchscreen.tap(p.x, p.y);
}

// A finger drawn up (rowsUp > 0) or down the screen, in steps of a row.
export async function swipe(page, x, y, rows, rowsUp) {
    const from = await cellPoint(page, x, y, rows);
    const rowHeight = (await cellPoint(page, x, y + 1, rows)).y - from.y;
    await page.touchscreen.touchStart(from.x, from.y);
    for (let i = 1; i <= Math.abs(rowsUp) * 2; ++i)
        await page.touchscreen.touchMove(from.x, from.y - Math.sign(rowsUp) * i * rowHeight / 2);
    await page.touchscreen.touchEnd();
}

export async function shot(page, name) {
    mkdirSync(shotDir, { recursive: true });
    await page.screenshot({ path: join(shotDir, `${name}.png`) });
}

// CPU time (ms) used so far by the browser and all its processes.
export function browserCpuMs(browser) {
    return Object.values(browserCpuByProcess(browser)).reduce((t, ms) => t + ms, 0);
}

// The same by kind of process (browser, renderer, gpu-process, and the
// utility processes by their service: NetworkService, ...). Each thread's
// run time in nanoseconds where the kernel keeps it (schedstat): the
// clock ticks of /proc/PID/stat are 10 ms, rounded for each process, which
// at idle is as much as what is measured. A thread that ends between two
// readings takes its time since the first with it (Chromium ends idle
// workers of its pools): a little less than was used, never more.
export function browserCpuByProcess(browser) {
    const root = browser.process().pid;
    const children = new Map();
    for (const name of readdirSafe('/proc')) {
        if (!/^\d+$/.test(name)) continue;
        let stat;
        try { stat = readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
        const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
        if (!children.has(ppid)) children.set(ppid, []);
        children.get(ppid).push(Number(name));
    }
    const byKind = {};
    const todo = [root];
    while (todo.length) {
        const pid = todo.pop();
        todo.push(...(children.get(pid) || []));
        const ms = processCpuMs(pid);
        if (ms === null) continue;
        const kind = processKind(pid);
        byKind[kind] = (byKind[kind] || 0) + ms;
    }
    return byKind;
}

function processKind(pid) {
    let cmdline = '';
    try { cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { /* gone */ }
    const type = /--type=([\w-]+)/.exec(cmdline), service = /--utility-sub-type=[\w.]*?(\w+)(?=[\s\0]|$)/.exec(cmdline);
    return !type ? 'browser' : service ? service[1] : type[1];
}

function processCpuMs(pid) {
    if (existsSync(`/proc/${pid}/schedstat`)) {
        let ns = 0;
        for (const tid of readdirSafe(`/proc/${pid}/task`)) {
            try {
                ns += Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]) || 0;
            } catch { /* the thread ended */ }
        }
        return ns / 1e6;
    }
    // A kernel without schedstat: the process's clock ticks.
    try {
        const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        return (Number(fields[11]) + Number(fields[12])) * 1000 / 100; // USER_HZ
    } catch {
        return null;
    }
}

function readdirSafe(dir) {
    try { return readdirSync(dir); } catch { return []; }
}

// Where the text layer's rows do not stand on the rows of the screen as
// drawn: "" or the first rows off by more than a pixel, in CSS pixels.
export async function layerOffRows(page) {
    return page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect(), c = Module.mrv.scale.css;
        const rows = Array.from(document.querySelectorAll('#text > div'));
        const rowHeight = c.height / rows.length, top = box.top + c.top;
        const off = [];
        rows.forEach((row, i) => {
            const r = row.getBoundingClientRect();
            if (Math.abs(r.top - (top + i * rowHeight)) > 1 || Math.abs(r.height - rowHeight) > 1)
                off.push(`row ${i + 1} at ${r.top.toFixed(1)}+${r.height.toFixed(1)}, drawn at ${(top + i * rowHeight).toFixed(1)}+${rowHeight.toFixed(1)}`);
        });
        return off.slice(0, 3).join('; ');
    });
}

// What the page's live region says, once it has said something other than
// it said before (was).
export async function saidAfter(page, was, timeoutMs = 5000) {
    await page.waitForFunction(w => document.getElementById('said').textContent !== w, { timeout: timeoutMs, polling: 50 }, was)
        .catch(() => { throw new Error(`the live region still says "${was}"`); });
    // Settled: the region is written once the screen holds still.
    await new Promise(r => setTimeout(r, 300));
    return page.$eval('#said', e => e.textContent);
}
