/*
 * Writes a filled sample diary per language. A new MXVDocument gets its project row, company lists
 * and six daily reports from static text tables, written through the document's models. The file
 * is then marked as the sample in the meta table and saved to the path. In the tables, Crew rows
 * and attendees point to companies by index into the company list. fill turns these indexes into
 * database ids only after the companies are submitted. Every step reports failure through fail, so
 * write stops at the first failure and still closes the document it made.
 */
#include "SampleDiary.h"

#include "document/MXVAllEntryTableModel.h"
#include "document/MXVDocument.h"
#include "document/MXVSqlTableModel.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>

#include <functional>

namespace {

// One address row of the diary; list picks which company model it goes into.
struct Company
{
    int list; // 1 persons, 2 trades
    const char* type;
    const char* firstname;
    const char* lastname;
    const char* company;
    const char* street;
    const char* plz;
    const char* city;
    const char* telephone;
    const char* email;
};

// A team on site for one day; it becomes a workforce row plus a matching time row.
struct Crew
{
    int company; // index into the companies
    // Head count, copied to the time row; that row's hours are this times 8.5.
    int persons;
    const char* personType;
    const char* comment;
};

// One report's contents; a null optional field means that kind of row is not written for the day.
struct Day
{
    const char* weather;
    const char* temperature;
    const char* progress;
    QList<Crew> crews;
    const char* material = nullptr; // delivered material, by the first crew's company
    // Read only together with material.
    double quantity = 0;
    const char* unit = nullptr;
    const char* equipment = nullptr; // machine on site, by the first crew's company
    // Operating zone, written only together with equipment.
    const char* zone = nullptr;
    const char* deficiency = nullptr;
    // Only days whose caption is set get a photo.
    const char* photo = nullptr; // caption of a photo of the day
};

// All text of one language's sample; the order of companies fixes the indexes used by crews and
// attendees.
struct Texts
{
    const char* project;
    const char* number;
    const char* address;
    const char* description;
    QList<Company> companies;
    QList<int> attendees; // companies present on every day
    // Written as the comment of every attendee row of every report.
    const char* attendeeComment;
    // One entry per working day; fill derives the dates, skipping weekends.
    QList<Day> days;
};

// clang-format off
const Texts& germanTexts()
{
    // A function-local static built on the first call. Index 3 is the trade forming each day's
    // first crew, 4 the electrical trade, 5 the roofing trade, and attendees 0 and 2 are the first
    // and third persons.
    static const Texts texts{
        "Neubau Kindertagesstätte Lindenweg", "2026-014", "Lindenweg 12, 72070 Tübingen",
        "Neubau einer zweigeschossigen Kindertagesstätte in Massivbauweise mit Flachdach",
        {
            {1, "Bauherr", "Petra", "Schneider", "Stadt Tübingen, Hochbauamt", "Marktplatz 1", "72070", "Tübingen", "07071 2040", "hochbau@example.org"},
            {1, "Architekt", "Jonas", "Weber", "Weber Architekten", "Neckarhalde 8", "72070", "Tübingen", "07071 55120", "weber@example.org"},
            {1, "Bauleitung", "Miriam", "Koch", "Ingenieurbüro Koch", "Wilhelmstraße 30", "72074", "Tübingen", "07071 66010", "koch@example.org"},
            {2, "Rohbau", "", "Braun", "Braun Bau GmbH", "Industriestraße 4", "72116", "Mössingen", "07473 9120", "info@example.org"},
            {2, "Elektro", "", "Fischer", "Elektro Fischer", "Gartenstraße 17", "72108", "Rottenburg", "07472 4410", "service@example.org"},
            {2, "Dach", "", "Wagner", "Wagner Bedachungen", "Im Ried 3", "72127", "Kusterdingen", "07071 37021", "dach@example.org"},
        },
        {0, 2}, "Baubesprechung",
        {
            {"sonnig", "8", "Schalung und Bewehrung der Bodenplatte Achse A-D.",
             {{3, 6, "Facharbeiter", "Bodenplatte"}}, "Betonstahl B500B", 4.5, "t", "Autokran 40 t", "Achse A-D", nullptr, "Bewehrung Bodenplatte"},
            {"bewölkt", "6", "Betonage der Bodenplatte, 86 m³ C25/30.",
             {{3, 7, "Facharbeiter", "Betonage"}}, "Transportbeton C25/30", 86, "m³", "Betonpumpe 36 m", "Bodenplatte", nullptr, nullptr},
            {"Regen", "4", "Nachbehandlung der Bodenplatte; Einmessen der Wände im Erdgeschoss.",
             {{3, 4, "Facharbeiter", "Nachbehandlung"}, {4, 2, "Elektriker", "Erdungsband"}}},
            {"bewölkt", "7", "Mauerwerk Erdgeschoss Achse A-B; Leerrohre in den Außenwänden.",
             {{3, 6, "Maurer", "Mauerwerk"}, {4, 2, "Elektriker", "Leerrohre"}}, "Kalksandstein 24 cm", 18, "m³", nullptr, nullptr,
             "Mauerwerk Achse B: Lagerfuge nicht vollflächig vermörtelt, Nacharbeit bis Freitag.", "Mauerwerk Achse A-B"},
            {"sonnig", "10", "Mauerwerk Erdgeschoss Achse B-D; Nacharbeit der Lagerfugen Achse B abgeschlossen.",
             {{3, 6, "Maurer", "Mauerwerk"}}, nullptr, 0, nullptr, "Minibagger", "Außenanlage Nord"},
            {"heiter", "12", "Schalung der Decke über Erdgeschoss; Besprechung der Dachentwässerung.",
             {{3, 5, "Facharbeiter", "Deckenschalung"}, {5, 1, "Dachdecker", "Aufmaß"}}},
        }};
    return texts;
}

const Texts& spanishTexts()
{
    // Same shape and indexes as the German texts, so the same row counts hold for this language.
    static const Texts texts{
        "Construcción Guardería Calle del Tilo", "2026-014", "Calle del Tilo 12, 28014 Madrid",
        "Construcción de una guardería de dos plantas de obra de fábrica con cubierta plana",
        {
            {1, "Promotor", "Lucía", "García", "Ayuntamiento, Área de Obras", "Plaza Mayor 1", "28012", "Madrid", "91 588 1000", "obras@example.org"},
            {1, "Arquitecto", "Pablo", "Martín", "Martín Arquitectos", "Calle Huertas 8", "28014", "Madrid", "91 420 5512", "martin@example.org"},
            {1, "Dirección de obra", "Elena", "Ruiz", "Ruiz Ingeniería", "Calle Atocha 30", "28012", "Madrid", "91 527 6601", "ruiz@example.org"},
            {2, "Estructura", "", "López", "Construcciones López S.L.", "Polígono Sur 4", "28906", "Getafe", "91 681 9120", "info@example.org"},
            {2, "Electricidad", "", "Sánchez", "Electricidad Sánchez", "Calle Jardín 17", "28903", "Getafe", "91 695 4410", "servicio@example.org"},
            {2, "Cubiertas", "", "Moreno", "Cubiertas Moreno", "Calle del Río 3", "28901", "Getafe", "91 683 7021", "cubiertas@example.org"},
        },
        {0, 2}, "Reunión de obra",
        {
            {"soleado", "14", "Encofrado y armado de la losa de cimentación, ejes A-D.",
             {{3, 6, "Oficial", "Losa"}}, "Acero B500S", 4.5, "t", "Grúa móvil 40 t", "Ejes A-D", nullptr, "Armado de la losa"},
            {"nublado", "12", "Hormigonado de la losa, 86 m³ HA-25.",
             {{3, 7, "Oficial", "Hormigonado"}}, "Hormigón HA-25", 86, "m³", "Bomba de hormigón 36 m", "Losa", nullptr, nullptr},
            {"lluvia", "10", "Curado de la losa; replanteo de los muros de planta baja.",
             {{3, 4, "Oficial", "Curado"}, {4, 2, "Electricista", "Toma de tierra"}}},
            {"nublado", "13", "Fábrica de ladrillo planta baja, ejes A-B; tubos en los muros exteriores.",
             {{3, 6, "Albañil", "Fábrica"}, {4, 2, "Electricista", "Tubos"}}, "Ladrillo perforado 24 cm", 18, "m³", nullptr, nullptr,
             "Fábrica eje B: juntas horizontales sin mortero completo, repasar antes del viernes.", "Fábrica ejes A-B"},
            {"soleado", "16", "Fábrica de ladrillo planta baja, ejes B-D; repaso de juntas del eje B terminado.",
             {{3, 6, "Albañil", "Fábrica"}}, nullptr, 0, nullptr, "Miniexcavadora", "Urbanización norte"},
            {"despejado", "18", "Encofrado del forjado de planta baja; reunión sobre el desagüe de cubierta.",
             {{3, 5, "Oficial", "Encofrado"}, {5, 1, "Cubridor", "Medición"}}},
        }};
    return texts;
}

const Texts& englishTexts()
{
    // Same shape and indexes as the German texts, so the same row counts hold for this language.
    static const Texts texts{
        "New Nursery School Linden Way", "2026-014", "12 Linden Way, Oxford OX1 2AB",
        "Two-storey nursery school in solid masonry with a flat roof",
        {
            {1, "Client", "Sarah", "Thompson", "City Council, Building Department", "1 Market Square", "OX1 1AA", "Oxford", "01865 249811", "building@example.org"},
            {1, "Architect", "James", "Walker", "Walker Architects", "8 High Street", "OX1 4AH", "Oxford", "01865 551200", "walker@example.org"},
            {1, "Site manager", "Emma", "Clarke", "Clarke Engineering", "30 Cowley Road", "OX4 1HP", "Oxford", "01865 660100", "clarke@example.org"},
            {2, "Structure", "", "Harris", "Harris Construction Ltd", "4 Industrial Estate", "OX14 1RL", "Abingdon", "01235 912000", "info@example.org"},
            {2, "Electrical", "", "Wright", "Wright Electrical", "17 Garden Road", "OX14 3AB", "Abingdon", "01235 441000", "service@example.org"},
            {2, "Roofing", "", "Hughes", "Hughes Roofing", "3 Mill Lane", "OX13 6QT", "Marcham", "01865 370210", "roofs@example.org"},
        },
        {0, 2}, "Site meeting",
        {
            {"sunny", "8", "Formwork and reinforcement of the ground slab, grid lines A-D.",
             {{3, 6, "Operative", "Ground slab"}}, "Rebar B500B", 4.5, "t", "Mobile crane 40 t", "Grid A-D", nullptr, "Slab reinforcement"},
            {"cloudy", "6", "Pouring of the ground slab, 86 m³ C25/30.",
             {{3, 7, "Operative", "Pour"}}, "Ready-mix concrete C25/30", 86, "m³", "Concrete pump 36 m", "Ground slab", nullptr, nullptr},
            {"rain", "4", "Curing of the ground slab; setting out of the ground floor walls.",
             {{3, 4, "Operative", "Curing"}, {4, 2, "Electrician", "Earthing strip"}}},
            {"cloudy", "7", "Ground floor masonry, grid lines A-B; conduits in the outer walls.",
             {{3, 6, "Bricklayer", "Masonry"}, {4, 2, "Electrician", "Conduits"}}, "Sand-lime blocks 24 cm", 18, "m³", nullptr, nullptr,
             "Masonry grid B: bed joints not fully filled, to be redone by Friday.", "Masonry grid A-B"},
            {"sunny", "10", "Ground floor masonry, grid lines B-D; bed joints of grid B redone.",
             {{3, 6, "Bricklayer", "Masonry"}}, nullptr, 0, nullptr, "Mini excavator", "External works north"},
            {"fair", "12", "Formwork of the ground floor slab; meeting on the roof drainage.",
             {{3, 5, "Operative", "Slab formwork"}, {5, 1, "Roofer", "Survey"}}},
        }};
    return texts;
}
// clang-format on

const Texts& textsOf(SampleDiary::Language language)
{
    // English is the fallback: its case only breaks, so any other enum value also yields the
    // English texts.
    switch (language) {
    case SampleDiary::Language::German:
        return germanTexts();
    case SampleDiary::Language::Spanish:
        return spanishTexts();
    case SampleDiary::Language::English:
        break;
    }
    return englishTexts();
}

QString u(const char* text)
{
    // The tables hold accented UTF-8 literals, which fromUtf8 decodes as such.
    return QString::fromUtf8(text);
}

// Always returns false, so callers can write return fail(...) or a || fail(...); errorText is left
// untouched when null.
bool fail(QString* errorText, const QString& why)
{
    if (errorText)
        *errorText = why;
    return false;
}

// A simple drawing of the site for the photos: sky, ground, a wall in progress.
QImage sitePicture(int seed, const QString& caption)
{
    // A 640×480 RGB image: sky gradient over the top 300 rows, ground over the remaining 180.
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(120, 170, 220));
    sky.setColorAt(1, QColor(210, 230, 245));
    p.fillRect(0, 0, 640, 300, sky);
    p.fillRect(0, 300, 640, 180, QColor(150, 130, 100));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    // Blocks of the wall, more of them on the later photo.
    const int courses = 4 + 3 * seed;
    // seed is the day index, so day 0 draws 4 courses and day 3 draws 4 + 3·3 = 13, the top course
    // at y = 290 − 12·22 = 26.
    for (int course = 0; course < courses; ++course) {
        const int y = 290 - course * 22;
        // Blocks are 48 wide on a 50 pitch; odd courses start 25 further right to stagger the
        // joints, and 20-high blocks on a 22 step leave a 2-pixel joint.
        for (int x = 80 + (course % 2) * 25; x < 560; x += 50)
            p.fillRect(QRect(x, y, 48, 20), QColor(225, 220, 205));
    }
    // A crane.
    p.setPen(QPen(QColor(230, 180, 30), 8));
    // The crane's mast on the right edge, its jib at y 50 and a hook rope hanging from x 450.
    p.drawLine(590, 460, 590, 40);
    p.drawLine(380, 50, 630, 50);
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawLine(450, 50, 450, 150);
    p.setPen(Qt::black);
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    // Caption across the bottom-left strip, over the ground.
    p.drawText(QRect(10, 440, 560, 36), Qt::AlignLeft | Qt::AlignVCenter, caption);
    return image;
}

