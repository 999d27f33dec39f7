// The page in Debian's Chromium, headless: two files in, their guessed pages
// and previews, another output page, one result and the zip downloaded and
// checked byte for byte, the languages, labels and a phone's width, no
// request beyond the local server, and no error in the console or against the
// Content-Security-Policy. Leaves a screenshot for the README.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = process.env.TRANKO_WEB_DIR || path.join(sourceDir, 'build/web');
const chromium = process.env.TRANKO_CHROMIUM || '/usr/bin/chromium';
const screenshot = path.join(sourceDir, 'docs/web-page.png');
const letters = ['archive/dopis.txt', 'archive/zapis.txt'].map((name) => path.join(sourceDir, 'examples', name));

const { load } = await import(pathToFileURL(path.join(webDir, 'tranko-api.mjs')).href);
const tranko = await load();

const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.mjs': 'text/javascript' };
const served = [];
let server;
let origin;
let browser;
let downloads;

before(async () => {
  server = createServer((request, response) => {
    served.push(request.url);
    const name = new URL(request.url, 'http://here').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(webDir, path.normalize(name));
    const type = TYPES[path.extname(file)];
    if (!file.startsWith(webDir) || !type || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': type }).end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  // The sandbox needs user namespaces that root is not given here.
  const args = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  downloads = mkdtempSync(path.join(tmpdir(), 'tranko-web-downloads-'));
});

after(async () => {
  await browser?.close();
  server?.close();
  if (downloads) rmSync(downloads, { recursive: true, force: true });
});

// A page whose browser prefers Czech, with every request it makes noted, and
// every error it meets: an exception, an error or warning in the console, a
// violation of its Content-Security-Policy (reported even when nothing is
// logged).
async function openPage(viewport = { width: 1000, height: 1000 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(navigator, 'languages', { get: () => ['cs-CZ', 'cs', 'en'] });
    // A language chosen on an earlier page is forgotten.
    localStorage.clear();
  });
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const errors = [];
  const note = (error) => errors.push(error.length > 300 ? `${error.slice(0, 300)}…` : error);
  page.on('pageerror', (error) => note(`exception: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') note(`console ${message.type()}: ${message.text()}`);
  });
  await page.exposeFunction('reportViolation', (text) => note(`CSP violation: ${text}`));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (event) =>
      window.reportViolation(`${event.effectiveDirective} refused ${event.blockedURI}`));
  });
  await page.goto(`${origin}/`);
  await page.waitForSelector('body[data-ready=yes]');
  return { page, requests, errors };
}

// The errors of a page so far, after a moment for late reports to arrive.
async function errorsOf({ page, errors }) {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  return [...errors];
}

// Waits until every result is converted to the output page, and reads them.
async function results(page, to) {
  await page.waitForFunction(
    (output, count) => {
      const done = document.querySelectorAll(`.result[data-state=done][data-output=${output}]`);
      return done.length === count && document.querySelectorAll('.result').length === count;
    },
    {},
    to,
    letters.length,
  );
  return page.$$eval('.result', (elements) => elements.map((element) => ({
    name: element.querySelector('.name').textContent,
    page: element.querySelector('.page').value,
    preview: element.querySelector('.preview').textContent,
    status: element.querySelector('.status').textContent,
  })));
}

async function downloaded(name) {
  const file = path.join(downloads, name);
  for (let waited = 0; waited < 10_000; waited += 50) {
    if (existsSync(file) && !readdirSync(downloads).some((entry) => entry.endsWith('.crdownload'))) {
      return new Uint8Array(readFileSync(file));
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${name} was not downloaded`);
}

const firstLines = (bytes) => new TextDecoder().decode(bytes).split('\n').slice(0, 12).join('\n');

test('two letters in, guessed, previewed, converted to another page, downloaded alone and as a zip; nothing leaves the machine', async () => {
  const opened = await openPage();
  const { page, requests } = opened;
  assert.equal(await page.$eval('html', (html) => html.lang), 'cs');
  await page.click('#language');
  assert.equal(await page.$eval('html', (html) => html.lang), 'en');
  assert.equal(await page.$eval('label[for=output-page]', (label) => label.textContent), 'Output coding page');

  const input = await page.$('#files');
  await input.uploadFile(...letters);
  const inputs = letters.map((file) => new Uint8Array(readFileSync(file)));
  const utf8 = await results(page, 'utf8');
  assert.deepEqual(utf8.map(({ name, page: from }) => [name, from]), [['dopis.txt', 'kam'], ['zapis.txt', 'cp1250']]);
  utf8.forEach(({ preview, status }, i) => {
    assert.equal(preview, firstLines(tranko.convert(inputs[i], utf8[i].page, 'utf8').bytes));
    assert.equal(status, 'Converted without warnings.');
  });
  await page.screenshot({ path: screenshot, fullPage: true });

  await page.select('#output-page', 'il2');
  const latin2 = await results(page, 'il2');
  const expected = inputs.map((bytes, i) => tranko.convert(bytes, utf8[i].page, 'il2').bytes);
  // The preview shows what the ISO 8859-2 output says.
  assert.equal(latin2[0].preview, utf8[0].preview);

  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('.result:first-child .download');
  assert.deepEqual(await downloaded('dopis.txt'), expected[0]);

  await page.click('#download-all');
  const zip = path.join(downloads, 'tranko.zip');
  await downloaded('tranko.zip');
  // Python's zipfile reads the archive and checks each CRC-32.
  const listing = JSON.parse(execFileSync('python3', ['-c', `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[i.filename, base64.b64encode(z.read(i)).decode()] for i in z.infolist()]))
`, zip]));
  assert.deepEqual(listing.map(([name]) => name), ['dopis.txt', 'zapis.txt']);
  listing.forEach(([, content], i) => assert.deepEqual(new Uint8Array(Buffer.from(content, 'base64')), expected[i]));

  // Nothing went wrong up to here; then the page's Content-Security-Policy
  // stops a connection of its own, and the test sees that it is reported.
  assert.deepEqual(await errorsOf(opened), []);
  assert.equal(await page.evaluate(() => fetch('/probe').then(() => 'sent', () => 'blocked')), 'blocked');
  assert.deepEqual(requests.filter((url) => !url.startsWith(`${origin}/`) && !/^(blob|data):/.test(url)), []);
  assert.ok(!served.includes('/probe'));
  assert.ok((await errorsOf(opened)).some((error) => /^CSP violation: connect-src refused .*\/probe$/.test(error)));
  await page.close();
});

test('pasted text and its warning with the characters and where, the fill and line-end controls, labels on every control, the keyboard, and a phone without sideways scrolling', async () => {
  const opened = await openPage({ width: 360, height: 740, isMobile: true, hasTouch: true });
  const { page } = opened;
  const pasted = 'Příliš žluťoučký kůň\núpěl ďábelské ódy za 5 € – nebo 6 €.';
  await page.type('#paste', pasted);
  await page.focus('#add-paste');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.result[data-state=done]');
  assert.equal(await page.$eval('.result .page', (select) => select.value), 'utf8');
  assert.equal(await page.$eval('.result .preview', (pre) => pre.textContent), pasted);
  // ISO 8859-2 has no euro sign: the result is marked and the warning counts it.
  await page.select('#output-page', 'il2');
  await page.waitForSelector('.result[data-state=done][data-output=il2]');
  const warning = await page.$eval('.result .status', (status) => [status.className, status.textContent]);
  assert.equal(await page.$eval('.result', (element) => element.dataset.status), '6');
  assert.match(warning[0], /warning/);
  assert.match(warning[1], /^3 /);
  // Under it the characters, each shown and by its code, and where the first
  // is: the euro sign on the second line, the 24th character.
  const problems = () => page.$$eval('.result .problems li', (entries) => entries.map((entry) => [
    entry.dataset.kind,
    [...entry.querySelectorAll('.character')].map((named) => named.textContent),
    entry.querySelector('.where').textContent,
  ]));
  assert.deepEqual(await problems(), [['unconvertible', ['€ U+20AC', '– U+2013'], '; poprvé na řádku 2, ve sloupci 24']]);

  // A fill text and CR LF line ends: the result is what the module writes
  // with the same options, and the warning names the filled characters.
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.click('#fill');
  await page.$eval('#fill-text', (input) => { input.value = ''; });
  await page.type('#fill-text', '<?>');
  await page.select('#eol', 'crlf');
  await page.waitForSelector('.result[data-state=done][data-eol=crlf]');
  assert.deepEqual(await problems(), [['filled', ['€ U+20AC', '– U+2013'], '; poprvé na řádku 2, ve sloupci 24']]);
  await page.click('.result .download');
  const written = tranko.convert(new TextEncoder().encode(pasted), 'utf8', 'il2', { fill: '<?>', eol: 'crlf' });
  assert.deepEqual(await downloaded('vlozeny-text-1.txt'), written.bytes);
  assert.match(new TextDecoder('iso-8859-2').decode(written.bytes), /kůň\r\núpěl .* 5 <\?> <\?> nebo 6 <\?>\.$/);
  // A fill text the converter does not take is marked, and gives no result
  // until it is put right.
  await page.type('#fill-text', 'š');
  assert.equal(await page.$eval('#fill-text', (input) => input.getAttribute('aria-invalid')), 'true');
  await page.waitForSelector('.result[data-state=failed]');
  assert.match(await page.$eval('.result .status', (status) => status.textContent), /nejvýš 12 znaků ASCII/);
  assert.ok(await page.$eval('.result .download', (link) => link.hidden));
  await page.keyboard.press('Backspace');
  await page.waitForSelector('.result[data-state=done][data-eol=crlf]');
  assert.equal(await page.$eval('#fill-text', (input) => input.getAttribute('aria-invalid')), 'false');

  const unlabelled = await page.$$eval('input, select, textarea, button, a.button', (controls) =>
    controls
      .filter((control) => !control.closest('[hidden]') && control.type !== 'hidden')
      .filter((control) => !(control.labels?.length || control.getAttribute('aria-label') || control.textContent.trim()))
      .map((control) => control.outerHTML));
  assert.deepEqual(unlabelled, []);

  // Tab goes through the file input, the text, the options and the result.
  const reached = new Set();
  for (let i = 0; i < 30; ++i) {
    await page.keyboard.press('Tab');
    reached.add(await page.evaluate(() => document.activeElement.id || document.activeElement.className || document.activeElement.name));
  }
  for (const id of ['files', 'paste', 'add-paste', 'output-page', 'upper', 'download button']) assert.ok(reached.has(id), `${id} not reached`);

  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
  assert.deepEqual(await errorsOf(opened), []);
  await page.close();
});

test('a 50 MB file converts in the page in a few seconds', async (t) => {
  const letter = readFileSync(letters[0]);
  const big = path.join(downloads, 'big.txt');
  writeFileSync(big, Buffer.concat(Array(Math.ceil(50e6 / letter.length)).fill(letter)).subarray(0, 50e6));
  const opened = await openPage();
  const { page } = opened;
  const input = await page.$('#files');
  const started = performance.now();
  await input.uploadFile(big);
  await page.waitForSelector('.result[data-state=done]', { timeout: 60_000 });
  const seconds = (performance.now() - started) / 1000;
  t.diagnostic(`50 MB from Kamenicky to UTF-8 in ${seconds.toFixed(2)} s`);
  assert.equal(await page.$eval('.result .page', (select) => select.value), 'kam');
  assert.equal(await page.$eval('.result', (element) => element.dataset.status), '0');
  // The goal is 2 seconds; the bound leaves room for a loaded machine.
  assert.ok(seconds < 10, `${seconds} s`);
  assert.deepEqual(await errorsOf(opened), []);
  await page.close();
});
