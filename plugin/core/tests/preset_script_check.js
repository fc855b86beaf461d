// The preset script builder fed paths that would end its string literal if they were inserted
// unchanged, then each script it builds run against stand-ins of the host's objects: the
// File made must hold exactly the path (backslashes turned into forward slashes), the preset
// must be applied once to the active item, and nothing of the path may run.
//   node preset_script_check.js PRINTER
'use strict';
const { spawnSync } = require('child_process');
const { runPresetScript, presetFaults } = require('./preset_script_stand_in.js');

const printer = process.argv[2];
const paths = [
  'C:\\Presets\\My Fade.ffx',
  'C:/Presets/plain.ffx',
  'C:/x/a"b.ffx',
  'C:/x/"));hostile();//.ffx',
  'C:/x/" + hostile() + ".ffx',
  'C:\\x\\',
  'C:/x/\\"));hostile();//',
  'C:/x/a\nb.ffx',
  'C:/x/\n"));hostile();//',
  'C:/x/\r"));hostile();//',
  'C:/x/\u2028"));hostile();//',
  'C:/x/\u2029"));hostile();//',
  'C:/x/\u2028\u2029.ffx',
  'C:/x/tab\there.ffx',
  'C:/x/\u0000nul.ffx',
  'C:/x/\u001b\u007f.ffx',
  "C:/x/it's `${hostile()}` $1 %APPDATA%.ffx",
  'C:/x/Café 日本語 \u{1F600}.ffx',
  'C:/x/</script><script>hostile()</script>.ffx',
  '',
];

const input = paths.map((p) => Buffer.from(p, 'utf8').toString('hex')).join('\n') + '\n';
const run = spawnSync(printer, [], { input, encoding: 'utf8' });
if (run.status !== 0) {
  console.error('the printer failed:', run.status, run.stderr);
  process.exit(1);
}
const scripts = run.stdout.split('\n').filter((l) => l.length).map((h) => Buffer.from(h, 'hex').toString('utf8'));
if (scripts.length !== paths.length) {
  console.error(`the printer answered ${scripts.length} scripts for ${paths.length} paths`);
  process.exit(1);
}

let failed = 0;
paths.forEach((path, i) => {
  const expected = path.replace(/\\/g, '/');
  const faults = presetFaults(runPresetScript(scripts[i], 'Main Comp'), expected, 'Main Comp');
  if (faults.length) {
    failed++;
    console.log(`FAIL ${JSON.stringify(path)}\n  script ${JSON.stringify(scripts[i])}\n  ${faults.join('\n  ')}`);
  } else {
    console.log(`ok   ${JSON.stringify(path)}`);
  }
});
console.log(`${paths.length - failed} of ${paths.length} paths reach File exactly`);
process.exit(failed ? 1 : 0);
