// Keeps the tunnel's state and its button on the certificate page up to date.
import { fetchText, poll } from './requests.js';

for (const holder of document.querySelectorAll('[data-source]')) {
  let shown = '';
  poll(5000, async () => {
    const { ok, text } = await fetchText(holder.dataset.source);
    // Replacing a button with its twin would swallow a click that has just begun.
    if (ok && text && text !== shown) holder.innerHTML = shown = text;
  });
}
