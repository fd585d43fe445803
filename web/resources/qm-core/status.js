// Fills the slow rows of the status page, all at the same time. The node has escaped the fragments.
import { fetchText } from './requests.js';

const table = document.getElementById('status_rows');

for (const cell of table.querySelectorAll('[data-fragment]')) {
  fetchText(`${table.dataset.source}/${cell.dataset.fragment}`).then(({ ok, text }) => {
    if (text.startsWith('No page is registered at')) cell.parentElement.hidden = true;
    else if (ok && text.trim()) cell.innerHTML = text;
    else cell.textContent = table.dataset.noResponse;
  });
}
