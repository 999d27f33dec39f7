// The page's text in Czech and in English. A message is a string, or a
// function of the numbers it tells.

const plural = (n, one, few, many) => (n === 1 ? one : n >= 2 && n <= 4 ? few : many);

export const MESSAGES = {
  cs: {
    title: 'tranko: čeština a slovenština mezi kódováními',
    lead: 'Převede staré texty (Kamenický, Latin 2, Windows-1250, Mac, TeX…) do UTF-8 nebo jiného kódování. Vše běží v tomto prohlížeči: žádný soubor nikam neodchází.',
    language: 'English',
    languageLabel: 'Switch to English',
    filesHeading: 'Soubory',
    choose: 'Vyberte soubory',
    drop: 'nebo je sem přetáhněte',
    pasteLabel: 'Nebo vložte text',
    pasteButton: 'Přidat vložený text',
    pastedName: (n) => `vlozeny-text-${n}.txt`,
    outputHeading: 'Výstup',
    outputPage: 'Kódování výstupu',
    upper: 'velká písmena',
    lower: 'malá písmena',
    ascii: 'bez diakritiky (ASCII)',
    noPreamble: 'nehledat definice TeXu na začátku',
    bom: 'značka pořadí bajtů (BOM) před UTF-8',
    resultsHeading: 'Výsledky',
    none: 'Zatím žádné soubory.',
    inputPage: 'Kódování souboru',
    guessed: (page) => `odhadnuto: ${page}`,
    notGuessed: (what) => `kódování se nepodařilo odhadnout (${what === 'mixed' ? 'části v různých kódováních' : 'příliš málo textu'}); vyberte ho`,
    pickPage: 'vyberte…',
    size: 'Velikost',
    converting: 'Převádím…',
    converted: 'Převedeno bez varování.',
    passed: (n) => `${n} ${plural(n, 'znak prošel', 'znaky prošly', 'znaků prošlo')} beze změny (nejsou v abecedě).`,
    collisions: (n) => `${n} z nich se ve výstupu ${plural(n, 'bude', 'budou', 'bude')} číst jako písmena.`,
    unconvertible: (n) => `${n} ${plural(n, 'znak', 'znaky', 'znaků')} výstupní kódování neumí; výsledek se nepřevede zpět.`,
    failed: (message) => `Převod selhal: ${message}`,
    preview: 'Náhled',
    download: 'Stáhnout',
    downloadAll: 'Stáhnout vše jako ZIP',
    remove: 'Odebrat',
    removeNamed: (name) => `Odebrat ${name}`,
    downloadNamed: (name) => `Stáhnout ${name}`,
    loadFailed: 'Převodník se nepodařilo načíst.',
    units: ['B', 'kB', 'MB', 'GB'],
  },
  en: {
    title: 'tranko: Czech and Slovak text between coding pages',
    lead: 'Converts old texts (Kamenický, Latin 2, Windows-1250, Mac, TeX…) to UTF-8 or another coding page. Everything runs in this browser: no file leaves your machine.',
    language: 'Česky',
    languageLabel: 'Přepnout do češtiny',
    filesHeading: 'Files',
    choose: 'Choose files',
    drop: 'or drop them here',
    pasteLabel: 'Or paste text',
    pasteButton: 'Add the pasted text',
    pastedName: (n) => `pasted-text-${n}.txt`,
    outputHeading: 'Output',
    outputPage: 'Output coding page',
    upper: 'upper case',
    lower: 'lower case',
    ascii: 'no accents (ASCII)',
    noPreamble: 'do not look for TeX definitions at the start',
    bom: 'byte order mark (BOM) before UTF-8',
    resultsHeading: 'Results',
    none: 'No files yet.',
    inputPage: 'Coding page of the file',
    guessed: (page) => `guessed: ${page}`,
    notGuessed: (what) => `the page could not be guessed (${what === 'mixed' ? 'parts in different pages' : 'too little text'}); choose it`,
    pickPage: 'choose…',
    size: 'Size',
    converting: 'Converting…',
    converted: 'Converted without warnings.',
    passed: (n) => `${n} character${n === 1 ? '' : 's'} passed through unchanged (not in the alphabet).`,
    collisions: (n) => `${n} of them will read as letters in the output.`,
    unconvertible: (n) => `${n} character${n === 1 ? '' : 's'} the output page cannot hold; the result does not convert back.`,
    failed: (message) => `The conversion failed: ${message}`,
    preview: 'Preview',
    download: 'Download',
    downloadAll: 'Download all as ZIP',
    remove: 'Remove',
    removeNamed: (name) => `Remove ${name}`,
    downloadNamed: (name) => `Download ${name}`,
    loadFailed: 'The converter could not be loaded.',
    units: ['B', 'kB', 'MB', 'GB'],
  },
};

// Czech for Czech and Slovak readers, English for everyone else.
export function browserLanguage(languages) {
  for (const tag of languages) {
    const base = tag.toLowerCase().split('-')[0];
    if (base === 'cs' || base === 'sk') return 'cs';
    if (base === 'en') return 'en';
  }
  return 'en';
}
