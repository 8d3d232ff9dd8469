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

// The report columns that hold rich text (HTML); data() gives their plain text.
Rvz.richTextFields = ["progress", "special_incidents", "interventions", "tests", "notice"];

// A field of a model row for output: numbers, dates and rich text as data()
// gives them; any other text as stored, since data() reads every text as
// HTML and would drop what stands between "<" and ">" and join its lines.
Rvz.fieldValue = function (model, row, field) {
    var value = model.data(row, field);
    if (typeof value === "string" && Rvz.richTextFields.indexOf(field) < 0)
        return model.text(row, field);
    return value;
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
// { id, category, imageId, caption, comment, date, pos }; caption and comment
// as stored (plain text).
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
                caption: m.text(row, "caption"),
                comment: m.text(row, "comment"),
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

// --- photo albums ---------------------------------------------------------------
//
// An album is a set of static HTML pages: no script in a page, every diary
// text escaped, every link relative, so a page can go on the internet as it
// is. The layouts differ in how a page shows its photos; paging, navigation
// and the page frame are shared.

Rvz.album = Rvz.album || {};

// The names of the five photo categories.
Rvz.album.categoryName = function (category) {
    var names = [tr("Leistungsstand"), tr("Mängel"), tr("Behinderungen"), tr("Baumaßnahmen"), tr("Baustoffe")];
    return category >= 1 && category <= names.length ? names[category - 1] : "";
};

// Every photo of the reports for which accept(entryId) is true (all when
// accept is not given): in report order, then category 1 to 5, then position.
// Each as the object of photosOfEntry with entryNumber and entryDate added.
Rvz.album.collectPhotos = function (accept) {
    var photos = [];
    Rvz.forEachEntry(function (row, entryId, entries) {
        if (accept && !accept(entryId))
            return;
        var number = document.entryNumberWithUserId(row);
        var date = Rvz.formatDate(entries.data(row, "inspection_date"));
        var ofEntry = Rvz.photosOfEntry(entryId);
        for (var i = 0; i < ofEntry.length; ++i) {
            ofEntry[i].entryNumber = number;
            ofEntry[i].entryDate = date;
            photos.push(ofEntry[i]);
        }
    });
    return photos;
};

// A path with forward slashes only.
Rvz.album.slashes = function (path) {
    return String(path).replace(/\\/g, "/");
};

// The folder part of a file path ("" when it has none).
Rvz.album.folderOf = function (path) {
    var p = Rvz.album.slashes(path);
    var slash = p.lastIndexOf("/");
    return slash < 0 ? "" : p.substring(0, slash);
};

// The file name part of a file path.
Rvz.album.fileNameOf = function (path) {
    var p = Rvz.album.slashes(path);
    return p.substring(p.lastIndexOf("/") + 1);
};

// A link from a page in folder to the file at path, relative and with every
// part of it encoded for an address.
Rvz.album.relativeLink = function (folder, path) {
    var from = Rvz.album.slashes(folder).split("/");
    var to = Rvz.album.slashes(path).split("/");
    var clean = function (parts) {
        var out = [];
        for (var i = 0; i < parts.length; ++i) {
            if (parts[i] !== "" && parts[i] !== ".")
                out.push(parts[i]);
        }
        return out;
    };
    from = clean(from);
    to = clean(to);
    var common = 0;
    while (common < from.length && common < to.length - 1 && from[common] === to[common])
        ++common;
    var parts = [];
    for (var up = common; up < from.length; ++up)
        parts.push("..");
    for (var down = common; down < to.length; ++down)
        parts.push(to[down]);
    return Rvz.album.encodeLink(parts.join("/"));
};

// A relative link with each of its parts encoded for an address.
Rvz.album.encodeLink = function (link) {
    var parts = String(link).split("/");
    for (var i = 0; i < parts.length; ++i)
        parts[i] = parts[i] === ".." ? ".." : encodeURIComponent(parts[i]);
    return parts.join("/");
};

// The photos split into pages of perPage photos (one page when perPage is 0
// or less); an album without photos still has its one page.
Rvz.album.split = function (photos, perPage) {
    if (!(perPage > 0))
        return [photos];
    var pages = [];
    for (var i = 0; i < photos.length; i += perPage)
        pages.push(photos.slice(i, i + perPage));
    if (pages.length === 0)
        pages.push([]);
    return pages;
};

// The project's name, for page titles.
Rvz.album.projectName = function () {
    var mxv = document.modelMxv();
    if (!mxv || mxv.rowCount() < 1)
        return "";
    var name = mxv.text(0, "name");
    return name === null ? "" : String(name);
};

Rvz.album.style = [
    "body { font-family: 'DejaVu Sans', Arial, Helvetica, sans-serif; margin: 0 auto; max-width: 1200px;",
    "       padding: 0 16px 24px; color: #222; background: #fafafa; }",
    "header { border-bottom: 2px solid #4a6a8a; margin-bottom: 12px; }",
    "h1 { font-size: 1.5em; margin: 16px 0 4px; }",
    "header p { margin: 0 0 8px; color: #555; }",
    "nav { margin: 12px 0; }",
    "nav a, nav span { display: inline-block; margin-right: 12px; }",
    "nav span.off { color: #aaa; }",
    "nav span.here { font-weight: bold; }",
    "table.photos { border-collapse: collapse; width: 100%; table-layout: fixed; }",
    "table.photos td { border: 1px solid #ccc; padding: 8px; vertical-align: top; text-align: center;",
    "                  background: #fff; }",
    "table.photos img { max-width: 100%; height: auto; }",
    ".photo { background: #fff; border: 1px solid #ccc; margin: 0 0 16px; padding: 12px; }",
    ".photo img { max-width: 100%; height: auto; display: block; margin: 0 auto 8px; }",
    ".texts { font-size: 0.9em; line-height: 1.4; }",
    ".entry { font-weight: bold; }",
    ".category { color: #4a6a8a; }",
    ".caption { font-style: italic; }",
    ".missing { color: #a00; }",
    "p.empty { margin: 24px 0; }"
].join("\n");

// The navigation of page index (0-based) of count pages; pageLink(i) gives
// the link to page i.
Rvz.album.navigation = function (index, count, pageLink) {
    var link = function (i, text) {
        return "<a href=\"" + Rvz.escapeHtml(pageLink(i)) + "\">" + Rvz.escapeHtml(text) + "</a>";
    };
    var off = function (text) {
        return "<span class=\"off\">" + Rvz.escapeHtml(text) + "</span>";
    };
    var html = "<nav>";
    html += index > 0 ? link(0, tr("Erste Seite")) : off(tr("Erste Seite"));
    html += index > 0 ? link(index - 1, tr("Vorherige Seite")) : off(tr("Vorherige Seite"));
    html += "<span class=\"here\">" + Rvz.escapeHtml(tr("Seite %1 von %2").replace("%1", index + 1).replace("%2", count)) +
            "</span>";
    html += index + 1 < count ? link(index + 1, tr("Nächste Seite")) : off(tr("Nächste Seite"));
    html += index + 1 < count ? link(count - 1, tr("Letzte Seite")) : off(tr("Letzte Seite"));
    return html + "</nav>\n";
};

// The texts of a photo: report number and date, category, caption and comment.
Rvz.album.photoTexts = function (photo) {
    var html = "<div class=\"texts\">";
    html += "<div class=\"entry\">" +
            Rvz.escapeHtml(tr("Bautagesbericht %1 vom %2").replace("%1", photo.entryNumber).replace("%2", photo.entryDate)) +
            "</div>";
    html += "<div class=\"category\">" + Rvz.escapeHtml(Rvz.album.categoryName(photo.category)) + "</div>";
    if (photo.caption !== null && photo.caption !== undefined && String(photo.caption) !== "")
        html += "<div class=\"caption\">" + Rvz.escapeHtmlLines(photo.caption) + "</div>";
    html += Rvz.album.commentText(photo);
    return html + "</div>";
};

Rvz.album.commentText = function (photo) {
    if (photo.comment === null || photo.comment === undefined || String(photo.comment) === "")
        return "";
    return "<div class=\"comment\">" + Rvz.escapeHtmlLines(photo.comment) + "</div>";
};

// The alternative text of a photo's picture.
Rvz.album.altText = function (photo) {
    var caption = photo.caption === null || photo.caption === undefined ? "" : String(photo.caption);
    return caption !== "" ? caption : tr("Foto %1").replace("%1", photo.id);
};

Rvz.album.missingPicture = function () {
    return "<div class=\"missing\">" + Rvz.escapeHtml(tr("Bild nicht vorhanden")) + "</div>";
};

// The photo area of one page in one of the three layouts: "table" (a grid of
// thumbnails with texts, each leading to its picture), "column" (one picture
// under the other with texts) and "comments" (one column, comments only).
// picture(photo) gives { full, thumbnail } as links, or null.
Rvz.album.photosHtml = function (layout, photos, picture) {
    if (photos.length === 0)
        return "<p class=\"empty\">" + Rvz.escapeHtml(tr("Das Fotoalbum enthält keine Fotos.")) + "</p>\n";
    var html = "";
    var i;
    if (layout === "table") {
        var columns = 4;
        html += "<table class=\"photos\">\n";
        for (i = 0; i < photos.length; ++i) {
            if (i % columns === 0)
                html += "<tr>";
            var p = photos[i];
            var links = picture(p);
            html += "<td>";
            if (links) {
                html += "<a href=\"" + Rvz.escapeHtml(links.full) + "\"><img src=\"" + Rvz.escapeHtml(links.thumbnail) +
                        "\" alt=\"" + Rvz.escapeHtml(Rvz.album.altText(p)) + "\"></a>";
            } else {
                html += Rvz.album.missingPicture();
            }
            html += Rvz.album.photoTexts(p) + "</td>";
            if (i % columns === columns - 1 || i === photos.length - 1) {
                for (var rest = i % columns + 1; rest < columns; ++rest)
                    html += "<td></td>";
                html += "</tr>\n";
            }
        }
        return html + "</table>\n";
    }
    for (i = 0; i < photos.length; ++i) {
        var photo = photos[i];
        var pictureLinks = picture(photo);
        html += "<div class=\"photo\">";
        if (pictureLinks) {
            html += "<a href=\"" + Rvz.escapeHtml(pictureLinks.full) + "\"><img src=\"" +
                    Rvz.escapeHtml(pictureLinks.full) + "\" alt=\"" + Rvz.escapeHtml(Rvz.album.altText(photo)) + "\"></a>";
        } else {
            html += Rvz.album.missingPicture();
        }
        html += layout === "comments" ? "<div class=\"texts\">" + Rvz.album.commentText(photo) + "</div>"
                                      : Rvz.album.photoTexts(photo);
        html += "</div>\n";
    }
    return html;
};

// One whole page.
Rvz.album.page = function (layout, photos, index, count, pageLink, picture) {
    var name = Rvz.album.projectName();
    var title = name !== "" ? tr("Fotoalbum %1").replace("%1", name) : tr("Fotoalbum");
    var html = "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + Rvz.escapeHtml(title) + "</title>\n";
    html += "<style>\n" + Rvz.album.style + "\n</style>\n</head>\n<body>\n";
    html += "<header><h1>" + Rvz.escapeHtml(title) + "</h1><p>" +
            Rvz.escapeHtml(tr("Seite %1 von %2").replace("%1", index + 1).replace("%2", count)) + "</p></header>\n";
    html += Rvz.album.navigation(index, count, pageLink);
    html += "<main>\n" + Rvz.album.photosHtml(layout, photos, picture) + "</main>\n";
    html += Rvz.album.navigation(index, count, pageLink);
    return html + "</body>\n</html>\n";
};

// The local album of the open diary: every photo of every report, each page
// in a temporary file of the document (which goes with the document), the
// pictures as the diary's temporary image files (which go when the diary
// closes). The first page opens in the browser. The path of the first page,
// or "" when the album could not be written.
Rvz.album.buildLocal = function (layout, perPage) {
    var pages = Rvz.album.split(Rvz.album.collectPhotos(), perPage);
    var files = [];
    for (var f = 0; f < pages.length; ++f) {
        var file = document.getFreeTempFile("html");
        if (!file) {
            gui.api.critical(tr("Fehler"), tr("Es konnte keine temporäre Datei angelegt werden."), gui.flags.Ok);
            return "";
        }
        files.push(file);
    }
    var folder = Rvz.album.folderOf(files[0]);
    var pageLink = function (i) {
        return Rvz.album.relativeLink(folder, files[i]);
    };
    var picture = function (photo) {
        if (photo.imageId === null || photo.imageId === undefined)
            return null;
        var full = document.getImagePath(photo.imageId);
        if (!full)
            return null;
        var thumbnail = document.getImageThumbnailPath(photo.imageId);
        return {
            full: Rvz.album.relativeLink(folder, full),
            thumbnail: Rvz.album.relativeLink(folder, thumbnail ? thumbnail : full)
        };
    };
    for (var i = 0; i < pages.length; ++i) {
        if (!Rvz.writeTextFile(files[i], Rvz.album.page(layout, pages[i], i, pages.length, pageLink, picture))) {
            gui.api.critical(tr("Fehler"), tr("Die Datei %1 konnte nicht geschrieben werden.").replace("%1", files[i]),
                             gui.flags.Ok);
            return "";
        }
    }
    gui.api.shellExec(files[0]);
    return files[0];
};

// The album for the upload, as the upload expects it: only the chosen
// reports, at most the server's photo limit when it goes to the maker's
// server, photosPerPage photos a page; the pictures and thumbnails written
// into the upload image folder; the first page in a temporary file ending in
// ".html" obtained last, the others beside it as its name with "_1.html",
// "_2.html" ...; the page count reported to the document. Links follow the
// remote names: pages as base name, "_", number, "." and suffix, pictures as
// image folder, "/" and file name.
Rvz.album.buildUpload = function (layout) {
    var baseName = document.getPhotoAlbumFileName();
    var suffix = document.getPhotoAlbumFileSuffix();
    var imageFolder = document.getPhotoAlbumDir();
    var photos = Rvz.album.collectPhotos(function (entryId) {
        return document.checkPhotoAlbumEntryId(entryId) === 1;
    });
    if (document.getUpload2HarventisServer()) {
        var limit = document.getMaxHarventisServerImageCount();
        if (photos.length > limit)
            photos = photos.slice(0, Math.max(0, limit));
    }
    var pageLink = function (i) {
        return Rvz.album.encodeLink(i === 0 ? baseName + "." + suffix : baseName + "_" + i + "." + suffix);
    };
    var picture = function (photo) {
        if (photo.imageId === null || photo.imageId === undefined)
            return null;
        var full = document.getImagePath4Upload(photo.imageId);
        if (!full)
            return null;
        var thumbnail = document.getImageThumbnailPath4Upload(photo.imageId);
        return {
            full: Rvz.album.encodeLink(imageFolder + "/" + full),
            thumbnail: Rvz.album.encodeLink(imageFolder + "/" + (thumbnail ? thumbnail : full))
        };
    };
    var pages = Rvz.album.split(photos, document.getPhotoAlbumPhotosPerPage());
    var texts = [];
    for (var i = 0; i < pages.length; ++i)
        texts.push(Rvz.album.page(layout, pages[i], i, pages.length, pageLink, picture));

    // The first page's file is the last temporary file asked for: the upload
    // finds the album through it.
    var first = document.getFreeTempFile("html");
    if (!first || !/\.html$/.test(first)) {
        gui.api.critical(tr("Fehler"), tr("Es konnte keine temporäre Datei angelegt werden."), gui.flags.Ok);
        return "";
    }
    var stem = first.substring(0, first.length - 5);
    for (var p = 0; p < texts.length; ++p) {
        var path = p === 0 ? first : stem + "_" + p + ".html";
        if (!Rvz.writeTextFile(path, texts[p])) {
            gui.api.critical(tr("Fehler"), tr("Die Datei %1 konnte nicht geschrieben werden.").replace("%1", path),
                             gui.flags.Ok);
            return "";
        }
    }
    document.setPhotoAlbumPageCnt(texts.length);
    return first;
};
