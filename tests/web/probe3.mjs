import { browserCpuByProcess, openPage, rowText, waitFor } from './support.mjs';
for (let round = 0; round < 2; ++round) for (const dir of process.argv.slice(2)) {
  const { browser, page } = await openPage({ dir });
  await waitFor(page, 'title', f => f.rows === 25 && rowText(f, 23).includes("Yer' Choice:"));
  await new Promise(r => setTimeout(r, 1000));
  const b = browserCpuByProcess(browser), t = Date.now();
  await new Promise(r => setTimeout(r, 8000));
  const a = browserCpuByProcess(browser), w = Date.now() - t;
  console.log(dir, Object.keys(a).map(k => `${k} ${(100 * (a[k] - (b[k] || 0)) / w).toFixed(2)}`).join(', '));
  await browser.close();
}
