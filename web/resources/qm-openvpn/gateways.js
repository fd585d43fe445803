// Fills the gateway list. Anyone in the mesh can announce a gateway, so what the node tells of one
// is only ever set as text.
import { fetchJson } from './requests.js';

const table = document.getElementById('gateways');
const page = table.dataset;
const rows = new Map();
let bestRow = null;
let currentRow = null;

function element(tag, attributes, ...children) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value);
  made.append(...children);
  return made;
}

function fill(pattern, ...values) {
  return pattern.replace(/%[sd]/g, () => values.shift());
}

function button(action, gateway) {
  const original = document.getElementById('row_actions').content.querySelector(`[name=${action}]`);
  return Object.assign(original.cloneNode(), { value: gateway.id });
}

const isReachable = (gateway) => gateway.distance !== undefined;
const hasPassed = (gateway) => /^(1|yes|y|on|true)$/i.test(gateway.status ?? '');

/** The map knows a node by its main address, and knows neither tunnels nor the servers' network. */
function mapHops(traceroute = '') {
  return traceroute
    .split(',')
    .filter((hop) => hop && !/^(10|192\.168\.0)\./.test(hop))
    .map((hop) => hop.split('.').map((n, at) => (at === 2 && n > 10 ? n % 10 : n)).join('.'));
}

function activeCell(gateway) {
  const active = { active: 'y', connecting: 'n' }[gateway.connection_state] ?? '';
  return [element('span', { class: 'gateway-active', active })];
}

function remoteCell({ host = '', port }) {
  return [element('b', {}, port === Number(page.defaultPort) ? host : `${host}:${port ?? '?'}`)];
}

function serverCell(gateway) {
  return gateway.public_ugw_server?.split('.').slice(0, 1) ?? [];
}

function distanceCell(gateway) {
  if (!isReachable(gateway)) return [page.unreachable];
  if (page.sorting === 'manual') return [gateway.distance.toFixed(2)];
  const { offset = 0 } = gateway;
  const distance = page.sorting === 'hop' ? (gateway.hop_count ?? 0) : gateway.distance;
  const hops = mapHops(gateway.traceroute).map(encodeURIComponent).join(',');
  // OLSRv2 neighbours lie between 0 and 1.
  const link = element('a', { href: `${page.map}/?route=${page.mainIp},${hops}`, target: '_blank' },
    (distance + offset).toFixed(distance < 1 ? 6 : 2));
  return offset ? [`(${offset})`, button('reset_service_offset', gateway), ' ', link] : [link];
}

function speedCell({ wan_speed_upload: up = '?', wan_speed_download: down = '?' }) {
  if (up === '?' && down === '?') return [];
  return [element('span', { title: fill(page.speed, up, down) }, `${up} kbps / ${down} kbps`)];
}

function statusCell(gateway) {
  const status = hasPassed(gateway) ? 'y' : gateway.status ? 'n' : '';
  const title = gateway.age === undefined ? '' : fill(page.age, gateway.age);
  return [element('span', { class: 'gateway-status', status, title })];
}

function actionsCell(gateway) {
  if (gateway.disabled) return [button('enable_service', gateway)];
  const isMovable = page.sorting === 'manual' || isReachable(gateway);
  const moves = isMovable ? ['move_service_top', 'move_service_up', 'move_service_down'] : [];
  const remove = button('delete_service', gateway);
  if (gateway.source !== 'manual') Object.assign(remove, { disabled: true, title: page.undeletable });
  return [...moves.map((move) => button(move, gateway)), remove, button('disable_service', gateway)];
}

const CELLS = [activeCell, remoteCell, serverCell, distanceCell, speedCell, statusCell, actionsCell];

function fillRow(row, gateway) {
  const isUsable = !gateway.disabled && isReachable(gateway);
  row.setAttribute('disabled', isUsable ? 'n' : 'y');
  CELLS.forEach((cell, at) => row.cells[at + 1].append(...cell(gateway)));

  if (gateway.connection_state) currentRow = row;
  if (isUsable && hasPassed(gateway) && (!bestRow || row.rowIndex < bestRow.rowIndex)) bestRow = row;
  document.getElementById('change_note').hidden = !currentRow || !bestRow || currentRow === bestRow;
}

/** One request at a time: each costs the node several processes. */
async function runChain(names) {
  for (const name of names) {
    const gateway = await fetchJson(`${page.source}/vpn_gateway_info/${encodeURIComponent(name)}`);
    if (!rows.has(gateway?.id)) return;
    fillRow(rows.get(gateway.id), gateway);
  }
}

async function fillTable() {
  const names = (await fetchJson(`${page.source}/vpn_gateway_list`)) ?? [];
  for (const name of names) {
    const position = element('td', {}, String(rows.size + 1));
    const row = element('tr', { id: name, disabled: 'n' }, position, ...CELLS.map(() => element('td', {})));
    rows.set(name, table.tBodies[0].appendChild(row));
  }
  document.getElementById('gateway_spinner').hidden = true;
  for (let chain = 0; chain < page.chains; chain++) {
    runChain(names.filter((name, at) => at % page.chains === chain));
  }
}

function foldHelp() {
  const help = document.getElementById('help');
  const link = document.getElementById('show_help');
  [help.hidden, link.hidden] = [true, false];
  link.addEventListener('click', (event) => {
    event.preventDefault();
    [help.hidden, link.hidden] = [false, true];
  });
}

foldHelp();
fillTable();
