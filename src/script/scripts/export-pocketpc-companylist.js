// Writes the company list for the Pocket PC: per live company of the persons
// list, then of the firms list, its type, company and name, the list number
// and an empty line, each ended by CR LF, in UTF-8.

(function () {
    var path = gui.api.getSaveFileName2(tr("Export-Dateien (*.btm)"), tr("Firmenliste") + ".btm");
    if (!path)
        return;
    var lines = [];
    var lists = [document.modelCompany1(), document.modelCompany2()];
    for (var l = 0; l < lists.length; ++l) {
        var m = lists[l];
        if (!m)
            continue;
        var count = m.rowCount();
        for (var row = 0; row < count; ++row) {
            if (!(m.data(row, "category") > 0))
                continue;
            lines.push(m.text(row, "type"), m.text(row, "company"), m.text(row, "lastname"), String(l + 1), "");
        }
    }
    var stream = io.api.openFileStream(path, io.flags.WriteOnly | io.flags.Truncate);
    if (!stream) {
        gui.api.critical(tr("Export"), tr("Die Datei %1 konnte nicht geschrieben werden.").replace("%1", path), 0);
        return;
    }
    stream.write(lines.length ? lines.join("\r\n") + "\r\n" : "");
    stream.flush();
    gui.api.information(tr("Export"), tr("Export wurde erfolgreich abgeschlossen!"), 0);
})();
