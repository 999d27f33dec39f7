// The page: files in, each guessed and converted with the options chosen once
// for all, a preview and the warnings of each, and the results to download
// one by one or as a zip. The files are read in pieces and their results kept
// as Blobs of the converter's output pieces.
import { browserLanguage, MESSAGES } from './messages.js';
import { load } from './tranko-api.mjs';
import { crc32, zipBlob } from './zip.js';

const PAGES = [
  ['tex', '0 · TeX'],
  ['kam', '1 · Kamenický'],
  ['pc2', '2 · PC-Latin 2'],
  ['il2', '3 · ISO 8859-2'],
  ['koi8', '4 · KOI8-CS'],
  ['pc2alt', '5 · IBM 852'],
  ['cork', '6 · Cork'],
  ['cp1250', 'Windows-1250'],
  ['macce', 'Mac CE'],
  ['utf8', 'UTF-8'],
];
const PAGE_NAMES = new Map(PAGES);
const GUESS_SAMPLE = 1 << 16; // more than the 60000 bytes the guess reads
const PREVIEW_BYTES = 4096;
const PREVIEW_LINES = 12;

const $ = (selector, within = document) => within.querySelector(selector);
const items = []; // { id, name, blob, guess, page, result, element, run }
let tranko = null;
let language = 'en';
let nextId = 1;
let pasted = 0;

const text = (key, ...values) => {
  const message = MESSAGES[language][key];
  return typeof message === 'function' ? message(...values) : message;
};

function sizeText(bytes) {
  const units = text('units');
  let value = bytes;
  let unit = 0;
  while (value >= 1000 && unit < units.length - 1) {
    value /= 1000;
    ++unit;
  }
  const digits = unit === 0 || value >= 100 ? 0 : 1;
  return `${value.toLocaleString(language, { maximumFractionDigits: digits })} ${units[unit]}`;
}

function fillPages(select, withPrompt) {
  select.replaceChildren();
  if (withPrompt) select.append(new Option(text('pickPage'), ''));
  for (const [value, label] of PAGES) select.append(new Option(label, value));
}

// The fill text as --fill takes it: printable ASCII, at most 12 bytes.
const fillValid = (fill) => /^[ -~]{0,12}$/.test(fill);

// The options chosen, with verbose always on: the page names the characters
// behind each warning.
function options() {
  const chosen = { verbose: true };
  for (const box of document.querySelectorAll('.options input[type=checkbox][name]')) {
    chosen[box.name] = box.checked && !box.disabled;
  }
  if ($('#fill').checked) chosen.fill = $('#fill-text').value;
  if ($('#eol').value) chosen.eol = $('#eol').value;
  return chosen;
}

const outputPage = () => $('#output-page').value;

// The first lines of the output as text: UTF-8, TeX and LaTeX read as they are,
// the other pages through the converter back to UTF-8.
function previewOf(head, page) {
  const bytes = page === 'utf8' || page === 'tex' || page === 'latex' ? head : tranko.convert(head, page, 'utf8', { noPreamble: true }).bytes;
  const lines = new TextDecoder().decode(bytes).replace(/^\ufeff/, '').split(/\r\n|\r|\n/);
  // A cut line at the end is left out when whole ones come before it.
  if (head.length >= PREVIEW_BYTES && lines.length > 1) lines.pop();
  return lines.slice(0, PREVIEW_LINES).join('\n');
}

// Converts one item from its Blob, piece by piece; a newer run wins.
async function convert(item) {
  const run = ++item.run;
  item.result = null;
  item.error = null;
  render(item);
  if (!item.page) return;
  const to = outputPage();
  const chosen = options();
  if (chosen.fill !== undefined && !fillValid(chosen.fill)) {
    item.error = text('fillInvalid');
    render(item);
    return;
  }
  const converter = tranko.open(item.page, to, chosen);
  const pieces = [];
  let crc = 0;
  const take = (piece) => {
    pieces.push(piece);
    crc = crc32(piece, crc);
  };
  try {
    const reader = item.blob.stream().getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (run !== item.run) {
        reader.cancel();
        return;
      }
      if (done) break;
      converter.feed(value, take);
    }
    const status = converter.finish(take);
    const blob = new Blob(pieces, { type: 'application/octet-stream' });
    const head = new Uint8Array(await blob.slice(0, PREVIEW_BYTES).arrayBuffer());
    if (run !== item.run) return;
    item.result = {
      blob, crc, status, to, eol: chosen.eol ?? 'kept', counts: converter.counts(), problems: converter.problems(), preview: previewOf(head, to),
    };
  } catch (error) {
    if (run === item.run) item.error = error.message;
  } finally {
    converter.close();
  }
  if (run === item.run) render(item);
}

