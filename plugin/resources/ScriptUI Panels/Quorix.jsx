// Quorix panel: five picture buttons that drive the running Quorix plug-in. Each press loads
// the plug-in as an external object, runs one command through its script function `execute`
// and unloads it again; the host keeps its own load, so the command reaches the plug-in the
// host is running.
(function quorixPanel(thisObj) {
    var onWindows = File.fs == "Windows";
    var libraryName = onWindows ? "Quorix.aex" : "Quorix.plugin";

    // Found from this script's own file, not from the engine's current folder, which any other
    // script may have changed: the panel is installed in Scripts/ScriptUI Panels, the plug-in
    // in Plug-ins/Keldane beside the Scripts folder.
    var scriptFolder = File($.fileName).parent;
    var pluginFolder = scriptFolder.parent.parent.fsName + "/Plug-ins/Keldane/";
    var libraryPath = pluginFolder + libraryName;
    if (!File(libraryPath).exists) {
        alert("Quorix: Could not load plugin Quorix.");
        return;
    }
    var libraryUrl = "lib:" + libraryPath;

    // One load, one command, one unload; the answer, or -1 after an alert.
    function runCommand(word) {
        try {
            var plugin = new ExternalObject(libraryUrl);
            var answer;
            try {
                answer = plugin.execute(word);
            } finally {
                plugin.unload();
            }
            return answer;
        } catch (e) {
            alert(e.toString());
            return -1;
        }
    }

    var buttonSize = 28;
    var buttons = [
        { word: "screenshot", x: 0, picture: "button0Hex", height: 112, tip: "Take a screenshot", downOffset: -84 },
        { word: "gallery", x: 39, picture: "button2Hex", height: 84, tip: "Open Gallery" },
        { word: "export", x: 78, picture: "button1Hex", height: 84, tip: "Export" },
        { word: "preferences", x: 117, picture: "button3Hex", height: 84, tip: "Settings" },
        { word: "logo", x: 165, picture: "button4Hex", height: 84, tip: null }
    ];

    // A picture shows one state at a time: the row crops it to its top 28 pixels, and the
    // picture moves up by whole states.
    function addButton(row, spec, pictures) {
        var bounds = [spec.x, 0, spec.x + buttonSize, spec.height];
        var picture = row.add("image", bounds, pictures[spec.picture]);
        // A picture element takes no event listeners: a transparent group on top takes the mouse.
        var hit = row.add("group", bounds);
        if (spec.tip) {
            hit.helpTip = spec.tip;
        }
        var over = false;
        function show(offset) {
            picture.location = [spec.x, offset];
        }
        function onOut() {
            over = false;
            show(0);
            // Nothing stays attached while the pointer is elsewhere.
            hit.removeEventListener("mouseout", onOut);
        }
        hit.addEventListener("mouseover", function () {
            over = true;
            show(-buttonSize);
            hit.removeEventListener("mouseout", onOut);
            hit.addEventListener("mouseout", onOut);
        });
        hit.addEventListener("mousedown", function () {
            if (spec.downOffset !== undefined) {
                show(spec.downOffset);
            }
        });
        hit.addEventListener("mouseup", function () {
            show(over ? -buttonSize : 0);
            runCommand(spec.word);
        });
    }

    var panel = thisObj instanceof Panel ? thisObj
        : new Window("palette", "Quorix", [100, 100, 500, 600], { resizeable: true });
    try {
        // The status text defines shortcutValue and the pictures button0Hex to button5Hex.
        var plugin = new ExternalObject(libraryUrl);
        try {
            plugin.execute("requeststatus");
        } finally {
            plugin.unload();
        }
        var pictures = {};
        for (var i = 0; i < 6; i++) {
            pictures["button" + i + "Hex"] = $.global["button" + i + "Hex"];
        }
        var row = panel.add("group", [5, 8, 5 + 193, 8 + buttonSize]);
        for (var b = 0; b < buttons.length; b++) {
            addButton(row, buttons[b], pictures);
        }
        if (panel instanceof Window) {
            panel.show();
        } else {
            panel.layout.layout(true);
        }
    } catch (e) {
        alert(e.toString());
    }
})(this);
