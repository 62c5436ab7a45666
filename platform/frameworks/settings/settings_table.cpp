/*
 * Builds the view tree for one Settings page: a navigation bar and a scroll view filled from the
 * page's flat list of cells. pageView sets up the frame and calls addGroups, which walks the cells
 * once with a running y and has rowView assemble each row from an icon, a title and an accessory.
 * titleRight and addAccessory rely on the same widths, so a change to one has to be matched in the
 * other. Nothing is kept between calls: rowIdentifierOf and largestOffset read what they need back
 * from the built views.
 */
#include "platform/frameworks/settings/settings_table.h"

#include "platform/uikit/UIKit.h"

#include <algorithm>
#include <cmath>

namespace frameworks::settings {
namespace {

// The grouped table's measures and colours.
constexpr double barHeight = 64; // the status bar's 20 points and the navigation bar's 44
constexpr double rowHeight = 44;
constexpr double inset = 15;
// addGroups also leaves this much free below the last group.
constexpr double headerGap = 35;    // above a group without a header
constexpr double headerTitled = 55; // above a group with one
// Group headers use this size too, and footerHeight derives its characters per line from it.
constexpr double footerFont = 13;

// Channels are given from 0 to 255 and scaled to 0 to 1, so 239 becomes about 0.937.
std::shared_ptr<UIColor> grey(double red, double green, double blue) {
    return UIColor::colorWithRed(red / 255, green / 255, blue / 255, 1);
}
std::shared_ptr<UIColor> ground() {
    return grey(239, 239, 244);
}
std::shared_ptr<UIColor> separator() {
    return grey(200, 199, 204);
}
std::shared_ptr<UIColor> secondaryText() {
    return grey(142, 142, 147);
}
std::shared_ptr<UIColor> groupText() {
    return grey(109, 109, 114);
}

std::shared_ptr<UILabel> label(const std::string& text, CGRect frame, double size,
                               std::shared_ptr<UIColor> colour,
                               NSTextAlignment alignment = NSTextAlignmentLeft) {
    auto view = makeView<UILabel>(frame);
    view->setText(text);
    view->setFont(UIFont::systemFontOfSize(size));
    view->setTextColor(std::move(colour));
    view->setTextAlignment(alignment);
    return view;
}

// A separator lies in front of the rows as their sibling. With interaction off, a tap that lands
// on it still reaches the row beneath.
std::shared_ptr<UIView> line(CGRect frame) {
    auto view = makeView<UIView>(frame);
    view->setBackgroundColor(separator());
    view->setUserInteractionEnabled(false);
    return view;
}

// Lines of small text a footer of `width` points takes, as the system font sets it.
double footerHeight(const std::string& text, double width) {
    if (text.empty()) return 0;
    // A character is taken to be half the font size wide, 6.5 points. A footer 290 points wide
    // fits 44 of them, so 100 characters make 3 lines and a height of 3 * 16 + 8 = 56. The lower
    // bound of 1 keeps the division below valid for a very narrow width.
    double perLine = std::max(1.0, std::floor(width / (footerFont * 0.5)));
    double lines = 0;
    std::size_t start = 0;
    // The comparison includes the end of the text, so a trailing newline counts as one more, empty
    // line. Without a further newline `end` is the text's size, and `start` then passes it and
    // ends the loop.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        lines += std::max(1.0, std::ceil(static_cast<double>(end - start) / perLine));
        start = end + 1;
    }
    // The 8 extra points are the footer's margins: addGroups puts the label 6 points below the
    // rows, which leaves 2 under it.
    return lines * 16 + 8;
}

// Changes ASCII letters only, so the bytes of a multi-byte UTF-8 character pass through whole.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void addChevron(UIView& row, double width) {
    row.addSubview(label("\u203A", CGRectMake(width - inset - 10, 0, 12, rowHeight), 24,
                         grey(199, 199, 204), NSTextAlignmentRight));
}

// Where the detail of a list or link row starts: a link's is a word ("On"), which leaves the
// title more room than a list's chosen value.
double detailLeft(const Cell& cell, double width) {
    // At a width of 320 a link's detail starts at 192 and a list's at 144. titleRight ends the
    // title 8 points before that.
    return std::round(width * (cell.kind == CellKind::Link ? 0.6 : 0.45));
}

