/*
 * Makes version-4 UUID objects and writes them as text. Registration chooses the source of the
 * random bits: with a device root it seeds a shared generator, otherwise it leaves that generator
 * empty and libuuid supplies the bytes. Each UUID advances the shared generator, so the order of
 * creation decides which one a caller gets.
 */
#include "platform/foundation/uuid.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/value.h"

#include <optional>
#include <random>
#include <uuid/uuid.h>

namespace foundation {
namespace {

constexpr const char* uuidClassName = "__NSConcreteUUID";

std::optional<std::mt19937_64>& generator() {
    static std::optional<std::mt19937_64> current;
    return current;
}

std::array<std::uint8_t, 16> randomBytes() {
    std::array<std::uint8_t, 16> bytes{};
    if (auto& random = generator()) {
        // Two 64-bit draws fill the sixteen bytes, lowest byte first, whatever the host's byte
        // order.
        for (std::size_t i = 0; i < bytes.size(); i += 8) {
            std::uint64_t word = (*random)();
            for (std::size_t j = 0; j < 8; ++j)
                bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    } else {
        uuid_generate_random(bytes.data());
    }
    // For example, 0xAB in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return bytes;
}

} // namespace

void registerUUIDClasses() {
    const platform::Environment& environment = platform::Environment::current();
    generator().reset();
    if (!environment.deviceRoot.empty()) {
        // The seed goes in as two halves because seed_seq keeps only 32 bits of each value.
        std::vector<std::uint32_t> seeds = {
            static_cast<std::uint32_t>(environment.profile.seed),
            static_cast<std::uint32_t>(environment.profile.seed >> 32)};
        for (unsigned char c : environment.bundleIdentifier)
            seeds.push_back(c);
        std::seed_seq sequence(seeds.begin(), seeds.end());
        generator().emplace(sequence);
    }
    objc::Runtime::shared().registerClass(uuidClassName, "NSObject",
                                          objc::factoryFor<UUIDObject>());
}

} // namespace foundation

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    objc::Class cls = objc::objc_getClass("__NSConcreteUUID");
    objc::Id object =
        cls ? cls->createInstance() : objc::Id(std::make_shared<foundation::UUIDObject>());
    object.as<foundation::UUIDObject>()->bytes = foundation::randomBytes();
    return object;
}

objc::Id CFUUIDCreateString(CFAllocatorRef, const CFUUIDRef& uuid) {
    auto object = uuid.as<foundation::UUIDObject>();
    if (!object) return objc::Id();
    // 36 characters and the terminating null.
    char text[37];
    uuid_unparse_upper(object->bytes.data(), text);
    return foundation::box(foundation::Value(std::string(text)));
}
