// The detail rows' bold captions: one bold stretch per label, in the system's bold face at the
// label's size, found by literal search and counted in UTF-16 units.

#include "platform/foundation/value.h"
#include "platform/platform.h"
#include "platform/uikit/UIKit.h"
#include "springboard/label_bold.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class BoldLabel : public ::testing::Test {
protected:
    // The platform is set up before the label is made, and anew for each test, so fonts and
    // classes come from a fresh system.
    void SetUp() override {
        platform::setUp({}, "", "com.apple.springboard");
        label = makeView<UILabel>(CGRectMake(5, 220, 170, 20));
        label->setFont(UIFont::systemFontOfSize(12));
    }

    // Sets the text once, then makes the captions bold in turn and returns the stretches left at
    // the end. Setting the text drops earlier bold, so the one label can serve a whole table of
    // cases.
    std::vector<NSRange> bold(const std::string& text, const std::vector<std::string>& captions) {
        label->setText(text);
        for (const auto& caption : captions)
            boldSubstring(objc::Id(label), caption);
        return label->boldRanges();
    }

    std::shared_ptr<UILabel> label;
};

TEST_F(BoldLabel, OneCaptionIsBoldAfterEveryCall) {
    struct Case {
        std::string text;
        std::vector<std::string> captions;
        std::vector<NSRange> bold;
    };
    // Ranges are a start and a length. In the second case "Cycles: 3, " takes 11 units and "Wear
    // Level:" is 11 long, hence 11, 11. With the emoji, two units and a space put the caption at
    // 3. A caption that is not found also clears the bold of the call before it.
    const std::vector<Case> cases = {
        {"Current Capacity: 310 mAh", {"Current Capacity:"}, {{0, 17}}},
        // A second call starts again from the plain text.
        {"Cycles: 3, Wear Level: 1%", {"Cycles:", "Wear Level:"}, {{11, 11}}},
        // Only the first occurrence.
        {"Cycles: Cycles: 3", {"Cycles:"}, {{0, 7}}},
        // UTF-16 units: the battery emoji takes two.
        {"\U0001F50B Cycles: 3", {"Cycles:"}, {{3, 7}}},
        {"Temperature: 29.5\u00B0C", {"Temperature:"}, {{0, 12}}},
        // Nothing to find: no stretch is bold and nothing fails.
        {"Cycles: 3", {"Wear Level:"}, {}},
        {"Cycles: 3", {"Cycles:", "Wear Level:"}, {}},
        {"", {"Cycles:"}, {}},
        {"Cycles: 3", {""}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bold(c.text, c.captions), c.bold) << c.text;
}

TEST_F(BoldLabel, SettingTheTextDropsTheBoldUntilTheCaptionIsBoldAgain) {
    bold("Cycles: 3", {"Cycles:"});
    label->setText("Cycles: 4");
    EXPECT_TRUE(label->boldRanges().empty());
    boldSubstring(objc::Id(label), "Cycles:");
    EXPECT_EQ(label->boldRanges(), (std::vector<NSRange>{{0, 7}}));
    EXPECT_EQ(label->text(), "Cycles: 4");
}

TEST_F(BoldLabel, TheBoldFaceIsTheSystemBoldAtTheLabelsSize) {
    // A face other than the system's is set on purpose: the bold stretch has to take its size of
    // 13 but not its family.
    label->setFont(UIFont::fontWithName("Courier", 13));
    label->setTextColor(UIColor::whiteColor());
    bold("Cycles: 3", {"Cycles:"});
    auto text = label->attributedText();
    ASSERT_TRUE(text);
    NSRange run;
    // Reading the attributes at 0 also fills in the run they cover, which must be just the 7 units
    // of "Cycles:".
    auto font = text->attributesAtIndex(0, &run)[NSFontAttributeName].as<UIFont>();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->isBold());
    EXPECT_EQ(font->fontName(), "System-Bold");
    EXPECT_EQ(font->pointSize(), 13);
    EXPECT_EQ(run, NSMakeRange(0, 7));
    // The value carries no attributes: it shows in the label's own font and colour.
    EXPECT_TRUE(text->attributesAtIndex(8).empty());
    EXPECT_EQ(label->textColor()->components(), (RGBA{1, 1, 1, 1}));
}

TEST_F(BoldLabel, RangesBeyondTheTextAreCutAtItsEnd) {
    label->setText("Cycles: 3");
    // The text has 9 units, so from 8 only one is left of the 100 asked for.
    boldRange(objc::Id(label), NSMakeRange(8, 100));
    EXPECT_EQ(label->boldRanges(), (std::vector<NSRange>{{8, 1}}));
    // NSNotFound is the start that a failed search reports; it clears the bold instead of being
    // used as a position.
    boldRange(objc::Id(label), NSMakeRange(NSNotFound, 0));
    EXPECT_TRUE(label->boldRanges().empty());
    // Here start and length together pass the signed 64-bit range, so cutting at the end must not
    // depend on a signed sum.
    boldRange(objc::Id(label), NSMakeRange(NSNotFound - 1, NSNotFound));
    EXPECT_TRUE(label->boldRanges().empty());
}

TEST_F(BoldLabel, ObjectsThatAreNoLabelsAreLeftAlone) {
    auto plain = makeView<UIView>();
    EXPECT_NO_THROW(boldSubstring(objc::Id(plain), "Cycles:"));
    // An empty reference is accepted as quietly as a view that is no label.
    EXPECT_NO_THROW(boldRange(objc::Id(), NSMakeRange(0, 1)));
}

TEST_F(BoldLabel, TheMethodsAreUILabels) {
    // As the plug-in's image loads its category; a second load changes nothing.
    objc::objc_loadImageClasses(+[] {
        addCustomUILabelMethods();
        addCustomUILabelMethods();
    });
    label->setText("Max Capacity: 1550 mAh");
    objc::msgSend<void>(objc::Id(label), "boldSubstring:", foundation::CFSTR("Max Capacity:"));
    EXPECT_EQ(label->boldRanges(), (std::vector<NSRange>{{0, 13}}));
    objc::msgSend<void>(objc::Id(label), "boldRange:", NSMakeRange(14, 4));
    EXPECT_EQ(label->boldRanges(), (std::vector<NSRange>{{14, 4}}));
    EXPECT_TRUE(objc::Runtime::shared().changes().empty());
}

} // namespace