async function addFile(blob, name) {
  const sample = new Uint8Array(await blob.slice(0, GUESS_SAMPLE).arrayBuffer());
  // The guess sees whether it has the whole file.
  const guess = blob.size > GUESS_SAMPLE ? tranko.guess(sample) : tranko.guess(sample.subarray(0, blob.size));
  // As -i:auto does, ASCII is read as UTF-8.
  const page = guess === 'ascii' ? 'utf8' : PAGE_NAMES.has(guess) ? guess : '';
  const item = { id: nextId++, name, blob, guess, page, result: null, error: null, run: 0 };
  item.element = makeElement(item);
  items.push(item);
  $('#results').append(item.element);
  updateList();
  await convert(item);
}

function makeElement(item) {
  const element = $('#result').content.firstElementChild.cloneNode(true);
  const select = $('.page', element);
  select.id = `page-${item.id}`;
  $('.page-label', element).htmlFor = select.id;
  select.addEventListener('change', () => {
    item.page = select.value;
    convert(item);
  });
  $('.remove', element).addEventListener('click', () => {
    items.splice(items.indexOf(item), 1);
    ++item.run;
    if (item.url) URL.revokeObjectURL(item.url);
    element.remove();
    updateList();
    $('#files').focus();
  });
  return element;
}

// A character shown as itself, unless it is invisible or would change the
// text around it (a control, a format character, a space, a combining mark).
const visible = (codePoint) => codePoint !== null && !/[\p{C}\p{Z}\p{M}]/u.test(String.fromCodePoint(codePoint));

// One kind of problem: the characters that made it, and where the first is.
function problemItem({ kind, characters, more, line, column }) {
  const entry = document.createElement('li');
  entry.dataset.kind = kind;
  const heading = document.createElement('span');
  heading.textContent = `${text(`kind_${kind}`)}: `;
  entry.append(heading);
  characters.forEach(({ codePoint, code }, i) => {
    if (i > 0) entry.append(', ');
    const named = document.createElement('span');
    named.className = 'character';
    if (visible(codePoint)) {
      const glyph = document.createElement('b');
      glyph.textContent = String.fromCodePoint(codePoint);
      named.append(glyph, ' ');
    }
    const codeText = document.createElement('code');
    codeText.textContent = code;
    named.append(codeText);
    entry.append(named);
  });
  if (more) entry.append(', …');
  const where = document.createElement('span');
  where.className = 'where';
  where.textContent = `; ${text('firstAt', line, column)}`;
  entry.append(where);
  return entry;
}

// Shows an item's state; `data-state` tells tests (and styles) where it is.
function render(item) {
  const element = item.element;
  $('.name', element).textContent = item.name;
  $('.page-label', element).textContent = text('inputPage');
  const select = $('.page', element);
  fillPages(select, !item.page);
  select.value = item.page;
  const known = PAGE_NAMES.get(item.guess) ?? (item.guess === 'ascii' ? 'ASCII' : null);
  $('.guess', element).textContent = known ? text('guessed', known) : text('notGuessed', item.guess);
  $('.size', element).textContent = sizeText(item.blob.size);
  $('.remove', element).textContent = text('remove');
  $('.remove', element).setAttribute('aria-label', text('removeNamed', item.name));
  for (const node of element.querySelectorAll('[data-text]')) node.textContent = text(node.dataset.text);

  const status = $('.status', element);
  const preview = $('.preview', element);
  const download = $('.download', element);
  if (item.url) URL.revokeObjectURL(item.url);
  item.url = null;
  status.classList.toggle('warning', false);
  if (item.error) {
    element.dataset.state = 'failed';
    status.textContent = text('failed', item.error);
    status.classList.add('warning');
  } else if (!item.page) {
    element.dataset.state = 'waiting';
    status.textContent = '';
  } else if (!item.result) {
    element.dataset.state = 'converting';
    status.textContent = text('converting');
  } else {
    const { status: code, counts } = item.result;
    element.dataset.state = 'done';
    element.dataset.status = code;
    element.dataset.output = item.result.to;
    const lines = [];
    if (counts.nonAlphabet > 0) lines.push(text('passed', counts.nonAlphabet));
    if (counts.collisions > 0) lines.push(text('collisions', counts.collisions));
    if (counts.unconvertible > 0) lines.push(text('unconvertible', counts.unconvertible));
    if (counts.transliterated > 0) lines.push(text('transliterated', counts.transliterated));
    if (counts.filled > 0) lines.push(text('filled', counts.filled));
    status.textContent = lines.length ? lines.join(' ') : text('converted');
    element.dataset.eol = item.result.eol;
    status.classList.toggle('warning', code !== 0);
    item.url = URL.createObjectURL(item.result.blob);
  }
  $('.problems', element).replaceChildren(...(item.result ? item.result.problems.map(problemItem) : []));
  preview.textContent = item.result ? item.result.preview : '';
  $('details', element).hidden = !item.result;
  download.hidden = !item.result;
  download.textContent = text('download');
  download.setAttribute('aria-label', text('downloadNamed', item.name));
  download.download = item.name;
  if (item.url) download.href = item.url;
  else download.removeAttribute('href');
  updateList();
}