// Writes the value and fails the whole run when the model refuses it.
bool set(MXVSqlTableModel* model, int row, const char* field, const QVariant& value)
{
    // A null model counts as a refusal, so it fails like a rejected value instead of being
    // dereferenced.
    return model && model->setDataByRow(row, QLatin1String(field), value);
}

// Fills an open new document in order: project row, companies, then each day's report with its
// child rows. Companies are submitted before any report, because crews, materials, equipment and
// deficiencies store company ids read back after that submit.
bool fill(MXVDocument& doc, const Texts& texts, QString* errorText)
{
    MXVSqlTableModel* project = doc.modelMxv();
    // The page headline names the project, as a user sets it up first.
    if (!set(project, 0, "name", u(texts.project)) || !set(project, 0, "headline_left", u(texts.project)) ||
        !set(project, 0, "projectnumber", u(texts.number)) ||
        !set(project, 0, "projectaddress", u(texts.address)) ||
        !set(project, 0, "projectdescription", u(texts.description)) || !project->submitAllAndFetch())
        return fail(errorText, QStringLiteral("writing the project data failed"));

    // A new diary lists some persons by their role, in German; the sample
    // brings its own people in its own language instead.
    if (!QSqlQuery(*MXVDocument::getDatabase()).exec(QStringLiteral("DELETE FROM company")) ||
        !doc.modelCompany1()->select() || !doc.modelCompany2()->select())
        return fail(errorText, QStringLiteral("clearing the company lists failed"));
    // Remembers the model and row of each company, whose id is read only after the submit below.
    QList<std::pair<MXVSqlTableModel*, int>> companyRows;
    for (const Company& c : texts.companies) {
        MXVSqlTableModel* list = c.list == 1 ? doc.modelCompany1() : doc.modelCompany2();
        // appendCompany1 is given the role text and appendCompany2 nothing; the type is set again
        // below for both lists, and a negative row means the append failed.
        const int row = c.list == 1 ? doc.appendCompany1(u(c.type)) : doc.appendCompany2();
        if (row < 0 || !set(list, row, "type", u(c.type)) || !set(list, row, "firstname", u(c.firstname)) ||
            !set(list, row, "lastname", u(c.lastname)) || !set(list, row, "company", u(c.company)) ||
            !set(list, row, "street", u(c.street)) || !set(list, row, "plz", u(c.plz)) ||
            !set(list, row, "city", u(c.city)) || !set(list, row, "telephone", u(c.telephone)) ||
            !set(list, row, "email", u(c.email)))
            return fail(errorText, QStringLiteral("writing a company failed"));
        companyRows.append({list, row});
    }
    // Both lists are submitted before any id is read back.
    if (!doc.modelCompany1()->submitAllAndFetch() || !doc.modelCompany2()->submitAllAndFetch())
        return fail(errorText, QStringLiteral("writing the companies failed"));
    // Follows the order of texts.companies, so Crew::company and attendees index it directly.
    QList<int> companyIds;
    for (const auto& [list, row] : companyRows)
        companyIds << list->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();

    // The drawn JPEG files are written here and passed to createImage; QTemporaryDir deletes the
    // folder when fill returns.
    QTemporaryDir pictures;
    // Working days from Monday, 2 March 2026.
    QDate day(2026, 3, 2);
    // After a Friday (dayOfWeek 5) the date moves three days, else one, so six reports from a
    // Monday fall on Monday to Friday and the next Monday.
    for (int n = 0; n < texts.days.size(); ++n, day = day.addDays(day.dayOfWeek() == 5 ? 3 : 1)) {
        const Day& d = texts.days.at(n);
        // A new diary holds its first report already.
        const int row = n == 0 ? 0 : doc.appendEntry();
        MXVAllEntryTableModel* reports = doc.modelEntryAll();
        // A negative row or missing model stops the run with the report's 1-based number.
        if (row < 0 || !reports)
            return fail(errorText, QStringLiteral("appending report %1 failed").arg(n + 1));
        // The entry id keys every child model and row written below.
        const int entryId = reports->dataByRow(row, QStringLiteral("id"), Qt::EditRole).toInt();
        // The chain stops at the first refusal and ok stays false, so no later set of this report
        // writes a value; the failure is reported after the child rows.
        bool ok = set(reports, row, "inspection_date", day) &&
                  set(reports, row, "inspection_time_from", QStringLiteral("07:00")) &&
                  set(reports, row, "inspection_time_to", QStringLiteral("16:30")) &&
                  set(reports, row, "env_time", QStringLiteral("08:00")) &&
                  set(reports, row, "env_weather1", u(d.weather)) &&
                  set(reports, row, "env_temperature", u(d.temperature)) &&
                  set(reports, row, "progress", MXVDocument::text2Html(u(d.progress)));

        for (int index : texts.attendees) {
            const int r = doc.appendEntryAttendee(entryId);
            MXVSqlTableModel* model = doc.modelEntryAttendee(entryId);
            // Attendees are stored by company database id, looked up through their index.
            ok = ok && r >= 0 && set(model, r, "company_id", companyIds.at(index)) &&
                 set(model, r, "comment", u(texts.attendeeComment));
        }
        // Every crew works 7:00 to 16:00 with half an hour's break: its time
        // row holds its persons and their man-hours.
        for (const Crew& crew : d.crews) {
            const int r = doc.appendEntryWorkforce(entryId);
            MXVSqlTableModel* model = doc.modelEntryWorkforce(entryId);
            // The workforce row is submitted at once, because its stored id is needed to link the
            // time row.
            ok = ok && r >= 0 && set(model, r, "company_id", companyIds.at(crew.company)) &&
                 set(model, r, "person_count", crew.persons) &&
                 set(model, r, "person_type", u(crew.personType)) &&
                 set(model, r, "comment", u(crew.comment)) && model->submitAllAndFetch();
            // -1 when anything failed, so no time row is appended for a broken crew.
            const int workforceId = ok ? model->dataByRow(r, QStringLiteral("id"), Qt::EditRole).toInt() : -1;
            const int t = ok ? doc.appendEntryTimeRecording(entryId, workforceId) : -1;
            MXVSqlTableModel* times = doc.modelEntryTimeRecording(entryId);
            // Nine hours from 7:00 to 16:00 less the 30-minute break give 8.5 hours per person,
            // e.g. 7 persons give 59.5.
            ok = ok && t >= 0 && set(times, t, "person_count", crew.persons) &&
                 set(times, t, "person_type", u(crew.personType)) && set(times, t, "time_from", QTime(7, 0)) &&
                 set(times, t, "time_to", QTime(16, 0)) && set(times, t, "breaks", 30) &&
                 set(times, t, "hours", crew.persons * 8.5);
        }
        // Material, equipment and deficiency go to the company of the day's first crew; 0 only for
        // a day without crews, which none of the tables has.
        const int crewCompany = d.crews.isEmpty() ? 0 : companyIds.at(d.crews.first().company);
        if (d.material) {
            const int r = doc.appendEntryConstructionmaterial(entryId);
            MXVSqlTableModel* model = doc.modelEntryConstructionmaterial(entryId);
            ok = ok && r >= 0 && set(model, r, "material", u(d.material)) &&
                 set(model, r, "quantity", d.quantity) && set(model, r, "unit", u(d.unit)) &&
                 set(model, r, "company_id", crewCompany);
        }
        if (d.equipment) {
            const int r = doc.appendEntryEquipment(entryId);
            MXVSqlTableModel* model = doc.modelEntryEquipment(entryId);
            ok = ok && r >= 0 && set(model, r, "equipment", u(d.equipment)) &&
                 set(model, r, "operating_zone", u(d.zone)) && set(model, r, "company_id", crewCompany);
        }
        if (d.deficiency) {
            const int r = doc.appendEntryDfcy(entryId);
            MXVSqlTableModel* model = doc.modelEntryDfcy(entryId);
            ok = ok && r >= 0 && set(model, r, "description", u(d.deficiency)) &&
                 set(model, r, "company_id", crewCompany);
        }
        // Only days 0 and 3 carry a caption, giving two photo rows per diary.
        if (d.photo) {
            // Named by day index, so the files of different days never collide.
            const QString file = pictures.filePath(QStringLiteral("photo%1.jpg").arg(n));
            // The image is saved as JPEG at quality 85; if saving fails createImage is skipped and
            // -1 fails the report.
            const int imageId = sitePicture(n, u(d.photo)).save(file, "JPG", 85) ? doc.createImage(file) : -1;
            // The photo row takes the report's date and the caption as its text.
            ok = ok && imageId > 0 && doc.appendEntryPhoto1(entryId, day, u(d.photo), imageId) >= 0;
        }
        if (!ok)
            return fail(errorText, QStringLiteral("filling report %1 failed").arg(n + 1));
        // Child rows are submitted only after all of them were set, each model in turn, and the
        // first failing model is named with its SQL error.
        for (MXVSqlTableModel* model : doc.existingEntryModels(entryId)) {
            if (!model->submitAllAndFetch())
                return fail(errorText, QStringLiteral("writing %1 failed: %2")
                                           .arg(model->objectName(), model->lastError().text()));
        }
        // The report row itself is submitted last, after its child rows.
        if (!reports->submitAllAndFetch())
            return fail(errorText, QStringLiteral("writing report %1 failed").arg(n + 1));
    }
    return true;
}

