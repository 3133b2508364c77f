// The shell: what opening it draws and starts, moving between views, and the
// role rules. The views are replaced by a probe that logs the core's calls.
import assert from "node:assert/strict";
import { test } from "node:test";
import { discovered, health, openPage, signIn, standardStart } from "./support/harness.mjs";

const ADMIN = { id: 1, username: "ana", role: "administrador", isMaster: false };
const MASTER = { id: 2, username: "root", role: "administrador", isMaster: true };
const USER = { id: 3, username: "luis", role: "usuario", isMaster: false };
const TODAY = new Date(2026, 2, 5, 10, 30);

async function viewCalls(page) {
  return page.evaluate(() => window.__viewCalls.map((entry) => [...entry]));
}

async function clearViewCalls(page) {
  await page.evaluate(() => window.__viewCalls.splice(0));
}

async function shownViews(page) {
  return page.locator("section.dashboard-view").evaluateAll((sections) =>
    sections.filter((s) => !s.hidden).map((s) => ({ id: s.id, visible: s.classList.contains("is-visible") })),
  );
}

async function navState(page) {
  return page.locator("[data-dashboard-view]").evaluateAll((buttons) =>
    buttons.map((b) => [b.dataset.dashboardView, b.classList.contains("is-active"), b.getAttribute("aria-current")]),
  );
}

test("page start selects the data tab and attaches the views before the connection screen starts", async (t) => {
  const { page, assertClean } = await openPage(t, { probe: true, setup: (b) => standardStart(b) });
  await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.deepEqual(await viewCalls(page), [["selectConfigurationTab", "datos-panel"], ["ready"]]);
  assertClean();
});

test("opening the shell resets, draws and starts everything in order", async (t) => {
  const { page, bridge, assertClean } = await signIn(t, {
    probe: true,
    clock: TODAY,
    user: ADMIN,
    server: discovered("Despacho", "192.168.1.20", 9100),
  });
  await page.locator("#system-version", { hasText: "1.0.0" }).waitFor({ state: "attached" });
  assert.deepEqual(await viewCalls(page), [
    ["selectConfigurationTab", "datos-panel"],
    ["ready"],
    ["shellReset"],
    ["markClientMonth", 3],
    ["setInformativeMonth", 3],
    ["resetClientDetail"],
    ["resetInformativeDetail"],
    ["drawDashboardTasks"],
    ["drawCalendar"],
    ["drawExerciseButtons"],
    ["drawExerciseOptions"],
    ["loadExercises"],
    ["loadDashboard"],
    ["startScanPoll"],
  ]);
  assert.equal(await page.locator("#connection-screen").isHidden(), true);
  assert.equal(await page.locator("#sidebar-server-name").textContent(), "Despacho");
  assert.equal(await page.locator("#sidebar-server-port").textContent(), "API :9100");
  assert.equal(await page.locator("#dashboard-year").textContent(), "2026");
  assert.equal(await page.locator("#current-date-label").textContent(), "5 de marzo de 2026");
  assert.deepEqual(await shownViews(page), [{ id: "view-principal", visible: true }]);
  assert.deepEqual((await navState(page))[0], ["principal", true, "page"]);
  assert.deepEqual(bridge.names().slice(-2), ["login", "get_system_version"]);
  assertClean();
});

test("the side bar falls back to the host, and the version line to a dash", async (t) => {
  const { page, assertClean } = await signIn(t, {
    probe: true,
    // The document's own text is the dash already; make the change visible.
    beforeSubmit: (page) => page.locator("#system-version").evaluate((el) => (el.textContent = "?")),
    setup(b) {
      b.answer("check_backend", { ...health(""), server_name: "" });
      let calls = 0;
      b.on("get_system_version", () => {
        calls += 1;
        if (calls > 1) throw "No se pudo leer la versión";
        return "1.0.0";
      });
    },
  });
  await page.locator("#system-version", { hasText: "—" }).waitFor({ state: "attached" });
  assert.equal(await page.locator("#sidebar-server-name").textContent(), "192.168.1.20");
  assertClean();
});

test("each view shows alone and starts its loads every time it is entered", async (t) => {
  const cases = [
    { user: ADMIN, view: "contribuyentes", loads: ["loadClients"] },
    { user: ADMIN, view: "informativas", loads: ["loadInformatives"] },
    { user: ADMIN, view: "iva-favor", loads: ["loadIvaFavor"] },
    { user: ADMIN, view: "pendientes", loads: ["loadPendingTasks"] },
    { user: ADMIN, view: "principal", loads: [] },
    {
      user: ADMIN,
      view: "configuracion",
      loads: ["loadExercises", "loadScanConfiguration", "loadEmailConfiguration", "loadDatabaseBackup", "loadUsers"],
    },
    { user: USER, view: "configuracion", loads: ["loadExercises", "loadScanConfiguration"] },
  ];
  for (const c of cases) {
    await t.test(`${c.user.role} enters ${c.view}`, async (t) => {
      const { page, assertClean } = await signIn(t, { probe: true, user: c.user });
      await clearViewCalls(page);
      const button = page.locator(`[data-dashboard-view="${c.view}"]`);
      await button.click();
      await button.click();
      assert.deepEqual(await viewCalls(page), [...c.loads, ...c.loads].map((name) => [name]));
      assert.deepEqual(await shownViews(page), [{ id: `view-${c.view}`, visible: true }]);
      const nav = await navState(page);
      assert.deepEqual(
        nav,
        nav.map(([key]) => [key, key === c.view, key === c.view ? "page" : "false"]),
      );
      assertClean();
    });
  }
});

