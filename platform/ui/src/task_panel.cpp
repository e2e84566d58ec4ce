// The tool box of independent groups.
#include "platform/ui/task_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/qt_text.h"

namespace kv::ui {

namespace {

// Shows groups of checkable tool buttons in a scrolling column, each under a header that folds it.
// AddGroup builds the widgets, LayOutGroup spreads a group's buttons over as many columns as fit,
// and resizeEvent repeats that for a new width. One exclusive button group spans the whole panel,
// so at most one item is checked across all groups. Groups are addressed by index and items by id.
constexpr int kColumnWidth = 70;
constexpr int kIconSize = 35;

}  // namespace

TaskPanel::TaskPanel(QWidget* parent)
    : QScrollArea(parent), content_(new QWidget), selection_(new QButtonGroup(this)) {
  selection_->setExclusive(true);
  auto* layout = new QVBoxLayout(content_);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  // The stretch stays last and pushes the groups to the top; AddGroup inserts in front of it.
  layout->addStretch(1);
  setWidget(content_);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TaskPanel::Clear() {
  for (QAbstractButton* b : selection_->buttons()) selection_->removeButton(b);
  for (Group& g : groups_) {
    delete g.header;
    // The buttons are children of the body and are deleted with it.
    delete g.body;
  }
  groups_.clear();
}

int TaskPanel::AddGroup(std::string_view caption, const std::vector<Item>& items) {
  auto* layout = static_cast<QVBoxLayout*>(content_->layout());
  Group group;
  group.items = items;
  group.header = new QToolButton(content_);
  group.header->setText(ToQString(caption));
  group.header->setCheckable(true);
  group.header->setChecked(true);
  group.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  group.header->setArrowType(Qt::DownArrow);
  group.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  group.body = new QWidget(content_);
  auto* grid = new QGridLayout(group.body);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    auto* button = new QToolButton(group.body);
    // ItemButton finds the button again by this name.
    button->setObjectName(QString::number(item.id));
    button->setText(ToQString(item.caption));
    button->setToolTip(ToQString(item.tooltip));
    button->setIcon(item.icon);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setCheckable(true);
    // Ids must be unique across the panel, not just in the group, and 0 is taken: SelectedItem and
    // SelectItem use it for no item.
    selection_->addButton(button, item.id);
    // The item is captured by value, because the caller's list may be gone by the time of a click.
    // Selecting through SelectItem does not send clicked.
    QObject::connect(button, &QToolButton::clicked, this, [this, item] {
      if (onItemClicked) onItemClicked(item);
    });
    group.buttons.push_back(button);
  }
  // Columns of one width, wide enough for the longest caption: none is cut.
  group.columnWidth = kColumnWidth;
  for (QToolButton* b : group.buttons) group.columnWidth = std::max(group.columnWidth, b->sizeHint().width());
  for (QToolButton* b : group.buttons) b->setFixedWidth(group.columnWidth);
  LayOutGroup(group, viewport()->width());
  // The handler takes the two pointers, not the group, since the local group is moved into groups_
  // below.
  QToolButton* header = group.header;
  QWidget* body = group.body;
  QObject::connect(header, &QToolButton::toggled, this, [header, body](bool open) {
    header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    body->setVisible(open);
  });
  layout->insertWidget(layout->count() - 1, group.header);
  layout->insertWidget(layout->count() - 1, group.body);
  groups_.push_back(std::move(group));
  return GroupCount() - 1;
}

void TaskPanel::LayOutGroup(Group& group, int width) {
  auto* grid = static_cast<QGridLayout*>(group.body->layout());
  const QMargins margins = content_->layout()->contentsMargins();
  const int room = width - margins.left() - margins.right();
  // One spacing is added because n columns have n - 1 gaps: with width 230, margins of 2, spacing
  // 1 and columns of 70 this is 227 / 71, so 3 columns. Even a very narrow panel keeps one.
  const int columns = std::max(1, (room + grid->horizontalSpacing()) / (group.columnWidth + grid->horizontalSpacing()));
  if (columns == group.columns) return;
  group.columns = columns;
  for (QToolButton* b : group.buttons) grid->removeWidget(b);
  for (size_t i = 0; i < group.buttons.size(); ++i)
    grid->addWidget(group.buttons[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
}

void TaskPanel::resizeEvent(QResizeEvent* event) {
  // The groups take their columns for the new width before the scroll area sizes the
  // content, so that it is not held at the width of the old columns.
  int width = event->size().width() - 2 * frameWidth();
  if (verticalScrollBar()->isVisible()) width -= verticalScrollBar()->width();
  for (Group& g : groups_) LayOutGroup(g, width);
  // Applies the new arrangement at once, so that the base class below works with current sizes.
  content_->layout()->activate();
  QScrollArea::resizeEvent(event);
}

std::string TaskPanel::GroupCaption(int group) const {
  if (group < 0 || group >= GroupCount()) return {};
  return groups_[size_t(group)].header->text().toStdString();
}

const std::vector<TaskPanel::Item>& TaskPanel::GroupItems(int group) const {
  // Gives an index out of range something lasting to refer to.
  static const std::vector<Item> none;
  return group < 0 || group >= GroupCount() ? none : groups_[size_t(group)].items;
}

void TaskPanel::SetExpanded(int group, bool expanded) {
  // Checking the header sends toggled, whose handler turns the arrow and shows or hides the body.
  if (group >= 0 && group < GroupCount()) groups_[size_t(group)].header->setChecked(expanded);
}

bool TaskPanel::IsExpanded(int group) const {
  return group >= 0 && group < GroupCount() && groups_[size_t(group)].header->isChecked();
}

int TaskPanel::SelectedItem() const {
  QAbstractButton* b = selection_->checkedButton();
  return b != nullptr ? selection_->id(b) : 0;
}

void TaskPanel::SelectItem(int id) {
  // An unknown id is treated like 0 and clears the selection.
  if (QAbstractButton* b = id != 0 ? selection_->button(id) : nullptr) {
    b->setChecked(true);
    return;
  }
  // An exclusive group keeps one button checked: it lets go while none is.
  selection_->setExclusive(false);
  if (QAbstractButton* b = selection_->checkedButton()) b->setChecked(false);
  selection_->setExclusive(true);
}

QToolButton* TaskPanel::ItemButton(int id) const {
  for (const Group& g : groups_)
    if (auto* b = g.body->findChild<QToolButton*>(QString::number(id), Qt::FindDirectChildrenOnly)) return b;
  return nullptr;
}

}  // namespace kv::ui
