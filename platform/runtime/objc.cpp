/*
 * Keeps a registry of classes with their method tables and finds the implementation that a message
 * should run. Classes come from makeClass, which holds one permanent class and metaclass per name;
 * sends walk the superclass chain and turn to missingMethod when nothing answers. Generation
 * numbers tie the two sides together: reset advances the counter and retires the classes, so an
 * object whose recorded number no longer matches its class has no live class. The free functions
 * near the end are thin entry points onto the shared Runtime or the class itself.
 */
#include "platform/runtime/objc.h"

#include <mutex>
#include <unordered_map>

namespace objc {

// The base class is initialised before the members, so `name` is still whole when the message is
// built and is moved from only afterwards.
NSException::NSException(std::string name, const std::string& reason)
    : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(reason) {}

// Interning gives equal names the same pointer, which is what lets method tables use SEL as their
// key. The table is never destroyed, so destructors that run late in the process can still ask for
// a selector.
SEL sel_registerName(std::string_view name) {
    // Selectors live as long as the process, like the platform's. Any thread may intern one (the
    // gauge's launchers send messages side by side), so the table is guarded.
    static auto* selectors = new std::unordered_map<std::string, std::unique_ptr<Selector>>();
    static std::mutex guard;
    std::lock_guard lock(guard);
    auto found = selectors->find(std::string(name));
    if (found != selectors->end()) return found->second.get();
    auto selector = std::make_unique<Selector>(Selector{std::string(name)});
    // The raw pointer is taken before the move empties `selector`. It stays valid when the table
    // rehashes, because the Selector has its own heap allocation.
    SEL result = selector.get();
    selectors->emplace(std::string(name), std::move(selector));
    return result;
}

// Shares ownership with the registry, so the class must already be held by a shared_ptr, as
// makeClass arranges for both halves of a pair. A null class leaves the Id empty.
Id::Id(Class cls) {
    if (cls) object_ = cls->shared_from_this();
}

namespace {

// A block's object: the callable and the signature it was made with.
class BlockObject final : public Object {
public:
    BlockObject(std::shared_ptr<const void> function, const std::type_info& signature)
        : function_(std::move(function)), signature_(&signature) {}
    // Answers null on a mismatch, so a caller cannot cast the untyped pointer to a callable of the
    // wrong signature.
    const void* function(const std::type_info& signature) const {
        return *signature_ == signature ? function_.get() : nullptr;
    }

private:
    // The type is erased here, but the shared_ptr still carries the deleter it was created with,
    // so the callable is destroyed as its real type.
    std::shared_ptr<const void> function_;
    // A plain pointer is enough, since type_info objects last until the program ends.
    const std::type_info* signature_;
};

} // namespace

Id makeBlockObject(std::shared_ptr<const void> function, const std::type_info& signature) {
    return Id(std::make_shared<BlockObject>(std::move(function), signature));
}

// Null stands both for an object that is not a block and for a block of another signature. The
// pointer is borrowed from the block and must not be used after the block is gone.
const void* blockFunction(const Id& block, const std::type_info& signature) {
    auto* object = dynamic_cast<const BlockObject*>(block.get());
    return object ? object->function(signature) : nullptr;
}

Object::~Object() {
    // An object of a run-time class that answers `dealloc` with a method added at run time gets
    // it before its storage goes, through a reference that does not own it: what it frees is what
    // it keeps in its indexed ivars. An object that outlived a restart gets the one its class had
    // when it was made, since its storage must go all the same. Nothing it raises can leave a
    // destructor.
    static const SEL dealloc = sel_registerName("dealloc");
    // Starts from the copy saved by createInstance, which is all that remains once the class is
    // retired. While the class is live the lookup below replaces it, so a `dealloc` hooked after
    // the object was made is the one that runs.
    IMP imp = runTimeDealloc_;
    if (Class cls = liveClass()) {
        const Method* method = cls->lookUp(dealloc);
        imp = method && method->addedAtRunTime ? method->imp : IMP();
    }
    if (!imp) return;
    try {
        // By now the object's own count has reached zero and shared_from_this would throw.
        // Aliasing an empty shared_ptr gives a pointer without a count, so dropping this Id does
        // not delete the object a second time.
        imp.call<void>(Id(std::shared_ptr<Object>(std::shared_ptr<Object>(), this)), dealloc);
    } catch (...) {
    }
}

// Must run before the untyped function pointer is cast and called. The empty case comes first
// because `signature_` is only dereferenced for an IMP that holds a function.
void IMP::check(const std::type_info& wanted, SEL cmd) const {
    if (!function_)
        throw NSException("NSInvalidArgumentException",
                          std::string("no implementation for ") + sel_getName(cmd));
    if (*signature_ != wanted)
        throw NSException("NSInvalidArgumentException", std::string("implementation of ") +
                                                            sel_getName(cmd) +
                                                            " called through another signature");
}

const Method* ClassObject::ownMethod(SEL sel) const {
    auto found = methods_.find(sel);
    return found == methods_.end() ? nullptr : &found->second;
}

// The nearest definition wins. For a metaclass the walk passes through the parent metaclasses and
// ends in the root class itself, so a class can also answer the root's instance methods.
const Method* ClassObject::lookUp(SEL sel) const {
    for (const ClassObject* cls = this; cls; cls = cls->superclass_)
        if (const Method* method = cls->ownMethod(sel)) return method;
    return nullptr;
}

bool ClassObject::isSubclassOf(Class other) const {
    for (const ClassObject* cls = this; cls; cls = cls->superclass_)
        if (cls == other) return true;
    return false;
}

// Takes the factory from the nearest class that has one, but adds up the extra bytes of the whole
// chain: a class asking for 8 under a parent asking for 16 gives an instance 24 zeroed bytes. With
// no factory in the chain the instance is a plain Object.
Id ClassObject::createInstance() {
    Factory factory = nullptr;
    std::size_t extra = 0;
    for (ClassObject* cls = this; cls; cls = cls->superclass_) {
        if (!factory) factory = cls->factory_;
        extra += cls->extraBytes_;
    }
    std::shared_ptr<Object> object = factory ? factory() : std::make_shared<Object>();
    // The factory may belong to a superclass, so the instance has to be told which class it was
    // really made for.
    object->setIsa(this);
    object->extraBytes().resize(extra);
    static const SEL dealloc = sel_registerName("dealloc");
    if (const Method* method = lookUp(dealloc); method && method->addedAtRunTime)
        object->runTimeDealloc_ = method->imp;
    return Id(object);
}

// Clears the class and its metaclass together but keeps the name and the pair itself, which
// makeClass needs to revive them. The shared_ptr in the registry is untouched, so outside pointers
// do not dangle.
void ClassObject::retire() {
    for (ClassObject* cls : {this, meta_.get()}) {
        // Zero matches no object: live generations start at 1, and an object without a live class
        // holds the largest 64-bit value. liveClass therefore answers none for every earlier
        // instance.
        cls->generation_ = 0;
        cls->methods_.clear();
        cls->superclass_ = nullptr;
        cls->factory_ = nullptr;
        cls->registered_ = false;
        cls->beingMade_ = false;
    }
}

Runtime& Runtime::shared() {
    // Never destroyed: objects that outlive `main` keep pointing at their classes.
    static auto* runtime = new Runtime();
    return *runtime;
}

Runtime::Runtime() {
    // Moves the counter from 0 to 1 before a class can be made, keeping 0 free to mean retired.
    reset();
}

void Runtime::reset() {
    ++generation_;
    for (auto& entry : classes_)
        entry.second->retire();
    createdAtRunTime_.clear();
    changes_.clear();
}

// Retired classes stay in the map, so finding the name is not enough. The result may still be an
// unregistered pair, which lookUp filters out.
Class Runtime::liveClassNamed(std::string_view name) const {
    auto found = classes_.find(name);
    return found != classes_.end() && found->second->isLive() ? found->second.get() : nullptr;
}

// Makes the class, or revives the retired class of that name, so a pointer kept across a restart
// finds the class of the same name again.
Class Runtime::makeClass(std::string_view name, Class superclass, Factory factory, bool atRunTime) {
    std::shared_ptr<ClassObject>& slot = classes_[std::string(name)];
    if (!slot) {
        slot = std::make_shared<ClassObject>();
        slot->meta_ = std::make_shared<ClassObject>();
        slot->name_ = slot->meta_->name_ = std::string(name);
    }
    ClassObject& cls = *slot;
    ClassObject& meta = *cls.meta_;
    // Wipes what an earlier life left behind, and has to come before the assignments below or it
    // would undo them.
    cls.retire();
    // A root class's metaclass inherits from the root class, so classes answer its methods.
    meta.superclass_ = superclass ? superclass->meta_.get() : &cls;
    meta.generation_ = generation_;
    cls.superclass_ = superclass;
    cls.factory_ = factory;
    cls.extraBytes_ = 0;
    cls.createdAtRunTime_ = atRunTime;
    cls.generation_ = generation_;
    // setIsa copies the metaclass's generation, so that must be set first. Doing this again on
    // revival is what makes an old class pointer accept messages once more.
    cls.setIsa(&meta);
    return &cls;
}

Class Runtime::registerClass(std::string_view name, std::string_view superclass, Factory factory) {
    Class parent = nullptr;
    // An empty superclass name makes a root class; a name that is given but not found raises
    // instead of quietly making another root.
    if (!superclass.empty()) {
        parent = lookUp(superclass);
        if (!parent)
            throw NSException("NSInternalInconsistencyException",
                              "superclass " + std::string(superclass) + " is not registered");
    }
    return registerClass(name, parent, factory);
}

Class Runtime::registerClass(std::string_view name, Class superclass, Factory factory) {
    if (superclass && !superclass->isLive())
        throw NSException("NSInternalInconsistencyException",
                          "superclass " + superclass->name() + " is not registered");
    if (liveClassNamed(name))
        throw NSException("NSInternalInconsistencyException",
                          "class " + std::string(name) + " is registered twice");
    Class cls = makeClass(name, superclass, factory, false);
    cls->registered_ = true;
    return cls;
}

// Overwrites an entry of the same selector and leaves `addedAtRunTime` false, so a `dealloc`
// defined this way is not called by the destructor.
void Runtime::define(Class cls, std::string_view selector, IMP imp, std::string_view types) {
    cls->methods_[sel_registerName(selector)] = Method{imp, std::string(types)};
}

void Runtime::defineClassMethod(Class cls, std::string_view selector, IMP imp,
                                std::string_view types) {
    define(cls->meta_.get(), selector, imp, types);
}

// A pair that is allocated but not yet registered is live, so its name is taken, yet it cannot be
// found here.
Class Runtime::lookUp(std::string_view name) const {
    Class cls = liveClassNamed(name);
    return cls && cls->registered_ ? cls : nullptr;
}

Class Runtime::allocateClassPair(Class superclass, std::string_view name, std::size_t extraBytes) {
    if (liveClassNamed(name) || (superclass && !superclass->isLive())) return nullptr;
    // No factory is given, so instances get the C++ type of the nearest superclass that has one.
    Class cls = makeClass(name, superclass, nullptr, true);
    cls->extraBytes_ = extraBytes;
    cls->beingMade_ = cls->meta_->beingMade_ = true;
    return cls;
}

void Runtime::registerClassPair(Class cls) {
    // A second registration changes nothing, which keeps the name from being listed twice.
    if (!cls || cls->registered_) return;
    cls->registered_ = true;
    cls->beingMade_ = cls->meta_->beingMade_ = false;
    if (imageClassLoads_ == 0) createdAtRunTime_.push_back(cls->name_);
}

bool Runtime::addMethod(Class cls, SEL sel, IMP imp, std::string_view types, bool record) {
    // Only the class's own table is checked: an inherited method may be overridden, but one the
    // class already has is left alone and the answer is false.
    if (!cls || !cls->isLive() || !sel || cls->ownMethod(sel)) return false;
    cls->methods_[sel] = Method{imp, std::string(types), true};
    // A method given to a class pair before it is registered is part of the class as made; one
    // given while an image's classes load is part of that image's category.
    if (record && !cls->beingMade_ && imageClassLoads_ == 0)
        changes_.push_back(
            ChangeRecord{cls->name_, sel->name, "add", std::string(types), cls->isMetaClass()});
    return true;
}

void Runtime::hookMessage(Class cls, SEL sel, IMP replacement, IMP* previous) {
    if (!cls || !cls->isLive() || !sel) return;
    // The method may be inherited. Hooking B for a method defined in its parent A puts the
    // replacement in B's table, hands back A's implementation and leaves A unchanged. If nothing
    // answers, `previous` is not written.
    const Method* current = cls->lookUp(sel);
    if (!current) return;
    // This must be a copy: when the class owns the method, the assignment below overwrites the
    // very entry `current` points to.
    Method before = *current;
    if (previous) *previous = before.imp;
    cls->methods_[sel] = Method{replacement, before.types, true};
    changes_.push_back(
        ChangeRecord{cls->name_, sel->name, "replace", before.types, cls->isMetaClass()});
}

void Runtime::loadImageClasses(void (*classLoad)()) {
    if (!classLoad) return;
    // The destructor lowers the count even when `classLoad` throws; otherwise later additions
    // would go unrecorded. A count, not a flag, keeps the outer load marked after a nested one
    // ends.
    struct Loading {
        int& depth;
        explicit Loading(int& d) : depth(++d) {}
        ~Loading() { --depth; }
    } loading(imageClassLoads_);
    classLoad();
}

std::vector<std::string> Runtime::classesCreatedAtRunTime() const {
    return createdAtRunTime_;
}

void raiseUnrecognizedSelector(const Id& receiver, SEL sel) {
    Class cls = receiver->isa();
    throw NSException("NSInvalidArgumentException",
                      std::string(cls && cls->isMetaClass() ? "+[" : "-[") +
                          (cls ? cls->name() : std::string("?")) + " " + sel_getName(sel) +
                          "]: unrecognized selector sent to " +
                          (cls && cls->isMetaClass() ? "class" : "instance"));
}

// A live class, or no class at all, means an ordinary unrecognized selector. What remains is a
// receiver with a stale class: a retired class object returns quietly, and an older instance
// raises.
void missingMethod(const Id& receiver, Class cls, SEL sel) {
    Class isa = receiver->isa();
    if (cls || !isa) raiseUnrecognizedSelector(receiver, sel);
    auto* asClass = dynamic_cast<const ClassObject*>(receiver.get());
    if (asClass && !asClass->isLive()) return;
    throw NSException("NSInvalidArgumentException",
                      std::string("-[") + isa->name() + " " + sel_getName(sel) +
                          "]: message sent to an instance made before the platform restarted");
}

IMP lookUpImplementation(const Id& receiver, SEL sel) {
    Class cls = receiver->liveClass();
    const Method* method = cls ? cls->lookUp(sel) : nullptr;
    if (method) return method->imp;
    missingMethod(receiver, cls, sel);
    return IMP();
}

// The search starts at `superclass`, not at the receiver's class, so an override does not find
// itself. The receiver must still have a live class.
IMP lookUpSuperImplementation(const Id& receiver, Class superclass, SEL sel) {
    Class cls = receiver->liveClass();
    const Method* method = cls && superclass ? superclass->lookUp(sel) : nullptr;
    if (method) return method->imp;
    missingMethod(receiver, cls, sel);
    return IMP();
}

Class objc_getClass(std::string_view name) {
    return Runtime::shared().lookUp(name);
}

Class objc_getMetaClass(std::string_view name) {
    Class cls = objc_getClass(name);
    return cls ? cls->metaClass() : nullptr;
}

Class object_getClass(const Id& object) {
    return object ? object->isa() : nullptr;
}

// Null covers both a missing object and one whose class chain asked for no extra bytes.
void* object_getIndexedIvars(const Id& object) {
    if (!object || object->extraBytes().empty()) return nullptr;
    return object->extraBytes().data();
}

const char* class_getName(Class cls) {
    return cls ? cls->name().c_str() : "nil";
}

Class class_getSuperclass(Class cls) {
    return cls ? cls->superclass() : nullptr;
}

Class objc_allocateClassPair(Class superclass, std::string_view name, std::size_t extraBytes) {
    return Runtime::shared().allocateClassPair(superclass, name, extraBytes);
}

void objc_registerClassPair(Class cls) {
    Runtime::shared().registerClassPair(cls);
}

BOOL class_addMethod(Class cls, SEL sel, IMP imp, std::string_view types) {
    return Runtime::shared().addMethod(cls, sel, imp, types, true);
}

BOOL class_respondsToSelector(Class cls, SEL sel) {
    return cls && cls->lookUp(sel);
}

void objc_loadImageClasses(void (*classLoad)()) {
    Runtime::shared().loadImageClasses(classLoad);
}

void MSHookMessageEx(Class cls, SEL sel, IMP replacement, IMP* previous) {
    Runtime::shared().hookMessage(cls, sel, replacement, previous);
}

BOOL isKindOfClass(const Id& object, Class cls) {
    // An object made in generation 1 is of no kind after a restart, even when its class is revived
    // in generation 2.
    Class own = object ? object->liveClass() : nullptr;
    return own && cls && own->isSubclassOf(cls);
}

BOOL respondsToSelector(const Id& object, SEL sel) {
    return object && class_respondsToSelector(object->liveClass(), sel);
}

} // namespace objc
