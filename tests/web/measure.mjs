// The page's figures: time to the first frame (median and range of cold
// loads), CPU idle at the title prompt, the menu and PRESS A KEY, and the
// size of the page's files. The first frame is timed twice: when the host
// has handed it to the canvas (Module.mrv.firstFrameAt), and when the
// browser has drawn the page with it (its layout and paint done: a task
// queued from the next animation frame runs after them).
//   node measure.mjs [loads] [idle seconds] [page folder...]
// With more than one folder (two builds of the page, say), the loads and
// the idle runs take turns between them, so that whatever else the machine
// is doing weighs on each alike. MRV_PAGE_DIR, or the build's page, when no
// folder is named; MRV_IDLE_RUNS idle runs of each (3 unless told).
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { browserCpuByProcess, openPage, pageDir, rowText, waitFor } from './support.mjs';

const loads = Number(process.argv[2] || 10), idleSeconds = Number(process.argv[3] || 10);
const dirs = process.argv.length > 4 ? process.argv.slice(4).map(d => resolve(d)) : [pageDir];
const IDLE_RUNS = Number(process.env.MRV_IDLE_RUNS || 3);

function timeShown() {
    const look = () => {
        if (typeof Module === 'object' && Module.mrv && Module.mrv.frames > 0)
            setTimeout(() => { window.shownAt = performance.now(); });
        else
            requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
}

async function firstFrame(dir) {
    const { browser, page } = await openPage({ dir, atStart: timeShown });
    try {
        await waitFor(page, 'the first frame', f => f.rows > 0);
        await page.waitForFunction(() => window.shownAt > 0);
        return await page.evaluate(() => ({ handed: Module.mrv.firstFrameAt, shown: window.shownAt }));
    } finally {
        await browser.close();
    }
}

// Percent of a core over idleSeconds at the title prompt, at the menu and
// at a logo's PRESS A KEY, all of Chromium's processes, and by kind of
// process.
async function idle(dir) {
    const { browser, page } = await openPage({ dir });
    const screen = f => Array.from({ length: f.rows }, (_, y) => rowText(f, y + 1)).join('\n');
    const still = async () => {
        await new Promise(r => setTimeout(r, 1000));
        const before = browserCpuByProcess(browser), start = Date.now();
        await new Promise(r => setTimeout(r, idleSeconds * 1000));
        const after = browserCpuByProcess(browser), wall = Date.now() - start;
        const byKind = {};
        for (const kind of Object.keys(after)) byKind[kind] = 100 * (after[kind] - (before[kind] || 0)) / wall;
        return { total: Object.values(byKind).reduce((t, v) => t + v, 0), byKind };
    };
    try {
        await waitFor(page, 'the title prompt', f => f.rows === 25 && rowText(f, 23).includes("Yer' Choice:"));
        const title = await still();
        await page.keyboard.press('y');
        await waitFor(page, 'the menu screen', f => f.rows === 50 && rowText(f, 50).includes('Information'));
        const menu = await still();
        await page.keyboard.press('ArrowRight');
        await waitFor(page, 'the Logos menu', f => screen(f).includes('by Krait'));
        await new Promise(r => setTimeout(r, 500));
        await page.keyboard.press('Enter');
        await waitFor(page, 'PRESS A KEY', f => screen(f).includes('PRESS A KEY'), 20000);
        const logo = await still();
        return { ...menu, title: title.total, logo: logo.total };
    } finally {
        await browser.close();
    }
}

const firsts = dirs.map(() => []), idles = dirs.map(() => []);
for (let i = 0; i < loads; ++i)
    for (let d = 0; d < dirs.length; ++d) firsts[d].push(await firstFrame(dirs[d]));
for (let i = 0; i < IDLE_RUNS; ++i)
    for (let d = 0; d < dirs.length; ++d) idles[d].push(await idle(dirs[d]));

const median = v => { const s = [...v].sort((a, b) => a - b); return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
dirs.forEach((dir, d) => {
    const handed = firsts[d].map(t => t.handed), shown = firsts[d].map(t => t.shown), files = readdirSync(dir).filter(n => statSync(join(dir, n)).isFile()).sort();
    const sizes = files.map(n => [n, statSync(join(dir, n)).size]);
    console.log(dir);
    const figure = v => `median ${median(v).toFixed(1)} ms (${Math.min(...v).toFixed(1)}-${Math.max(...v).toFixed(1)})`;
    console.log(`  first frame, ${loads} cold loads: handed to the canvas ${figure(handed)}, drawn ${figure(shown)}`);
    const totals = idles[d].map(v => v.total);
    console.log(`  idle at the menu: median ${median(totals).toFixed(2)}% of a core over ${idleSeconds} s, ` +
                `${IDLE_RUNS} runs (${totals.map(v => v.toFixed(2)).join(', ')}; all of Chromium's processes)`);
    const kinds = [...new Set(idles[d].flatMap(v => Object.keys(v.byKind)))].sort();
    console.log(`    by process, medians: ${kinds.map(k => `${k} ${median(idles[d].map(v => v.byKind[k] || 0)).toFixed(3)}`).join(', ')}`);
    for (const at of ['title', 'logo']) {
        const v = idles[d].map(r => r[at]);
        console.log(`  idle at ${at === 'title' ? 'the title prompt' : 'PRESS A KEY'}: median ${median(v).toFixed(2)}% of a core (${v.map(x => x.toFixed(2)).join(', ')})`);
    }
    console.log(`  page: ${sizes.map(([n, s]) => `${n} ${s}`).join(' + ')} = ${sizes.reduce((t, [, s]) => t + s, 0)} bytes`);
});
