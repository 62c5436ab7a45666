#include "platform/foundation/value.h"
#include "platform/platform.h"
#include "platform/runtime/objc.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

// Named one by one: the one-batch build sees the proxies of the same namespace beside the
// stand-in's classes of the same names.
using objc::Block;
using objc::BOOL;
using objc::ChangeRecord;
using objc::Class;
using objc::class_addMethod;
using objc::class_getName;
using objc::class_respondsToSelector;
using objc::ClassObject;
using objc::Id;
using objc::IMP;
using objc::isKindOfClass;
using objc::msgSend;
using objc::msgSendSuper;
using objc::MSHookMessageEx;
using objc::NSException;
using objc::objc_allocateClassPair;
using objc::objc_getClass;
using objc::objc_loadImageClasses;
using objc::objc_registerClassPair;
using objc::object_getClass;
using objc::object_getIndexedIvars;
using objc::respondsToSelector;
using objc::Runtime;
using objc::SEL;
using objc::sel_registerName;
using objc::send;
using objc::WeakId;

namespace {

// `Derived` is given no methods of its own, so whatever it answers is inherited from `Base`. The
// tests of hooks and of added methods rely on that.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: a start retires the classes of the one before, so anything registered
        // earlier would be lost.
        platform::setUp(platform::Profile{}, "", "com.apple.springboard");
        auto& runtime = Runtime::shared();
        base = runtime.registerClass("Base", "NSObject");
        derived = runtime.registerClass("Derived", base);
        // The type string gives the answer first, then the receiver and selector: "i@:" returns an
        // int and takes nothing more, while "v@:@" below returns nothing and takes one object.
        runtime.define(base, "answer", &answerBase, "i@:");
        runtime.define(base, "greet:", &greet, "v@:@");
    }

    static int answerBase(Id, SEL) { return 1; }
    // Adds 10 to the answer of what it replaced, so 11 shows that both the hook and the original
    // ran. `previous` must be filled by then, since calling an empty `IMP` raises.
    static int answerHook(Id self, SEL cmd) { return 10 + previous.call<int>(self, cmd); }
    static void greet(Id, SEL, Id) {}
    // Static because the hook is a plain function with no state of its own. It therefore keeps its
    // value from one test to the next.
    static inline IMP previous;

    Class base = nullptr;
    Class derived = nullptr;
};

TEST_F(RuntimeTest, MessagesToNoneAnswerNeutralValues) {
    Id none;
    // The receiver is none, so no method is looked up: even selectors nobody defines answer 0,
    // false or none instead of raising.
    EXPECT_EQ(msgSend<int>(none, "answer"), 0);
    EXPECT_FALSE(msgSend<BOOL>(none, "isUILocked"));
    EXPECT_FALSE(msgSend<Id>(none, "sharedInstance"));
    EXPECT_NO_THROW(msgSend<void>(none, "anything:", Id()));
    // A class the system lacks is none, so its class methods answer none too.
    EXPECT_EQ(objc_getClass("SBNoSuchController"), nullptr);
    EXPECT_FALSE(msgSend<Id>(Id(objc_getClass("SBNoSuchController")), "sharedInstance"));
}

TEST_F(RuntimeTest, UnknownSelectorAndMismatchedSignatureRaise) {
    Id object = derived->createInstance();
    EXPECT_EQ(msgSend<int>(object, "answer"), 1);
    EXPECT_THROW(msgSend<int>(object, "question"), NSException);
    // The signature must match exactly. `answer` returns int, so asking for a long raises even
    // though the value would fit, and `greet:` below refuses the int 5 where it takes an object.
    EXPECT_THROW(msgSend<long>(object, "answer"), NSException);
    EXPECT_THROW(msgSend<void>(object, "greet:", 5), NSException);
    // Calling an empty implementation directly raises, unlike a message to none, which is quietly
    // ignored.
    EXPECT_THROW(IMP().call<void>(object, sel_registerName("x")), NSException);
}

TEST_F(RuntimeTest, KindAndResponds) {
    Id object = derived->createInstance();
    EXPECT_TRUE(isKindOfClass(object, base));
    EXPECT_TRUE(isKindOfClass(object, objc_getClass("NSObject")));
    // Kind is asked upwards only: a `Base` is not a `Derived`, and none is of no kind.
    EXPECT_FALSE(isKindOfClass(base->createInstance(), derived));
    EXPECT_FALSE(isKindOfClass(Id(), base));
    EXPECT_TRUE(respondsToSelector(object, sel_registerName("answer")));
    EXPECT_FALSE(respondsToSelector(object, sel_registerName("question")));
    // The same questions asked as messages.
    EXPECT_TRUE(msgSend<BOOL>(object, "respondsToSelector:", sel_registerName("answer")));
    EXPECT_TRUE(msgSend<BOOL>(object, "isKindOfClass:", base));
    // The second name is put together at run time in a buffer of its own, so equality here means
    // that selectors are interned by their text, not by the address of a literal.
    EXPECT_EQ(sel_registerName("answer"), sel_registerName(std::string("ans") + "wer"));
}

