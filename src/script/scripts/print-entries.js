// The daily reports of the run (task.entry_ids) as printed pages: per report
// its header and every section of the report in the order of the full-text
// search's groups, so that every hit of a search shows on the pages. Each
// report starts its own page numbering.

(function () {
    var f = print.flags;
    var entries = document.modelEntryAll();
    if (!entries)
        return;

    var text = PrintRvz.text;
    var company = PrintRvz.companyText;
    // "a - b", or nothing when both are empty.
    var range = function (from, to, separator) {
        return from === "" && to === "" ? "" : from + separator + to;
    };

    // The rows of a section model as objects of the named fields, texts as stored.
    var rowsOf = function (model, fields) {
        var rows = [];
        var count = model ? model.rowCount() : 0;
        for (var r = 0; r < count; ++r) {
            var row = {};
            for (var i = 0; i < fields.length; ++i)
                row[fields[i]] = Rvz.fieldValue(model, r, fields[i]);
            rows.push(row);
        }
        return rows;
    };

    // A block of running text under a small heading; nothing when empty.
    var textBlock = function (flow, title, value) {
        var t = text(value).replace(/^\s+|\s+$/g, "");
        if (!t)
            return false;
        PrintRvz.subheading(flow, title);
        flow.createText("f2", "black", t);
        return true;
    };

    // A table under a small heading; nothing when there are no rows.
    var tableBlock = function (flow, title, columns, rows) {
        if (rows.length === 0)
            return false;
        PrintRvz.subheading(flow, title);
        PrintRvz.table(flow, columns, rows);
        return true;
    };

    // A section of the report: its heading only when something follows.
    var section = function (flow, title, parts) {
        var hasContent = false;
        for (var i = 0; i < parts.length; ++i)
            hasContent = hasContent || parts[i].present;
        if (!hasContent)
            return;
        PrintRvz.heading(flow, title);
        for (i = 0; i < parts.length; ++i)
            if (parts[i].present)
                parts[i].draw(flow);
    };

    var textPart = function (title, value) {
        return {
            present: text(value).replace(/^\s+|\s+$/g, "") !== "",
            draw: function (flow) { textBlock(flow, title, value); }
        };
    };

    var tablePart = function (title, columns, rows) {
        return {
            present: rows.length > 0,
            draw: function (flow) { tableBlock(flow, title, columns, rows); }
        };
    };

    var descriptionRows = function (model) {
        var rows = rowsOf(model, ["description", "company_id"]);
        var out = [];
        for (var i = 0; i < rows.length; ++i)
            out.push([text(rows[i].description), company(rows[i].company_id)]);
        return out;
    };
    var descriptionColumns = [{ title: tr("Beschreibung"), width: 65 }, { title: tr("Firma"), width: 35 }];

    var printEntry = function (entryId) {
        var row = entries.rowById(entryId);
        if (row < 0)
            return;
        var value = function (field) { return Rvz.fieldValue(entries, row, field); };
        var number = text(value("number"));
        var date = Rvz.formatDate(value("inspection_date"));
        var title = tr("Bautagesbericht Nr.") + " " + number;
        var layout = PrintRvz.createPageLayout("entry-" + entryId, title, tr("vom") + " " + date);
        var flow = PrintRvz.createFlow(layout);

        flow.createText("f1", "black", title);
        flow.createText("f2", "grey", tr("Datum") + ": " + date);

        // General data of the day.
        var general = [
            [tr("Verfasser"), text(value("user_id"))],
            [tr("Begehung"), range(Rvz.formatTime(value("inspection_time_from")),
                                   Rvz.formatTime(value("inspection_time_to")), " - ")],
            [tr("Wetter um"), Rvz.formatTime(value("env_time"))],
            [tr("Wetter"), [text(value("env_weather1")), text(value("env_weather2")), text(value("env_weather3"))]
                .filter(function (w) { return w !== ""; }).join(", ")],
            [tr("Temperatur"), text(value("env_temperature"))],
            [tr("Luftfeuchtigkeit"), text(value("env_humidity"))]
        ];

        // 1. Progress of the works.
        section(flow, tr("Bautenstand"), [
            {
                present: true,
                draw: function (fl) {
                    PrintRvz.table(fl, [{ title: tr("Angabe"), width: 30 }, { title: tr("Wert"), width: 70 }], general);
                }
            },
            textPart(tr("Bautenstand"), value("progress")),
            textPart(tr("Besondere Vorkommnisse"), value("special_incidents")),
            tablePart(tr("Abnahmen"), descriptionColumns, descriptionRows(document.modelEntryAcceptance(entryId)))
        ]);

        // 2. Attendees and workforce.
        var attendees = rowsOf(document.modelEntryAttendee(entryId), ["company_id", "comment"]).map(function (a) {
            return [company(a.company_id), text(a.comment)];
        });
        var workforce = rowsOf(document.modelEntryWorkforce(entryId),
                               ["company_id", "comment", "person_count", "person_type", "man_hours"]).map(function (w) {
            return [company(w.company_id), text(w.person_count), text(w.person_type),
                    w.man_hours === null ? "" : Rvz.formatNumber(w.man_hours), text(w.comment)];
        });
        section(flow, tr("Anwesende"), [
            tablePart(tr("Anwesende"), [{ title: tr("Firma / Person"), width: 50 }, { title: tr("Bemerkung"), width: 50 }],
                      attendees),
            tablePart(tr("Arbeitskräfte"), [{ title: tr("Firma"), width: 30 }, { title: tr("Anzahl"), width: 10 },
                                            { title: tr("Art"), width: 20 }, { title: tr("Stunden"), width: 12 },
                                            { title: tr("Bemerkung"), width: 28 }], workforce)
        ]);

        // 3. Disturbances.
        var deficiencies = rowsOf(document.modelEntryDfcy(entryId),
                                  ["roomname", "roombook_number", "description", "company_id"]).map(function (d) {
            return [text(d.roomname), text(d.roombook_number), text(d.description), company(d.company_id)];
        });
        section(flow, tr("Störungen"), [
            textPart(tr("Mängel allgemein"), value("deficiencies")),
            tablePart(tr("Behinderungen"), descriptionColumns, descriptionRows(document.modelEntryObstruction(entryId))),
            tablePart(tr("Mängel"), [{ title: tr("Raum"), width: 16 }, { title: tr("Raumbuch-Nr."), width: 18 },
                                     { title: tr("Beschreibung"), width: 38 }, { title: tr("Firma"), width: 28 }],
                      deficiencies),
            tablePart(tr("Verzüge"), descriptionColumns, descriptionRows(document.modelEntryDelay(entryId))),
            tablePart(tr("Bedenken"), descriptionColumns, descriptionRows(document.modelEntryConcern(entryId)))
        ]);

        // 4. Notes.
        var phone = rowsOf(document.modelEntryTelephoneNotice(entryId), ["time", "description", "company_id"])
            .map(function (t) { return [Rvz.formatTime(t.time), text(t.description), company(t.company_id)]; });
        section(flow, tr("Vermerke"), [
            textPart(tr("Prüfungen / Messungen"), value("tests")),
            textPart(tr("Notizen"), value("notice")),
            tablePart(tr("Zusatzleistungen"), descriptionColumns,
                      descriptionRows(document.modelEntryAuxiliaryservice(entryId))),
            tablePart(tr("Telefonnotizen"), [{ title: tr("Uhrzeit"), width: 12 }, { title: tr("Beschreibung"), width: 53 },
                                             { title: tr("Firma"), width: 35 }], phone)
        ]);

        // 5. Course of the works.
        var measures = rowsOf(document.modelEntryConstructionmeasure(entryId),
                              ["description", "timefrom", "timeto", "company_id"]).map(function (c) {
            return [text(c.description), range(Rvz.formatTime(c.timefrom), Rvz.formatTime(c.timeto), " - "),
                    company(c.company_id)];
        });
        section(flow, tr("Bauablauf"), [
            textPart(tr("Eingriffe"), value("interventions")),
            tablePart(tr("Wichtige Baumaßnahmen"), [{ title: tr("Beschreibung"), width: 50 },
                                                   { title: tr("Zeit"), width: 18 }, { title: tr("Firma"), width: 32 }],
                      measures),
            tablePart(tr("Anordnungen"), descriptionColumns, descriptionRows(document.modelEntryDirective(entryId)))
        ]);

        // 6. Construction materials.
        var materials = rowsOf(document.modelEntryConstructionmaterial(entryId),
                               ["material", "quantity", "unit", "process", "company_id", "material_temperature",
                                "conditions", "workflow", "note"]).map(function (c) {
            var quantity = c.quantity === null ? "" : Rvz.formatNumber(c.quantity);
            return [text(c.material), (quantity + " " + text(c.unit)).replace(/^\s+|\s+$/g, ""), text(c.process),
                    company(c.company_id), text(c.material_temperature),
                    [text(c.conditions), text(c.workflow), text(c.note)].filter(function (s) { return s !== ""; })
                        .join("; ")];
        });
        var sample = value("construction_material_sample") ? tr("Probekörper") : "";
        section(flow, tr("Baustoffe"), [
            textPart(tr("Proben"), sample),
            tablePart(tr("Baustoffe"), [{ title: tr("Baustoff"), width: 18 }, { title: tr("Menge"), width: 12 },
                                        { title: tr("Vorgang"), width: 15 }, { title: tr("Firma"), width: 20 },
                                        { title: tr("Temp."), width: 8 }, { title: tr("Bemerkungen"), width: 27 }],
                      materials)
        ]);

        // 7. Scheduled deliveries of plans and documents.
        var deliveries = rowsOf(document.modelEntryScheduleddelivery(entryId),
                                ["deliverynumber", "deliveryindex", "deliverydate", "company_id", "comment"])
            .map(function (d) {
                return [text(d.deliverynumber), text(d.deliveryindex), Rvz.formatDate(d.deliverydate),
                        company(d.company_id), text(d.comment)];
            });
        section(flow, tr("Planlieferung"), [
            tablePart(tr("Planlieferungen"), [{ title: tr("Plan-Nr."), width: 16 }, { title: tr("Index"), width: 9 },
                                              { title: tr("Datum"), width: 15 }, { title: tr("Firma"), width: 28 },
                                              { title: tr("Bemerkung"), width: 32 }], deliveries)
        ]);

        // 8. Equipment and machines.
        var equipment = rowsOf(document.modelEntryEquipment(entryId),
                               ["equipment", "operating_zone", "company_id", "entry_time", "exit_time",
                                "operating_time", "downtime", "downtime_reasons", "comment"]).map(function (e) {
            return [text(e.equipment), text(e.operating_zone), company(e.company_id),
                    range(Rvz.formatTime(e.entry_time), Rvz.formatTime(e.exit_time), " - "),
                    range(text(e.operating_time), text(e.downtime), " / "),
                    [text(e.downtime_reasons), text(e.comment)].filter(function (s) { return s !== ""; })
                        .join("; ")];
        });
        section(flow, tr("Geräte und Maschinen"), [
            tablePart(tr("Geräte und Maschinen"), [{ title: tr("Gerät"), width: 17 }, { title: tr("Einsatzort"), width: 15 },
                                                   { title: tr("Firma"), width: 20 }, { title: tr("Zeit"), width: 15 },
                                                   { title: tr("Betrieb / Ausfall"), width: 11 },
                                                   { title: tr("Bemerkungen"), width: 22 }], equipment)
        ]);

        // 9. Photos as thumbnails with their captions.
        var categories = [tr("Baufortschritt"), tr("Mängel"), tr("Behinderungen"), tr("Wichtige Baumaßnahmen"),
                          tr("Baustoffe")];
        var deficiencyModel = document.modelEntryDfcy(entryId);
        var photos = Rvz.photosOfEntry(entryId);
        section(flow, tr("Bilder"), [{
            present: photos.length > 0,
            draw: function (fl) {
                var current = 0;
                var table = null;
                for (var i = 0; i < photos.length; ++i) {
                    var p = photos[i];
                    if (p.category !== current) {
                        current = p.category;
                        PrintRvz.subheading(fl, categories[current - 1]);
                        table = fl.createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);
                        table.setCellSpacing([f.UNIT_LOMETRIC, 15]);
                        table.addColumn([f.UNIT_PERCENT, 35]);
                        table.addColumn([f.UNIT_PERCENT, 65]);
                    }
                    table.addRow();
                    // The picture and its caption on one page.
                    table.keepRowWhole();
                    var path = p.imageId ? document.getImageThumbnailPath(p.imageId) : "";
                    if (path)
                        table.createExternalImage(0, f.POSITION_LEFT, f.FITTING_AUTO, [f.UNIT_PERCENT, 100],
                                                  [f.UNIT_LOMETRIC, 0], path);
                    table.createText(1, "f2b", "black", text(p.caption));
                    var comment = text(p.comment);
                    if (comment)
                        table.createText(1, "f2", "black", comment);
                    var owner = company(photoCompany(entryId, p));
                    if (owner)
                        table.createText(1, "f2i", "grey", owner);
                    if (p.category === 2 && deficiencyModel) {
                        var relation = photoRelation(entryId, p);
                        var defRow = relation > 0 ? deficiencyModel.rowById(relation) : -1;
                        if (defRow >= 0)
                            table.createText(1, "f2", "black", tr("Mangel") + ": " +
                                             text(deficiencyModel.text(defRow, "description")));
                    }
                    table.createText(1, "f4", "grey", Rvz.formatDate(p.date));
                }
            }
        }]);
    };

    // The company and the linked deficiency of a photo, which the shared
    // photo list does not carry.
    var photoModels = {};
    var photoModel = function (entryId, category) {
        var key = entryId + "-" + category;
        if (!photoModels[key])
            photoModels[key] = document["modelEntryPhoto" + category](entryId);
        return photoModels[key];
    };
    var photoField = function (entryId, photo, field) {
        var model = photoModel(entryId, photo.category);
        var row = model ? model.rowById(photo.id) : -1;
        return row >= 0 ? model.data(row, field) : null;
    };
    var photoCompany = function (entryId, photo) { return photoField(entryId, photo, "company_id"); };
    var photoRelation = function (entryId, photo) { return photoField(entryId, photo, "relation_id"); };

    var ids = task.entry_ids;
    for (var i = 0; i < ids.length; ++i)
        printEntry(ids[i]);
})();