// The mark of the sample, which the program itself never writes.
bool markAsSample(QString* errorText)
{
    // Written straight to the database, bypassing the models.
    QSqlQuery query(*MXVDocument::getDatabase());
    // INSERT OR REPLACE overwrites a conflicting row instead of failing.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO meta (key, value) VALUES (:key, :value)"));
    query.bindValue(QStringLiteral(":key"), QStringLiteral("isdp"));
    query.bindValue(QStringLiteral(":value"), QStringLiteral("42"));
    // True when the statement ran; otherwise fail stores the SQL error text and yields false.
    return query.exec() || fail(errorText, query.lastError().text());
}

} // namespace

namespace SampleDiary {

QString fileName(Language language)
{
    // English is the fallback, as in textsOf, so any other value yields the English name.
    switch (language) {
    case Language::German:
        return QStringLiteral("Musterprojekt.bb2");
    case Language::Spanish:
        return QStringLiteral("Ejemplo.bb2");
    case Language::English:
        break;
    }
    return QStringLiteral("Sampleproject.bb2");
}

bool write(const QString& path, Language language, QString* errorText)
{
    // An existing file is removed first so save writes a fresh one; a file that cannot be removed
    // stops the write.
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(errorText, QStringLiteral("cannot replace %1").arg(path));
    MXVDocument doc;
    // The new diary brings the first report and the default company rows that fill reuses and
    // clears.
    if (!doc.newDocument(true))
        return fail(errorText, QStringLiteral("a new diary could not be made"));
    // The mark is written only after filling succeeded, into the same database that is saved next.
    bool ok = fill(doc, textsOf(language), errorText) && markAsSample(errorText);
    // Saved only when every step succeeded; any result other than SaveDone is a failure.
    if (ok && doc.save(path) != MXVDocument::SaveDone)
        ok = fail(errorText, QStringLiteral("saving to %1 failed").arg(path));
    // Closed on success and failure alike once the document was made, so the next write starts
    // with no open document.
    doc.close();
    return ok;
}

} // namespace SampleDiary
