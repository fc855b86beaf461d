// The panel script run for real: aesim runs under Wine with the plug-in installed where the
// installer puts it, and serves script calls on a loopback port; Quorix.jsx runs here against
// the ScriptUI stand-in, whose external object makes each call through that port, where aesim
// loads the plug-in's file again, calls its ES exports and `execute`, and unloads it, as the
// host's script engine does. The test looks at the panel the script built, moves the mouse
// over its buttons and presses them, and reads what reached the plug-in from aesim's
// transcript.
//   node panel_script_check.js AESIM_EXE QUORIX_AEX QUORIX_JSX
// (inside the tests' Wine environment). Each screenshot press must leave a capture file.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawn, spawnSync } = require('child_process');
const { runPanelScript, ES_INTEGER, ES_STRING, ES_SCRIPT } = require('./scriptui_stand_in.js');
const { clearUserFiles } = require('../../../tools/aesim/tests/user_files.js');

const [aesim, aex, jsx] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}
function same(a, b) { return JSON.stringify(a) === JSON.stringify(b); }
function sleep(ms) { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); }

const winpathCache = new Map();
function windowsPath(unixPath) {
  if (!winpathCache.has(unixPath)) {
    const r = spawnSync('winepath', ['-w', unixPath], { encoding: 'utf8' });
    if (r.status !== 0) throw new Error('winepath failed for ' + unixPath + ': ' + r.stderr);
    winpathCache.set(unixPath, r.stdout.trim());
  }
  return winpathCache.get(unixPath);
}

