// walk_through.js ADDRESS PASSWORD: what a new operator does with the lab's node, in Chromium.
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const [address, password] = process.argv.slice(2);
const PATIENCE_MILLISECONDS = 120000;
const HOSTILE = '<img/src=x/onerror=alert(1)>';
const FIRST = '#gw_openvpn_192_168_0_246_1600_udp';
const SECOND = '#gw_openvpn_192_168_0_247_1600_udp';

function lab(args, input = '') {
  const script = path.join(__dirname, '../../scripts/lab');
  return execFileSync(script, args, { input, encoding: 'utf8' }).trim();
}
const onNode = (...command) => lab(['exec', ...command]);
const appendOnNode = (file, text) => lab(['exec', 'tee', '-a', file], `${text}\n`);
const awaitOnNode = (condition) =>
  onNode('timeout', '120', 'sh', '-c', `until ${condition}; do usleep 50000; done`);

function learnMesh() {
  awaitOnNode('qm-function get_olsr_neighbours | grep -q 0.247 && grep -q 0.247 /var/run/services_olsr');
  lab(['tick']);
  onNode('qm-function', 'update_olsr_services');
}

const see = (page, text) => page.getByText(text).first().waitFor();
const iconOf = (locator) => locator.evaluate((node) => getComputedStyle(node).backgroundImage);

async function follow(page, target) {
  await Promise.all([page.waitForEvent('load'), target.click()]);
}
const press = (page, name) => follow(page, page.getByRole('button', { name, exact: true }));
const open = (page, name) => follow(page, page.locator('header').getByRole('link', { name, exact: true }));

async function downloaded(page, target) {
  const [download] = await Promise.all([page.waitForEvent('download'), target.click()]);
  return { name: download.suggestedFilename(), content: fs.readFileSync(await download.path()) };
}

/// How much of the map its cell shows, beside how large the map is and where the cell starts.
const mapInView = (page) => page.locator('#neighbor_section iframe').evaluate((frame) => {
  const cell = frame.parentElement.getBoundingClientRect();
  const shown = Math.min(cell.width, frame.offsetWidth);
  return { shown, width: frame.offsetWidth, height: frame.offsetHeight, left: cell.left };
});

async function readStatus(page) {
  learnMesh();
  await page.goto(address);
  await page.locator('#neighbor_section').getByRole('link', { name: '192.168.1.5' }).waitFor();
  // olsrd2 gives the neighbour a line for each address family: it is still one neighbour.
  const olsr2Neighbours = page.locator('#neighbor_olsr2_section tr:has(td)');
  await olsr2Neighbours.first().waitFor();
  assert.equal(await olsr2Neighbours.count(), 1);
  await page.locator('#network_table_lan').getByText('172.16.0.1').waitFor();
  await page.locator('#status_rows img').first().waitFor({ state: 'detached' });
  assert.doesNotMatch(await page.innerText('#status_rows'), /No response/);

  const wide = page.viewportSize();
  let map = await mapInView(page);
  assert(map.shown >= 500 && map.height >= 450, JSON.stringify(map));
  await page.setViewportSize({ width: 390, height: wide.height });
  map = await mapInView(page);
  assert(map.width >= 500 && map.height >= 450 && map.left < 390, JSON.stringify(map));
  await page.setViewportSize(wide);
}

async function logIn(page) {
  await open(page, 'Network');
  await page.getByLabel('Password').fill('wrong');
  await press(page, 'Login');
  await see(page, 'Invalid username or password');
  await page.getByLabel('Password').fill(password);
  await press(page, 'Login');
}

async function setNodeId(page) {
  await page.fill('[name=new_quelmar_id]', '2.50');
  await press(page, 'use');
  await see(page, 'changed successfully');
  await see(page, '192.168.2.50 / 255.255.0.0');
  learnMesh();
}

async function enableModule(page) {
  await open(page, 'Modules');
  await page.locator('#free_space[title*="%"]').waitFor();
  assert.equal(await iconOf(page.locator('.quelmar-bool').first()), 'none');
  await page.check('[name=qm-openvpn_enabled]');
  await press(page, 'Save');
  assert(await page.isChecked('[name=qm-openvpn_enabled]'));
}

