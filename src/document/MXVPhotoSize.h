#pragma once

// The size photos are scaled to when they are added from files: they fit into a
// square of this many pixels. Shared by the image store and its settings dialog.
namespace MXVPhotoSize {
inline constexpr char settingsKey[] = "foto/imagesize";
inline constexpr int defaultSize = 1000;
inline constexpr int minimumSize = 300;
inline constexpr int maximumSize = 5000;
inline constexpr char suffix[] = " Pixel";
inline constexpr char samplePicture[] = ":/MXVMainWindow/Resources/splash.jpg";
} // namespace MXVPhotoSize
