#include "web/StaticFiles.h"

namespace StaticFiles {

// Phone first: one column, large figures, tables that scroll sideways
// rather than squeeze; wider screens get the same at a readable width.
const std::string_view StyleSheet = R"css(
:root { color-scheme: light; --ink: #1b1f24; --muted: #5b6470; --line: #d7dce2;
  --accent: #1f5fa8; --bad: #a4161a; --bar: #3d7cc9; --compared: #e07b00; }
* { box-sizing: border-box; }
body { margin: 0; font: 16px/1.45 system-ui, "DejaVu Sans", sans-serif; color: var(--ink);
  background: #f6f7f9; }
nav { display: flex; flex-wrap: wrap; align-items: center; gap: 0.25rem; padding: 0.5rem;
  background: #fff; border-bottom: 1px solid var(--line); position: sticky; top: 0; }
nav a { padding: 0.4rem 0.5rem; border-radius: 0.4rem; color: var(--accent);
  text-decoration: none; font-weight: 600; }
nav a.current { background: var(--accent); color: #fff; }
nav form { margin-left: auto; }
nav button { padding: 0.3rem 0.5rem; }
main { padding: 0.75rem; max-width: 72rem; margin: 0 auto; }
h1 { font-size: 1.5rem; margin: 0.25rem 0 0.5rem; }
h2 { font-size: 1.15rem; margin: 1.25rem 0 0.5rem; }
.subtitle { color: var(--muted); margin-top: 0; }
.summary { background: #fff; border: 1px solid var(--line); border-radius: 0.5rem;
  padding: 0.75rem; }
.figure { font-size: 2.25rem; font-weight: 700; margin: 0; }
.scroll { overflow-x: auto; background: #fff; border: 1px solid var(--line);
  border-radius: 0.5rem; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: 0.4rem 0.6rem; text-align: left; border-bottom: 1px solid var(--line);
  white-space: nowrap; }
thead th { background: #eef1f4; font-size: 0.9rem; }
.number { text-align: right; font-variant-numeric: tabular-nums; }
table.state th { width: 35%; vertical-align: top; white-space: normal; }
table.state td { white-space: normal; overflow-wrap: anywhere; }
.subtitle { overflow-wrap: anywhere; }
tr.bad td, .problem { color: var(--bad); font-weight: 600; }
.note { color: var(--muted); }
.chart { width: 100%; max-width: 44rem; height: auto; display: block; background: #fff; border: 1px solid var(--line);
  border-radius: 0.5rem; }
.chart .bar { fill: var(--bar); }
.chart .compared { stroke: var(--compared); stroke-width: 3; }
.chart .axis { stroke: var(--muted); }
.chart .label { font-size: 18px; fill: var(--muted); }
.legend { color: var(--muted); font-size: 0.9rem; }
.key-bar, .key-line { display: inline-block; width: 1rem; height: 0.7rem; vertical-align: middle; }
.key-bar { background: var(--bar); }
.key-line { height: 3px; background: var(--compared); }
.live { color: var(--muted); font-size: 0.85rem; }
form.ask { display: flex; flex-wrap: wrap; gap: 0.5rem; align-items: end; margin-bottom: 0.5rem; }
form.ask label { display: flex; flex-direction: column; font-size: 0.9rem; color: var(--muted); }
input, select, button { font: inherit; padding: 0.4rem 0.5rem; border: 1px solid var(--line);
  border-radius: 0.4rem; background: #fff; color: var(--ink); }
button { background: var(--accent); color: #fff; border-color: var(--accent); cursor: pointer; }
nav button { background: #fff; color: var(--accent); }
pre.report { background: #fff; border: 1px solid var(--line); border-radius: 0.5rem;
  padding: 0.75rem; overflow-x: auto; font-size: 0.85rem; }
.login { max-width: 22rem; margin: 3rem auto; background: #fff; padding: 1.25rem;
  border: 1px solid var(--line); border-radius: 0.5rem; }
.login label { display: block; margin-bottom: 0.75rem; }
.login input { width: 100%; margin-top: 0.25rem; }
.login button { width: 100%; }
@media (max-width: 40rem) {
  .wide { display: none; }
  nav a, nav button { font-size: 0.95rem; }
  th, td { padding: 0.35rem 0.4rem; }
}
@media (min-width: 48rem) { main { padding: 1.25rem; } .figure { font-size: 3rem; } }
)css";

// Asks every second whether today's sales changed (a booking, a void) and
// reloads the page when they did; the page works without it.
const std::string_view TodayScript = R"js("use strict";
(function () {
  var live = document.getElementById("live");
  if (!live || !window.fetch) return;
  var mark = live.getAttribute("data-mark");
  var source = live.getAttribute("data-src");
  function ask() {
    fetch(source, { credentials: "same-origin", cache: "no-store" })
      .then(function (reply) {
        if (reply.status === 401) { window.location.href = "/login"; return null; }
        return reply.ok ? reply.text() : null;
      })
      .then(function (text) {
        if (text !== null && text !== mark) { window.location.reload(); return; }
        window.setTimeout(ask, 1000);
      })
      .catch(function () { window.setTimeout(ask, 3000); });
  }
  window.setTimeout(ask, 1000);
})();
)js";

} // namespace StaticFiles
