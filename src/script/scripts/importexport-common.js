// The Pocket PC report file: what the export of one report writes and the
// import reads back into a new report.
//
// A UTF-8 text file, lines ended by CR LF, fields separated by a tab. In
// every field a backslash, tab, CR and LF are written as "\\", "\t", "\r"
// and "\n" (Rvz.escapeText).
//
//   RVZ-POCKETPC-BERICHT<tab>1          first line: the format and its version
//   N<tab>number                        the report's number where it was written
//   E<tab>field<tab>value               one field of the report (see PocketPc.entryFields);
//   E<tab>field                         the field is empty (NULL)
//   R<tab>section<tab>field=value<tab>… one row of a section (see PocketPc.sections);
//                                       "field" without "=" is NULL. A row names
//                                       its company as company_list (1 persons,
//                                       2 firms), company and company_name; the
//                                       import links the row to the company of
//                                       that list with the same company and name.
//   W<tab>field=value<tab>…             one staffing row: company_list, company,
//                                       company_name, comment, man_hours and the
//                                       head counts count1/type1 to count3/type3
//                                       (the time recording of the row; a count
//                                       of 0 is none).
//
// Lines of other kinds, unknown sections or fields, and broken escapes make
// the file damaged: the import then names the line and imports nothing.

var PocketPc = PocketPc || {};

PocketPc.header = "RVZ-POCKETPC-BERICHT";
PocketPc.version = "1";
PocketPc.fileFilter = function () {
    return tr("Pocket PC Bauberichte (*.bpb)");
};

PocketPc.entryFields = [
    "inspection_date", "inspection_time_from", "inspection_time_to", "env_time",
    "env_weather1", "env_weather2", "env_weather3", "env_temperature", "env_humidity",
    "progress", "deficiencies", "tests", "interventions", "special_incidents",
    "construction_material_sample", "notice", "print_notice", "print_telephone_notice"
];

// Section name -> the document's model and append function names and the fields.
PocketPc.sections = {
    attendee: { name: "EntryAttendee", fields: ["comment"] },
    delay: { name: "EntryDelay", fields: ["description", "date", "roomname", "roombook_number"] },
    obstruction: { name: "EntryObstruction", fields: ["description", "date", "roomname", "roombook_number"] },
    deficiency: { name: "EntryDfcy", fields: ["description", "date", "roomname", "roombook_number"] },
    acceptance: { name: "EntryAcceptance", fields: ["description", "date", "roomname", "roombook_number"] },
    directive: { name: "EntryDirective", fields: ["description"] },
    auxiliaryservice: { name: "EntryAuxiliaryservice", fields: ["description"] },
    constructionmeasure: { name: "EntryConstructionmeasure",
                           fields: ["description", "timefrom", "timeto", "location", "kks"] },
    constructionmaterial: { name: "EntryConstructionmaterial",
                            fields: ["material", "quantity", "unit", "process", "material_temperature",
                                     "conditions", "workflow", "note", "document"] },
    scheduleddelivery: { name: "EntryScheduleddelivery",
                         fields: ["deliverynumber", "deliveryindex", "deliverydate", "comment", "document"] },
    telephonenotice: { name: "EntryTelephoneNotice", fields: ["description", "time"] },
    concern: { name: "EntryConcern", fields: ["description"] },
    equipment: { name: "EntryEquipment",
                 fields: ["equipment", "operating_zone", "entry_time", "exit_time", "operating_time",
                          "downtime", "downtime_reasons", "comment"] }
};
PocketPc.sectionOrder = ["attendee", "delay", "obstruction", "deficiency", "acceptance", "directive",
                         "auxiliaryservice", "constructionmeasure", "constructionmaterial",
                         "scheduleddelivery", "telephonenotice", "concern", "equipment"];
PocketPc.companyFields = ["company_list", "company", "company_name"];
PocketPc.workforceFields = ["comment", "man_hours", "count1", "type1", "count2", "type2", "count3", "type3"];

// "field=value" or "field" (null).
PocketPc.item = function (field, value) {
    return value === null || value === undefined ? field : field + "=" + Rvz.escapeText(value);
};

