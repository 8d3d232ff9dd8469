// The empty form sheet: a daily report to fill in by hand on site, with a
// box for every section of the report.

(function () {
    var f = print.flags;
    var layout = PrintRvz.createPageLayout("emptyform", tr("Bautagesbericht Nr."), tr("Formblatt"));
    var flow = PrintRvz.createFlow(layout);

    flow.createText("f1", "black", tr("Bautagesbericht"));
    flow.createSpace(f.POSITION_LEFT, [f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 30]);

    // The head of the form: label and an empty field to write in.
    var head = flow.createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);
    head.setDrawBorder(true);
    head.setDrawCellBorder(true);
    head.setBorder("grey", [f.UNIT_LOMETRIC, 3]);
    head.setCellSpacing([f.UNIT_LOMETRIC, 15]);
    head.addColumn([f.UNIT_PERCENT, 25]);
    head.addColumn([f.UNIT_PERCENT, 25]);
    head.addColumn([f.UNIT_PERCENT, 25]);
    head.addColumn([f.UNIT_PERCENT, 25]);
    var pairs = [[tr("Datum"), tr("Bericht Nr.")], [tr("Begehung von"), tr("bis")],
                 [tr("Wetter"), tr("Temperatur")], [tr("Verfasser"), tr("Luftfeuchtigkeit")]];
    for (var i = 0; i < pairs.length; ++i) {
        head.addRow();
        head.createText(0, "f2b", "black", pairs[i][0]);
        head.createText(2, "f2b", "black", pairs[i][1]);
    }

    // One box of empty lines per section.
    var sections = [[tr("Anwesende"), 4], [tr("Arbeitskräfte"), 4], [tr("Bautenstand"), 6],
                    [tr("Behinderungen"), 3], [tr("Mängel"), 4], [tr("Verzüge"), 2], [tr("Anordnungen"), 3],
                    [tr("Zusatzleistungen"), 2], [tr("Wichtige Baumaßnahmen"), 3], [tr("Baustoffe"), 3],
                    [tr("Planlieferung"), 2], [tr("Geräte und Maschinen"), 3], [tr("Prüfungen / Messungen"), 2],
                    [tr("Besondere Vorkommnisse"), 3]];
    for (i = 0; i < sections.length; ++i) {
        PrintRvz.subheading(flow, sections[i][0]);
        var box = flow.createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);
        box.setDrawBorder(true);
        box.setDrawCellBorder(true);
        box.setBorder("lightgrey", [f.UNIT_LOMETRIC, 3]);
        box.addColumn([f.UNIT_PERCENT, 100]);
        for (var line = 0; line < sections[i][1]; ++line) {
            box.addRow();
            box.createSpace(0, f.POSITION_LEFT, [f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 70]);
        }
    }

    flow.createSpace(f.POSITION_LEFT, [f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 80]);
    var sign = flow.createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);
    sign.addColumn([f.UNIT_PERCENT, 45]);
    sign.addColumn([f.UNIT_PERCENT, 10]);
    sign.addColumn([f.UNIT_PERCENT, 45]);
    sign.addRow();
    sign.createLine(0, f.POSITION_LEFT, [f.UNIT_PERCENT, 100], "black", [f.UNIT_LOMETRIC, 3]);
    sign.createLine(2, f.POSITION_LEFT, [f.UNIT_PERCENT, 100], "black", [f.UNIT_LOMETRIC, 3]);
    sign.addRow();
    sign.createText(0, "f4", "grey", tr("Ort, Datum"));
    sign.createText(2, "f4", "grey", tr("Unterschrift Bauleitung"));
})();
