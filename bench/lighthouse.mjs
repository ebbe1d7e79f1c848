// Lighthouse's audit of a page of the site, as a phone gets it: Lighthouse 12's mobile preset (a mid-range
// phone's screen, its CPU 4x slower and a slow 4G network, simulated), cold (storage cleared), against the
// site served on 127.0.0.1 by web/serve.mjs and Debian's Chromium with software WebGL.
//   node bench/lighthouse.mjs [--site build-web/site] [--page tarot.html] [--runs N] [--json FILE]
// Prints the four category scores (performance, accessibility, best practices, SEO), the performance
// metrics and the main thread's long tasks, as the median run by performance of N (default 3) with
// every run's figures beside it, and the machine's load average. --json writes the median run's whole report.
// Lighthouse 12 is pinned in tests/web/package-lock.json (13 needs a newer Node than Debian's 20).
import {createRequire} from 'node:module';
import {writeFileSync} from 'node:fs';
import {loadavg} from 'node:os';
import {resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {launch} from '../tests/web/browser.mjs';
import {serve} from '../web/serve.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const i = argv.indexOf(name);
  return i >= 0 ? argv[i + 1] : fallback;
};
const site = resolve(option('--site', 'build-web/site'));
const page = option('--page', 'tarot.html');
const runs = Number(option('--runs', '3'));
const json = option('--json', '');

// Lighthouse lives with the browser tests' packages.
const from_tests = createRequire(new URL('../tests/web/package.json', import.meta.url));
const {default: lighthouse} = await import(pathToFileURL(from_tests.resolve('lighthouse')).href);

const server = await serve(site, '127.0.0.1', 0);
const url = `http://127.0.0.1:${server.address().port}/${page}`;
const browser = await launch();
const port = Number(new URL(browser.wsEndpoint()).port);

const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift',
                 'speed-index', 'max-potential-fid'];
const score = (lhr, c) => Math.round(lhr.categories[c].score * 100);

// Lighthouse times the page's tasks on this machine and scales them by its 4x: other work on the machine
// shows in the scores, so its load is printed beside them.
const load = () => loadavg().map((l) => l.toFixed(1)).join(' ');
const load_before = load();
const reports = [];
try {
  for (let i = 0; i < runs; i++) {
    const result = await lighthouse(url, {port, output: 'json', logLevel: 'error', onlyCategories: categories});
    if (!result?.lhr) throw new Error('Lighthouse returned no report');
    if (result.lhr.runtimeError) throw new Error(`Lighthouse: ${result.lhr.runtimeError.message}`);
    reports.push(result);
    console.log(`run ${i + 1}: ` + categories.map((c) => `${c} ${score(result.lhr, c)}`).join(', ') +
                `; total blocking time ${result.lhr.audits['total-blocking-time'].displayValue}`);
  }
} finally {
  await browser.close();
  server.close();
  server.closeAllConnections?.();
}

reports.sort((a, b) => a.lhr.categories.performance.score - b.lhr.categories.performance.score);
const {lhr, report} = reports[reports.length >> 1];
console.log(`\nLighthouse ${lhr.lighthouseVersion}, ${lhr.configSettings.formFactor}, ` +
            `${lhr.configSettings.throttlingMethod} throttling (CPU ${lhr.configSettings.throttling.cpuSlowdownMultiplier}x), ` +
            `${url}, median of ${runs} by performance; load average ${load_before} before, ${load()} after:`);
for (const c of categories) console.log(`  ${lhr.categories[c].title.padEnd(16)} ${score(lhr, c)}`);
for (const m of metrics) if (lhr.audits[m]) console.log(`  ${lhr.audits[m].title.padEnd(28)} ${lhr.audits[m].displayValue}`);
const tasks = lhr.audits['long-tasks']?.details?.items ?? [];
console.log(`  long main-thread tasks (${tasks.length}):` + (tasks.length ? '' : ' none'));
for (const t of tasks) console.log(`    ${t.duration.toFixed(0).padStart(5)} ms at ${t.startTime.toFixed(0)} ms  ${t.url}`);
for (const c of categories) {
  const failed = lhr.categories[c].auditRefs.filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null &&
                                                            lhr.audits[r.id].score < 0.9);
  if (failed.length) console.log(`  ${c} below 0.9: ` + failed.map((r) => `${r.id} ${lhr.audits[r.id].score}`).join(', '));
}
if (json) writeFileSync(json, report);