test("role rules at the opening of the shell", async (t) => {
  const probeRole = (page) =>
    page.evaluate(() => {
      const $ = (id) => document.getElementById(id);
      const usersTab = document.querySelector('[data-configuration-tab="usuarios-panel"]');
      return {
        usersTab: !usersTab.hidden,
        emailTab: !$("email-configuration-tab").hidden,
        backup: !$("database-backup-section").hidden,
        migration: !$("migration-json-section").hidden,
        import: !$("client-import-section").hidden,
        pathEnabled: !$("scan-local-path").disabled,
        buttons: ["browse-scan-folder", "save-scan-configuration"].map((id) => [!$(id).hidden, !$(id).disabled]),
        note: !$("scan-admin-only-note").hidden,
        enableExercise: !$("enable-exercise-button").hidden,
        ownPassword: !$("admin-password-section").hidden,
      };
    });
  const admin = {
    usersTab: true,
    emailTab: true,
    backup: true,
    migration: true,
    import: true,
    pathEnabled: true,
    buttons: [[true, true], [true, true]],
    note: false,
    enableExercise: true,
    ownPassword: false,
  };
  const other = {
    usersTab: false,
    emailTab: false,
    backup: false,
    migration: false,
    import: false,
    pathEnabled: false,
    buttons: [[true, false], [true, false]],
    note: true,
    enableExercise: false,
    ownPassword: false,
  };
  const cases = [
    { name: "administrator", user: ADMIN, expected: admin },
    { name: "main administrator", user: MASTER, expected: { ...admin, ownPassword: true } },
    { name: "usuario", user: USER, expected: other },
    { name: "a role spelt otherwise is no administrator", user: { ...ADMIN, role: "Administrador" }, expected: other },
    { name: "isMaster alone opens only the own-password card", user: { ...USER, isMaster: true }, expected: { ...other, ownPassword: true } },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const { page, assertClean } = await signIn(t, { probe: true, user: c.user });
      assert.deepEqual(await probeRole(page), c.expected);
      assertClean();
    });
  }
});

test("navigation before sign-in loads nothing", async (t) => {
  const { page, assertClean } = await openPage(t, { probe: true, setup: (b) => standardStart(b) });
  await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
  await clearViewCalls(page);
  await page.locator('[data-dashboard-view="contribuyentes"]').evaluate((b) => b.click());
  assert.deepEqual(await viewCalls(page), []);
  assert.deepEqual(await shownViews(page), [{ id: "view-contribuyentes", visible: true }]);
  assertClean();
});

test("at 800×600 the shell opens at its top and every view opens at its own top", async (t) => {
  const { page, assertClean } = await signIn(t, {
    probe: true,
    viewport: { width: 800, height: 600 },
    async beforeSubmit(page) {
      // The user scrolled the connection screen down (it fits at 800×600, so
      // it is made taller here, as a long server list would).
      await page.evaluate(() => {
        document.getElementById("connection-screen").style.minHeight = "3000px";
        window.scrollTo(0, document.documentElement.scrollHeight);
      });
      assert.ok((await page.evaluate(() => window.scrollY)) > 0, "the connection screen was scrolled");
    },
  });
  const headerOf = (view) =>
    page.evaluate((id) => {
      const box = document.querySelector(`#${id} .page-header`).getBoundingClientRect();
      return { scrollY: window.scrollY, inView: box.top >= 0 && box.bottom <= innerHeight };
    }, `view-${view}`);
  assert.deepEqual(await headerOf("principal"), { scrollY: 0, inView: true });

  // Every view is made taller than the window, so that each can be scrolled.
  await page.evaluate(() => {
    for (const section of document.querySelectorAll("section.dashboard-view")) section.style.minHeight = "3000px";
  });
  const order = ["configuracion", "pendientes", "iva-favor", "contribuyentes", "principal"];
  for (const [index, view] of order.entries()) {
    await page.evaluate(() => window.scrollTo(0, 1500));
    await page.click(`[data-dashboard-view="${view}"]`);
    assert.deepEqual(await headerOf(view), { scrollY: 0, inView: true }, `${view}, entered from ${order[index - 1] ?? "principal"}`);
  }
  assertClean();
});

test("for a non-administrator the configuration tab bar has no empty slots", async (t) => {
  const cases = [
    // width -> [left offset within the bar, row] of the shown tabs
    [1280, "one row of equal tabs", (tabs, bar) => {
      assert.deepEqual(tabs.map((tab) => tab.top), [tabs[0].top, tabs[0].top, tabs[0].top]);
      assert.ok(Math.abs(tabs[0].left - bar.left) < 1 && Math.abs(tabs[2].right - bar.right) < 1, "the tabs span the bar");
      assert.ok(tabs.every((tab) => Math.abs(tab.width - bar.width / 3) < 1), "equal widths");
    }],
    [700, "two per row", (tabs, bar) => {
      assert.deepEqual(tabs.map((tab) => [Math.round(tab.left - bar.left), tab.top > tabs[0].top]), [
        [0, false],
        [Math.round(bar.width / 2), false],
        [0, true],
      ]);
    }],
  ];
  for (const [width, label, check] of cases) {
    await t.test(`${width}px: ${label}`, async (t) => {
      const { page, assertClean } = await signIn(t, { probe: true, user: USER, viewport: { width, height: 800 } });
      await page.click('[data-dashboard-view="configuracion"]');
      const { tabs, bar } = await page.evaluate(() => {
        const rect = (el) => {
          const { left, right, top, width } = el.getBoundingClientRect();
          return { left, right, top, width };
        };
        return {
          tabs: [...document.querySelectorAll(".configuration-tab")].filter((tab) => !tab.hidden).map(rect),
          bar: rect(document.querySelector(".configuration-tabs")),
        };
      });
      assert.equal(tabs.length, 3);
      check(tabs, bar);
      assertClean();
    });
  }
});
