#pragma once

// Orlet's alert window: a full-screen window above the status bar holding a dimming layer and a
// rounded, blurred panel with the battery's title and message, a Low Power Mode button, a
// brightness slider, a paged strip of system toggles and a grabber that pulls out six battery
// detail rows. One object per shown alert; it owns its window and every view in it.
//
// Life: `initWithData:andOrientation:` builds it hidden (transparent, its layers scaled by 1.1);
// `_showAlert` zooms and fades it in over 0.2 s; `_hideAlert` fades it out over 0.2 s, then takes
// the dimming layer and the panel out of the window, hides the window and calls the completion.
// A hidden object is never shown again. The animation closures keep the object alive until they
// have run, so its owner may drop it from inside the completion. The object keeps its completion:
// a completion that refers to the object must hold it weakly, or the two keep each other forever.
// Hidden twice, it reports twice, the second time possibly after a newer alert has replaced it.
//
// The class is registered with the runtime as "OrletAlert" (superclass NSObject), so that
// target–action and the presenter reach it by message:
//   - (id)initWithData:(NSDictionary*)record andOrientation:(long)orientation   "@@:@q"
//   - (void)setCompletion:(void (^)(void))completion                           "v@:@?"
//   - (void)_showAlert, (void)_hideAlert, (void)powerSavingMode                "v@:"
//   - (void)adjustViewForOrientation:(long)o animated:(BOOL)animated           "v@:qc"
//   - (void)updateData:(NSDictionary*)record                                   "v@:@"
//   - (void)adjustBrightness:(UISlider*)slider, (void)swipeGesture:(id)pan     "v@:@"
// In C++ the completion travels as `std::function<void()>`.
//
// Every view the window makes carries, as its accessibility identifier, the name of the member
// that holds it ("titleLabel", "swiper"…; the blur is "backdrop"); toggles carry their switch
// identifier.

#include "platform/foundation/value.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/CGGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class UIButton;
class UIImageView;
class UILabel;
class UIPanGestureRecognizer;
class UIScrollView;
class UISlider;
class UIView;
class UIWindow;

class OrletAlert final : public objc::Object {
public:
    static constexpr const char* className = "OrletAlert";

    // Registers the class and its methods in this process's runtime (the plug-in's class-load
    // work); does nothing when it is already there.
    static objc::Class registerClass();

    // `[[OrletAlert alloc] initWithData:record andOrientation:orientation]`, registering the class
    // when needed. `record` is the alert record (a dictionary value); `orientation` the interface
    // orientation (1 portrait, 2 upside down, 3 landscape right, 4 landscape left, others
    // portrait). The window is built and hidden.
    static std::shared_ptr<OrletAlert> alertWithData(const foundation::Value& record,
                                                     long orientation);

    // `initWithData:andOrientation:` on an allocated object: builds its window, hidden.
    void initWithData(const foundation::Value& record, long orientation);

    // The closure called after each hide; setting one replaces the previous one.
    void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

    // Unhides the window and animates it to full size and opacity.
    void _showAlert();
    // Fades the window out; when the fade ends (finished or interrupted) the dimming layer and the
    // panel leave the window, it is hidden, and the completion is called. Calling it again while a
    // fade runs restarts the fade, and the completion runs once for each call.
    void _hideAlert();

    // Turns and resizes the window for an interface orientation, over 0.5 s from the current
    // on-screen state when animated.
    void adjustViewForOrientation(long orientation, bool animated);
    // Refreshes the title, message, bolt and four of the detail rows from a new record; every
    // detail row gets its caption bold again. Appearance, layout and controls stay as they are.
    void updateData(const foundation::Value& record);

    // Control handlers: the Low Power Mode button, the brightness slider, the grabber's pan.
    void powerSavingMode();
    void adjustBrightness(const std::shared_ptr<UISlider>& slider);
    void swipeGesture(const std::shared_ptr<UIPanGestureRecognizer>& recognizer);

    // The window the object owns.
    const std::shared_ptr<UIWindow>& window() const { return orletWindow; }

    ~OrletAlert() override;

private:
    struct DetailRow;
    static std::span<const DetailRow> detailRows();

    std::shared_ptr<OrletAlert> shared();

    // Construction, in order.
    void chooseSizeClass();
    void _calculateRender();
    void buildWindow();
    void buildPanel();
    void buildHeader(const foundation::Value& record);
    void buildPowerSavingButton();
    void buildBrightnessRow();
    void buildToggleStrip();
    void buildDetailRows(const foundation::Value& record);
    void buildSwiper();
    void applyAppearance();
    void prepareShowAnimation();

    std::shared_ptr<UIView> makeSeparator(double y);
    void tintBolt();
    void refreshPowerSavingTitle();
    void boldCaptions();
    void setGrabberState(long state);
    // The three placements of the detail section: following the finger, expanded, collapsed.
    void placePanel(double height, double swiperY, double separatorY);
    void followFinger(double y);
    void expandDetails();
    void collapseDetails();
    void setDetailAlpha(double rows, double separator);

    // Declared in this order; released in reverse.
    std::shared_ptr<UIWindow> orletWindow;
    std::shared_ptr<UIView> backgroundView;
    std::shared_ptr<UIView> alertView;
    std::shared_ptr<UIView> swiper;
    std::shared_ptr<UIView> grabber;
    std::shared_ptr<UIView> lineView, lineView2, lineView3, lineView4;
    std::shared_ptr<UIImageView> alertIcon, bolt, lowBright, highBright;
    std::shared_ptr<UILabel> titleLabel, messageLabel;
    std::shared_ptr<UILabel> currentAmps, maxAmps, temprature, cycles, designAmps, wearLevel;
    double screenWidth = 0;
    double screenHeight = 0;
    CGRect alertFrame;
    std::shared_ptr<UISlider> brightnessSlider;
    std::shared_ptr<UIButton> powerSavingButton;
    std::shared_ptr<UIScrollView> flipSwitchScrollView;
    bool darkMode = false;
    std::int32_t appsPerRow = 0;
    std::int32_t kAlertWidth = 300;
    std::int32_t kAlertFontSize = 12;
    std::int32_t kAlertTextSpacing = 170;
    std::function<void()> completion_;
};
