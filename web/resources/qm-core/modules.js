// The bar of free space on the modules page.
import { fetchJson } from './requests.js';

function inBinaryUnits(bytes) {
  const units = ['B', 'KiB', 'MiB', 'GiB', 'TiB'];
  for (; bytes >= 1024 && units.length > 1; bytes /= 1024) units.shift();
  return `${bytes.toFixed(1)} ${units[0]}`;
}

// The page asks for a reload, which must not start the same installation or removal again.
history.replaceState(null, '', location.pathname);

const bar = document.getElementById('free_space');
fetchJson(bar.dataset.source).then((statistics) => {
  const { blocks, bfree = 0, frsize = 0 } = statistics ?? {};
  const percent = blocks ? Math.floor((100 * bfree) / blocks) : 100;
  bar.firstElementChild.style.width = `${percent}%`;
  bar.title = `${percent}% (${inBinaryUnits(bfree * frsize)})`;
});
