#pragma once

#include <QString>

// The sample diaries shipped with the program: a small, filled building project
// per language, written through the document layer and marked as the sample
// (meta "isdp" = 42), which the program opens but never saves.
namespace SampleDiary {

enum class Language
{
    German,
    Spanish,
    English
};

// The file name the program looks for, by language.
QString fileName(Language language);

// Writes the sample diary of the language to path, replacing a file there.
// False on any failure, with the reason in errorText.
bool write(const QString& path, Language language, QString* errorText = nullptr);

} // namespace SampleDiary
