// What every print script shares: fonts, colours and the A4 page of a printout
// with its header and footer. Loaded after common.js and the font script.
//
// Fonts (fonts.txt): f1 title, f2 body, f2b body bold, f2i body italic,
// f3 headings, f4 small print, f5 header and footer.

var PrintRvz = PrintRvz || {};

// Lengths in tenths of a millimetre on a portrait A4 page.
PrintRvz.PAGE_WIDTH = 2100;
PrintRvz.PAGE_HEIGHT = 2970;
PrintRvz.LEFT = 200;
PrintRvz.RIGHT = 1900;
PrintRvz.HEADER_TOP = 120;
PrintRvz.BODY_TOP = 400;
PrintRvz.BODY_BOTTOM = 2750;
PrintRvz.FOOTER_TOP = 2800;

(function () {
    var m = print.manager;
    createFonts();
    // Text colours keep every component below 255: a colour at full strength
    // is drawn as a marker, which only the search highlight may be.
    m.createColor("black", [0, 0, 0]);
    m.createColor("grey", [90, 90, 90]);
    m.createColor("lightgrey", [170, 170, 170]);
    m.createColor("marker", [255, 255, 0]);
    m.setFlowHighlightColor("marker");
})();

// A position [unit, left, top, right, bottom] in tenths of a millimetre.
PrintRvz.rect = function (left, top, right, bottom) {
    return [print.flags.UNIT_LOMETRIC, left, top, right, bottom];
};

PrintRvz.text = function (value) {
    if (value === null || value === undefined)
        return "";
    return String(value);
};

// The name of the diary's project.
PrintRvz.projectName = function () {
    var mxv = document.modelMxv();
    return mxv ? PrintRvz.text(mxv.dataById(1, "name")) : "";
};

// A page template with the printout's header (the project left, the title
// right, the subtitle under it) and the footer "Seite n von m", and a layout
// whose body region flows on to the next page of the same layout. Returns
// the layout's name.
PrintRvz.createPageLayout = function (name, title, subtitle) {
    var m = print.manager;
    var f = print.flags;
    var page = m.createPage("page-" + name);
    var top = PrintRvz.HEADER_TOP;
    page.createText(PrintRvz.rect(PrintRvz.LEFT, top, 1200, top + 60), "f5", "grey", f.ALIGN_LEFT,
                    f.VALIGN_TOP, PrintRvz.projectName(), false, true);
    page.createText(PrintRvz.rect(1000, top, PrintRvz.RIGHT, top + 80), "f3", "black", f.ALIGN_RIGHT,
                    f.VALIGN_TOP, title, false, true);
    page.createText(PrintRvz.rect(1000, top + 100, PrintRvz.RIGHT, top + 160), "f5", "black", f.ALIGN_RIGHT,
                    f.VALIGN_TOP, subtitle, false, true);
    page.createLine(PrintRvz.rect(PrintRvz.LEFT, top + 200, PrintRvz.RIGHT, top + 200), "grey",
                    [f.UNIT_LOMETRIC, 3]);
    page.createLine(PrintRvz.rect(PrintRvz.LEFT, PrintRvz.FOOTER_TOP - 20, PrintRvz.RIGHT, PrintRvz.FOOTER_TOP - 20),
                    "grey", [f.UNIT_LOMETRIC, 3]);
    page.createText(PrintRvz.rect(PrintRvz.LEFT, PrintRvz.FOOTER_TOP, PrintRvz.RIGHT, PrintRvz.FOOTER_TOP + 60),
                    "f5", "grey", f.ALIGN_CENTER, f.VALIGN_TOP, tr("Seite ${page.cur} von ${page.count}"),
                    true, true);
    m.createLayout("layout-" + name, "layout-" + name, "page-" + name, "body")
        .createElement("body", "", PrintRvz.rect(PrintRvz.LEFT, PrintRvz.BODY_TOP, PrintRvz.RIGHT, PrintRvz.BODY_BOTTOM));
    return "layout-" + name;
};

// A flowing document on the layout; its pages are numbered on their own.
PrintRvz.createFlow = function (layoutName) {
    var flow = print.manager.createOutputLayout(layoutName);
    flow.setResetPageNumber(true);
    return flow;
};

// A heading with a little room above it.
PrintRvz.heading = function (flow, text) {
    var f = print.flags;
    flow.createSpace(f.POSITION_LEFT, [f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 40]);
    flow.createText("f3", "black", text);
    flow.createLine(f.POSITION_LEFT, [f.UNIT_PERCENT, 100], "lightgrey", [f.UNIT_LOMETRIC, 3]);
    flow.createSpace(f.POSITION_LEFT, [f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 15]);
};

PrintRvz.subheading = function (flow, text) {
    var f = print.flags;
    flow.createSpace(f.POSITION_LEFT, [f.UNIT_PERCENT, 100], [f.UNIT_LOMETRIC, 20]);
    flow.createText("f2b", "black", text);
};

// A table over the whole width with a header row: columns as
// [{ title, width (percent) }], rows as arrays of texts.
PrintRvz.table = function (flow, columns, rows) {
    var f = print.flags;
    var table = flow.createTable(f.POSITION_LEFT, [f.UNIT_PERCENT, 100]);
    table.setDrawBorder(true);
    table.setDrawCellBorder(true);
    table.setBorder("lightgrey", [f.UNIT_LOMETRIC, 3]);
    table.setCellSpacing([f.UNIT_LOMETRIC, 15]);
    for (var c = 0; c < columns.length; ++c)
        table.addColumn([f.UNIT_PERCENT, columns[c].width]);
    table.addRow();
    for (c = 0; c < columns.length; ++c)
        table.createText(c, "f2b", "black", columns[c].title);
    for (var r = 0; r < rows.length; ++r) {
        table.addRow();
        for (c = 0; c < columns.length; ++c)
            table.createText(c, "f2", "black", PrintRvz.text(rows[r][c]));
    }
    return table;
};

// A company or person of either list as one text: firm, name and role.
PrintRvz.companyText = function (companyId) {
    if (companyId === null || companyId === undefined || companyId <= 0)
        return "";
    var lists = [document.modelCompany1(), document.modelCompany2()];
    for (var i = 0; i < lists.length; ++i) {
        var list = lists[i];
        if (!list)
            continue;
        var row = list.rowById(companyId);
        if (row < 0)
            continue;
        var person = [PrintRvz.text(list.text(row, "firstname")), PrintRvz.text(list.text(row, "lastname"))]
            .join(" ").replace(/^\s+|\s+$/g, "");
        var parts = [];
        var firm = PrintRvz.text(list.text(row, "company"));
        if (firm)
            parts.push(firm);
        if (person)
            parts.push(person);
        var type = PrintRvz.text(list.text(row, "type"));
        if (type)
            parts.push("(" + type + ")");
        return parts.join(", ").replace(", (", " (");
    }
    return "";
};
