// The single-state label page.
#include "pages/buttons/mark_word.h"

namespace kv::pages {

namespace {

using M = StateLabelPage;

// The state is fixed at 0 because this label has just one.
constexpr PageLine W(int line, M::LabelField field) { return {line, LineForm::kMember, M::FieldOf(0, field)}; }

constexpr PageLine kWordLabelLines[] = {
    {26, LineForm::kTextMember, M::FontNameOf(0)},
    {27, LineForm::kTextMember, M::TextOf(0)},
    W(28, M::kTextColor),
    W(29, M::kFlash),
    W(30, M::kSpacing),
    W(31, M::kTextPosition),
    W(32, M::kFontSize),
    W(33, M::kTextMargin),
    W(34, M::kStyleBits),
    W(35, M::kReserved),
    W(36, M::kLineType),
    W(37, M::kSource),
    W(38, M::kFit),
    W(39, M::kPictureMargin),
    W(40, M::kPicturePosition),
};

constexpr PageCheck kWordLabelChecks[] = {
    {PageCheck::Kind::kLineBreak, 0, CMark_Word::kTextLine, -1, "标识页面-文本"},
};

constexpr const char* kWordLabelTabs[] = {"文本", "图片"};

const StateLabelPage::Form kWordLabelForm = {1, CMark_Word::kIdUnderline, kWordLabelTabs, {"没有选择任何图片，删除无效!", ""}};

}  // namespace

// The form is used twice, to build the dialog and to drive the base page, so both agree on tabs
// and ids.
CMark_Word::CMark_Word(parts::PartPropertyImage& image)
    : StateLabelPage(kWordLabelForm, LabelTemplate(233, 288, 206, kWordLabelForm), image, kWordLabelLines, kWordLabelChecks) {}

}  // namespace kv::pages