TEST_F(RuntimeTest, HookKeepsWhatItReplaced) {
    // Hooking the class that owns the method changes it for subclasses too: `Derived` inherits the
    // hook, and both answer 10 + 1 = 11.
    MSHookMessageEx(base, sel_registerName("answer"), &answerHook, &previous);
    EXPECT_EQ(msgSend<int>(base->createInstance(), "answer"), 11);
    EXPECT_EQ(msgSend<int>(derived->createInstance(), "answer"), 11);
    // One change, not three: the methods the fixture defined while registering its classes are not
    // logged.
    ASSERT_EQ(Runtime::shared().changes().size(), 1u);
    EXPECT_EQ(Runtime::shared().changes()[0].kind, "replace");
    // The hook call is given no type string, so the log takes it from the method that was
    // replaced.
    EXPECT_EQ(Runtime::shared().changes()[0].types, "i@:");
}

TEST_F(RuntimeTest, HookOnSubclassWithoutOwnMethodGetsInheritedImplementation) {
    // `previous` receives the implementation inherited from `Base`, while the hook is placed on
    // `Derived` alone, so `Base` keeps answering 1.
    MSHookMessageEx(derived, sel_registerName("answer"), &answerHook, &previous);
    EXPECT_EQ(msgSend<int>(derived->createInstance(), "answer"), 11);
    EXPECT_EQ(msgSend<int>(base->createInstance(), "answer"), 1);
}

TEST_F(RuntimeTest, HookOfMissingClassOrSelectorChangesNothing) {
    // Cleared because an earlier test may have left an implementation in it. Still being empty
    // afterwards is how a caller can tell that nothing was hooked.
    previous = IMP();
    MSHookMessageEx(nullptr, sel_registerName("answer"), &answerHook, &previous);
    MSHookMessageEx(base, sel_registerName("question"), &answerHook, &previous);
    EXPECT_FALSE(previous);
    EXPECT_TRUE(Runtime::shared().changes().empty());
}

TEST_F(RuntimeTest, AddMethodRefusesAnExistingOwnMethod) {
    // Adding never replaces: the call answers false and the original stays in place. Replacing is
    // what `MSHookMessageEx` does.
    EXPECT_FALSE(class_addMethod(base, sel_registerName("answer"), &answerHook, "i@:"));
    EXPECT_EQ(msgSend<int>(base->createInstance(), "answer"), 1);
    // A subclass may add its own over an inherited one.
    EXPECT_TRUE(class_addMethod(derived, sel_registerName("answer"), &answerBase, "i@:"));
    EXPECT_TRUE(class_addMethod(base, sel_registerName("extra:"), &greet, "v@:@"));
    EXPECT_FALSE(class_addMethod(nullptr, sel_registerName("extra:"), &greet, "v@:@"));
    // Two adds succeeded, `answer` on `Derived` and then `extra:` on `Base`. The refused one and
    // the one on a missing class left no record.
    ASSERT_EQ(Runtime::shared().changes().size(), 2u);
    EXPECT_EQ(Runtime::shared().changes()[1].selector, "extra:");
    EXPECT_EQ(Runtime::shared().changes()[1].types, "v@:@");
}

TEST_F(RuntimeTest, ClassPairsAreCreatedOnceAndInherit) {
    // The 16 asks for that many extra bytes in each instance, found below as the size of
    // `extraBytes`.
    Class made = objc_allocateClassPair(base, "MadeAtRunTime", 16);
    ASSERT_NE(made, nullptr);
    // An allocated class cannot be found by name until it is registered, which leaves time to add
    // its methods first.
    EXPECT_EQ(objc_getClass("MadeAtRunTime"), nullptr);
    objc_registerClassPair(made);
    EXPECT_EQ(objc_getClass("MadeAtRunTime"), made);
    // A name already taken gives null, whether it was made at run time or, as with `Derived`
    // below, registered by the platform side.
    EXPECT_EQ(objc_allocateClassPair(base, "MadeAtRunTime", 0), nullptr);
    EXPECT_EQ(objc_allocateClassPair(base, "Derived", 0), nullptr);
    Id instance = made->createInstance();
    EXPECT_EQ(msgSend<int>(instance, "answer"), 1);
    EXPECT_EQ(instance->extraBytes().size(), 16u);
    EXPECT_EQ(Runtime::shared().classesCreatedAtRunTime(),
              std::vector<std::string>{"MadeAtRunTime"});
}

