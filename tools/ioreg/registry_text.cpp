/*
 * Builds the text of one registry entry from a class name and its properties. registryEntryText
 * writes the heading and one line for each property, passing each value to registryValueText,
 * which calls itself for the elements of arrays and dictionaries. Neither function keeps state,
 * and properties appear in the order their container yields them.
 */
#include "tools/ioreg/registry_text.h"

#include <cstdint>
#include <cstdio>

namespace ioreg {

std::string registryValueText(const foundation::Value& value) {
    using Kind = foundation::Value::Kind;
    switch (value.kind()) {
    case Kind::Boolean:
        return value.boolValue() ? "Yes" : "No";
    case Kind::Integer:
        // The registry keeps figures unsigned: a current of -300 mA prints as 2^64 - 300.
        return std::to_string(static_cast<std::uint64_t>(value.integerValue()));
    case Kind::Real: {
        char text[64];
        // "%g" keeps six significant digits and drops trailing zeros, so 12.50 prints as 12.5.
        std::snprintf(text, sizeof text, "%g", value.doubleValue());
        return text;
    }
    case Kind::Text:
        return "\"" + *value.text() + "\"";
    case Kind::Data: {
        std::string text = "<";
        // Room for two hex digits and the terminating null; a byte of 10 becomes "0a".
        char digits[3];
        for (std::uint8_t byte : value.data()->bytes) {
            std::snprintf(digits, sizeof digits, "%02x", byte);
            text += digits;
        }
        return text + ">";
    }
    case Kind::Array: {
        std::string text = "(";
        for (const auto& element : *value.array()) {
            // A length above 1 means something already follows the opening bracket, so a comma is
            // due. An empty array gives "()".
            if (text.size() > 1) text += ",";
            text += registryValueText(element);
        }
        return text + ")";
    }
    case Kind::Dictionary: {
        std::string text = "{";
        for (const auto& [key, element] : *value.dictionary()) {
            if (text.size() > 1) text += ",";
            text += "\"" + key + "\"=" + registryValueText(element);
        }
        return text + "}";
    }
    // Other kinds give no text, which leaves a property line with nothing after its equals sign.
    default:
        return "";
    }
}

std::string registryEntryText(const std::string& className,
                              const frameworks::RegistryProperties& properties) {
    std::string text = "+-o " + className + "  <class " + className +
                       ", id 0x100000257, registered, matched, active, busy 0 (0 ms), retain 6>\n";
    text += "    {\n";
    for (const auto& [key, value] : properties)
        text += "      \"" + key + "\" = " + registryValueText(value) + "\n";
    text += "    }\n    \n";
    return text;
}

} // namespace ioreg
