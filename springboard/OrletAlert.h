#pragma once

// Orlet's alert window: a full-screen window above the status bar holding a dimming layer and a
// rounded, blurred panel with the battery's title and message, a Low Power Mode button, a
// brightness slider, a paged strip of system toggles and a grabber that pulls out six battery
// detail rows. One object per shown alert; it owns its window and every view in it.
//
// Life: `initWithData:andOrientation:` builds it hidden (transparent, its layers scaled by 1.1);
// `_showAlert` zooms and fades it in over 0.2 s; `_hideAlert` fades it out over 0.2 s, then takes
// the dimming layer and the panel out of the window, hides the window and calls the completion.
// A hidden object is never shown again. The animation blocks keep the object alive until they
// have run, so its owner may drop it from inside the completion. The object keeps its completion:
// a completion that refers to the object must hold it weakly, or the two keep each other forever.
// Hidden twice, it reports twice, the second time possibly after a newer alert has replaced it.
//
// The class is made at load as a class pair "OrletAlert" (superclass NSObject); its state lives
// in a C++ peer whose pointer is the instance's indexed ivars, freed by `dealloc`. Its messages:
//   - (id)initWithData:(NSDictionary*)record andOrientation:(long)orientation   "@@:@q"
//   - (void)setCompletion:(void (^)(void))completion                           "v@:@?"
//   - (void)_showAlert, (void)_hideAlert, (void)powerSavingMode                "v@:"
//   - (void)adjustViewForOrientation:(long)o animated:(BOOL)animated           "v@:qc"
//   - (void)updateData:(NSDictionary*)record                                   "v@:@"
//   - (void)adjustBrightness:(UISlider*)slider, (void)swipeGesture:(id)pan     "v@:@"
//   - (void)buttonTouchesBegan:(id)control, (void)buttonTouchesCanceled:(id)c  "v@:@"
// A message with an object argument of the wrong class does nothing, as does any message before
// `initWithData:andOrientation:`.
//
// Every view the window makes carries, as its accessibility identifier, the name of what holds it
// ("titleLabel", "swiper"…; the blur is "backdrop"); toggles carry their switch identifier.

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UISlider.h"

// The plug-in's own class, reached by messages like any other.
class OrletAlert : public objc::NSObject {
public:
    static constexpr const char* className = "OrletAlert";
    using NSObject::NSObject;

    // Makes the class and its methods (with the UILabel category the window uses) in this
    // process's runtime: the plug-in's class-load work. Answers the class already there, if any.
    static objc::Class registerClass();

    // `record` is the alert record (a dictionary); `orientation` the interface orientation (1
    // portrait, 2 upside down, 3 landscape right, 4 landscape left, others portrait). The window
    // is built and hidden.
    OrletAlert initWithData(const objc::Id& record, long orientation) const {
        return objc::send<"initWithData:andOrientation:", objc::Id>(*this, record, orientation);
    }
    // The block called after each hide; setting one replaces the previous one.
    void setCompletion(objc::Block<void()> completion) const {
        objc::send<"setCompletion:">(*this, completion);
    }
    // Unhides the window and animates it to full size and opacity.
    void _showAlert() const { objc::send<"_showAlert">(*this); }
    // Fades the window out; when the fade ends (finished or interrupted) the dimming layer and the
    // panel leave the window, it is hidden, and the completion is called. Calling it again while a
    // fade runs restarts the fade, and the completion runs once for each call.
    void _hideAlert() const { objc::send<"_hideAlert">(*this); }
    // Turns and resizes the window for an interface orientation, over 0.5 s from the current
    // on-screen state when animated.
    void adjustViewForOrientation(long orientation, objc::BOOL animated) const {
        objc::send<"adjustViewForOrientation:animated:">(*this, orientation, animated);
    }
    // Refreshes the title, message, bolt and four of the detail rows from a new record; every
    // detail row gets its caption bold again. Appearance, layout and controls stay as they are.
    void updateData(const objc::Id& record) const { objc::send<"updateData:">(*this, record); }
    // Control handlers: the Low Power Mode button, the brightness slider, the grabber's pan.
    void powerSavingMode() const { objc::send<"powerSavingMode">(*this); }
    void adjustBrightness(const objc::UISlider& slider) const {
        objc::send<"adjustBrightness:">(*this, slider);
    }
    void swipeGesture(const objc::UIPanGestureRecognizer& recognizer) const {
        objc::send<"swipeGesture:">(*this, recognizer);
    }
};
