// gateway_table.js PAGE ANSWERS SCRIPTS...: what the gateway list shows in Chromium, once its script
// has asked for every gateway. PAGE is the page's markup, ANSWERS a JSON object from each gateway's
// name to its record, SCRIPTS the folders that the page's scripts come from. Prints one JSON object.
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const [page_file, answers_file, ...script_dirs] = process.argv.slice(2);
const answers = JSON.parse(fs.readFileSync(answers_file, 'utf8'));
const SETTLE_MILLISECONDS = 300;

function script(name) {
  const found = script_dirs.map((dir) => path.join(dir, name)).find((file) => fs.existsSync(file));
  return { contentType: 'text/javascript', body: fs.readFileSync(found) };
}

function answer(url) {
  if (url.pathname === '/page') {
    return { contentType: 'text/html', body: `<!doctype html><body>${fs.readFileSync(page_file)}` };
  }
  if (url.pathname.startsWith('/luci-static/quelmar/')) return script(path.basename(url.pathname));
  if (url.pathname.endsWith('/vpn_gateway_list')) {
    return { contentType: 'application/json', body: JSON.stringify(Object.keys(answers)) };
  }
  const name = decodeURIComponent(path.basename(url.pathname));
  if (url.pathname.includes('/vpn_gateway_info/') && answers[name]) {
    return { contentType: 'application/json', body: JSON.stringify(answers[name]) };
  }
  return { status: 404, body: '' };
}

// A row as "<disabled>|<active>|<remote>|<server>|<distance>|<map route>|<speed>|<status>|<age>|
// <actions>", a disabled button marked with a "-".
function describe() {
  const attribute = (cell, name) => cell.querySelector(`[${name}]`)?.getAttribute(name) ?? '';
  const rows = [...document.querySelectorAll('#gateways tr[id]')].map((row) => {
    const [, active, remote, server, distance, speed, status, actions] = row.cells;
    const route = distance.querySelector('a')?.search.replace('?route=', '') ?? '';
    const buttons = [...actions.querySelectorAll('button')].map((b) => (b.disabled ? '-' : '') + b.name);
    return [row.getAttribute('disabled'), attribute(active, 'active'), remote.textContent,
      server.textContent, distance.textContent, route, speed.textContent, attribute(status, 'status'),
      attribute(status, 'title'), buttons.join(' ')].join('|');
  });
  return {
    rows,
    is_noted: !document.getElementById('change_note').hidden,
    is_loading: !document.getElementById('gateway_spinner').hidden,
  };
}

(async () => {
  process.env.PATH = '/usr/bin:/bin';
  // Browsers live in different places: take the one that the shell finds.
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const browser = await chromium.launch({ executablePath, args: ['--disable-gpu'] });
  try {
    const page = await browser.newPage();
    const faults = [];
    page.on('pageerror', (error) => faults.push(error.message));
    await page.route('**/*', (route) => route.fulfill(answer(new URL(route.request().url()))));
    await page.goto('http://node.test/page');
    await page.waitForLoadState('networkidle');
    await page.waitForTimeout(SETTLE_MILLISECONDS);
    console.log(JSON.stringify({ ...(await page.evaluate(describe)), faults }));
  } finally {
    await browser.close();
  }
})();