// What an image brings as it loads is no change made at run time; what its code does later is.
TEST_F(RuntimeTest, AnImagesOwnClassesAndCategoriesAreNoChanges) {
    // The loader takes a plain function, so the lambda captures nothing and looks `Base` up again
    // by name.
    objc_loadImageClasses(+[] {
        Class base = objc_getClass("Base");
        Class own = objc_allocateClassPair(base, "ImageClass", 0);
        class_addMethod(own, sel_registerName("own"), &answerBase, "i@:");
        objc_registerClassPair(own);
        class_addMethod(base, sel_registerName("category"), &answerBase, "i@:");
        MSHookMessageEx(base, sel_registerName("answer"), &answerHook, &previous);
        objc_loadImageClasses(+[] {}); // a nested load ends without ending this one
        // This would be logged if the nested load above had ended the outer one too. The count of
        // 1 below is the hook alone, out of three added methods and one replacement.
        class_addMethod(base, sel_registerName("category2"), &answerBase, "i@:");
    });
    Id instance = objc_getClass("ImageClass")->createInstance();
    EXPECT_EQ(msgSend<int>(instance, "own"), 1);
    EXPECT_EQ(msgSend<int>(instance, "category2"), 1);
    EXPECT_TRUE(Runtime::shared().classesCreatedAtRunTime().empty());
    ASSERT_EQ(Runtime::shared().changes().size(), 1u) << "a replacement is a hook all the same";
    EXPECT_EQ(Runtime::shared().changes()[0].kind, "replace");

    // After the load, and after a load that raised, the same calls are changes again.
    EXPECT_THROW(objc_loadImageClasses(+[] { throw NSException("NSGenericException", "load"); }),
                 NSException);
    // The load above ended by raising and must still have closed its loading state, or this add
    // would go unlogged. The hook and this one make 2.
    EXPECT_TRUE(class_addMethod(base, sel_registerName("later"), &answerBase, "i@:"));
    objc_registerClassPair(objc_allocateClassPair(base, "LaterClass", 0));
    ASSERT_EQ(Runtime::shared().changes().size(), 2u);
    EXPECT_EQ(Runtime::shared().changes()[1].selector, "later");
    EXPECT_EQ(Runtime::shared().classesCreatedAtRunTime(), std::vector<std::string>{"LaterClass"});
}

// A class pair's dealloc frees what its instances keep, also for one that outlived a restart.
TEST_F(RuntimeTest, DeallocRunsWhenTheLastReferenceGoesEvenAfterARestart) {
    static int freed = 0;
    freed = 0;
    // Room for one pointer per instance. The object owns what the pointer leads to, and `dealloc`
    // is the place where it is deleted.
    Class kept = objc_allocateClassPair(base, "KeepsStorage", sizeof(int*));
    class_addMethod(
        kept, sel_registerName("dealloc"),
        +[](Id self, SEL) {
            int* storage = nullptr;
            // The indexed ivars are raw bytes, so the pointer is copied out with `memcpy`, just as
            // `make` copies it in, rather than read through a cast.
            std::memcpy(&storage, object_getIndexedIvars(self), sizeof storage);
            delete storage;
            ++freed;
        },
        "v@:");
    objc_registerClassPair(kept);
    auto make = [&] {
        Id object = kept->createInstance();
        int* storage = new int(7);
        std::memcpy(object_getIndexedIvars(object), &storage, sizeof storage);
        return object;
    };
    Id first = make(), second = make();
    // Drops the only reference, so `dealloc` runs during the assignment and the count is 1 on the
    // next line.
    first = Id();
    EXPECT_EQ(freed, 1);
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    EXPECT_THROW(msgSend<int>(second, "answer"), NSException) << "its class is gone";
    // Ordinary messages to this object raise by now, yet its `dealloc` must still be found and
    // run, or the storage of objects that outlive a restart would leak.
    second = Id();
    EXPECT_EQ(freed, 2);
}

