#pragma once
// The small images of the two tree views and the default block icons of the diagram,
// drawn in code so that the program needs no image files.

#include <QPixmap>

namespace vork::gui {

// Tree images by index: 0 block, 1 current block, 2 blank line. Null for other indexes.
QPixmap NodeImage(int index);
// Attribute view images by index: 0..2 string, integer, float single variables, 3..5 the
// same for arrays.
QPixmap AttributeImage(int index);
// The default icons of diagram boxes: image 0 the start block, image 1 any other block.
QPixmap DefaultBlockIcon(int index);
// The program's own icon.
QPixmap ProgramIcon(int size);

} // namespace vork::gui
