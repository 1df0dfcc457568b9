#include "server/backend/OperatorPage.h"

namespace backend {

namespace {

const char* const kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Board games: operator</title>
<style>
  body { font-family: sans-serif; margin: 0; background: #f3f4f8; color: #22253a; }
  header { background: #1c2036; color: #fff; padding: 12px 20px; display: flex; align-items: center; gap: 20px; }
  header h1 { font-size: 20px; margin: 0; flex: 1; }
  main { padding: 16px 20px; display: grid; grid-template-columns: repeat(auto-fit, minmax(460px, 1fr)); gap: 16px; }
  section { background: #fff; border-radius: 8px; padding: 12px 16px; box-shadow: 0 1px 3px rgba(0,0,0,.12); }
  section.wide { grid-column: 1 / -1; }
  h2 { font-size: 17px; margin: 4px 0 10px; }
  table { border-collapse: collapse; width: 100%; font-size: 13px; }
  th, td { text-align: left; padding: 4px 6px; border-bottom: 1px solid #e3e5ee; vertical-align: top; }
  th { background: #f0f1f6; }
  button { padding: 4px 10px; border-radius: 5px; border: 1px solid #7a80a0; background: #fff; cursor: pointer; }
  button.paid { background: #2e9d5b; color: #fff; border-color: #2e9d5b; }
  button.refuse { background: #c94242; color: #fff; border-color: #c94242; }
  input, textarea { padding: 5px; border: 1px solid #9aa0bb; border-radius: 4px; font: inherit; }
  .status-pending { color: #b07400; font-weight: bold; }
  .status-paid { color: #2e9d5b; font-weight: bold; }
  .status-refused { color: #c94242; font-weight: bold; }
  .note { color: #5b607a; font-size: 13px; }
  .error { color: #c94242; }
  .room-lost { color: #c94242; font-weight: bold; }
  #login { max-width: 420px; margin: 80px auto; }
  .counters { display: flex; flex-wrap: wrap; gap: 8px 18px; font-size: 14px; }
  .counters b { font-size: 18px; }
  .boards { display: grid; grid-template-columns: repeat(3, 1fr); gap: 10px; }
</style>
</head>
<body>
<header><h1>Board games: operator</h1><span id="who" class="note"></span>
  <button id="refresh" hidden>Refresh</button><button id="logout" hidden>Log out</button></header>
<section id="login">
  <h2>Log in</h2>
  <p class="note">The operator key of this server (the file given with --operator-key-file).</p>
  <p><input id="key" type="password" size="36" autocomplete="off" placeholder="operator key">
     <button id="enter">Log in</button></p>
  <p id="login-error" class="error"></p>
</section>
<main id="desk" hidden>
  <section class="wide"><h2>Server</h2><div id="counters" class="counters"></div>
    <h2>Rooms</h2><p id="rooms-note" class="note"></p>
    <table><thead><tr><th>room</th><th>node</th><th>state</th><th>space</th><th>players</th><th>active</th>
    <th>capacity</th><th>open</th><th>visible</th><th>scene</th></tr></thead><tbody id="rooms"></tbody></table></section>
  <section class="wide"><h2>Cash-out requests</h2>
    <p><label>Show <select id="cashout-filter"><option value="pending">pending</option><option value="all">all</option>
    <option value="paid">paid</option><option value="refused">refused</option></select></label>
    <span class="pager"><select id="cashouts-order"><option value="oldest">oldest first</option><option value="newest">newest first</option></select>
    <button id="cashouts-prev">Previous</button> <button id="cashouts-next">Next</button> <span id="cashouts-page" class="note"></span></span>
    <span id="cashout-message" class="note"></span></p>
    <table><thead><tr><th>id</th><th>time</th><th>player</th><th>service</th><th>payout</th><th>coins</th>
    <th>receiver</th><th>address</th><th>e-mail</th><th>games / wins (4p, 2p)</th><th>state</th><th></th></tr></thead>
    <tbody id="cashouts"></tbody></table></section>
  <section class="wide" id="player" hidden><h2>Player <span id="player-name"></span> (<span id="player-id"></span>)</h2>
    <p>Balance: <b id="player-coins"></b> coins; ledger sum <span id="player-sum"></span></p>
    <h2>Ledger</h2><table><thead><tr><th>#</th><th>time</th><th>amount</th><th>balance</th><th>reason</th>
    <th>match</th><th>request</th></tr></thead><tbody id="ledger"></tbody></table>
    <h2>Games reported</h2><table><thead><tr><th>#</th><th>time</th><th>players</th><th>prizes</th></tr></thead>
    <tbody id="player-games"></tbody></table>
    <h2>Matches the server opened</h2><table><thead><tr><th>match</th><th>opened</th><th>kind</th><th>stake</th>
    <th>seats</th><th>players</th><th>state</th><th>result</th><th>settled</th></tr></thead>
    <tbody id="player-matches"></tbody></table></section>
  <section class="wide"><h2>Players</h2><p><span class="pager"><select id="players-order"><option value="newest">newest first</option><option value="oldest">oldest first</option></select>
    <button id="players-prev">Previous</button> <button id="players-next">Next</button> <span id="players-page" class="note"></span></span></p>
    <table><thead><tr><th>id</th><th>name</th><th>coins</th><th>since</th></tr></thead><tbody id="players"></tbody></table></section>
  <section><h2>Game history</h2><p><span class="pager"><select id="history-order"><option value="newest">newest first</option><option value="oldest">oldest first</option></select>
    <button id="history-prev">Previous</button> <button id="history-next">Next</button> <span id="history-page" class="note"></span></span></p><table><thead><tr><th>#</th><th>time</th><th>reported by</th><th>players</th>
    <th>prizes</th></tr></thead><tbody id="history"></tbody></table></section>
  <section><h2>Remote configuration</h2>
    <p>NewVersion <input id="new-version" size="8"> <button id="save-config">Save</button>
    <span id="config-message" class="note"></span></p>
    <p class="note">Each client's menu fetches this; from its next menu on, it offers the update when this is above its version.</p>
    <h2>Push message</h2>
    <p><input id="push-from" size="16" placeholder="sender" value="Operator">
       <input id="push-to" size="18" placeholder="player id (empty: everyone)"></p>
    <p><textarea id="push-message" rows="2" cols="46" placeholder="message"></textarea></p>
    <p><button id="send-push">Send</button> <span id="push-message-state" class="note"></span></p></section>
  <section class="wide"><h2>Leaderboards</h2><div class="boards">
    <div><h2>Daily</h2><table><tbody id="board-Daily Wins"></tbody></table></div>
    <div><h2>Weekly</h2><table><tbody id="board-Weekly Wins"></tbody></table></div>
    <div><h2>Monthly</h2><table><tbody id="board-Monthly Wins"></tbody></table></div></div></section>
</main>
<script>
"use strict";
const $ = (id) => document.getElementById(id);
let key = sessionStorage.getItem("operatorKey") || "";

async function api(method, path, body) {
  const init = { method, headers: { "Authorization": "Bearer " + key } };
  if (body !== undefined) { init.body = JSON.stringify(body); init.headers["Content-Type"] = "application/json"; }
  const res = await fetch(path, init);
  let data = null;
  try { data = await res.json(); } catch (e) { data = null; }
  if (!res.ok) { throw new Error((data && data.message) || ("HTTP " + res.status)); }
  return data;
}
function when(ms) { return ms ? new Date(ms).toISOString().replace("T", " ").slice(0, 19) : ""; }
function cell(row, text, cls) { const td = document.createElement("td"); td.textContent = text === undefined || text === null ? "" : String(text); if (cls) td.className = cls; row.appendChild(td); return td; }
function button(td, label, cls, id, action) { const b = document.createElement("button"); b.textContent = label; b.className = cls; b.id = id; b.addEventListener("click", action); td.appendChild(b); return b; }
function fill(tbody, items, makeRow) { tbody.replaceChildren(); for (const item of items) { const tr = document.createElement("tr"); makeRow(tr, item); tbody.appendChild(tr); } }

async function showStatus() {
  const s = await api("GET", "/operator/status");
  const box = $("counters"); box.replaceChildren();
  const add = (label, value) => { const span = document.createElement("span"); const b = document.createElement("b"); b.textContent = String(value); span.append(label + " ", b); box.appendChild(span); };
  add("players", s.backend.players); add("pending cash-outs", s.backend.pendingCashOuts); add("games reported", s.backend.games);
  const rooms = s.rooms || {};
  for (const [name, value] of Object.entries(rooms.counters || {})) add(name.replace(/_/g, " "), value);
  const list = rooms.rooms || [];
  $("rooms-note").textContent = rooms.roomsError ? "Rooms cannot be listed: " + rooms.roomsError
    : list.length + " of " + (rooms.roomsTotal === undefined ? list.length : rooms.roomsTotal) + " rooms shown, oldest first";
  $("rooms-note").className = rooms.roomsError ? "error" : "note";
  fill($("rooms"), list, (tr, r) => {
    cell(tr, r.name); cell(tr, r.node); cell(tr, r.state, r.state === "lost" ? "room-lost" : "");
    for (const v of [r.space, r.players, r.active, r.capacity, r.open, r.visible, r.level]) cell(tr, v);
  });
}
// The lists page through every row: each page asks for the rows after the last one of the page before.
const pageSize = 50;
const pages = {};
function pager(name, path, render) {
  const p = pages[name] = { path, render, before: [], after: "", next: null };
  $(name + "-next").addEventListener("click", () => { if (p.next === null) return; p.before.push(p.after); p.after = p.next; showPage(name); });
  $(name + "-prev").addEventListener("click", () => { if (!p.before.length) return; p.after = p.before.pop(); showPage(name); });
  $(name + "-order").addEventListener("change", () => { firstPage(name); showPage(name); });
}
function firstPage(name) { pages[name].before = []; pages[name].after = ""; }
async function showPage(name, message) {
  const p = pages[name];
  const path = p.path();
  const answer = await api("GET", path + (path.includes("?") ? "&" : "?") + "order=" + $(name + "-order").value +
                                   "&max=" + pageSize + (p.after ? "&after=" + encodeURIComponent(p.after) : ""));
  p.next = answer.next;
  $(name + "-prev").disabled = !p.before.length; $(name + "-next").disabled = answer.next === null;
  $(name + "-page").textContent = "page " + (p.before.length + 1) + " of " + Math.max(1, Math.ceil(answer.total / pageSize)) + ", " + answer.total + " in all";
  p.render(answer, message);
}
function showCashOuts(message) { return showPage("cashouts", message); }
function renderCashOuts(answer, message) {
  const list = answer.cashouts;
  $("cashout-message").textContent = message || (list.length + " shown");
  fill($("cashouts"), list, (tr, c) => {
    tr.id = "cashout-" + c.id;
    const r = c.request || {};
    cell(tr, c.id); cell(tr, when(c.time));
    const who = cell(tr, ""); const link = document.createElement("a"); link.href = "#player"; link.textContent = (r.Username || "") + " (" + c.player + ")";
    link.addEventListener("click", () => showPlayer(c.player)); who.appendChild(link);
    cell(tr, c.service); cell(tr, r.Requested_Amount); cell(tr, c.points); cell(tr, r.Name);
    cell(tr, r.Paypalid !== undefined ? r.Paypalid : r["Paytm Number"]); cell(tr, r.EmailID);
    cell(tr, (r.GamesPlayed || "0") + " / " + (r["4_Player_Wins"] || "0") + ", " + (r["2_Player_Wins"] || "0"));
    const state = cell(tr, c.status, "status-" + c.status); state.id = "status-" + c.id;
    const actions = cell(tr, "");
    button(actions, "Review", "", "review-" + c.id, () => showPlayer(c.player));
    if (c.status === "pending") {
      button(actions, "Mark paid", "paid", "paid-" + c.id, () => decide(c, "paid"));
      button(actions, "Refuse", "refuse", "refuse-" + c.id, () => decide(c, "refused"));
    }
  });
}
async function decide(c, decision) {
  const what = decision === "paid" ? "Mark cash-out " + c.id + " as paid?" : "Refuse cash-out " + c.id + " and return its " + c.points + " coins?";
  if (!window.confirm(what)) return;
  try {
    await api("POST", "/operator/cashouts/" + c.id, { decision });
    if ($("cashout-filter").value !== "all") { $("cashout-filter").value = "all"; firstPage("cashouts"); }
    await showCashOuts("cash-out " + c.id + ": " + decision);
    await showPlayer(c.player);
    await showStatus();
  } catch (e) { $("cashout-message").textContent = "cash-out " + c.id + ": " + e.message; }
}
async function showPlayer(id) {
  const p = await api("GET", "/operator/players/" + encodeURIComponent(id));
  $("player").hidden = false;
  $("player-name").textContent = p.displayName || (p.data && p.data.PlayerName) || "";
  $("player-id").textContent = id; $("player-coins").textContent = String(p.coins); $("player-sum").textContent = String(p.ledgerSum);
  fill($("ledger"), p.ledger || [], (tr, l) => { for (const v of [l.id, when(l.time), l.amount, l.balance, l.reason, l.match, l.request]) cell(tr, v); });
  fill($("player-games"), p.games || [], (tr, g) => { for (const v of [g.id, when(g.time), g.players.join(" | "), g.prizes.join(", ")]) cell(tr, v); });
  const named = (m, id) => { const seat = m.players.find((x) => x.id === id); return seat ? seat.name + " (" + id + ")" : id; };
  const result = (m) => m.outcome === "winner" ? "won by " + named(m, m.winner) : m.outcome === "house" ? "won by the house" : m.outcome || "";
  fill($("player-matches"), p.matches || [], (tr, m) => {
    for (const v of [m.id, when(m.created), m.kind, m.stake, m.seats, m.players.map((x) => x.name + " (" + x.id + ")").join(" | "), m.state, result(m), when(m.settled)]) cell(tr, v);
  });
}
function showHistory() { return showPage("history"); }
function renderHistory(answer) {
  fill($("history"), answer.games, (tr, g) => { for (const v of [g.id, when(g.time), g.reporter, g.players.join(" | "), g.prizes.join(", ")]) cell(tr, v); });
}
function showPlayers() { return showPage("players"); }
function renderPlayers(answer) {
  fill($("players"), answer.players, (tr, p) => {
    const who = cell(tr, ""); const link = document.createElement("a"); link.href = "#player"; link.textContent = p.id;
    link.addEventListener("click", () => showPlayer(p.id)); who.appendChild(link);
    cell(tr, p.displayName); cell(tr, p.coins); cell(tr, when(p.created));
  });
}
async function showBoards() {
  for (const stat of ["Daily Wins", "Weekly Wins", "Monthly Wins"]) {
    const b = await api("GET", "/operator/leaderboard?statistic=" + encodeURIComponent(stat) + "&max=100");
    fill($("board-" + stat), b.entries, (tr, e) => { cell(tr, e.Position + 1); cell(tr, e.DisplayName); cell(tr, e.Value); });
  }
}
async function showConfig() {
  const c = await api("GET", "/operator/config");
  $("new-version").value = c.NewVersion === undefined ? "" : String(c.NewVersion);
}
async function saveConfig() {
  const v = Number($("new-version").value);
  if (!Number.isFinite(v)) { $("config-message").textContent = "NewVersion must be a number"; return; }
  try { const c = await api("GET", "/operator/config"); c.NewVersion = v; await api("PUT", "/operator/config", c); $("config-message").textContent = "saved: " + v; }
  catch (e) { $("config-message").textContent = e.message; }
}
async function sendPush() {
  const body = { from: $("push-from").value, message: $("push-message").value };
  if ($("push-to").value) body.to = $("push-to").value;
  try { const r = await api("POST", "/operator/push", body); $("push-message-state").textContent = "sent (#" + r.id + ")"; }
  catch (e) { $("push-message-state").textContent = e.message; }
}
async function showAll() {
  await showStatus(); await showCashOuts(); await showPlayers(); await showHistory(); await showBoards(); await showConfig();
}
async function enter() {
  key = $("key").value || key;
  try {
    await api("GET", "/operator/status");
    sessionStorage.setItem("operatorKey", key);
    $("login").hidden = true; $("desk").hidden = false; $("refresh").hidden = false; $("logout").hidden = false;
    $("who").textContent = "logged in";
    await showAll();
  } catch (e) { $("login-error").textContent = "Not logged in: " + e.message; key = ""; sessionStorage.removeItem("operatorKey"); }
}
$("enter").addEventListener("click", enter);
$("key").addEventListener("keydown", (e) => { if (e.key === "Enter") enter(); });
$("refresh").addEventListener("click", showAll);
$("logout").addEventListener("click", () => { sessionStorage.removeItem("operatorKey"); location.reload(); });
$("cashout-filter").addEventListener("change", () => { firstPage("cashouts"); showCashOuts(); });
pager("cashouts", () => "/operator/cashouts?status=" + $("cashout-filter").value, renderCashOuts);
pager("players", () => "/operator/players", renderPlayers);
pager("history", () => "/operator/history", renderHistory);
$("save-config").addEventListener("click", saveConfig);
$("send-push").addEventListener("click", sendPush);
if (key) enter();
</script>
</body>
</html>
)PAGE";

}  // namespace

// The returned page relies on the shape of the service's answers. showStatus() needs a `backend`
// object but copes without `rooms`, and cell() shows a missing or null field as an empty cell.
// saveConfig() reads the configuration first and sends the whole object back, so members other
// than NewVersion are kept. decide() switches the filter to "all", because a row that has just
// been decided would drop out of the pending list. sendPush() leaves `to` out when its field is
// empty, which is how a message to everyone is expressed.
const std::string& OperatorPage() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers. The language makes this initialization happen once even when several
    // threads call at the same time. The length is found by looking for the terminating zero, so
    // the page text must not contain a zero byte.
    static const std::string page = kPage;
    return page;
}

}  // namespace backend