function updateList() {
  $('#none').hidden = items.length > 0;
  const ready = items.length > 0 && items.every((item) => item.result || !item.page);
  $('#download-all').hidden = !items.some((item) => item.result) || !ready;
}

// Names in the archive are unique: a repeated name gets a number.
function archiveNames(names) {
  const seen = new Set();
  return names.map((name) => {
    let unique = name;
    for (let n = 2; seen.has(unique); ++n) unique = name.replace(/(\.[^.]*)?$/, (ext) => `-${n}${ext}`);
    seen.add(unique);
    return unique;
  });
}

function downloadAll() {
  const done = items.filter((item) => item.result);
  const names = archiveNames(done.map((item) => item.name));
  const zip = zipBlob(done.map((item, i) => ({ name: names[i], blob: item.result.blob, crc: item.result.crc })));
  const link = document.createElement('a');
  link.href = URL.createObjectURL(zip);
  link.download = 'tranko.zip';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

function setLanguage(chosen) {
  language = chosen;
  document.documentElement.lang = chosen;
  document.title = text('title');
  for (const node of document.querySelectorAll('body > header [data-text], main [data-text]')) {
    node.textContent = text(node.dataset.text);
  }
  $('#fill-text').setAttribute('aria-label', text('fillText'));
  const switcher = $('#language');
  switcher.textContent = text('language');
  switcher.lang = chosen === 'cs' ? 'en' : 'cs';
  switcher.setAttribute('aria-label', text('languageLabel'));
  const select = $('#output-page');
  const page = select.value || 'utf8';
  fillPages(select, false);
  select.value = page;
  for (const item of items) render(item);
}

function optionsChanged() {
  const bom = $('.options input[name=bom]');
  bom.disabled = outputPage() !== 'utf8';
  const fillText = $('#fill-text');
  fillText.disabled = !$('#fill').checked;
  // A fill text the converter does not take is marked, and no result is
  // given (none would be what was asked for) until it is put right.
  const badFill = !fillText.disabled && !fillValid(fillText.value);
  fillText.setAttribute('aria-invalid', String(badFill));
  $('#fill-hint').classList.toggle('warning', badFill);
  for (const item of items) convert(item);
}

function addFiles(files) {
  for (const file of files) addFile(file, file.name);
}

function start() {
  $('#files').addEventListener('change', (event) => {
    addFiles(event.target.files);
    event.target.value = '';
  });
  const drop = $('#drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    addFiles(event.dataTransfer.files);
  });
  // A file dropped beside the zone is not opened in place of the page.
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => event.preventDefault());

  $('#add-paste').addEventListener('click', () => {
    const paste = $('#paste');
    if (!paste.value) return;
    addFile(new Blob([paste.value]), text('pastedName', ++pasted));
    paste.value = '';
  });
  $('#output-page').addEventListener('change', optionsChanged);
  for (const control of document.querySelectorAll('.options input[type=checkbox], #eol')) {
    control.addEventListener('change', optionsChanged);
  }
  $('#fill-text').addEventListener('input', () => {
    if ($('#fill').checked) optionsChanged();
  });
  $('#download-all').addEventListener('click', downloadAll);
  $('#language').addEventListener('click', () => {
    setLanguage(language === 'cs' ? 'en' : 'cs');
    try {
      localStorage.setItem('tranko-language', language);
    } catch {
      // A page without storage keeps the choice until it closes.
    }
  });
}

let stored = null;
try {
  stored = localStorage.getItem('tranko-language');
} catch {
  // No storage: the browser's language decides.
}
setLanguage(stored in MESSAGES ? stored : browserLanguage(navigator.languages ?? [navigator.language]));
$('#output-page').value = 'utf8';
optionsChanged();
document.body.dataset.ready = 'loading';
load().then(
  (loaded) => {
    tranko = loaded;
    start();
    document.body.dataset.ready = 'yes';
  },
  () => {
    $('#load-failed').hidden = false;
    document.body.dataset.ready = 'failed';
  },
);
