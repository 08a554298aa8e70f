// Browser tests of orvel-scene --html: the built tool writes pages, and
// Debian's Chromium, headless and driven through playwright-core, opens
// them from file:// addresses.
//
//   node page_test.cjs GROUP --tool PATH --modules NODE_MODULES [--chromium PATH]
//   node page_test.cjs screenshots --tool PATH --modules NODE_MODULES --out DIR
//
// GROUP is sample (the embedded sample scene), deep (a copied chain under a
// turned parent) or scale (10^5 nodes, and a larger scene drawn in part).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function parseArguments(words) {
  const options = { group: words[0], chromium: '/usr/bin/chromium' };
  for (let i = 1; i < words.length; i += 2) options[words[i].replace(/^--/, '')] = words[i + 1];
  return options;
}

const options = parseArguments(process.argv.slice(2));
const { chromium } = require(path.resolve(options.modules, 'playwright-core'));

const failures = [];
function check(what, condition, detail) {
  if (!condition) failures.push(what + (detail === undefined ? '' : `: ${JSON.stringify(detail)}`));
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvel-page-'));

// Runs the tool; its JSON report and the page it wrote.
function writePage(name, args) {
  const page = path.join(folder, name + '.html');
  const run = childProcess.spawnSync(path.resolve(options.tool), [...args, '--json', '--html', page],
    { encoding: 'utf8', maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`orvel-scene ${args.join(' ')} failed (${run.status}): ${run.stderr}`);
  return { page, report: JSON.parse(run.stdout), bytes: fs.statSync(page).size };
}

function writeScene(name, nodes) {
  const file = path.join(folder, name + '.json');
  fs.writeFileSync(file, JSON.stringify({ nodes }));
  return file;
}

// The flags the browser needs here: no sandbox for root, WebGL in software,
// and none of its own connections, which a closed network refuses.
async function launch() {
  if (!fs.existsSync(options.chromium)) throw new Error(`${options.chromium} is missing: run scripts/install-deps`);
  return chromium.launch({
    executablePath: options.chromium,
    args: ['--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
}

// Opens a page and waits for its first frame to be drawn, not only queued:
// the milliseconds from the start of loading to then, the console errors
// and the requests it made other than for its own file.
async function open(browser, file) {
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  const seen = { errors: [], requests: [] };
  page.on('console', (message) => { if (message.type() === 'error') seen.errors.push(message.text()); });
  page.on('pageerror', (error) => seen.errors.push(error.message));
  const address = 'file://' + file;
  page.on('request', (request) => { if (request.url() !== address) seen.requests.push(request.url()); });
  const start = Date.now();
  await page.goto(address, { waitUntil: 'commit' });
  await page.waitForFunction(() => document.body && document.body.dataset.ready === 'true', null,
    { timeout: 120000, polling: 50 });
  await page.evaluate(() => window.orvelScene.finishFrame());
  return { page, seen, milliseconds: Date.now() - start };
}

const view = (page) => page.evaluate(() => window.orvelScene.view());
const pixels = (page) => page.evaluate(() => window.orvelScene.pixels());

async function loadsCleanly(label, opened) {
  check(`${label}: no console error`, opened.seen.errors.length === 0, opened.seen.errors);
  check(`${label}: no request beyond the file`, opened.seen.requests.length === 0, opened.seen.requests);
  const drawn = await pixels(opened.page);
  check(`${label}: the canvas is not blank`, drawn.painted > drawn.width * drawn.height / 50, drawn);
}

async function beforeDiffersFromAfter(label, page, step) {
  await page.evaluate((k) => window.orvelScene.choose(k, 'after'), step);
  const after = await pixels(page);
  await page.keyboard.press('b');
  check(`${label}: B shows the step before`, (await view(page)).side === 'before', await view(page));
  const before = await pixels(page);
  check(`${label}: step ${step} before and after differ`, before.digest !== after.digest, { before, after });
  await page.keyboard.press('b');
}

// "(1 0 0 | -0 -1 -0 | 0 0 1)" or "(0, -0.75, 1)": the numbers, as floats.
function numbersOf(text) {
  return text.replace(/[()|,]/g, ' ').trim().split(/\s+/).map((word) => Math.fround(Number(word)));
}

// Clicks where the page projects the node's box; its panel must name it
// and, after the step, show the transform the JSON report gives for it.
async function clickSelects(label, page, name, step, expected) {
  const at = await page.evaluate((node) => window.orvelScene.screenPointOf(node), name);
  check(`${label}: ${name} can be seen`, at !== null);
  if (at === null) return;
  await page.mouse.move(at.x, at.y);
  await page.waitForFunction((node) => document.getElementById('tooltip').textContent === node &&
    !document.getElementById('tooltip').hidden, name, { timeout: 10000 }).catch(() => {});
  check(`${label}: hovering names ${name}`, await page.evaluate(() => document.getElementById('tooltip').textContent) === name);
  await page.mouse.click(at.x, at.y);
  const panel = await page.evaluate(() => {
    const cell = (field, column) => {
      const found = document.querySelector(`#node tr[data-field="${field}"] td[data-column="${column}"]`);
      return found ? found.textContent : null;
    };
    const copyOf = document.querySelector('#node .copy-of');
    return {
      name: (document.querySelector('#node .node-name') || {}).textContent,
      copyOf: copyOf ? copyOf.textContent : null,
      m: cell('transform.m', 'after'), t: cell('transform.t', 'after'), s: cell('transform.s', 'after'),
    };
  });
  check(`${label}: clicking selects ${name}`, panel.name === name, panel);
  if (expected.copyOf) check(`${label}: ${name}'s panel names its source`, panel.copyOf === `copy of ${expected.copyOf}`, panel);
  for (const field of ['m', 't']) {
    const json = expected[field];
    if (!json || panel[field] === null) {
      check(`${label}: ${name}'s transform.${field} is in the report and the panel`, false, { json, panel });
      continue;
    }
    const shown = numbersOf(panel[field]);
    const same = shown.length === json.length && shown.every((v, i) => Object.is(v, Math.fround(json[i])));
    check(`${label}: ${name}'s transform.${field} after step ${step} is the report's`, same, { shown: panel[field], json });
  }
}

// The change records of a node in a step of the report, by field.
function changesOf(report, step, node) {
  const fields = {};
  for (const change of report.steps[step - 1].changes) {
    if (change.node === node) fields[change.field.replace('transform.', '')] = change.after;
  }
  return fields;
}

async function arrowKeys(label, page, stepCount) {
  const steps = [];
  for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'ArrowDown']) {
    await page.keyboard.press(key);
    steps.push((await view(page)).step);
  }
  check(`${label}: the arrow keys move between steps`, JSON.stringify(steps) ===
    JSON.stringify([stepCount - 1, stepCount - 2, stepCount - 1, stepCount - 2, stepCount - 1, stepCount]), steps);
}

async function sample(browser) {
  const { page: file, report } = writePage('sample', []);
  const opened = await open(browser, file);
  const { page } = opened;
  await loadsCleanly('sample', opened);
  const stepCount = report.steps.length;
  check('sample: opens on the last step, after', JSON.stringify(await view(page)) ===
    JSON.stringify({ step: stepCount, side: 'after', state: stepCount }), await view(page));
  const listed = await page.$$eval('#steps li', (items) => items.map((item) => item.textContent));
  check('sample: the steps are listed with their results', listed.length === stepCount &&
    report.steps.every((step, i) => listed[i].includes(step.step) && listed[i].includes(`result ${step.result}`)), listed);
  await arrowKeys('sample', page, stepCount);
  const twinflip = report.steps.find((step) => step.module === 'twinflip' && step.copies.length);
  await beforeDiffersFromAfter('sample', page, twinflip.index);
  const copy = twinflip.changes.find((change) => change.copyOf);
  await page.evaluate((k) => window.orvelScene.choose(k, 'after'), twinflip.index);
  await clickSelects('sample', page, copy.node, twinflip.index,
    { copyOf: copy.copyOf, ...changesOf(report, twinflip.index, copy.node) });
  await page.close();
}

// A chain of 40 nodes under a turned parent, copied whole by a mirror: the
// copy and its deepest node are picked in the page. The boxes lie to one
// side of their origins, so that a copy does not cover its source.
async function deep(browser) {
  const depth = 40;
  const nodes = { base: { children: ['c0'], transform: { m: [0, -1, 0, 1, 0, 0, 0, 0, 1], t: [2, 1, 0] } } };
  for (let i = 0; i < depth; ++i) {
    nodes[`c${i}`] = { transform: { t: [0.3, 0, 1.2] }, box: [0.1, -0.4, -0.4, 0.9, 0.4, 0.4] };
    if (i + 1 < depth) nodes[`c${i}`].children = [`c${i + 1}`];
  }
  const scene = writeScene('deep', nodes);
  const { page: file, report } = writePage('deep', [scene, 'twinflip', 'SXAX', 'keep=0', 'c0']);
  const tree = report.steps[0].copies[0].tree;
  check('deep: the whole chain is copied', tree[tree.length - 1].depth === depth - 1, tree);
  const opened = await open(browser, file);
  const { page } = opened;
  await loadsCleanly('deep', opened);
  await beforeDiffersFromAfter('deep', page, 1);
  // The report lists what the mirror changed; the rest is the source's.
  await clickSelects('deep', page, "c0'", 1, { copyOf: 'c0', t: [0.3, 0, 1.2], ...changesOf(report, 1, "c0'") });
  // The deepest copy's transform is its source's, which the scene file gives.
  await clickSelects('deep', page, `c${depth - 1}'`, 1, { copyOf: `c${depth - 1}`, m: [1, 0, 0, 0, 1, 0, 0, 0, 1], t: [0.3, 0, 1.2] });
  await page.close();
}

function flatScene(name, count) {
  const nodes = {};
  for (let i = 0; i < count; ++i) nodes[`n${i}`] = { transform: { t: [i % 300, Math.floor(i / 300), 0] } };
  return writeScene(name, nodes);
}

async function scale(browser) {
  const count = 100000;
  const steps = [`pinmark HMEM n${count - 1}`, `pinmark HLPA n${count / 2}`, `twinflip SXAY n${count / 2}`];
  const sampleBytes = writePage('sample', []).bytes;
  const big = writePage('flat', [flatScene('flat', count), ...steps]);
  const perNode = (big.bytes - sampleBytes) / count;
  console.log(`page: sample ${sampleBytes} bytes, ${count} nodes ${big.bytes} bytes, ${perNode.toFixed(1)} bytes a node more`);
  check('scale: at most 300 bytes a node', perNode <= 300, perNode);
  const opened = await open(browser, big.page);
  console.log(`page: ${count} nodes drawn ${opened.milliseconds} ms after loading started`);
  check(`scale: ${count} nodes drawn within 10 s`, opened.milliseconds <= 10000, opened.milliseconds);
  await loadsCleanly('scale', opened);
  check('scale: every node is drawn', await opened.page.evaluate(() => window.orvelScene.leftOut) === 0);
  await opened.page.close();

  // A larger scene draws the nodes the steps touched and says how many it leaves out.
  const larger = writePage('larger', [flatScene('larger', count + 500), ...steps.map((s) => s.replace(`n${count - 1}`, `n${count + 499}`))]);
  const part = await open(browser, larger.page);
  await loadsCleanly('larger', part);
  const { nodes, leftOut } = await part.page.evaluate(() => ({ nodes: window.orvelScene.nodes, leftOut: window.orvelScene.leftOut }));
  check('larger: every node is either drawn or counted as left out', nodes + leftOut === count + 501, { nodes, leftOut });
  check('larger: most nodes are left out', nodes < 100, nodes);
  const note = await part.page.evaluate(() => document.getElementById('notes').textContent);
  check('larger: the page says how many nodes it leaves out', note.includes(`${leftOut} of ${count + 501} nodes left out`), note);
  await part.page.close();
}

// The pictures in docs/: the sample's mirror step, after and before.
async function screenshots(browser) {
  const { page: file, report } = writePage('sample', []);
  const { page } = await open(browser, file);
  const twinflip = report.steps.find((step) => step.module === 'twinflip' && step.copies.length);
  await page.evaluate((k) => window.orvelScene.choose(k, 'after'), twinflip.index);
  const copy = twinflip.changes.find((change) => change.copyOf).node;
  const at = await page.evaluate((node) => window.orvelScene.screenPointOf(node), copy);
  await page.mouse.click(at.x, at.y);
  await page.mouse.move(at.x, at.y);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(options.out, 'orvel-scene-page.png') });
  await page.keyboard.press('b');
  await page.screenshot({ path: path.join(options.out, 'orvel-scene-page-before.png') });
  await page.close();
}

const GROUPS = { sample, deep, scale, screenshots };

(async () => {
  const group = GROUPS[options.group];
  if (!group) throw new Error(`unknown group ${options.group}`);
  const browser = await launch();
  try {
    await group(browser);
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
  for (const failure of failures) console.log('FAIL ' + failure);
  console.log(`page ${options.group}: ${failures.length} failures`);
  process.exit(failures.length ? 1 : 0);
})().catch((error) => {
  console.log('FAIL ' + (error.stack || error));
  process.exit(1);
});