TEST_F(RuntimeTest, ClassMethodsAndWeakReferences) {
    // In a class method `self` is the class that received the message. `make` is defined on `Base`
    // but sent to `Derived`, so it creates a `Derived`.
    Runtime::shared().defineClassMethod(
        base, "make", +[](Id self, SEL) { return self.as<ClassObject>()->createInstance(); },
        "@@:");
    Id made = msgSend<Id>(Id(derived), "make");
    EXPECT_EQ(object_getClass(made), derived);
    WeakId weak(made);
    // `lock` gives a strong reference, here a temporary that is gone by the end of the statement.
    // Held any longer, it would keep the object alive past the reset of `made`.
    EXPECT_TRUE(weak.lock());
    made = Id();
    EXPECT_FALSE(weak.lock());
}

// A platform restart retires every class; an object made before it must fail safely, never reach
// freed memory or methods registered for another C++ type.
TEST_F(RuntimeTest, AnObjectMadeBeforeARestartRaisesInsteadOfReachingItsOldClass) {
    Id object = derived->createInstance();
    // Resets the runtime without starting the platform again, so no class is registered when the
    // old object is used.
    Runtime::shared().reset();
    EXPECT_THROW(msgSend<int>(object, "answer"), NSException);
    EXPECT_THROW(msgSendSuper<int>(object, base, sel_registerName("answer")), NSException);
    EXPECT_FALSE(isKindOfClass(object, derived));
    EXPECT_FALSE(respondsToSelector(object, sel_registerName("answer")));
    // The retired class keeps its name, and reading it through the old object stays possible.
    EXPECT_STREQ(class_getName(object_getClass(object)), "Derived");
}

TEST_F(RuntimeTest, AClassKeptAcrossARestartIsTheClassOfThatNameAgain) {
    Id before = derived->createInstance();
    platform::setUp(platform::Profile{}, "", "com.apple.springboard");
    // Until the name is registered again the kept class is absent: it answers none and nothing.
    EXPECT_EQ(objc_getClass("Derived"), nullptr);
    EXPECT_FALSE(msgSend<Id>(Id(derived), "new"));
    EXPECT_FALSE(class_respondsToSelector(derived, sel_registerName("answer")));
    EXPECT_FALSE(class_addMethod(derived, sel_registerName("answer"), &answerBase, "i@:"));
    EXPECT_EQ(objc_allocateClassPair(derived, "Late", 0), nullptr);
    EXPECT_THROW(Runtime::shared().registerClass("Late", derived), NSException);

    auto& runtime = Runtime::shared();
    Class base2 = runtime.registerClass("Base", "NSObject");
    Class again = runtime.registerClass("Derived", base2);
    // Registering the name again revives the same class object, so a `Class` kept from before the
    // restart becomes usable without another lookup.
    EXPECT_EQ(again, derived);
    // Answers 2 where the fixture's version answered 1, which tells the new method from the
    // forgotten one.
    runtime.define(
        base2, "answer", +[](Id, SEL) { return 2; }, "i@:");
    Id after = again->createInstance();
    EXPECT_EQ(msgSend<int>(after, "answer"), 2);
    EXPECT_THROW(msgSend<long>(after, "answer"), NSException);
    EXPECT_TRUE(isKindOfClass(after, derived));
    // The class is back at the same address, but the object belongs to the earlier start and stays
    // unusable: a matching class pointer is not enough.
    EXPECT_THROW(msgSend<int>(before, "answer"), NSException);
    // Methods of the earlier start are forgotten, not carried over.
    EXPECT_THROW(msgSend<void>(after, "greet:", Id()), NSException);
}

// A class pair's C++ peer, kept in its indexed ivars and freed in `dealloc`, as a plug-in keeps
// one.
struct Peer {
    // Points to a counter in the test, which has to outlive the object because `dealloc` writes to
    // it.
    int* freed;
    int value = 0;
};

// Returns a reference into the object's own bytes, so assigning to it stores the peer. The class
// must have room for the pointer: an object without extra bytes gives null here.
Peer*& peerOf(const Id& self) {
    return *static_cast<Peer**>(object_getIndexedIvars(self));
}

void deallocPeer(Id self, SEL) {
    Peer* peer = peerOf(self);
    // Counted before the delete, since the way to the counter lies inside the peer. A null peer is
    // not counted, and deleting null does nothing.
    if (peer) ++*peer->freed;
    delete peer;
}

// Reads through the peer without a check, so `value` may be sent only once a peer has been stored.
int peerValue(Id self, SEL) {
    return peerOf(self)->value;
}