// What sits on the right of a row: its switch, slider, field, chevron, checkmark or detail.
void addAccessory(UIView& row, const Cell& cell, double width, const objc::Id& target) {
    double right = width - inset;
    switch (cell.kind) {
    case CellKind::Switch: {
        // A 31-point switch placed at 6.5 is centred in the 44-point row.
        auto toggle = makeView<UISwitch>(CGRectMake(right - 51, 6.5, 51, 31));
        toggle->setOn(cell.value.boolValue());
        toggle->setEnabled(cell.enabled);
        // The row takes the tap: the switch only shows the state.
        toggle->setUserInteractionEnabled(false);
        row.addSubview(toggle);
        return;
    }
    case CellKind::Slider: {
        // At a width of 320 the slider runs from 134 to 273 and its number from 281 to 305. The
        // factor 0.42 appears again for fields below and in titleRight.
        double left = std::round(width * 0.42);
        auto slider = makeView<UISlider>(CGRectMake(left, 0, right - 32 - left, rowHeight));
        // The range goes in before the value because a slider holds its value within its range:
        // with the default 0 to 1, a value of 5 set first would end up as 1.
        slider->setMinimumValue(static_cast<float>(cell.minimum));
        slider->setMaximumValue(static_cast<float>(cell.maximum));
        slider->setValue(static_cast<float>(cell.value.doubleValue()));
        slider->setEnabled(cell.enabled);
        // The slider is the sender here and has no identifier of its own, so the row is found by
        // climbing from it with rowIdentifierOf.
        slider->addTarget(target, "sliderMoved:", UIControlEventValueChanged);
        row.addSubview(slider);
        row.addSubview(label(cell.detail, CGRectMake(right - 24, 0, 24, rowHeight), 17,
                             secondaryText(), NSTextAlignmentRight));
        return;
    }
    case CellKind::Text:
    case CellKind::Time: {
        double left = std::round(width * 0.42);
        auto field = makeView<UITextField>(CGRectMake(left, 0, right - left, rowHeight));
        field->setText(cell.detail);
        field->setTextColor(secondaryText());
        field->setTextAlignment(NSTextAlignmentRight);
        field->setEnabled(cell.enabled);
        // The action comes once, when editing ends, and not at each keystroke.
        field->addTarget(target, "fieldEdited:", UIControlEventEditingDidEnd);
        row.addSubview(field);
        return;
    }
    case CellKind::List:
    case CellKind::Link: {
        // The detail stops 18 points short of the right inset, which keeps it clear of the chevron
        // added after it.
        double left = detailLeft(cell, width);
        if (!cell.detail.empty())
            row.addSubview(label(cell.detail, CGRectMake(left, 0, right - 18 - left, rowHeight), 17,
                                 secondaryText(), NSTextAlignmentRight));
        addChevron(row, width);
        return;
    }
    // The checkmark takes the last 20 points and the detail a 44-point column left of it.
    // titleRight reserves the checkmark's room even for an unchecked choice, so the title's width
    // does not change with the selection.
    case CellKind::Choice:
        if (cell.checked)
            row.addSubview(label("\u2713", CGRectMake(right - 20, 0, 20, rowHeight), 18,
                                 UIColor::systemBlueColor(), NSTextAlignmentRight));
        if (!cell.detail.empty())
            row.addSubview(label(cell.detail, CGRectMake(right - 70, 0, 44, rowHeight), 17,
                                 secondaryText(), NSTextAlignmentRight));
        return;
    default:
        return;
    }
}

// Where a row's title starts: after its icon, when it has one.
double titleLeft(const Cell& cell) {
    // 59 is the inset, the 29-point icon and another 15 points. A path counts even if its file
    // cannot be loaded, so such a row keeps its title in line with its neighbours.
    return cell.iconColour || !cell.iconPath.empty() ? 59 : inset;
}

// Where a row's title must end: before what sits on its right.
double titleRight(const Cell& cell, double width) {
    double right = width - inset;
    switch (cell.kind) {
    case CellKind::Switch:
        return right - 51 - 8;
    case CellKind::List:
    case CellKind::Link:
        // Without a detail the title may run on until just before the chevron.
        return cell.detail.empty() ? right - 20 : detailLeft(cell, width) - 8;
    case CellKind::Slider:
    case CellKind::Text:
    case CellKind::Time:
        return std::round(width * 0.42) - 8;
    case CellKind::Choice:
        return right - (cell.detail.empty() ? 28 : 76);
    default:
        return right;
    }
}

