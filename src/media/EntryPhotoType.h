#pragma once

// The photo categories of a report: the value of entry_photo.type and the
// category of a photo panel. Only deficiency photos can belong to a deficiency.
enum EntryPhotoType
{
    PhotoProgress = 1,            // work progress
    PhotoDeficiency = 2,          // deficiencies
    PhotoObstruction = 3,         // obstructions
    PhotoConstructionMeasure = 4, // important construction measures
    PhotoConstructionMaterial = 5 // construction materials
};

inline bool isEntryPhotoType(int type)
{
    return type >= PhotoProgress && type <= PhotoConstructionMaterial;
}
