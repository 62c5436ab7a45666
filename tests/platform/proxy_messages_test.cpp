// What a plug-in does through the public proxies, answered by the stand-in: objects made by
// messages, strings in and out, a view's layer, animations and actions given as blocks, programs
// run by messages and dates formatted by them.

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "platform/foundation/task.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIInterfaceAction.h"
#include "testing/device_folder.h"
#include "testing/uikit_fixture.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using objc::alloc;
using objc::BOOL;
using objc::Id;
using objc::new_;

using ProxyMessages = UIKitTest;

TEST_F(ProxyMessages, ObjectsAreMadeByAllocAndInitOrNew) {
    objc::NSObject plain = alloc<objc::NSObject>().init();
    EXPECT_TRUE(plain.isKindOfClass(objc::objc_getClass("NSObject")));
    EXPECT_TRUE(plain.isEqual(plain));
    // Two plain objects with nothing to tell them apart are still unequal: NSObject compares by
    // identity.
    EXPECT_FALSE(plain.isEqual(alloc<objc::NSObject>().init()));

    objc::UILabel label = alloc<objc::UILabel>().initWithFrame(CGRectMake(1, 2, 30, 40));
    ASSERT_TRUE(label.as<UILabel>());
    expectRect(label.frame(), CGRectMake(1, 2, 30, 40));
    // A view's `init` is `initWithFrame:` with a zero frame, sent so a subclass's own runs.
    objc::UIWindow window = alloc<objc::UIWindow>().init();
    ASSERT_TRUE(window.as<UIWindow>());
    expectRect(window.frame(), CGRectZero);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(new_<objc::NSTask>().as<foundation::NSTask>());

    // `new` sends `init`, so a class's own initialiser runs.
    objc::Class counted =
        objc::objc_allocateClassPair(objc::objc_getClass("NSObject"), "CountedInit", 0);
    // Static because the lambda below becomes a plain function pointer and so cannot capture. It
    // outlives the test body, hence the reset to 0 for a repeated run in one process.
    static int inits = 0;
    inits = 0;
    objc::class_addMethod(
        counted, objc::sel_registerName("init"),
        +[](Id self, objc::SEL) {
            ++inits;
            return self;
        },
        "@@:");
    objc::objc_registerClassPair(counted);
    // The `init` was added to the subclass alone, so making a plain NSObject leaves the count at
    // 0.
    EXPECT_TRUE(new_<objc::NSObject>());
    EXPECT_EQ(inits, 0);
    // The class itself is the receiver here. `new` comes from NSObject but has to make an instance
    // of the class it was sent to, and the one `init` it sends takes `inits` from 0 to 1.
    Id made = objc::msgSend<Id>(Id(counted), "new");
    EXPECT_EQ(objc::object_getClass(made), counted);
    EXPECT_EQ(inits, 1);
}

