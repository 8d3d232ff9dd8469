// The company list: both lists of the diary (persons involved in the
// building, trades and building firms) as tables with their addresses.

(function () {
    var layout = PrintRvz.createPageLayout("companylist", tr("Firmenliste"), "");
    var flow = PrintRvz.createFlow(layout);
    var text = PrintRvz.text;

    flow.createText("f1", "black", tr("Firmenliste"));

    var lists = [[tr("Baubeteiligte"), document.modelCompany1()],
                 [tr("Gewerke / Baufirmen"), document.modelCompany2()]];
    for (var l = 0; l < lists.length; ++l) {
        var model = lists[l][1];
        var rows = [];
        var count = model ? model.rowCount() : 0;
        for (var r = 0; r < count; ++r) {
            var name = [text(model.text(r, "firstname")), text(model.text(r, "lastname"))].join(" ")
                .replace(/^\s+|\s+$/g, "");
            var place = [text(model.text(r, "plz")), text(model.text(r, "city"))].join(" ").replace(/^\s+|\s+$/g, "");
            var address = [text(model.text(r, "street")), place].filter(function (s) { return s !== ""; }).join("\n");
            var contact = [[tr("Tel."), model.text(r, "telephone")], [tr("Fax"), model.text(r, "telefax")],
                           [tr("Mobil"), model.text(r, "mobile")], [tr("E-Mail"), model.text(r, "email")]]
                .filter(function (c) { return text(c[1]) !== ""; })
                .map(function (c) { return c[0] + " " + text(c[1]); }).join("\n");
            rows.push([text(model.text(r, "type")), text(model.text(r, "company")), name, address, contact]);
        }
        PrintRvz.heading(flow, lists[l][0]);
        if (rows.length === 0) {
            flow.createText("f2i", "grey", tr("Keine Einträge"));
            continue;
        }
        PrintRvz.table(flow, [{ title: tr("Funktion / Gewerk"), width: 18 }, { title: tr("Firma"), width: 22 },
                              { title: tr("Name"), width: 18 }, { title: tr("Anschrift"), width: 20 },
                              { title: tr("Kontakt"), width: 22 }], rows);
    }
})();
