// The page's figures: time to the first frame (median of cold loads), CPU
// idle at the menu, and the page's size.
//   node measure.mjs [loads] [idle seconds]     (MRV_PAGE_DIR names the page)
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { browserCpuMs, openPage, pageDir, rowText, waitFor } from './support.mjs';

const loads = Number(process.argv[2] || 10), idleSeconds = Number(process.argv[3] || 10);
const firsts = [];
for (let i = 0; i < loads; ++i) {
    const { browser, page } = await openPage();
    await waitFor(page, 'the first frame', f => f.rows > 0);
    firsts.push(await page.evaluate(() => Module.mrv.firstFrameAt));
    await browser.close();
}
firsts.sort((a, b) => a - b);
const { browser, page } = await openPage();
await waitFor(page, 'the title prompt', f => f.rows === 25 && rowText(f, 23).includes("Yer' Choice:"));
await page.keyboard.press('y');
await waitFor(page, 'the menu screen', f => f.rows === 50 && rowText(f, 50).includes('Information'));
await new Promise(r => setTimeout(r, 1000));
const before = browserCpuMs(browser), start = Date.now();
await new Promise(r => setTimeout(r, idleSeconds * 1000));
const idle = 100 * (browserCpuMs(browser) - before) / (Date.now() - start);
await browser.close();
const size = f => statSync(join(pageDir, f)).size;
console.log(`first frame: median ${firsts[Math.floor(firsts.length / 2)].toFixed(0)} ms of ${loads} cold loads ` +
            `(${firsts[0].toFixed(0)}-${firsts[firsts.length - 1].toFixed(0)})`);
console.log(`idle at the menu: ${idle.toFixed(2)}% of a core over ${idleSeconds} s (all of Chromium's processes)`);
console.log(`page: index.html ${size('index.html')} + mrv.js ${size('mrv.js')} bytes`);
