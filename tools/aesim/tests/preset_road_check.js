// A preset applied by script on the host's whole road: aesim runs under Wine with a project
// whose preset files have names a script literal must take care of (quotes, dollars,
// percents, U+2028 and U+2029, characters outside ASCII); the steps choose each preset by its
// shortcut digit; the scripts the host recorded are read back from the transcript and run
// against stand-ins of the host's objects, which must see each file applied, exactly, to the
// active composition and nothing else run.
//   node preset_road_check.js AESIM_EXE      (inside the tests' Wine environment)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { runPresetScript, presetFaults } = require('../../../plugin/core/tests/preset_script_stand_in.js');
const { clearUserFiles } = require('./user_files.js');

const aesim = path.resolve(process.argv[2]);
const presets = [
  "it's $1 & %PATH% {x} ;.ffx",
  'Café 日本語.ffx',
  'line\u2028sep\u2029para.ffx',
  "x'); hostile(); ('.ffx",
];

function windowsPath(unixPath) {
  const r = spawnSync('winepath', ['-w', unixPath], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('winepath failed for ' + unixPath + ': ' + r.stderr);
  return r.stdout.trim();
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qx-preset-road-'));
const project = {
  aesim_project: 1,
  project: {
    name: 'Road.aep',
    compositions: [{ name: 'Main Comp', layers: [{ name: 'Title', type: 'text' }] }],
    active_item: 'Main Comp',
    selected_layer: 'Title',
  },
  installed_effects: [{ name: 'Glow', category: 'Stylize' }],
  host_presets: presets.map((p) => 'Road/' + p),
};
fs.writeFileSync(path.join(work, 'project.json'), JSON.stringify(project, null, 2));
// The shortcut slots name the presets by their lower-case names (ASCII letters lowered).
const slots = presets.map((p, i) => `P${i + 1} = ` + p.slice(0, -4).replace(/[A-Z]/g, (c) => c.toLowerCase()));
const steps = ['write Keldane/effects_shortcuts.txt ' + slots.join('\\n'), 'idle 2', 'foreground main', 'mouse 600 500'];
presets.forEach((_, i) => {
  steps.push('keys ctrl space', 'idle', 'keys', 'idle', 'wait 350', `type ${i + 1}`, 'idle 2');
});
steps.push('quit');
fs.writeFileSync(path.join(work, 'steps.txt'), steps.join('\n') + '\n');

const run = spawnSync('wine', [aesim, windowsPath(path.join(work, 'project.json')), windowsPath(path.join(work, 'steps.txt'))],
                      { cwd: work, encoding: 'utf8', timeout: 120000, maxBuffer: 64 << 20 });
fs.rmSync(work, { recursive: true, force: true });
clearUserFiles();
const transcript = run.stdout || '';
if (run.status !== 0) {
  console.log(transcript);
  console.error(`aesim ended with ${run.status} ${run.signal || ''} ${run.stderr || ''}`);
  process.exit(1);
}

const scripts = [];
for (const line of transcript.split(/\r?\n/)) {
  const m = /^ {2}call {4}AEGP_ExecuteScript .*?, script (".*")$/.exec(line);
  if (m) scripts.push(JSON.parse(m[1]));
}
const folder = windowsPath(path.join(path.dirname(aesim), 'Presets', 'Road')).replace(/\\/g, '/');
let failed = scripts.length !== presets.length;
if (failed) console.log(`${scripts.length} scripts recorded for ${presets.length} presets`);
presets.forEach((p, i) => {
  if (i >= scripts.length) return;
  const faults = presetFaults(runPresetScript(scripts[i], 'Main Comp'), folder + '/' + p, 'Main Comp');
  console.log((faults.length ? 'FAIL ' : 'ok   ') + JSON.stringify(p) + (faults.length ? '\n  ' + faults.join('\n  ') : ''));
  failed = failed || faults.length > 0;
});
if (failed) {
  console.log('-- transcript\n' + transcript);
  process.exit(1);
}
console.log(`${presets.length} presets applied by script, each to exactly its file`);
