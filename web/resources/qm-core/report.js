// Shows whether there is a report, which the task queue makes some time after the request.
import { fetchJson, poll } from './requests.js';

poll(10000, async () => {
  const seconds = await fetchJson(document.getElementById('report').dataset.source);
  if (seconds === undefined) return;
  document.getElementById('report_missing').hidden = seconds !== null;
  document.getElementById('report_available').hidden = seconds === null;
  document.getElementById('report_date').textContent = new Date(seconds * 1000).toUTCString();
});