TEST_F(ProxyMessages, AStringGoesInAndComesBackAsUTF8) {
    struct Case {
        const char* text;
        // Length counts UTF-16 units, not bytes or characters: the third case is 10 bytes of
        // UTF-8, but h, é, l, l, o are one unit each and the emoji is a surrogate pair, so 5 + 2 =
        // 7.
        NSUInteger utf16Length;
    } cases[] = {{"", 0}, {"plain", 5}, {"h\xC3\xA9llo\xF0\x9F\x98\x80", 7}, {"a\nb", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        objc::NSString text = objc::NSString::stringWithUTF8String(c.text);
        // Kept to compare the address later, not just the text: a caller may hold this pointer
        // across other string calls as long as `text` lives.
        const char* bytes = text.UTF8String();
        EXPECT_STREQ(bytes, c.text);
        EXPECT_EQ(text.length(), c.utf16Length);
        EXPECT_TRUE(text.isEqualToString(objc::NSString::stringWithUTF8String(c.text)));
        EXPECT_FALSE(text.isEqualToString(objc::NSString::stringWithUTF8String("other")));
        // The bytes stay where they are while the string lives.
        objc::NSString::stringWithUTF8String(std::string(100, 'x'));
        EXPECT_EQ(text.UTF8String(), bytes);
    }
    // The cast gives the null the type of a C string. Null is refused by raising, unlike the empty
    // string above, which is a valid text of length 0.
    EXPECT_THROW(objc::NSString::stringWithUTF8String(static_cast<const char*>(nullptr)),
                 objc::NSException);
}

TEST_F(ProxyMessages, DataBecomesTextOnlyWhenItIsValidInTheEncoding) {
    auto data = [](std::vector<std::uint8_t> bytes) {
        return objc::NSData(foundation::box(foundation::Value(foundation::Data{std::move(bytes)})));
    };
    // Length counts bytes: o, k and the two bytes of é make 4, though the text has three
    // characters.
    objc::NSData valid = data({'o', 'k', 0xC3, 0xA9});
    EXPECT_EQ(valid.length(), 4u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(valid.bytes())[2], 0xC3);
    objc::NSString text = objc::NSStringWithData(valid, objc::NSUTF8StringEncoding);
    EXPECT_STREQ(text.UTF8String(), "ok\xC3\xA9");
    // 0xC3 opens a two-byte sequence that never gets its second byte. The answer is none, not the
    // "o" that could still be read.
    EXPECT_FALSE(objc::NSStringWithData(data({'o', 0xC3}), objc::NSUTF8StringEncoding));
    // An `NSData()` without an object is no data at all, and gives none rather than an empty
    // string.
    EXPECT_FALSE(objc::NSStringWithData(objc::NSData(), objc::NSUTF8StringEncoding));
}

TEST_F(ProxyMessages, ALayerIsOneObjectPerViewThatForwardsToItsView) {
    objc::UIView view = alloc<objc::UIView>().initWithFrame(CGRectMake(0, 0, 10, 10));
    objc::CALayer layer = view.layer();
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer == view.layer());
    EXPECT_FALSE(layer == objc::UIView(alloc<objc::UIView>().init()).layer());
    // Set through the layer and read from the view, then the other way round with `clipsToBounds`:
    // both names must reach one stored value, or a change on one side would go unseen on the
    // other.
    layer.setCornerRadius(6);
    layer.setMasksToBounds(objc::YES);
    EXPECT_EQ(view.as<UIView>()->cornerRadius(), 6);
    EXPECT_TRUE(view.clipsToBounds());
    view.setClipsToBounds(objc::NO);
    EXPECT_FALSE(layer.masksToBounds());
    EXPECT_EQ(layer.cornerRadius(), 6);
    // A layer kept past its view changes nothing and answers nothing.
    view = nullptr;
    // The layer still exists, but its view was the one holding the radius. The 6 set earlier is
    // gone with it and the answer falls back to 0.
    EXPECT_NO_THROW(layer.setCornerRadius(3));
    EXPECT_EQ(layer.cornerRadius(), 0);
}