void addIcon(UIView& row, const Cell& cell) {
    CGRect box = CGRectMake(inset, 7.5, 29, 29);
    // A system row's colour shows where its icon's file is missing.
    auto image = cell.iconPath.empty() ? nullptr : UIImage::imageWithContentsOfFile(cell.iconPath);
    // A loaded image wins over the colour. If loading fails, a row with a colour gets the coloured
    // square, and a row without one gets an empty image view.
    if (!cell.iconPath.empty() && (image || !cell.iconColour)) {
        auto icon = makeView<UIImageView>(box);
        icon->setImage(image);
        icon->setCornerRadius(6.5);
        icon->setClipsToBounds(true);
        row.addSubview(icon);
    } else if (cell.iconColour) {
        auto icon = makeView<UIView>(box);
        icon->setBackgroundColor(UIColor::colorWithRGBA(*cell.iconColour));
        icon->setCornerRadius(6.5);
        icon->setUserInteractionEnabled(false);
        row.addSubview(icon);
    }
}

std::shared_ptr<UIView> rowView(const Cell& cell, double y, double width, const objc::Id& target) {
    auto row = makeView<UIControl>(CGRectMake(0, y, width, rowHeight));
    row->setAccessibilityIdentifier(cell.identifier);
    row->setBackgroundColor(UIColor::whiteColor());
    row->setEnabled(cell.enabled);
    // Rows of every kind send the same action, so the receiver has to tell them apart by
    // identifier. A disabled control sends none, which is what makes a greyed row ignore taps.
    row->addTarget(target, "cellTapped:", UIControlEventTouchUpInside);
    addIcon(*row, cell);
    // Being disabled is checked first, so a disabled button row is grey and not blue.
    std::shared_ptr<UIColor> colour = !cell.enabled                   ? secondaryText()
                                      : cell.kind == CellKind::Button ? UIColor::systemBlueColor()
                                                                      : UIColor::blackColor();
    double left = titleLeft(cell);
    double titleWidth = titleRight(cell, width) - left;
    auto title = label(cell.title, CGRectMake(left, 0, titleWidth, rowHeight), 17, colour);
    // The row with this identifier carries a message, which gets two smaller lines within the
    // usual row height.
    if (cell.kind == CellKind::Plain && cell.identifier == "cell.problem") {
        title->setNumberOfLines(2);
        title->setFont(UIFont::systemFontOfSize(15));
    }
    row->addSubview(title);
    addAccessory(*row, cell, width, target);
    return row;
}

std::shared_ptr<UIView> navigationBar(const Page& page, double width, const objc::Id& target) {
    auto bar = makeView<UIView>(CGRectMake(0, 0, width, barHeight));
    bar->setAccessibilityIdentifier("navigationBar");
    bar->setBackgroundColor(grey(247, 247, 247));
    bar->addSubview(line(CGRectMake(0, barHeight - 0.5, width, 0.5)));
    auto title = label(page.title, CGRectMake(70, 20, width - 140, 44), 17, UIColor::blackColor(),
                       NSTextAlignmentCenter);
    title->setAccessibilityIdentifier("pageTitle");
    title->setFont(UIFont::boldSystemFontOfSize(17));
    bar->addSubview(title);
    if (!page.back.empty()) {
        auto back = UIButton::buttonWithType(UIButtonTypeSystem);
        // The width is estimated at 9.5 points a character, counting two more for the arrow and
        // space: "Settings" gives 8 + 9.5 * 10 = 103.
        back->setFrame(CGRectMake(4, 20, 8 + 9.5 * static_cast<double>(page.back.size() + 2), 44));
        back->setTitle("\u2039 " + page.back, UIControlStateNormal);
        back->setTitleColor(UIColor::systemBlueColor(), UIControlStateNormal);
        back->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        back->setAccessibilityIdentifier("back");
        back->addTarget(target, "goBack", UIControlEventTouchUpInside);
        bar->addSubview(back);
    }
    return bar;
}

