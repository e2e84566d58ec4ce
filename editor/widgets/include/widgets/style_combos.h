// The pattern, line-type, pen-style and line-end combo boxes of the part dialogs, and the
// mapping between a pattern combo's entries and the graphics engine's pattern codes.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <QIcon>

class QComboBox;

namespace vx {
class VxControl;
class VxUnit;
}

namespace kv {

// Pattern code of a pattern combo entry (0 transparent, 1 solid, 2..7 hatches, 241..253
// gradients); an index outside 0..20 gives 0.
int IndexToPattern(int index);
// The entry of a pattern code; an unknown code gives 0.
int PatternToIndex(int pattern);

// The fill of state shape `state` of a part: a code other than 0 sets SHAPE<state>'s
// rc2.pattern to the code, its rc1.pattern to 1 and shows its ExternUnit; 0 clears both
// patterns and hides the ExternUnit. A missing state shape or sub-unit is skipped.
void ApplyShapePattern(vx::VxUnit& part, int pattern, int state);

// The icons of one combo box's entries.
struct ImageList {
  int width = 16;
  int height = 16;
  std::vector<QIcon> images;
};

// The pattern combos' one list, made by the first FillPatternCombo and freed when the main
// frame closes.
extern std::unique_ptr<ImageList> g_patternImages;
void ReleasePatternImages();

// Fill `combo` with one entry per image: the 21 pattern names ("透明" .. "右下角辐射") on
// g_patternImages, or the numbers " 0".. of the line types (0 to 14), pen styles (0 to 7)
// and line ends (0 to 5) on the page's own `images`, which the filler makes.
void FillPatternCombo(QComboBox* combo);
void FillLineTypeCombo(ImageList& images, QComboBox* combo);
void FillPenStyleCombo(ImageList& images, QComboBox* combo);
void FillArrowCombo(ImageList& images, QComboBox* combo);

// The look of state 0 of the part in a page's preview (unit 0 of the preview's active
// sheet): the colours of SHAPE0's rc1 and rc2 and of its text txt1 (24-bit, red in the low
// byte), its fill (ApplyShapePattern) and txt1's font size and name (UTF-8), in that order.
// Nothing happens without a document, a sheet or a unit.
void ApplyPartStyle(vx::VxControl& preview, int32_t rc1BackColor, int32_t rc2BackColor, int32_t textColor,
                    int32_t rc2FrontColor, int pattern, int fontSize, std::string_view fontName);

}  // namespace kv