async function getCertificate(page) {
  await open(page, 'Certificate');
  await page.getByLabel('Full Member Name').fill('Erika Muster');
  await page.getByLabel('Member Email Address').fill('erika@example.org');
  await press(page, 'generate');
  await see(page, '2.50.aps.mesh.test');

  const [authority] = await Promise.all([
    page.waitForEvent('popup'),
    page.getByRole('button', { name: 'Upload your request' }).click(),
  ]);
  await see(authority, 'your request has been received');
  await authority.close();

  const request = await downloaded(page, page.getByRole('link', { name: 'Download the CSR file' }));
  assert.match(request.name, /^AP2\.50_user_[\d-]{10}\.csr$/);
  const buffer = Buffer.from(lab(['sign'], request.content));
  await page.setInputFiles('[name=opensslfile]', { name: 'node.crt', mimeType: 'text/plain', buffer });
  await press(page, 'upload');
}

async function seeTunnel(page) {
  await see(page, 'Tunnel inactive');
  lab(['tick']);
  await see(page, 'Tunnel active');
  await press(page, 'restart VPN Tunnel');
  await see(page, 'Tunnel active');
  await open(page, 'Connection Log');
  assert.match(await page.inputValue('textarea'), /192\.168\.0\.246/);
}

async function arrangeGateways(page) {
  const row = (position) => page.locator('#gateways tr').nth(position);
  const act = (id, title) => follow(page, page.locator(id).getByTitle(title, { exact: true }));
  appendOnNode('/etc/topology/hostile',
    `service 192.168.1.5 openvpn://192.168.1.7:1601|udp|gw public_host:${HOSTILE} upload:<b>`);
  awaitOnNode('grep -q onerror /var/run/services_olsr');
  onNode('qm-function', 'update_olsr_services');
  appendOnNode('/tmp/qm-services-volatile.d/traceroute_gw_cache',
    '192.168.1.7 10.1.0.1,192.168.0.9,192.168.21.5,192.168.10.6');

  await open(page, 'Gateways');
  await page.locator(`${FIRST} [active=y]`).waitFor();
  await page.locator(`${FIRST} [status=y]`).waitFor();
  assert.match(await iconOf(page.locator(`${FIRST} [status=y]`)), /emblem-default\.png/);
  assert.match(await iconOf(page.locator(`${FIRST} [name=move_service_up]`)), /gtk-go-up\.png/);
  await row(3).getByText(HOSTILE).waitFor();
  assert.match(await row(3).innerText(), /192\.168\.1\.7:1601/);
  assert.match(await row(3).getByRole('link').getAttribute('href'),
    /route=192\.168\.2\.50,192\.168\.1\.5,192\.168\.10\.6$/);
  assert(await page.locator(`${FIRST} [name=delete_service]`).isDisabled());

  await act(SECOND, 'move to top and connect immediately');
  await row(1).getByText('192.168.0.247').waitFor();
  await act(SECOND, 'reset offset');
  await row(1).getByText('192.168.0.246').waitFor();
  await act(SECOND, 'disable');
  await page.locator(`${SECOND}[disabled=y]`).waitFor();
  await act(SECOND, 'enable');

  await page.getByLabel('Add Gateway manually').fill('192.168.77.1');
  await press(page, 'Add');
  const added = '#gw_openvpn_192_168_77_1_1600_udp';
  await page.locator(added).getByText('unreachable').waitFor();
  await act(added, 'delete');
  await page.locator(FIRST).waitFor();
  assert.equal(await page.locator(added).count(), 0);

  // Bytes that are no UTF-8 reach the page as U+FFFD, so the script can read the gateway's record.
  lab(['exec', 'tee', '-a', '/etc/topology/hostile'], Buffer.concat([
    Buffer.from('service 192.168.1.5 openvpn://192.168.1.8:1600|udp|gw public_host:bad'),
    Buffer.from([0x9b, 0xc0, 0x9b, 0xff]), Buffer.from('.example download:7\n')]));
  awaitOnNode('grep -q 192.168.1.8 /var/run/services_olsr');
  onNode('qm-function', 'update_olsr_services');
  await open(page, 'Gateways');
  const stray = page.locator('#gw_openvpn_192_168_1_8_1600_udp');
  await stray.getByText('? kbps / 7 kbps').waitFor();
  assert.match(await stray.innerText(), /192\.168\.1\.8\s+bad\uFFFD{4}\s/);
}

