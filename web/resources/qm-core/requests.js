// Asking the node from a page. A failed request is no error: the node may just be restarting.

/** The answer's text and whether it is a success; the text is empty when there is no answer. */
export async function fetchText(url) {
  try {
    const response = await fetch(url);
    return { ok: response.ok, text: await response.text() };
  } catch {
    return { ok: false, text: '' };
  }
}

/** Undefined when the answer is not JSON. */
export async function fetchJson(url) {
  try {
    return JSON.parse((await fetchText(url)).text);
  } catch {
    return undefined;
  }
}

/** Runs the step now, and again after each pause, so that a slow node gets no pile of requests. */
export async function poll(pauseMilliseconds, step) {
  await step();
  setTimeout(poll, pauseMilliseconds, pauseMilliseconds, step);
}
