// Writes the report of the run (task.entry_id) as a Pocket PC report file
// (format: importexport-common.js).

(function () {
    var entryId = task.entry_id;
    var entries = document.modelEntryAll();
    var row = entries ? entries.rowById(entryId) : -1;
    if (row < 0) {
        gui.api.warning(tr("Export"), tr("Der Baubericht wurde nicht gefunden."), 0);
        return;
    }
    var number = entries.data(row, "number");
    var path = gui.api.getSaveFileName2(PocketPc.fileFilter(),
                                        tr("Baubericht") + " " + String(number).replace(/[\\/:*?"<>|]/g, "_") + ".bpb");
    if (!path)
        return;

    var lines = [PocketPc.header + "\t" + PocketPc.version, "N\t" + Rvz.escapeText(number)];
    for (var f = 0; f < PocketPc.entryFields.length; ++f) {
        var field = PocketPc.entryFields[f];
        var value = Rvz.fieldValue(entries, row, field);
        lines.push(value === null ? "E\t" + field : "E\t" + field + "\t" + Rvz.escapeText(value));
    }

    var companyItems = function (model, r) {
        var ref = PocketPc.companyOf(model.data(r, "company_id"));
        var out = [];
        for (var c = 0; c < PocketPc.companyFields.length; ++c)
            out.push(PocketPc.item(PocketPc.companyFields[c], ref[PocketPc.companyFields[c]]));
        return out;
    };

    // Staffing with its head counts.
    var workforce = document.modelEntryWorkforce(entryId);
    var recording = document.modelEntryTimeRecording(entryId);
    var wCount = workforce ? workforce.rowCount() : 0;
    for (var w = 0; w < wCount; ++w) {
        var workforceId = workforce.data(w, "id");
        var counts = [];
        var tCount = recording ? recording.rowCount() : 0;
        for (var t = 0; t < tCount && counts.length < 3; ++t) {
            if (recording.data(t, "workforce_id") === workforceId)
                counts.push([recording.data(t, "person_count"), recording.data(t, "person_type")]);
        }
        if (counts.length === 0)
            counts.push([workforce.data(w, "person_count"), workforce.data(w, "person_type")]);
        var items = ["W", PocketPc.item("comment", Rvz.fieldValue(workforce, w, "comment")),
                     PocketPc.item("man_hours", workforce.data(w, "man_hours"))];
        for (var k = 0; k < counts.length; ++k) {
            items.push(PocketPc.item("count" + (k + 1), counts[k][0] === null ? 0 : counts[k][0]));
            items.push(PocketPc.item("type" + (k + 1), counts[k][1]));
        }
        lines.push(items.concat(companyItems(workforce, w)).join("\t"));
    }

    for (var s = 0; s < PocketPc.sectionOrder.length; ++s) {
        var key = PocketPc.sectionOrder[s];
        var section = PocketPc.sections[key];
        var model = document["model" + section.name](entryId);
        var count = model ? model.rowCount() : 0;
        for (var r = 0; r < count; ++r) {
            var rowItems = ["R", key];
            for (var i = 0; i < section.fields.length; ++i)
                rowItems.push(PocketPc.item(section.fields[i], Rvz.fieldValue(model, r, section.fields[i])));
            lines.push(rowItems.concat(companyItems(model, r)).join("\t"));
        }
    }

    var stream = io.api.openFileStream(path, io.flags.WriteOnly | io.flags.Truncate);
    if (!stream) {
        gui.api.critical(tr("Export"), tr("Die Datei %1 konnte nicht geschrieben werden.").replace("%1", path), 0);
        return;
    }
    stream.write(lines.join("\r\n") + "\r\n");
    stream.flush();
    gui.api.information(tr("Export"), tr("Export wurde erfolgreich abgeschlossen!"), 0);
})();
