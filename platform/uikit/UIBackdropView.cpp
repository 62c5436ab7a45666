/*
 * Implements a blur view that keeps a settings object and can hold itself to its parent's size.
 * The initialisers funnel into the one that takes a frame, a flag and settings, while the
 * transitions only swap the settings and leave the geometry alone. Filling the parent happens in
 * fitSuperview, which runs when the flag is turned on and again when the view's superview changes.
 * Between those moments the autoresizing mask set with the flag covers later size changes of the
 * parent.
 */
#include "platform/uikit/UIBackdropView.h"

#include "platform/uikit/registration.h"

// Starting from the default settings gives the view a look before any initialiser runs, and leaves
// something to keep when an initialiser is handed null.
_UIBackdropView::_UIBackdropView() : settings_(_UIBackdropViewSettings::defaultSettings()) {}

void _UIBackdropView::initWithFrame(CGRect frame, bool autosizesToFitSuperview,
                                    std::shared_ptr<_UIBackdropViewSettings> settings) {
    // The frame goes in before the autosizing flag, because turning the flag on may replace it
    // with the parent's size; in the other order the passed frame would win.
    UIView::initWithFrame(frame);
    if (settings) settings_ = std::move(settings);
    setAutosizesToFitSuperview(autosizesToFitSuperview);
}

void _UIBackdropView::initWithSettings(std::shared_ptr<_UIBackdropViewSettings> settings) {
    // The zero frame is a placeholder: with the flag on, didMoveToSuperview gives the view its
    // real size once it has a parent.
    initWithFrame(CGRectZero, true, std::move(settings));
}

void _UIBackdropView::initWithPrivateStyle(long style) {
    initWithSettings(_UIBackdropViewSettings::settingsForPrivateStyle(style));
}

void _UIBackdropView::transitionToPrivateStyle(long style) {
    settings_ = _UIBackdropViewSettings::settingsForPrivateStyle(style);
}

void _UIBackdropView::transitionToSettings(std::shared_ptr<_UIBackdropViewSettings> settings) {
    // Null leaves the current settings in place.
    if (settings) settings_ = std::move(settings);
}

void _UIBackdropView::setAutosizesToFitSuperview(bool autosizes) {
    autosizesToFitSuperview_ = autosizes;
    // Turning the flag off stops later refits but leaves the mask and the present frame as they
    // are.
    if (autosizes) {
        setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        fitSuperview();
    }
}

void _UIBackdropView::didMoveToSuperview() {
    if (autosizesToFitSuperview_) fitSuperview();
}

void _UIBackdropView::fitSuperview() {
    // Without a parent there is nothing to measure, so the frame stays as it was.
    if (auto parent = superview()) {
        CGSize size = parent->bounds().size;
        // Subview frames are in the parent's own coordinates, so only the size of its bounds is
        // used: a parent 320 by 64 placed at (0, 100) gives (0, 0, 320, 64).
        setFrame(CGRectMake(0, 0, size.width, size.height));
    }
}

std::shared_ptr<_UIBackdropView>
makeBackdropView(CGRect frame, bool autosizesToFitSuperview,
                 std::shared_ptr<_UIBackdropViewSettings> settings) {
    auto view = uikit::instanceOf<_UIBackdropView>();
    view->initWithFrame(frame, autosizesToFitSuperview, std::move(settings));
    return view;
}

namespace uikit {

using objc::BOOL;
using objc::Id;
using objc::SEL;

// The runtime's face of the class: what plug-ins send by name or replace.
void defineBackdropMethods(objc::Class backdrop) {
    define(
        backdrop, "initWithFrame:autosizesToFitSuperview:settings:",
        +[](Id self, SEL, CGRect frame, BOOL autosizes, Id with) -> Id {
            receiver<_UIBackdropView>(self)->initWithFrame(frame, autosizes,
                                                           with.as<_UIBackdropViewSettings>());
            // An initialiser sent through the runtime has to answer the object, since callers
            // chain it after alloc and keep the result.
            return self;
        },
        types("@@:Rc@"));
    define(
        backdrop, "initWithSettings:",
        +[](Id self, SEL, Id with) -> Id {
            receiver<_UIBackdropView>(self)->initWithSettings(with.as<_UIBackdropViewSettings>());
            return self;
        },
        "@@:@");
    define(
        backdrop, "initWithPrivateStyle:",
        +[](Id self, SEL, long style) -> Id {
            receiver<_UIBackdropView>(self)->initWithPrivateStyle(style);
            return self;
        },
        "@@:q");
    define(
        backdrop, "transitionToPrivateStyle:",
        +[](Id self, SEL, long style) {
            receiver<_UIBackdropView>(self)->transitionToPrivateStyle(style);
        },
        "v@:q");
}

} // namespace uikit
