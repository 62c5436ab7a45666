/*
 * Gives bulletin requests, their actions and appearances their runtime messages, mostly getters
 * and setters over C++ fields of the receiver. Texts are boxed on the way out and unboxed on the
 * way in, so the fields hold plain strings. Classes are registered where the system has them, and
 * messages are then defined on those the runtime finds.
 */
#include "platform/frameworks/springboard/bulletinboard.h"

#include "platform/foundation/value.h"
#include "platform/uikit/UIImage.h"

using objc::BOOL;
using objc::Id;
using objc::SEL;

namespace frameworks {
namespace {

constexpr const char* sectionIconFolder =
    "/System/Library/PrivateFrameworks/BulletinBoard.framework/SectionIcons/";

// An object that does not unbox to text gives an empty string, so a setter handed one clears its
// field.
std::string textOf(const Id& object) {
    return foundation::unbox(object).textOr("");
}
Id boxText(const std::string& text) {
    return foundation::box(foundation::Value(text));
}

// Defines a getter and a setter over one string member, and expects `runtime` and `cls` in scope.
// The member has to be a macro argument: the lambdas become plain function pointers through the
// `+`, so they can capture nothing that would tell them which field to use.
#define BB_TEXT_PROPERTY(Class, getter, setter, field)                                             \
    runtime.define(                                                                                \
        cls, getter, +[](Id self, SEL) { return boxText(objc::receiverAs<Class>(self)->field); },  \
        "@@:");                                                                                    \
    runtime.define(                                                                                \
        cls, setter,                                                                               \
        +[](Id self, SEL, Id value) { objc::receiverAs<Class>(self)->field = textOf(value); },     \
        "v@:@")

void defineBulletinRequest(objc::Runtime& runtime, objc::Class cls) {
    BB_TEXT_PROPERTY(BBBulletinRequest, "sectionID", "setSectionID:", sectionID);
    BB_TEXT_PROPERTY(BBBulletinRequest, "title", "setTitle:", title);
    BB_TEXT_PROPERTY(BBBulletinRequest, "message", "setMessage:", message);
    BB_TEXT_PROPERTY(BBBulletinRequest, "bulletinID", "setBulletinID:", bulletinID);
    BB_TEXT_PROPERTY(BBBulletinRequest, "bulletinVersionID",
                     "setBulletinVersionID:", bulletinVersionID);
    BB_TEXT_PROPERTY(BBBulletinRequest, "recordID", "setRecordID:", recordID);
    // A bulletin's `section` is its section identifier.
    runtime.define(
        cls, "section",
        +[](Id self, SEL) { return boxText(objc::receiverAs<BBBulletinRequest>(self)->sectionID); },
        "@@:");
    runtime.define(
        cls, "clearable",
        +[](Id self, SEL) -> BOOL { return objc::receiverAs<BBBulletinRequest>(self)->clearable; },
        "c@:");
    runtime.define(
        cls, "setClearable:",
        +[](Id self, SEL, BOOL clearable) {
            objc::receiverAs<BBBulletinRequest>(self)->clearable = clearable;
        },
        "v@:c");
    runtime.define(
        cls, "supplementaryActions",
        +[](Id self, SEL) -> Id {
            const auto& actions = objc::receiverAs<BBBulletinRequest>(self)->supplementaryActions;
            // A list that was never set answers an empty Id, while one set with no actions answers
            // an empty array.
            return actions ? foundation::arrayOfObjects(*actions) : Id();
        },
        "@@:");
    runtime.define(
        cls, "setSupplementaryActions:",
        +[](Id self, SEL, Id actions) {
            // An argument that yields no object list stores an empty list, not an unset one, so
            // the getter answers an empty array afterwards. The list itself is copied, and adding
            // to the caller's array later does not change the request.
            const std::vector<Id>* objects = foundation::objectsOf(actions);
            objc::receiverAs<BBBulletinRequest>(self)->supplementaryActions =
                objects ? *objects : std::vector<Id>{};
        },
        "v@:@");
    runtime.define(
        cls, "sectionIconImageWithFormat:",
        +[](Id self, SEL, int) -> Id {
            std::string section = objc::receiverAs<BBBulletinRequest>(self)->sectionID;
            // Settings has an image of its own and all other sections share one:
            // "com.apple.MobileSMS" leads to Generic.png in the folder above. The format is not
            // looked at, so a banner and a list get the same image.
            std::string name = section == "com.apple.Preferences" ? section : "Generic";
            return UIImage::imageWithContentsOfFile(sectionIconFolder + name + ".png");
        },
        "@@:i");
}

void defineAction(objc::Runtime& runtime, objc::Class cls) {
    runtime.defineClassMethod(
        cls, "actionWithIdentifier:",
        +[](Id self, SEL, Id identifier) -> Id {
            // Here `self` is the class that received the message, so a subclass makes an instance
            // of itself. That instance has to carry BBAction's fields, since the identifier is
            // written into it straight away.
            Id action = self.as<objc::ClassObject>()->createInstance();
            objc::receiverAs<BBAction>(action)->identifier = textOf(identifier);
            return action;
        },
        "@@:@");
    // Has no setter beside it: the identifier is given by `actionWithIdentifier:`.
    runtime.define(
        cls, "identifier",
        +[](Id self, SEL) { return boxText(objc::receiverAs<BBAction>(self)->identifier); }, "@@:");
    BB_TEXT_PROPERTY(BBAction, "remoteServiceBundleIdentifier",
                     "setRemoteServiceBundleIdentifier:", remoteServiceBundleIdentifier);
    BB_TEXT_PROPERTY(BBAction, "remoteViewControllerClassName",
                     "setRemoteViewControllerClassName:", remoteViewControllerClassName);
    // Any number is kept as given; BannerPullDown looks for its remoteViewActionType, 7, and
    // passes over actions of other types.
    runtime.define(
        cls, "actionType",
        +[](Id self, SEL) { return objc::receiverAs<BBAction>(self)->actionType; }, "q@:");
    runtime.define(
        cls, "setActionType:",
        +[](Id self, SEL, long type) { objc::receiverAs<BBAction>(self)->actionType = type; },
        "v@:q");
    runtime.define(
        cls, "appearance",
        +[](Id self, SEL) { return objc::receiverAs<BBAction>(self)->appearance; }, "@@:");
    runtime.define(
        cls, "setAppearance:",
        +[](Id self, SEL, Id appearance) {
            // Stored as the object it is, whatever its class, with none of the unboxing the texts
            // go through.
            objc::receiverAs<BBAction>(self)->appearance = appearance;
        },
        "v@:@");
    runtime.define(
        cls, "authenticationRequired",
        +[](Id self, SEL) -> BOOL {
            return objc::receiverAs<BBAction>(self)->authenticationRequired;
        },
        "c@:");
    runtime.define(
        cls, "setAuthenticationRequired:",
        +[](Id self, SEL, BOOL required) {
            objc::receiverAs<BBAction>(self)->authenticationRequired = required;
        },
        "v@:c");
    runtime.define(
        cls, "activationMode",
        +[](Id self, SEL) { return objc::receiverAs<BBAction>(self)->activationMode; }, "q@:");
    runtime.define(
        cls, "setActivationMode:",
        +[](Id self, SEL, long mode) { objc::receiverAs<BBAction>(self)->activationMode = mode; },
        "v@:q");
}

void defineAppearance(objc::Runtime& runtime, objc::Class cls) {
    runtime.defineClassMethod(
        cls, "appearanceWithTitle:",
        +[](Id self, SEL, Id title) -> Id {
            // Works as `actionWithIdentifier:` does, on the receiving class; the title is given
            // here and has no setter.
            Id appearance = self.as<objc::ClassObject>()->createInstance();
            objc::receiverAs<BBAppearance>(appearance)->title = textOf(title);
            return appearance;
        },
        "@@:@");
    runtime.define(
        cls, "title",
        +[](Id self, SEL) { return boxText(objc::receiverAs<BBAppearance>(self)->title); }, "@@:");
}

#undef BB_TEXT_PROPERTY

// One class to register directly under NSObject, with the factory for the C++ object behind its
// instances.
struct BulletinClassRow {
    const char* name;
    objc::Factory factory;
};

// BBObserver has no factory, as there are no fields here for it to hold.
const BulletinClassRow bulletinClassRows[] = {
    {"BBBulletinRequest", objc::factoryFor<BBBulletinRequest>()},
    {"BBAction", objc::factoryFor<BBAction>()},
    {"BBAppearance", objc::factoryFor<BBAppearance>()},
    {"BBObserver", nullptr},
};

} // namespace

void registerBulletinBoardClasses(const platform::Profile& profile) {
    auto& runtime = objc::Runtime::shared();
    // Registration comes before the lookups below. A class the system lacks is skipped here, and
    // unless the runtime knows it from elsewhere its lookup finds nothing and its messages are
    // left out.
    for (const BulletinClassRow& row : bulletinClassRows)
        if (platform::systemHasClass(profile, row.name))
            runtime.registerClass(row.name, "NSObject", row.factory);
    if (objc::Class cls = objc::objc_getClass("BBBulletinRequest"))
        defineBulletinRequest(runtime, cls);
    if (objc::Class cls = objc::objc_getClass("BBAction")) defineAction(runtime, cls);
    if (objc::Class cls = objc::objc_getClass("BBAppearance")) defineAppearance(runtime, cls);
}

} // namespace frameworks