// Width and height of a PNG held in a binary string, after checking that its pixels inflate
// to exactly the rows the header promises.
function pngSize(binary) {
  const b = Buffer.from(binary, 'latin1');
  if (b.length < 33 || b.toString('latin1', 0, 8) !== '\x89PNG\r\n\x1a\n' || b.toString('latin1', 12, 16) !== 'IHDR') return null;
  const width = b.readUInt32BE(16), height = b.readUInt32BE(20), depth = b[24], colour = b[25];
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
  if (depth !== 8 || !channels) return null;
  const idat = [];
  for (let at = 8; at + 8 <= b.length;) {
    const length = b.readUInt32BE(at), type = b.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') idat.push(b.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  let pixels;
  try { pixels = zlib.inflateSync(Buffer.concat(idat)); } catch (e) { return null; }
  return pixels.length === height * (1 + width * channels) ? [width, height] : null;
}

// -- the installed layout: the panel under Scripts, the plug-in under Plug-ins/Keldane
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qx-panel-'));
const support = path.join(work, 'Support Files');
const panelFile = path.join(support, 'Scripts', 'ScriptUI Panels', 'Quorix.jsx');
const pluginFile = path.join(support, 'Plug-ins', 'Keldane', 'Quorix.aex');
fs.mkdirSync(path.dirname(panelFile), { recursive: true });
fs.mkdirSync(path.dirname(pluginFile), { recursive: true });
fs.copyFileSync(jsx, panelFile);
fs.copyFileSync(aex, pluginFile);

// -- without the plug-in: the alert and nothing built (the engine's current folder plays no part)
{
  const lone = path.join(work, 'elsewhere', 'Scripts', 'ScriptUI Panels', 'Quorix.jsx');
  fs.mkdirSync(path.dirname(lone), { recursive: true });
  fs.copyFileSync(jsx, lone);
  const r = runPanelScript(lone, { docked: true, call: () => { throw new Error('no call expected'); } });
  check(same(r.alerts, ['Quorix: Could not load plugin Quorix.']), 'missing plug-in: the alert ' + JSON.stringify(r.alerts));
  check(r.panel.children.length === 0 && r.loads.length === 0 && r.windows.length === 0, 'missing plug-in: nothing built, nothing loaded');
}

// -- aesim serving script calls
const project = {
  aesim_project: 1,
  project: {
    name: 'Panel.aep',
    compositions: [{ name: 'Main Comp', layers: [{ name: 'Title', type: 'text' }], width: 64, height: 36 }],
    active_item: 'Main Comp',
  },
};
fs.writeFileSync(path.join(work, 'project.json'), JSON.stringify(project, null, 2));
const steps = [
  'idle 2',
  'execute requeststatus    # the step script calls execute as the engine does',
  'execute Screenshot       # words are compared exactly',
  'execute shortcut         # shortcut needs its argument',
  'execute news',
  'serve port.txt 240000',
  'quit',
];
fs.writeFileSync(path.join(work, 'steps.txt'), steps.join('\n') + '\n');
const transcriptFile = path.join(work, 'transcript.txt');
const out = fs.openSync(transcriptFile, 'w');
// The transcript goes to a file: this side blocks in its synchronous calls, and a pipe it does
// not read would fill and stop the host.
const host = spawn('wine', [aesim, '--plugin', windowsPath(pluginFile), windowsPath(path.join(work, 'project.json')),
                            windowsPath(path.join(work, 'steps.txt'))], { cwd: work, stdio: ['ignore', out, out] });
let hostExit = null;
host.on('exit', (code, signal) => { hostExit = { code, signal }; });

const portFile = path.join(work, 'port.txt');
const waitUntil = Date.now() + 120000;
while (!fs.existsSync(portFile) && Date.now() < waitUntil) sleep(100);
if (!fs.existsSync(portFile)) {
  console.log(fs.readFileSync(transcriptFile, 'utf8'));
  console.error('aesim never opened its port');
  try { host.kill(); } catch (e) { /* gone already */ }
  process.exit(1);
}
const port = fs.readFileSync(portFile, 'utf8').trim();
const client = path.join(__dirname, 'es_client.js');
function request(message) {
  const r = spawnSync(process.execPath, [client, port], { input: JSON.stringify(message), encoding: 'utf8', timeout: 60000 });
  if (r.status !== 0) return { failure: 'no reply: ' + (r.stderr || r.error) };
  return JSON.parse(r.stdout);
}
const viaHost = (library, fn, args) => request({ library: windowsPath(library), function: fn, arguments: args });

// -- the docked panel
const docked = runPanelScript(panelFile, { docked: true, call: viaHost });
check(docked.alerts.length === 0, 'built without an alert ' + JSON.stringify(docked.alerts));
check(same(docked.loads, [pluginFile]) && docked.unloads === 1, 'built with one load and one unload of the installed plug-in');
check(docked.calls.length === 1 && same(docked.calls[0].args, ['requeststatus']) && docked.calls[0].answer.type === ES_SCRIPT,
      'requeststatus answered script text');
const ctx = docked.context;
check(Number.isInteger(ctx.shortcutValue), 'the status text set shortcutValue ' + ctx.shortcutValue);
const sent = [[28, 112], [28, 84], [28, 84], [28, 84], [28, 84], [18, 18]];
sent.forEach((size, i) => {
  const picture = ctx['button' + i + 'Hex'];
  check(typeof picture === 'string' && same(pngSize(picture), size), `button${i}Hex is a PNG of ${size.join(' x ')}`);
});
check(docked.windows.length === 0, 'in a docking panel no window of its own');
const rows = docked.panel.children;
check(rows.length === 1 && rows[0].type === 'group' && same(rows[0].bounds, [5, 8, 198, 36]), 'one group 193 x 28 at (5, 8)');
const row = rows[0];
const layout = [
  { word: 'screenshot', x: 0, picture: 0, height: 112, tip: 'Take a screenshot' },
  { word: 'gallery', x: 39, picture: 2, height: 84, tip: 'Open Gallery' },
  { word: 'export', x: 78, picture: 1, height: 84, tip: 'Export' },
  { word: 'preferences', x: 117, picture: 3, height: 84, tip: 'Settings' },
  { word: 'logo', x: 165, picture: 4, height: 84, tip: '' },
];
check(row.children.length === 10, 'five buttons, each a picture under a group');
const buttons = {};
layout.forEach((b, i) => {
  const picture = row.children[2 * i], hit = row.children[2 * i + 1];
  if (!picture || !hit) return;
  const bounds = [b.x, 0, b.x + 28, b.height];
  check(picture.type === 'image' && same(picture.bounds, bounds) && picture.image === ctx[`button${b.picture}Hex`],
        `${b.word}: picture ${b.picture} at x ${b.x}, ${b.height} high`);
  check(hit.type === 'group' && same(hit.bounds, bounds), `${b.word}: a group on top of the picture`);
  check(hit.helpTip === b.tip, `${b.word}: help tip "${b.tip}"`);
  check(['mouseover', 'mousedown', 'mouseup'].every((t) => (hit.listeners[t] || []).length === 1) &&
        !(hit.listeners.mouseout || []).length, `${b.word}: over, down and up listeners, no out listener at rest`);
  buttons[b.word] = { picture, hit };
});

// -- mouse states
const shot = buttons.screenshot;
const offset = () => shot.picture.bounds[1];
const outListeners = () => (shot.hit.listeners.mouseout || []).length;
shot.hit.fire('mouseover');
check(offset() === -28 && outListeners() === 1, 'over: state 1, an out listener attached');
shot.hit.fire('mouseout');
check(offset() === 0 && outListeners() === 0, 'out: state 0, the out listener gone');
shot.hit.fire('mouseover');
shot.hit.fire('mousedown');
check(offset() === -84, 'down on the screenshot button: its fourth state');
const callsBefore = docked.calls.length;
shot.hit.fire('mouseup');
check(offset() === -28, 'up over the button: state 1');
const press = docked.calls.slice(callsBefore);
check(press.length === 1 && same(press[0].args, ['screenshot']) && press[0].answer.code === 0 && press[0].answer.type === 0,
      'the press ran "screenshot", answered undefined ' + JSON.stringify(press.map((p) => p.answer)));
check(docked.loads.length === 2 && docked.unloads === 2, 'the press loaded and unloaded the plug-in once');
shot.hit.fire('mousedown');
shot.hit.fire('mouseout');
shot.hit.fire('mouseup');
check(offset() === 0, 'down, out, up: state 0');
check(same(docked.calls.slice(-1)[0].args, ['screenshot']) && docked.calls.length === callsBefore + 2,
      'a release away from the button still runs its command');
const gallery = buttons.gallery;
gallery.hit.fire('mouseover');
gallery.hit.fire('mousedown');
check(gallery.picture.bounds[1] === -28, 'down on another button keeps state 1');
gallery.hit.fire('mouseup');
gallery.hit.fire('mouseout');
check(same(docked.calls.slice(-1)[0].args, ['gallery']) && docked.alerts.length === 0, 'the gallery press ran "gallery"');

// -- an error from the engine reaches the panel's alert, and the press answers -1
{
  let answerWith = null;
  const failing = runPanelScript(panelFile, {
    docked: true,
    call: (library, fn, args) => answerWith || viaHost(library, fn, args),
  });
  answerWith = { code: 1, type: ES_STRING, value: 'the host answered error 4 to AEGP_GetProjectByIndex' };
  const hit = failing.panel.children[0].children[3];
  hit.fire('mouseover');
  hit.fire('mouseup');
  check(same(failing.alerts, ['Error: the host answered error 4 to AEGP_GetProjectByIndex']),
        'a failed command: its message in one alert ' + JSON.stringify(failing.alerts));
  check(failing.loads.length === 2 && failing.unloads === 2, 'a failed command still unloads the plug-in');
}

// -- a floating palette where there is no docking panel
{
  const floating = runPanelScript(panelFile, { docked: false, call: viaHost });
  const w = floating.windows[0];
  check(floating.windows.length === 1 && w.kind === 'palette' && w.text === 'Quorix' && same(w.bounds, [100, 100, 500, 600]) &&
        w.properties.resizeable === true && w.shown, 'a resizable palette "Quorix" at 100, 100 to 500, 600, shown');
  check(w && w.children.length === 1 && w.children[0].children.length === 10, 'the palette holds the five buttons');
}

const ended = request({ end: true });
check(ended.ended === true, 'aesim stopped serving');
host.on('exit', finish);
if (hostExit) finish();
let finished = false;
function finish() {
  if (finished) return;
  finished = true;
  fs.closeSync(out);
  const transcript = fs.readFileSync(transcriptFile, 'utf8');
  const lines = transcript.split(/\r?\n/);
  const has = (re) => lines.some((l) => re.test(l));
  check(hostExit && hostExit.code === 0, 'aesim ended well ' + JSON.stringify(hostExit));
  check(has(/^ {2}host {4}execute +-> 0, script text of \d+ bytes$/), 'step execute requeststatus: script text');
  check(has(/^ {2}host {4}execute +-> 0, integer -1$/), 'step execute Screenshot: -1');
  check(has(/^ {2}host {4}execute +-> 20, undefined$/), 'step execute shortcut alone: 20');
  const commands = lines.map((l) => /Quorix: palette command (\d+):/.exec(l)).filter(Boolean).map((m) => Number(m[1]));
  check(same(commands.filter((c) => c !== 0), [7, 1, 1, 3]), 'news, screenshot twice and gallery reached the palette ' + JSON.stringify(commands));
  check(lines.filter((l) => /^ {2}host {4}script execute\(/.test(l)).length === 6, 'six calls served');
  check(has(/^aesim: 0 message box\(es\), every suite released$/), 'no message box, every suite released');
  {
    const saved = lines.map((l) => /Quorix: capture: saved (.*)$/.exec(l)).filter(Boolean).map((m) => m[1]);
    // Two screenshot presses, two files.
    let exists = saved.length === 2;
    for (const file of saved) {
      const unix = spawnSync('winepath', ['-u', file], { encoding: 'utf8' }).stdout.trim();
      const png = fs.existsSync(unix) && fs.readFileSync(unix).subarray(0, 4).toString('latin1') === '\x89PNG';
      exists = exists && png;
      if (fs.existsSync(unix)) fs.rmSync(unix);
    }
    check(exists, 'each screenshot press left a capture file ' + JSON.stringify(saved));
  }
  if (failures.length) console.log('-- transcript\n' + transcript);
  fs.rmSync(work, { recursive: true, force: true });
  clearUserFiles();
  console.log(failures.length ? `${failures.length} check(s) failed` : 'the panel script drove the plug-in in aesim');
  process.exit(failures.length ? 1 : 0);
}
