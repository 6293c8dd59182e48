#include "ui/fonts.h"

#include <QStringList>

namespace pelorin::ui {

void InstallFontSubstitutions() {
  // fontconfig answers DejaVu Sans, which has no kana, for an unknown face:
  // name the Japanese faces ourselves, best first.
  const QStringList substitutes{QStringLiteral("MS PGothic"),    QStringLiteral("IPAPGothic"),
                                QStringLiteral("IPA Pゴシック"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("VL PGothic"),    QStringLiteral("TakaoPGothic"),
                                QStringLiteral("IPAGothic")};
  QFont::insertSubstitutions(kGameFace, substitutes);
  QFont::insertSubstitutions(QStringLiteral("MS PGothic"), substitutes.mid(1));
}

QFont GameFont(int pixelHeight, bool bold, bool italic, bool underline) {
  QFont font(kGameFace);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  return font;
}

}  // namespace pelorin::ui