async function mapPorts(page) {
  const form = page.locator('#forwardings_qm_vpn');
  const targets = () => onNode('iptables', '-t', 'nat', '-S').match(/172\.16\.0\.\d+(?=:22)/g) ?? [];
  await open(page, 'Port-Mapping');
  await see(page, 'Based on your Certificate (2.50.aps.mesh.test)');
  for (const target of ['172.16.0.2', '172.16.0.3']) {
    await form.getByLabel('Target-Address').fill(target);
    await form.getByLabel('Target-Port').fill('22');
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
  }
  assert(targets().includes('172.16.0.2'));
  const remove = form.getByTitle('Del').first();
  // Its caption, the section's name, shows: no rule of an icon button hides it.
  const caption = await remove.evaluate((button) => getComputedStyle(button).color);
  assert.notEqual(caption, 'rgba(0, 0, 0, 0)');
  await follow(page, remove);
  assert.deepEqual([...new Set(targets())], ['172.16.0.3']);
}

async function changeSettings(page) {
  await open(page, 'Settings');
  await page.getByLabel('Sort order').selectOption('hop');
  await page.getByLabel('NTP').uncheck();
  await press(page, 'Save');
  assert.equal(onNode('uci', 'get', 'qm-core.settings.use_olsrd_ntp'), '0');
  await open(page, 'Gateways');
  await page.locator(FIRST).getByRole('link', { name: '1.00' }).waitFor();
}

async function reinstallModule(page) {
  await open(page, 'Modules');
  for (const [action, outcome] of [['remove', 'install'], ['install', 'remove']]) {
    await follow(page, page.locator(`a[href*="?${action}=qm-olsr2&"]`));
    await see(page, 'modules in background');
    awaitOnNode('! ps | grep -q "[r]edirect_to_opkg"');
    await page.reload();
    await page.locator(`a[href*="?${outcome}=qm-olsr2&"]`).waitFor();
  }
  assert.match(await page.inputValue('textarea'), /qm-olsr2/);
}

// Each program that a page starts notes its environment and that of every process of ours above
// it. The framework's process, the web server's CGI program, holds the whole request in its
// environment on the router too: that one is noted apart, and the walk ends there.
const SPY = `{
  echo "== $$ $0"
  env
  pid=$PPID
  while [ "$pid" -gt 1 ]; do
    command=$(tr '\\0' ' ' </proc/$pid/cmdline)
    echo "== $pid $command"
    case $command in
      *' /www/cgi-bin/luci'*) tr '\\0' '\\n' </proc/$pid/environ >>/tmp/framework && break ;;
    esac
    tr '\\0' '\\n' </proc/$pid/environ
    pid=$(sed -n 's/^PPid:\\t//p' /proc/$pid/status)
  done
} >>/tmp/spied 2>/dev/null
exec "$REAL" "$@"`;
const SPIED = {
  '/usr/sbin/uptime': '/usr/bin/uptime',
  '/usr/sbin/opkg': '/bin/opkg',
  '/usr/sbin/qm-function': '/usr/bin/qm-function',
};

async function spyOnPrograms() {
  for (const [spy, real] of Object.entries(SPIED)) {
    lab(['exec', 'sh', '-c', `cat >${spy}; chmod 755 ${spy}`], `#!/bin/sh\nREAL=${real}\n${SPY}`);
  }
}

