// Helpers shared by every script of the program. Loaded first in every run.
//
// Globals of a run: tr (translation), document (the open diary), io (text
// files), gui (file dialogs, message boxes, opening files) and, in the import
// and export runs, task (the report the run is about).

var Rvz = Rvz || {};

// Text for an HTML page: the five characters with a meaning in HTML escaped.
Rvz.escapeHtml = function (text) {
    if (text === null || text === undefined)
        return "";
    return String(text)
        .replace(/&/g, "&amp;")
        .replace(/</g, "&lt;")
        .replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;")
        .replace(/'/g, "&#39;");
};

// Text for an HTML page with its line breaks kept.
Rvz.escapeHtmlLines = function (text) {
    return Rvz.escapeHtml(text).replace(/\r\n|\r|\n/g, "<br>");
};

// Text for one field of a line-based file: backslash, tab and line breaks
// written as escapes, so a value never ends its field or its line.
Rvz.escapeText = function (text) {
    if (text === null || text === undefined)
        return "";
    return String(text)
        .replace(/\\/g, "\\\\")
        .replace(/\t/g, "\\t")
        .replace(/\r/g, "\\r")
        .replace(/\n/g, "\\n");
};

// The reverse of escapeText; null when the text holds an unknown escape.
Rvz.unescapeText = function (text) {
    var out = "";
    for (var i = 0; i < text.length; ++i) {
        var c = text.charAt(i);
        if (c !== "\\") {
            out += c;
            continue;
        }
        var next = text.charAt(++i);
        if (next === "\\") out += "\\";
        else if (next === "t") out += "\t";
        else if (next === "r") out += "\r";
        else if (next === "n") out += "\n";
        else return null;
    }
    return out;
};

// Rich text (HTML) as plain text; plain text stays as it is.
Rvz.plainText = function (text) {
    if (text === null || text === undefined)
        return "";
    var s = String(text);
    if (s.indexOf("<") < 0)
        return s;
    return s.replace(/<br\s*\/?>/gi, "\n")
        .replace(/<\/p>/gi, "\n")
        .replace(/<[^>]*>/g, "")
        .replace(/&lt;/g, "<")
        .replace(/&gt;/g, ">")
        .replace(/&quot;/g, "\"")
        .replace(/&#39;/g, "'")
        .replace(/&nbsp;/g, " ")
        .replace(/&amp;/g, "&")
        .replace(/\n+$/, "");
};

// "yyyy-MM-dd" (a stored date) as "dd.MM.yyyy"; other texts unchanged.
Rvz.formatDate = function (isoDate) {
    var m = /^(\d{4})-(\d{2})-(\d{2})/.exec(isoDate === null ? "" : String(isoDate));
    return m ? m[3] + "." + m[2] + "." + m[1] : (isoDate === null ? "" : String(isoDate));
};

// "hh:mm:ss" or "hh:mm" (a stored time) as "hh:mm".
Rvz.formatTime = function (isoTime) {
    var m = /^(\d{2}):(\d{2})/.exec(isoTime === null ? "" : String(isoTime));
    return m ? m[1] + ":" + m[2] : (isoTime === null ? "" : String(isoTime));
};

// A number in the program's language with two decimals ("1.234,50").
Rvz.formatNumber = function (value) {
    return document.number2Locale(value);
};

// Calls fn(row, id, model) for every report of the diary in report order.
Rvz.forEachEntry = function (fn) {
    var entries = document.modelEntryAll();
    if (!entries)
        return;
    var count = entries.rowCount();
    for (var row = 0; row < count; ++row)
        fn(row, entries.data(row, "id"), entries);
};

// The photos of one report: category 1 to 5, each by position, as objects
// { id, category, imageId, caption, comment, date, pos }.
Rvz.photosOfEntry = function (entryId) {
    var photos = [];
    var models = [document.modelEntryPhoto1(entryId), document.modelEntryPhoto2(entryId),
                  document.modelEntryPhoto3(entryId), document.modelEntryPhoto4(entryId),
                  document.modelEntryPhoto5(entryId)];
    for (var c = 0; c < models.length; ++c) {
        var m = models[c];
        if (!m)
            continue;
        var inCategory = [];
        var count = m.rowCount();
        for (var row = 0; row < count; ++row) {
            inCategory.push({
                id: m.data(row, "id"),
                category: c + 1,
                imageId: m.data(row, "photo_image_id"),
                caption: m.data(row, "caption"),
                comment: m.data(row, "comment"),
                date: m.data(row, "date"),
                pos: m.data(row, "pos")
            });
        }
        inCategory.sort(function (a, b) { return a.pos - b.pos; });
        photos = photos.concat(inCategory);
    }
    return photos;
};

// Writes a whole text file in UTF-8; false when it cannot be opened.
Rvz.writeTextFile = function (path, text) {
    var stream = io.api.openFileStream(path, io.flags.WriteOnly | io.flags.Truncate);
    if (!stream)
        return false;
    stream.write(text);
    stream.flush();
    return true;
};
