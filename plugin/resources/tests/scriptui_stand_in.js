// A small stand-in for the host's script engine and ScriptUI, enough to run the panel script
// under node: File and Folder over the real file system, $.fileName and $.global, alert,
// ExternalObject, Window, Panel and their group and image elements with event listeners.
// It records what the script builds (the element tree with bounds, pictures, help tips and
// listeners) and every alert, load, call and unload, so a test can look at the panel and
// press its buttons.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const ES_UNDEFINED = 0, ES_DOUBLE = 3, ES_STRING = 4, ES_INTEGER = 123, ES_SCRIPT = 125;

// A JavaScript value as the engine hands it to an external function.
function tagged(value) {
  if (typeof value === 'string') return { type: ES_STRING, value };
  if (typeof value === 'number') {
    if (Number.isInteger(value) && value >= -2147483648 && value <= 2147483647) return { type: ES_INTEGER, value };
    return { type: ES_DOUBLE, value };
  }
  return { type: ES_UNDEFINED };
}

class Element {
  constructor(kind, bounds, record) {
    this.type = kind;
    this.bounds = bounds ? bounds.slice() : [0, 0, 0, 0];
    this.children = [];
    this.listeners = {};
    this.helpTip = '';
    this.image = undefined;
    this.layout = { layout() { record.layouts++; } };
    this._record = record;
  }
  get location() { return [this.bounds[0], this.bounds[1]]; }
  set location(point) {
    const w = this.bounds[2] - this.bounds[0], h = this.bounds[3] - this.bounds[1];
    this.bounds = [point[0], point[1], point[0] + w, point[1] + h];
  }
  add(kind, bounds, image) {
    if (kind !== 'group' && kind !== 'image') throw new Error(`the stand-in has no element "${kind}"`);
    const child = new Element(kind, bounds, this._record);
    if (kind === 'image') child.image = image;
    this.children.push(child);
    return child;
  }
  addEventListener(type, handler) {
    // ScriptUI's picture element takes no listeners: the script must not rely on them.
    if (this.type === 'image') throw new Error('an image element takes no event listeners');
    (this.listeners[type] = this.listeners[type] || []).push(handler);
  }
  removeEventListener(type, handler) {
    const list = this.listeners[type] || [];
    const at = list.indexOf(handler);
    if (at >= 0) list.splice(at, 1);
  }
  // What the user does: the event reaches each listener in turn.
  fire(type) {
    for (const h of (this.listeners[type] || []).slice()) h.call(this, { type, target: this });
  }
}

// Runs the panel script file. options:
//   call(libraryPath, functionName, taggedArguments) -> { code, type, value } or { failure },
//     synchronously: the external object's function call
//   docked: the script runs in a docking panel (else it makes its own palette window)
// Returns the record: alerts, the panel (root element), windows shown, loads, unloads, calls.
function runPanelScript(scriptFile, options) {
  const record = { alerts: [], loads: [], unloads: 0, calls: [], windows: [], layouts: 0, panel: null };
  class Panel extends Element {}
  class Window extends Element {
    constructor(kind, title, bounds, properties) {
      super('window', bounds, record);
      this.kind = kind;
      this.text = title;
      this.properties = properties || {};
      this.shown = false;
      record.windows.push(this);
    }
    show() { this.shown = true; }
  }

  function entry(p) {
    const full = path.resolve(p);
    return {
      fsName: full,
      fullName: full,
      name: path.basename(full),
      get parent() { return new FolderObject(path.dirname(full)); },
    };
  }
  function FileObject(p) {
    const e = entry(p);
    Object.defineProperties(this, Object.getOwnPropertyDescriptors(e));
    Object.defineProperty(this, 'exists', { get: () => fs.existsSync(e.fsName) && fs.statSync(e.fsName).isFile() });
  }
  function FolderObject(p) {
    const e = entry(p);
    Object.defineProperties(this, Object.getOwnPropertyDescriptors(e));
    Object.defineProperty(this, 'exists', { get: () => fs.existsSync(e.fsName) && fs.statSync(e.fsName).isDirectory() });
  }
  const File = function (p) { return new FileObject(p); };
  File.fs = 'Windows';
  const Folder = function (p) { return new FolderObject(p); };
  Folder.fs = 'Windows';

  const context = {};
  function ExternalObject(url) {
    if (!(this instanceof ExternalObject)) throw new Error('ExternalObject needs new');
    if (typeof url !== 'string' || !url.startsWith('lib:')) throw new Error(`bad external object "${url}"`);
    const library = url.slice(4);
    if (!fs.existsSync(library)) throw new Error(`Cannot load library "${library}"`);
    record.loads.push(library);
    let loaded = true;
    this.unload = () => {
      if (loaded) record.unloads++;
      loaded = false;
    };
    this.execute = (...args) => {
      if (!loaded) throw new Error('the external object is unloaded');
      const argv = args.map(tagged);
      const answer = options.call(library, 'execute', argv);
      record.calls.push({ args, answer });
      if (answer.failure) throw new Error(answer.failure);
      if (answer.code !== 0) {
        throw new Error(answer.type === ES_STRING ? answer.value : `execute failed with error ${answer.code}`);
      }
      switch (answer.type) {
        case ES_INTEGER:
        case ES_DOUBLE:
        case ES_STRING: return answer.value;
        // Script text runs in the engine's global scope; the call answers what it left.
        case ES_SCRIPT: return vm.runInContext(answer.value, context);
        default: return undefined;
      }
    };
  }
  Object.assign(context, {
    File, Folder, ExternalObject, Window, Panel,
    alert: (text) => record.alerts.push(String(text)),
    $: { fileName: path.resolve(scriptFile), os: 'Windows', global: null },
  });
  vm.createContext(context);
  context.$.global = vm.runInContext('this', context);
  const thisObj = options.docked ? new Panel('panel', [0, 0, 300, 100], record) : context.$.global;
  record.panel = options.docked ? thisObj : null;
  const source = fs.readFileSync(scriptFile, 'utf8');
  // The script's own `this` is the docking panel when it runs in one, else the global object.
  context.__quorixThis = thisObj;
  vm.runInContext(`(function () {\n${source}\n}).call(__quorixThis);`, context, { filename: scriptFile, lineOffset: -1 });
  if (!options.docked) record.panel = record.windows[0] || null;
  record.context = context;
  return record;
}

module.exports = { runPanelScript, Element, ES_UNDEFINED, ES_DOUBLE, ES_STRING, ES_INTEGER, ES_SCRIPT };
