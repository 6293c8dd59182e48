// SPDX-License-Identifier: MIT
#pragma once
// The game's face, "ＭＳ Ｐゴシック", and what stands in for it where it is
// not installed.

#include <QFont>
#include <cmath>

namespace pelorin::ui {

inline const QString kGameFace = QStringLiteral("ＭＳ Ｐゴシック");

// Reads the system's font configuration, which fontconfig keeps for the
// whole process, whichever thread reads it first. Safe on any thread, also
// before the application object exists.
void LoadFontConfiguration();

// Maps the game's face onto a Japanese proportional gothic that is installed.
// Call once, after the application object exists.
void InstallFontSubstitutions();

// The installed face that draws the game's face: the game's face itself
// where it is installed, else the first of its substitutes that is (the game's
// face where none is). Looked up once.
const QString& GameFace();

// The game's face at a character height in pixels (taken at 96 dots per
// inch; Qt's high-DPI scaling enlarges it with the rest of the window).
QFont GameFont(int pixelHeight, bool bold, bool italic = false, bool underline = false);

// Points as whole pixels at 96 dots per inch: the one conversion of sizes
// in the program.
inline int PointsToPixels(double points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

// A font's size in pixels: its pixel size, or else its points at 96 dots per
// inch.
inline int PixelSizeOf(const QFont& font) {
  return font.pixelSize() > 0 ? font.pixelSize() : PointsToPixels(font.pointSizeF());
}

}  // namespace pelorin::ui