// The company reference of a row: list, company and name; nulls when the row names none.
PocketPc.companyOf = function (companyId) {
    var ref = { company_list: null, company: null, company_name: null };
    if (companyId === null || companyId === undefined)
        return ref;
    var lists = [document.modelCompany1(), document.modelCompany2()];
    for (var l = 0; l < lists.length; ++l) {
        var m = lists[l];
        var row = m ? m.rowById(companyId) : -1;
        if (row >= 0) {
            ref.company_list = l + 1;
            ref.company = m.text(row, "company");
            ref.company_name = m.text(row, "lastname");
            break;
        }
    }
    return ref;
};

// The id of the live company of the list with that company and name; null when none.
PocketPc.companyId = function (values) {
    if (values.company_list === null || values.company_list === undefined)
        return null;
    var m = values.company_list === "1" ? document.modelCompany1()
          : values.company_list === "2" ? document.modelCompany2() : null;
    if (!m)
        return null;
    var count = m.rowCount();
    for (var row = 0; row < count; ++row) {
        if (m.data(row, "category") > 0 && m.text(row, "company") === (values.company || "")
            && m.text(row, "lastname") === (values.company_name || ""))
            return m.data(row, "id");
    }
    return null;
};

// Reads the file into { number, entry: {field: value}, rows: [{section, values}],
// workforce: [values] }; or { error: text, line: number } for a damaged file.
PocketPc.parse = function (stream) {
    var result = { number: "", entry: {}, rows: [], workforce: [] };
    var lineNo = 0;
    var damaged = function (text) { return { error: text, line: lineNo }; };
    var items = function (fields, allowed) {
        var values = {};
        for (var i = 0; i < fields.length; ++i) {
            var eq = fields[i].indexOf("=");
            var name = eq < 0 ? fields[i] : fields[i].substring(0, eq);
            if (allowed.indexOf(name) < 0)
                return tr("unbekanntes Feld \"%1\"").replace("%1", name);
            if (eq < 0) {
                values[name] = null;
            } else {
                var value = Rvz.unescapeText(fields[i].substring(eq + 1));
                if (value === null)
                    return tr("ungültiges Zeichen im Feld \"%1\"").replace("%1", name);
                values[name] = value;
            }
        }
        return values;
    };
    while (!stream.atEnd()) {
        var line = stream.readLine();
        ++lineNo;
        if (lineNo === 1) {
            if (line !== PocketPc.header + "\t" + PocketPc.version)
                return damaged(tr("kein Pocket PC Baubericht"));
            continue;
        }
        if (line === "")
            continue;
        var fields = line.split("\t");
        var kind = fields.shift();
        if (kind === "N") {
            var number = Rvz.unescapeText(fields.join("\t"));
            if (number === null)
                return damaged(tr("ungültige Nummer"));
            result.number = number;
        } else if (kind === "E") {
            if (fields.length < 1 || fields.length > 2 || PocketPc.entryFields.indexOf(fields[0]) < 0)
                return damaged(tr("ungültiges Berichtsfeld"));
            var v = fields.length === 2 ? Rvz.unescapeText(fields[1]) : null;
            if (fields.length === 2 && v === null)
                return damaged(tr("ungültiges Zeichen im Berichtsfeld"));
            result.entry[fields[0]] = v;
        } else if (kind === "R") {
            var section = PocketPc.sections[fields.shift()];
            if (!section)
                return damaged(tr("unbekannter Abschnitt"));
            var rowValues = items(fields, section.fields.concat(PocketPc.companyFields));
            if (typeof rowValues === "string")
                return damaged(rowValues);
            result.rows.push({ section: section, values: rowValues });
        } else if (kind === "W") {
            var staff = items(fields, PocketPc.workforceFields.concat(PocketPc.companyFields));
            if (typeof staff === "string")
                return damaged(staff);
            for (var c = 1; c <= 3; ++c) {
                var count = staff["count" + c];
                if (count !== undefined && count !== null && !/^\d+$/.test(count))
                    return damaged(tr("ungültige Personenzahl"));
            }
            result.workforce.push(staff);
        } else {
            return damaged(tr("unbekannte Zeile"));
        }
    }
    if (lineNo === 0)
        return damaged(tr("die Datei ist leer"));
    return result;
};