TEST_F(ProxyMessages, AnimationsAndCompletionsArriveAsBlocks) {
    objc::UIView view = alloc<objc::UIView>().initWithFrame(CGRectMake(0, 0, 10, 10));
    // The completions capture this by reference and run during `wait`, so it has to outlive that
    // call.
    std::vector<std::string> heard;
    objc::UIView::animateWithDuration(
        0.2, [&] { view.setAlpha(0); },
        [&](BOOL finished) { heard.push_back(finished ? "first done" : "first cut"); });
    // The block has already run when the call returns, so the view's own alpha is 0 at once, while
    // the presentation value, what is on screen, still stands at its start of 1 because no time
    // has passed.
    EXPECT_EQ(view.alpha(), 0);
    EXPECT_EQ(view.as<UIView>()->presentationAlpha(), 1);
    // With its delay this one ends at 0.1 + 0.2 = 0.3 s, after the first at 0.2 s. That fixes the
    // order in `heard` and is why the wait below is 0.35 s.
    objc::UIView::animateWithDuration(
        0.2, 0.1, UIViewAnimationOptionCurveLinear, [&] { view.setCenter(CGPointMake(20, 20)); },
        [&](BOOL finished) { heard.push_back(finished ? "second done" : "second cut"); });
    // The inner call switches animation off for the bounds alone: they show their final size
    // immediately, while the transform set after it belongs to the outer animation again.
    objc::UIView::animateWithDuration(0.2, [&] {
        objc::UIView::performWithoutAnimation([&] { view.setBounds(CGRectMake(0, 0, 40, 40)); });
        view.setTransform(CGAffineTransformMakeScale(2, 2));
    });
    expectRect(view.as<UIView>()->presentationBounds(), CGRectMake(0, 0, 40, 40));
    EXPECT_TRUE(view.as<UIView>()->isAnimating());
    wait(0.35);
    // Both report finished, not cut: the later animations change the centre, bounds and transform,
    // so none of them replaces the running alpha animation.
    EXPECT_EQ(heard, (std::vector<std::string>{"first done", "second done"}));
    EXPECT_EQ(view.as<UIView>()->presentationAlpha(), 0);
    EXPECT_FALSE(view.as<UIView>()->isAnimating());
    // No completion is no completion.
    objc::UIView::animateWithDuration(
        0.1, [&] { view.setAlpha(1); }, nullptr);
    // Waits past the 0.1 s end, the moment at which a completion would be called.
    EXPECT_NO_THROW(wait(0.2));
}

TEST_F(ProxyMessages, AnInterfaceActionRunsItsHandlerBlock) {
    // The fixture starts as 9.3.5, so the test boots again as 10.2. This has to come before the
    // action is made, since objects from before a restart no longer answer messages.
    platform::Profile ten;
    ten.systemVersion = "10.2";
    boot(ten);
    int chosen = 0;
    objc::UIInterfaceAction action = objc::UIInterfaceAction::actionWithTitle(
        objc::NSString::stringWithUTF8String("Go"), 0, [&] { ++chosen; });
    ASSERT_TRUE(action.as<UIInterfaceAction>());
    // `choose` tells whether the handler ran: true while enabled, false once disabled. The count
    // of 1 at the end confirms that the second call did not reach the block.
    EXPECT_TRUE(action.as<UIInterfaceAction>()->choose());
    action.setEnabled(objc::NO);
    EXPECT_FALSE(action.as<UIInterfaceAction>()->choose());
    EXPECT_EQ(chosen, 1);
}

TEST_F(ProxyMessages, TheDeviceAndTheDateAnswerByMessage) {
    EXPECT_STREQ(objc::UIDevice::currentDevice().systemVersion().UTF8String(), "9.3.5");
    EXPECT_EQ(objc::UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiomPhone);
    objc::NSDateFormatter formatter = new_<objc::NSDateFormatter>();
    formatter.setTimeZone(objc::NSTimeZone::localTimeZone());
    formatter.setDateFormat(objc::NSString::stringWithUTF8String("yyyy-MM-dd HH:mm"));
    // The clock is fixed, which lets the text and the seconds be compared exactly: 1483954860 is
    // 09:41 UTC on 9 January 2017, so the local time zone must have no offset from UTC.
    objc::NSDate now = objc::NSDate::date();
    EXPECT_STREQ(formatter.stringFromDate(now).UTF8String(), "2017-01-09 09:41");
    EXPECT_DOUBLE_EQ(now.timeIntervalSince1970(), 1483954860);
}

// Starts the platform on a scratch root whose `bin` holds links to three programs of the host.
// Launch paths such as `/bin/printf` name those links as seen from that root.
class ProxyTasks : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "bin");
        // `create_symlink` throws if the link already exists, so the folder must be fresh. It does
        // not check its target: a host without one of the programs gets a dangling link and fails
        // later, at launch.
        for (const char* program : {"printf", "false", "cat"})
            std::filesystem::create_symlink(std::filesystem::path("/usr/bin") / program,
                                            root / "bin" / program);
        platform::setUp({}, root.string(), "com.apple.springboard");
    }

    ScratchFolder root{"proxy-task"};
};

