import puppeteer from 'puppeteer-core';
import { browserCpuByProcess } from './support.mjs';
const variants = {
  canvas: `const c = document.getElementById('c').getContext('2d'); let on = false; setInterval(() => { on = !on; c.fillStyle = on ? '#aaa' : '#000'; c.fillRect(100, 100, 18, 4); }, 114);`,
  desync: `const c = document.getElementById('c').getContext('2d', { desynchronized: true }); let on = false; setInterval(() => { on = !on; c.fillStyle = on ? '#aaa' : '#000'; c.fillRect(100, 100, 18, 4); }, 114);`,
  raf: `const c = document.getElementById('c').getContext('2d'); let on = false; setInterval(() => requestAnimationFrame(() => { on = !on; c.fillStyle = on ? '#aaa' : '#000'; c.fillRect(100, 100, 18, 4); }), 114);`,
};
for (const [name, js] of Object.entries(variants)) {
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await page.setContent(`<style>@keyframes b { 0% { opacity: 1 } 50% { opacity: 0 } } body{margin:0;background:#000}</style><canvas id=c width=1440 height=800 style="width:1024px;height:768px"></canvas><div id=d style="position:absolute;left:100px;top:100px;width:9px;height:2px;background:#aaa"></div><script>${js}</script>`);
  await new Promise(r => setTimeout(r, 1000));
  const b = browserCpuByProcess(browser), t = Date.now();
  await new Promise(r => setTimeout(r, 6000));
  const a = browserCpuByProcess(browser), w = Date.now() - t;
  console.log(name, Object.keys(a).map(k => `${k} ${(100 * (a[k] - (b[k] || 0)) / w).toFixed(2)}`).join(', '));
  await browser.close();
}
