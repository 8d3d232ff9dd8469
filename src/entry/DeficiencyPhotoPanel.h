#pragma once

#include <QString>

#include <functional>

class MXVDocument;
class QWidget;

// The photos of the deficiencies of a report, opened from a deficiency's photo
// count in the report editor and in the enlarged table. The panel lives in
// the media tools, which the program installs here at start-up; without it a
// click opens nothing.
namespace DeficiencyPhotoPanel {

// Runs the deficiency photo panel of the report modally with that title.
using Runner = std::function<void(QWidget* parent, MXVDocument* document, int entryId, const QString& title)>;
void setRunner(Runner runner);
void run(QWidget* parent, MXVDocument* document, int entryId, const QString& title);

} // namespace DeficiencyPhotoPanel
