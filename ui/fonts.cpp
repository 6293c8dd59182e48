// SPDX-License-Identifier: MIT
#include "ui/fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

namespace pelorin::ui {
namespace {

// fontconfig answers DejaVu Sans, which has no kana, for an unknown face:
// the Japanese faces that stand for the game's, best first.
QStringList Substitutes() {
  return {QStringLiteral("MS PGothic"),    QStringLiteral("IPAPGothic"),
          QStringLiteral("IPA Pゴシック"), QStringLiteral("Noto Sans CJK JP"),
          QStringLiteral("VL PGothic"),    QStringLiteral("TakaoPGothic"),
          QStringLiteral("IPAGothic")};
}

}  // namespace

void LoadFontConfiguration() { FcInit(); }

void InstallFontSubstitutions() {
  const QStringList substitutes = Substitutes();
  QFont::insertSubstitutions(kGameFace, substitutes);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), substitutes.mid(1));
}

const QString& GameFace() {
  // A face that is not installed costs Qt a second search for fallback
  // faces for each script and style it is first drawn in, before it finds
  // the substitute; naming the substitute saves that at every first use.
  static const QString face = [] {
    if (QFontDatabase::hasFamily(kGameFace)) return kGameFace;
    for (const QString& substitute : Substitutes())
      if (QFontDatabase::hasFamily(substitute)) return substitute;
    return kGameFace;
  }();
  return face;
}

QFont GameFont(int pixelHeight, bool bold, bool italic, bool underline) {
  QFont font(GameFace());
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

}  // namespace pelorin::ui
