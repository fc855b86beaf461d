// The plug-in keeps its settings file, its lists and its thumbnail cache in the user's local
// application data, and the tests' Wine prefix (scripts/wine-env.sh) is shared with the demo:
// a check that ran the plug-in under aesim leaves that folder as a fresh user's.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');

const names = ['effects_settings', 'effects_search.txt', 'effects_shortcuts.txt', 'effects_cache', 'effects_cache.header'];

function clearUserFiles() {
  if (!process.env.WINEPREFIX) return;
  const folder = path.join(process.env.WINEPREFIX, 'drive_c', 'users', os.userInfo().username, 'AppData', 'Local', 'Keldane');
  for (const name of names) fs.rmSync(path.join(folder, name), { force: true });
}

module.exports = { clearUserFiles };