TEST_F(ProxyTasks, AProgramRunsAndEndsByMessages) {
    objc::NSTask task = new_<objc::NSTask>();
    task.setLaunchPath(objc::NSString::stringWithUTF8String("/bin/printf"));
    // Each entry reaches the program as one argument with no shell between, so "a b" keeps its
    // space and the output is "a b-c".
    task.setArguments(objc::NSArray::arrayWithStrings({"%s-%s", "a b", "c"}));
    objc::NSPipe pipe = objc::NSPipe::pipe();
    task.setStandardOutput(pipe);
    // There is no status before the launch, and asking for one raises instead of answering 0,
    // which would read as success.
    EXPECT_THROW(task.terminationStatus(), objc::NSException);
    task.launch();
    EXPECT_GT(task.processIdentifier(), 0);
    // Read before waiting: a program that fills the pipe stops until someone reads, so waiting for
    // its exit first could hang with larger output.
    objc::NSData output = pipe.fileHandleForReading().readDataToEndOfFile();
    task.waitUntilExit();
    EXPECT_EQ(task.terminationStatus(), 0);
    EXPECT_STREQ(objc::NSStringWithData(output, objc::NSUTF8StringEncoding).UTF8String(), "a b-c");

    objc::NSTask failing = new_<objc::NSTask>();
    failing.setLaunchPath(objc::NSString::stringWithUTF8String("/bin/false"));
    failing.launch();
    failing.waitUntilExit();
    EXPECT_EQ(failing.terminationStatus(), 1);

    // An argument is text; anything else is refused before the program could see it.
    EXPECT_THROW(failing.setArguments(objc::NSArray::arrayWithObjects({objc::NSDate::date()})),
                 objc::NSException);

    // A program that does not exist raises from `launch` itself, so it cannot be mistaken for one
    // that ran and failed with a status, as `false` does with 1.
    objc::NSTask missing = new_<objc::NSTask>();
    missing.setLaunchPath(objc::NSString::stringWithUTF8String("/bin/nothing"));
    EXPECT_THROW(missing.launch(), objc::NSException);
}

TEST_F(ProxyTasks, APipeMadeByAllocAndInitJoinsTwoPrograms) {
    objc::NSPipe between = alloc<objc::NSPipe>().init();
    objc::NSPipe out = new_<objc::NSPipe>();
    objc::NSTask writer = new_<objc::NSTask>();
    writer.setLaunchPath(objc::NSString::stringWithUTF8String("/bin/printf"));
    writer.setArguments(objc::NSArray::arrayWithStrings({"joined"}));
    writer.setStandardOutput(between);
    objc::NSTask reader = new_<objc::NSTask>();
    reader.setLaunchPath(objc::NSString::stringWithUTF8String("/bin/cat"));
    reader.setStandardInput(between);
    reader.setStandardOutput(out);
    writer.launch();
    reader.launch();
    // This returns once `cat` has ended, and `cat` ends when `between` has no open write end left.
    // A write end kept open in this process after the launch would leave both reads waiting for
    // ever.
    objc::NSData output = out.fileHandleForReading().readDataToEndOfFile();
    EXPECT_STREQ(objc::NSStringWithData(output, objc::NSUTF8StringEncoding).UTF8String(), "joined");
}

TEST_F(ProxyTasks, AQueueRunsEveryBlockBeforeItFinishes) {
    objc::NSOperationQueue queue = new_<objc::NSOperationQueue>();
    // With room for two at a time, some of the five blocks have to queue, so the wait must cover
    // waiting blocks as well as running ones. Blocks may run side by side, hence the atomic
    // counter.
    queue.setMaxConcurrentOperationCount(2);
    std::atomic<int> ran = 0;
    for (int i = 0; i < 5; ++i)
        queue.addOperationWithBlock([&] { ++ran; });
    // The blocks hold `ran` by reference, so this wait also keeps them from outliving it.
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran, 5);
}

} // namespace