// Neither the package work that an action link has left running, nor what the pages start after
// an action whose address holds the token, learns the login: neither from its own environment nor
// from a process of ours above it.
async function keepTheLoginFromPrograms(page) {
  await open(page, 'Certificate');
  await press(page, 'restart VPN Tunnel');
  const token = new URL(page.url()).searchParams.get('token');
  assert.match(token, /^[0-9a-f]{32}$/);
  await see(page, 'Tunnel active');
  await open(page, 'Status');
  await page.locator('#uptime_section').getByText(/load average/).waitFor();
  onNode('rm', ...Object.keys(SPIED));

  const spied = onNode('cat', '/tmp/spied');
  const cookie = (await page.context().cookies()).find(({ name }) => name === 'sysauth');
  // The page programs started with the login and its token, from the framework.
  const framework = onNode('cat', '/tmp/framework');
  assert.match(framework, new RegExp(`^HTTP_COOKIE=.*sysauth=${cookie.value}`, 'm'));
  assert.match(framework, new RegExp(`^(QUERY_STRING|HTTP_REFERER)=.*token=${token}`, 'm'));
  for (const secret of [token, cookie.value]) {
    const betrayed = spied.split('\n').filter((line) => line.includes(secret));
    assert.deepEqual(betrayed, []);
  }
  assert.match(spied, /HTTP_REFERER=\S+\/zertifikat\?restartvpn=true\n/);
  assert.match(spied, /== \d+ \/usr\/lib\/quelmar\/qm-web status_overview/);
  assert.match(spied, /== \d+ \/usr\/bin\/lua \/www\/cgi-bin\/luci/);
  assert.match(spied, /== \d+ \S*qm-function redirect_to_opkg_quelmar_logfile/);
}

async function downloadReport(page) {
  await open(page, 'Report');
  await see(page, 'No report available');
  await press(page, 'Generate');
  lab(['tick']);
  await open(page, 'Report');
  const report = await downloaded(page, page.getByRole('button', { name: 'Download' }));
  assert.match(report.name, /^AP-report-AP-2-50-.*\.tar\.gz$/);
  assert.match(execFileSync('tar', ['-tz'], { input: report.content, encoding: 'utf8' }), /report\//);
}

async function joinNetwork(page) {
  const ssid = `${HOSTILE} qmx`;
  appendOnNode('/etc/radios.conf', `cell wlan0 02:00:00:00:03:09 6 -70 none ${ssid}`);
  await page.goto(`${address}cgi-bin/luci/quelmar/basis/network/radio0`);
  await press(page, ssid);
  await see(page, `(SSID): ${ssid}`);
  await open(page, 'Status');
  await page.locator('#wireless_section').getByText(ssid).waitFor();
}

async function logOut(page) {
  await open(page, 'Logout');
  await open(page, 'Certificate');
  await see(page, 'Authorization Required');
}

async function walk(browser) {
  const faults = [];
  const context = await browser.newContext({ locale: 'en-US' });
  context.setDefaultTimeout(PATIENCE_MILLISECONDS);
  await context.route(/^https:/, (route) => route.fulfill({ body: 'The map' }));
  const page = await context.newPage();
  page.on('pageerror', (error) => faults.push(error.stack));
  page.on('dialog', (dialog) => {
    faults.push('A hostile script ran.');
    dialog.dismiss();
  });
  page.on('response', (response) => {
    const isLogin = response.status() === 403 && response.request().isNavigationRequest();
    if (response.status() >= 400 && !isLogin) faults.push(`${response.status()} ${response.url()}`);
  });

  for (const step of [readStatus, logIn, setNodeId, enableModule, getCertificate, seeTunnel,
    arrangeGateways, mapPorts, changeSettings, spyOnPrograms, reinstallModule, keepTheLoginFromPrograms,
    downloadReport, joinNetwork, logOut]) {
    console.log(step.name);
    await step(page).catch(async (error) => {
      console.error(await page.innerText('body'));
      throw error;
    });
    assert.deepEqual(faults, []);
  }
}

(async () => {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const browser = await chromium.launch({ executablePath, args: ['--disable-gpu', '--disable-quic'] });
  await walk(browser).finally(() => browser.close());
})();
