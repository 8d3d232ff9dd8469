#pragma once

// Code values of the coded columns of the diary file.
namespace MXVSchema {

// entry_progress.type
enum ProgressType
{
    ProgressDelay = 1,       // "Verzug"
    ProgressObstruction = 2, // "Behinderung"
    ProgressAcceptance = 3,  // "Abnahme"
    ProgressDeficiency = 4   // "Mangel"
};

// entry_task.type
enum TaskType
{
    TaskDirective = 1,       // "Weisung"
    TaskAuxiliaryService = 2 // "Zusatzleistung"
};

// entry_photo.type: the five photo categories
enum PhotoCategory
{
    PhotoWorkProgress = 1,         // "Leistungsstand"
    PhotoDeficiencies = 2,         // "Mängel"
    PhotoObstructions = 3,         // "Behinderungen"
    PhotoConstructionMeasures = 4, // "Baumaßnahmen"
    PhotoConstructionMaterials = 5 // "Baustoffe"
};

// company.category
enum CompanyCategory
{
    CompanyPersons = 1,        // list 1: persons involved in the building
    CompanyTrades = 2,         // list 2: trades and building firms
    CompanyFrozenPersons = -1, // frozen copy of a list-1 row kept for a locked report
    CompanyFrozenTrades = -2   // frozen copy of a list-2 row kept for a locked report
};

// audio.recording_status
enum RecordingStatus
{
    RecordingNoState = 0,
    RecordingPending = 1,  // "anhängig"
    RecordingCompleted = 2 // "erledigt"
};

// entry.locked
enum LockState
{
    EntryOpen = 0,
    EntryLocked = 1
};

// mxv.logo_align and mxv.logo2_align
enum LogoAlign
{
    LogoLeft = 1,
    LogoCentred = 2,
    LogoRight = 3
};

// The tables that hold the rows of report sections (each has an entry_id column).
constexpr const char* SectionTables[] = {"entry_attendee",
                                         "entry_workforce",
                                         "entry_time_recording",
                                         "entry_progress",
                                         "entry_photo",
                                         "entry_task",
                                         "entry_constructionmeasure",
                                         "entry_constructionmaterial",
                                         "entry_scheduleddelivery",
                                         "entry_telephone_notice",
                                         "entry_concern",
                                         "entry_equipment"};

// photo rows outside the deficiency category carry this relation_id
constexpr int NoRelation = -1;

} // namespace MXVSchema