TEST_F(RuntimeTest, AClassPairKeepsItsPeerInIndexedIvarsAndFreesItInDealloc) {
    Class pair = objc_allocateClassPair(objc_getClass("NSObject"), "PeerHolder", sizeof(Peer*));
    ASSERT_TRUE(pair);
    ASSERT_TRUE(class_addMethod(pair, sel_registerName("dealloc"), &deallocPeer, "v@:"));
    ASSERT_TRUE(class_addMethod(pair, sel_registerName("value"), &peerValue, "i@:"));
    objc_registerClassPair(pair);
    // Made as a class is being built, its methods are not changes shown among the hooks.
    for (const ChangeRecord& change : Runtime::shared().changes())
        EXPECT_NE(change.className, "PeerHolder");

    int freed = 0;
    {
        Id object = msgSend<Id>(Id(pair), "new");
        ASSERT_TRUE(object_getIndexedIvars(object));
        // From here the object owns the peer: no other code deletes it.
        peerOf(object) = new Peer{&freed, 7};
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the angle brackets.
        EXPECT_EQ((send<"value", int>(object)), 7);
        WeakId watched = object;
        Id other = object;
        // `other` still holds the object, so nothing is freed. The weak reference sees it alive
        // but does not count as a holder.
        object = Id();
        EXPECT_EQ(freed, 0) << "freed while a reference is left";
        EXPECT_TRUE(watched.lock());
    }
    // Leaving the scope dropped the last reference, and `dealloc` ran once for the object, not
    // once per reference.
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(object_getIndexedIvars(msgSend<Id>(Id(objc_getClass("NSObject")), "new")));

    // A method added once the class is registered is a change made at run time.
    ASSERT_TRUE(class_addMethod(pair, sel_registerName("later"), &answerBase, "i@:"));
    EXPECT_EQ(Runtime::shared().changes().back().className, "PeerHolder");
}

TEST_F(RuntimeTest, BlocksAreObjectsCalledWithTheirOwnSignature) {
    int calls = 0;
    Block<void()> block([&calls] { ++calls; });
    Id asObject = block;
    // Goes from block to plain object and back to a typed block, as an argument does on its way to
    // an implementation. It is the same block, so calling it raises the first one's count.
    Block<void()> again(asObject);
    again();
    EXPECT_EQ(calls, 1);
    // Called as another signature, or none, it does nothing.
    EXPECT_EQ(Block<int(int)>(asObject)(3), 0);
    Block<void()> none;
    none();
    Block<int(int)> twice([](int n) { return 2 * n; });
    EXPECT_EQ(twice(21), 42);
    // Still 1: neither the call with the wrong signature nor the empty block reached the counting
    // lambda.
    EXPECT_EQ(calls, 1);
}

TEST_F(RuntimeTest, AProxyArgumentTravelsAsTheHandleItIs) {
    // A subclass of Id (what a proxy is) reaches an implementation written for Id.
    struct Proxy : Id {
        // Left implicit so that an `Id` answer can turn into a `Proxy`, as `msgSend<Proxy>` needs
        // below.
        Proxy(Id object) : Id(std::move(object)) {}
    };
    Proxy proxy(derived->createInstance());
    // Signatures are compared exactly, so the argument must be passed on as an `Id`. Sent under
    // its own C++ type it would raise, as the int did for `greet:` earlier.
    EXPECT_NO_THROW(msgSend<void>(proxy, "greet:", proxy));
    Runtime::shared().define(
        base, "itself", +[](Id self, SEL) { return self; }, "@@:");
    Proxy answered = msgSend<Proxy>(proxy, "itself");
    EXPECT_EQ(answered, proxy);
}

TEST(Selectors, AreTheSameFromEveryThread) {
    // Eight threads intern the same new names at once: each name is one selector for all.
    constexpr int kThreads = 8, kNames = 2000;
    // Sized in full beforehand, one row per thread: no two threads write to the same element and
    // no row is moved, so the test itself needs no lock.
    std::vector<std::vector<SEL>> seen(kThreads, std::vector<SEL>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&seen, t] {
            for (int n = 0; n < kNames; ++n)
                seen[t][n] = sel_registerName("threaded" + std::to_string(n) + ":");
        });
    // All threads must have ended before the rows are read, otherwise the comparison below would
    // race with the writes.
    for (std::thread& thread : threads)
        thread.join();
    // Selectors are compared as pointers, so two threads that each interned their own copy of a
    // name would show up as a difference.
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    EXPECT_STREQ(objc::sel_getName(seen[0][7]), "threaded7:");
}

} // namespace