// The groups of the page, top to bottom, into `table`; answers the height they take.
double addGroups(UIView& table, const Page& page, double width, const objc::Id& target) {
    double y = 0;
    std::size_t i = 0;
    while (i < page.cells.size()) {
        // A group cell is consumed here, leaving `i` at its first row. Rows that come before any
        // group cell form a group with no header or footer. Either way `i` advances on each pass,
        // so the loop ends.
        const Cell* group = page.cells[i].kind == CellKind::Group ? &page.cells[i++] : nullptr;
        bool titled = group && !group->title.empty();
        // A group of no rows, only a footer, says it under the rows above it.
        bool footnote =
            group && !titled && (i == page.cells.size() || page.cells[i].kind == CellKind::Group);
        // For a titled group of two rows at the top, y becomes 55, the header sits at 28 and the
        // rows at 55 and 99, leaving y at 143. A one-line footer adds 24, and an untitled group
        // with rows after it starts at 167 + 35 = 202.
        if (!footnote) y += titled ? headerTitled : headerGap;
        if (titled)
            table.addSubview(label(upper(group->title),
                                   CGRectMake(inset, y - 27, width - 2 * inset, 18), footerFont,
                                   groupText()));
        std::size_t first = i;
        for (; i < page.cells.size() && page.cells[i].kind != CellKind::Group; ++i) {
            const Cell& cell = page.cells[i];
            table.addSubview(rowView(cell, y, width, target));
            if (i > first)
                table.addSubview(
                    line(CGRectMake(titleLeft(cell), y, width - titleLeft(cell), 0.5)));
            y += rowHeight;
        }
        // The full-width edges are added after the rows, whose white backgrounds would otherwise
        // cover them. The top edge is found by counting back: three rows ending at 187 began at
        // 187 - 132 = 55.
        if (i > first) {
            table.addSubview(
                line(CGRectMake(0, y - rowHeight * static_cast<double>(i - first), width, 0.5)));
            table.addSubview(line(CGRectMake(0, y - 0.5, width, 0.5)));
        }
        if (group && !group->footer.empty()) {
            double height = footerHeight(group->footer, width - 2 * inset);
            auto footer =
                label(group->footer, CGRectMake(inset, y + 6, width - 2 * inset, height - 8),
                      footerFont, groupText());
            // Zero means no limit, so the label can wrap over the height estimated above.
            footer->setNumberOfLines(0);
            table.addSubview(footer);
            y += height;
        }
    }
    return y + headerGap;
}

} // namespace

// The caller keeps the scroll position and passes it in as `offset`; one that no longer fits the
// page is brought back into range.
std::shared_ptr<UIView> pageView(const Page& page, CGSize size, double offset,
                                 const objc::Id& target) {
    auto root = makeView<UIView>(CGRectMake(0, 0, size.width, size.height));
    root->setBackgroundColor(ground());
    auto table =
        makeView<UIScrollView>(CGRectMake(0, barHeight, size.width, size.height - barHeight));
    table->setAccessibilityIdentifier("table");
    double height = addGroups(*table, page, size.width, target);
    table->setContentSize({size.width, height});
    // With a height of 568 the table shows 504 points, so 700 points of content scroll by at most
    // 196. A page shorter than the table gives 0, which also keeps the bounds of the clamp in
    // order.
    double largest = std::max(0.0, height - (size.height - barHeight));
    table->setContentOffset({0, std::clamp(offset, 0.0, largest)});
    table->addGestureRecognizer(
        makeGestureRecognizer<UIPanGestureRecognizer>(target, "tableDragged:"));
    root->addSubview(table);
    root->addSubview(navigationBar(page, size.width, target));
    return root;
}

std::string rowIdentifierOf(const UIView& view) {
    if (!view.accessibilityIdentifier().empty()) return view.accessibilityIdentifier();
    // A view outside any row can still find an identifier: a group header answers "table", since
    // that is its nearest named parent. Callers must expect answers that are not rows.
    for (auto parent = view.superview(); parent; parent = parent->superview())
        if (!parent->accessibilityIdentifier().empty()) return parent->accessibilityIdentifier();
    return "";
}

double largestOffset(const UIView& page) {
    // Looks at direct children only, which is where pageView puts the table. A view without a
    // scroll view there answers 0.
    for (const auto& child : page.subviews())
        if (auto table = std::dynamic_pointer_cast<UIScrollView>(child))
            return std::max(0.0, table->contentSize().height - table->bounds().size.height);
    return 0;
}

} // namespace frameworks::settings
