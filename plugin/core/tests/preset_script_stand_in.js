// Runs a preset script the way the host's scripting engine would see it, against stand-ins of
// the host's objects that record what the script does: which files it made, and which file it
// applied to which item. Shared by the script builder's check and the host road's check.
'use strict';
const vm = require('vm');

// A line terminator of the host's older engine, which ends a string literal there even where
// a newer one would let it through.
const lineTerminator = /[\n\r\u2028\u2029]/;

function runPresetScript(script, activeItemName) {
  const record = { files: [], applied: [], hostile: 0, newGlobals: [], error: null,
                   lineTerminator: lineTerminator.test(script) };
  class File {
    constructor(path) {
      this.path = path;
      record.files.push(path);
    }
  }
  const activeItem = {
    name: activeItemName,
    applyPreset(file) {
      record.applied.push({ item: this.name, file: file instanceof File ? file.path : null });
      return true;
    },
  };
  // The payloads of the hostile paths call this when they get out of the literal.
  const sandbox = { app: { project: { activeItem } }, File, hostile() { record.hostile++; } };
  const before = new Set(Object.keys(sandbox));
  try {
    vm.runInNewContext(script, sandbox, { timeout: 1000 });
  } catch (e) {
    record.error = String(e);
  }
  record.newGlobals = Object.keys(sandbox).filter((k) => !before.has(k));
  return record;
}

// The faults of one run for a script that must apply exactly `path` to `item`; empty when none.
function presetFaults(record, path, item) {
  const faults = [];
  if (record.error) faults.push('the script failed: ' + record.error);
  if (record.lineTerminator) faults.push('the script holds a line terminator');
  if (record.hostile) faults.push('code from the path ran');
  if (record.newGlobals.length) faults.push('the script set globals: ' + record.newGlobals.join(', '));
  if (record.files.length !== 1 || record.files[0] !== path)
    faults.push('files made: ' + JSON.stringify(record.files) + ', wanted ' + JSON.stringify([path]));
  if (record.applied.length !== 1 || record.applied[0].item !== item || record.applied[0].file !== path)
    faults.push('applied: ' + JSON.stringify(record.applied) + ', wanted ' + JSON.stringify([{ item, file: path }]));
  return faults;
}

module.exports = { runPresetScript, presetFaults };
