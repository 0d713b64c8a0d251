/*
 * Paints the program's small images in code, each time on a fresh transparent pixmap: the tree
 * node images, the attribute images, the default block icons and the program icon. Each function
 * maps an index to a picture, and an index outside a function's range gives a null pixmap, except
 * in DefaultBlockIcon.
 */
#include "NodeImages.h"

#include <QPainter>
#include <QPainterPath>

namespace vork::gui {

namespace {

// Fills the pixmap with transparency first, because a new QPixmap starts with undefined contents.
QPixmap Blank(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  return pm;
}

QPixmap BlockImage(bool current) {
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(current ? QColor(255, 210, 77) : QColor(120, 160, 210));
  // Coordinates on half pixels keep the 1-pixel antialiased lines sharp. The current block is
  // filled yellow and any other block blue.
  p.drawRect(QRectF(2.5, 3.5, 11, 9));
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.drawLine(QPointF(4.5, 6.5), QPointF(11.5, 6.5));
  p.drawLine(QPointF(4.5, 9.5), QPointF(9.5, 9.5));
  return pm;
}

QPixmap BlankLineImage() {
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 128, 0), 2));
  // A green arrow pointing right: the shaft, then the two heads meeting at (13, 8).
  p.drawLine(QPointF(3, 8), QPointF(13, 8));
  p.drawLine(QPointF(9, 4), QPointF(13, 8));
  p.drawLine(QPointF(9, 12), QPointF(13, 8));
  return pm;
}

} // namespace

// 0 is a block, 1 is the current block, and 2 is the blank-line arrow.
QPixmap NodeImage(int index) {
  switch (index) {
  case 0: return BlockImage(false);
  case 1: return BlockImage(true);
  case 2: return BlankLineImage();
  default: return {};
  }
}

// Indices 0 to 5 are accepted. index % 3 picks the letter and colour, and indices 3 to 5 draw the
// stacked variant, so index 4 gives a green "I" on two tiles.
QPixmap AttributeImage(int index) {
  if (index < 0 || index > 5) return {};
  static const char* letters[] = {"S", "I", "F"};
  static const QColor colours[] = {QColor(150, 90, 20), QColor(30, 110, 50), QColor(40, 80, 160)};
  const int kind = index % 3;
  QPixmap pm = Blank(16);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colours[kind]);
  if (index >= 3) {
    // Arrays: a second tile behind the first.
    p.setBrush(colours[kind].lighter(150));
    // The lighter back tile is drawn first, so the front tile covers it.
    p.drawRoundedRect(QRectF(4, 0, 12, 12), 2, 2);
    p.setBrush(colours[kind]);
    p.drawRoundedRect(QRectF(0, 4, 12, 12), 2, 2);
  } else {
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
  }
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  // The letter is centred on the front tile, whose rectangle matches the one just painted.
  p.drawText(index >= 3 ? QRectF(0, 4, 12, 12) : QRectF(1, 1, 14, 14), Qt::AlignCenter, QString::fromLatin1(letters[kind]));
  return pm;
}

QPixmap DefaultBlockIcon(int index) {
  QPixmap pm = Blank(32);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Index 0 gives the start icon, and every other index gives the sheet.
  if (index == 0) {
    // A green "play" triangle in a circle: where the run begins.
    p.setPen(QPen(QColor(20, 90, 20), 2));
    p.setBrush(QColor(90, 190, 90));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QPainterPath tri;
    tri.moveTo(12, 9);
    tri.lineTo(24, 16);
    tri.lineTo(12, 23);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(tri);
  } else {
    // A sheet of command lines.
    p.setPen(QPen(QColor(40, 60, 110), 2));
    p.setBrush(QColor(210, 225, 250));
    p.drawRoundedRect(QRectF(5, 3, 22, 26), 3, 3);
    p.setPen(QPen(QColor(40, 60, 110), 2));
    // y takes the values 10, 16 and 22, giving three lines.
    for (int y = 10; y <= 22; y += 6) p.drawLine(QPointF(9, y), QPointF(23, y));
  }
  return pm;
}

QPixmap ProgramIcon(int size) {
  // Always painted at 64 pixels and scaled afterwards. The inner scope ends the QPainter before
  // the pixmap is scaled.
  QPixmap pm = Blank(64);
  {
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(31, 78, 121));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 10, 18, 14));
    p.drawRect(QRectF(38, 40, 18, 14));
    p.setPen(QPen(QColor(255, 210, 77), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(17, 24), QPointF(17, 47), QPointF(36, 47)}));
  }
  // The pixmap is square, so KeepAspectRatio gives exactly size by size.
  return pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace vork::gui
