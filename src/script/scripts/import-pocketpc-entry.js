// Reads a Pocket PC report file (format: importexport-common.js) into a new
// report, in one transaction. A damaged file is named with its line and
// nothing is imported.

(function () {
    var path = gui.api.getOpenFileName(PocketPc.fileFilter());
    if (!path)
        return;
    var stream = io.api.openFileStream(path, io.flags.ReadOnly);
    if (!stream) {
        gui.api.critical(tr("Import"), tr("Die Datei %1 konnte nicht geöffnet werden.").replace("%1", path), 0);
        return;
    }
    var data = PocketPc.parse(stream);
    if (data.error !== undefined) {
        gui.api.critical(tr("Import"),
                         tr("Die Datei %1 ist beschädigt (Zeile %2: %3). Es wurde nichts importiert.")
                             .replace("%1", path).replace("%2", data.line).replace("%3", data.error), 0);
        return;
    }

    var set = function (model, row, field, value) {
        if (!model.setData(row, field, value === undefined ? null : value))
            throw new Error(tr("Das Feld %1 konnte nicht gesetzt werden.").replace("%1", field));
    };
    var submit = function (model) {
        if (!model.submitAll())
            throw new Error(tr("Der Baubericht konnte nicht gespeichert werden."));
    };

    // An error thrown below ends the script inside the transaction: the
    // host then rolls the whole import back.
    document.beginTransaction();
    var entries = document.modelEntryAll();
    var row = document.appendEntry();
    if (row < 0)
        throw new Error(tr("Es konnte kein neuer Baubericht angelegt werden."));
    var entryId = entries.data(row, "id");
    for (var field in data.entry)
        set(entries, row, field, data.entry[field]);
    submit(entries);

    var workforce = document.modelEntryWorkforce(entryId);
    for (var w = 0; w < data.workforce.length; ++w) {
        var staff = data.workforce[w];
        var wRow = document.appendEntryWorkforce(entryId);
        set(workforce, wRow, "comment", staff.comment === undefined ? "" : staff.comment);
        set(workforce, wRow, "man_hours", staff.man_hours);
        set(workforce, wRow, "company_id", PocketPc.companyId(staff));
        var count = function (n) { return staff["count" + n] ? parseInt(staff["count" + n], 10) : 0; };
        var type = function (n) { return staff["type" + n] === undefined ? "" : staff["type" + n]; };
        document.setTimeRecordingData4PocketPcImport(entryId, wRow, count(1), type(1), count(2), type(2),
                                                     count(3), type(3));
    }
    submit(workforce);
    submit(document.modelEntryTimeRecording(entryId));

    var touched = [];
    for (var r = 0; r < data.rows.length; ++r) {
        var section = data.rows[r].section;
        var values = data.rows[r].values;
        var model = document["model" + section.name](entryId);
        var sRow = document["append" + section.name](entryId);
        if (!model || sRow < 0)
            throw new Error(tr("Eine Zeile konnte nicht angelegt werden."));
        for (var i = 0; i < section.fields.length; ++i) {
            if (values.hasOwnProperty(section.fields[i]))
                set(model, sRow, section.fields[i], values[section.fields[i]]);
        }
        set(model, sRow, "company_id", PocketPc.companyId(values));
        if (touched.indexOf(model) < 0)
            touched.push(model);
    }
    for (var t = 0; t < touched.length; ++t)
        submit(touched[t]);
    document.endTransaction();

    gui.api.information(tr("Import"), tr("Der Baubericht wurde als Nummer %1 importiert.")
                                          .replace("%1", entries.dataById(entryId, "number")), 0);
})();
