// The two-state label page.
#include "pages/buttons/mark.h"

namespace kv::pages {

namespace {

constexpr PageLine L(int line, int state, StateLabelPage::LabelField field) { return {line, LineForm::kMember, StateLabelPage::FieldOf(state, field)}; }

// There is no fixed distance between the two states' lines. Text colour goes from 28 to 42, a step
// of 14, style bits from 34 to 35, a step of 1, and picture source from 48 to 52, a step of 4.
// Each line therefore has to be listed separately and cannot be computed from the state.
constexpr PageLine kLines[] = {
    {26, LineForm::kTextMember, StateLabelPage::FontNameOf(0)},
    {27, LineForm::kTextMember, StateLabelPage::TextOf(0)},
    L(28, 0, StateLabelPage::kTextColor),
    L(29, 0, StateLabelPage::kFlash),
    L(30, 0, StateLabelPage::kSpacing),
    L(31, 0, StateLabelPage::kTextPosition),
    L(32, 0, StateLabelPage::kFontSize),
    L(33, 0, StateLabelPage::kTextMargin),
    L(34, 0, StateLabelPage::kStyleBits),
    L(35, 1, StateLabelPage::kStyleBits),
    L(36, 0, StateLabelPage::kReserved),
    L(37, 1, StateLabelPage::kReserved),
    L(38, 0, StateLabelPage::kLineType),
    L(39, 1, StateLabelPage::kLineType),
    {40, LineForm::kTextMember, StateLabelPage::FontNameOf(1)},
    {41, LineForm::kTextMember, StateLabelPage::TextOf(1)},
    L(42, 1, StateLabelPage::kTextColor),
    L(43, 1, StateLabelPage::kFlash),
    L(44, 1, StateLabelPage::kSpacing),
    L(45, 1, StateLabelPage::kTextPosition),
    L(46, 1, StateLabelPage::kFontSize),
    L(47, 1, StateLabelPage::kTextMargin),
    L(48, 0, StateLabelPage::kSource),
    L(49, 0, StateLabelPage::kFit),
    L(50, 0, StateLabelPage::kPictureMargin),
    L(51, 0, StateLabelPage::kPicturePosition),
    L(52, 1, StateLabelPage::kSource),
    L(53, 1, StateLabelPage::kFit),
    L(54, 1, StateLabelPage::kPictureMargin),
    L(55, 1, StateLabelPage::kPicturePosition),
};

constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kLineBreak, 0, 27, -1, "标识页面-状态0文本"},
    {PageCheck::Kind::kLineBreak, 0, 41, -1, "标识页面-状态1文本"},
};

constexpr const char* kMarkTabs[] = {" 状态0文本 ", " 状态1文本 ", " 状态0图片 ", " 状态1图片 "};

const StateLabelPage::Form kMarkForm = {2, CMark::kIdUnderline, kMarkTabs, {"状态0没有选择任何图片，删除无效!", "状态1没有选择任何图片，删除无效!"}};

}  // namespace

// The same form goes to the base class and to LabelTemplate, so the dialog is built from the
// description that the page later works with.
CMark::CMark(parts::PartPropertyImage& image) : StateLabelPage(kMarkForm, LabelTemplate(435, 241, 200, kMarkForm), image, kLines, kChecks) {}

}  // namespace kv::pages
