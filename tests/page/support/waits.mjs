// Waits of the page tests: each for a condition, failing past one limit.

// How long a wait for a condition may take before the test fails: it only
// ends a test that is broken, and must not end one on a machine whose every
// core is busy.
export const WAIT_LIMIT_MS = 60_000;

// Waits until `condition(arg)`, run in the page at each frame, holds; a wait
// past WAIT_LIMIT_MS fails, saying what it waited for (`what`: a text, or an
// async function that tells it with what it sees then).
export async function waitUntil(page, what, condition, arg = null) {
  try {
    return await page.waitForFunction(condition, arg, { polling: "raf", timeout: WAIT_LIMIT_MS });
  } catch (error) {
    if (error?.name !== "TimeoutError") throw error;
    const said = typeof what === "function" ? await what() : what;
    throw new Error(`waited ${WAIT_LIMIT_MS / 1000} s in vain for ${said}`);
  }
}
