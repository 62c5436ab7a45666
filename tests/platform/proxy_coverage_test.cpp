// Every message a public proxy sends is one the stand-in answers, through the signature the proxy
// sends it with: the proxy headers are read as text, each `send<"…">` and `sendToClass<"…">` is
// taken with the class it is sent to and the C++ types of its answer and arguments, and the class
// (or its metaclass, for a class method) of a booted SpringBoard must answer it with an
// implementation of exactly that signature. A proxy method added without its stand-in side, or
// with types its implementation does not take, fails here rather than raising in a plug-in.

#include "platform/platform.h"
#include "platform/runtime/objc.h"

#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Message {
    std::vector<std::string> classNames; // the first the system has receives it
    std::string selector;
    bool classMethod = false;
    std::string where; // file, for the failure
    // The implementation's type as the runtime names it, demangled; empty when the proxy's
    // types could not be read.
    std::string signature;
    bool operator<(const Message& other) const {
        return std::tie(classNames, selector, classMethod, signature) <
               std::tie(other.classNames, other.selector, other.classMethod, other.signature);
    }
};

// Sends a header makes to something other than its own class or instance, by selector: the
// receiver they go to.
struct OtherReceiver {
    const char* selector;
    const char* className;
    bool classMethod;
};
// `alloc<P>()`, `new_<P>()`: NSObject's class methods, which every class inherits; NSData's
// `NSStringWithData` sends `initWithData:encoding:` to an allocated NSString.
constexpr OtherReceiver otherReceivers[] = {
    {"alloc", "NSObject", true},
    {"new", "NSObject", true},
    {"initWithData:encoding:", "NSString", false},
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string withoutComments(const std::string& text) {
    return std::regex_replace(text, std::regex("//[^\n]*"), "");
}

// The index of the brace that closes the one at `open`.
std::size_t closingBrace(const std::string& text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '{') ++depth;
        if (text[i] == '}' && --depth == 0) return i;
    }
    return text.size();
}

// A type as the proxy writes it, as it travels: proxies and blocks as `objc::Id`, Foundation's
// and UIKit's names as the C++ types they stand for. Empty for a type this test does not know.
std::string sentType(std::string type, const std::set<std::string>& proxies) {
    type = std::regex_replace(type, std::regex(R"(\bconst\b|&)"), "");
    type = std::regex_replace(type, std::regex(R"(^\s+|\s+$)"), "");
    type = std::regex_replace(type, std::regex(R"(\s+\*)"), "*");
    static const std::map<std::string, std::string> names = {
        {"Id", "objc::Id"},
        {"Block", "objc::Id"},
        {"CGFloat", "double"},
        {"UIWindowLevel", "double"},
        {"NSTimeInterval", "double"},
        {"double", "double"},
        {"float", "float"},
        {"NSUInteger", "unsigned long"},
        {"NSInteger", "long"},
        {"long", "long"},
        {"int", "int"},
        {"BOOL", "bool"},
        {"SEL", "objc::Selector const*"},
        {"Class", "objc::ClassObject*"},
        {"char*", "char const*"},
        {"void*", "void const*"},
        {"void", "void"},
    };
    if (auto found = names.find(type); found != names.end()) return found->second;
    for (const char* plain :
         {"CGRect", "CGPoint", "CGSize", "CGAffineTransform", "UIEdgeInsets", "NSRange"})
        if (type == plain) return type;
    if (proxies.count(type)) return "objc::Id";
    return "";
}

// The parameters of the function whose body holds `at`, by name.
std::map<std::string, std::string> parametersBefore(const std::string& text, std::size_t at) {
    static const std::regex function(R"(\(([^()]*)\)\s*(?:const\s*)?\{)");
    std::map<std::string, std::string> parameters;
    std::string list;
    const std::string before = text.substr(0, at);
    for (std::sregex_iterator it(before.begin(), before.end(), function), end; it != end; ++it)
        list = (*it)[1];
    static const std::regex parameter(R"(([^,]*?)\s*\b(\w+)\s*(?:,|$))");
    for (std::sregex_iterator it(list.begin(), list.end(), parameter), end; it != end; ++it)
        if ((*it)[2].length() > 0) parameters[(*it)[2]] = (*it)[1];
    return parameters;
}

// The implementation's demangled type for a send whose answer is `answer` and whose arguments
// after the receiver are `arguments`; empty when a type is not known.
std::string signatureOf(const std::string& answer, const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& parameters,
                        const std::set<std::string>& proxies) {
    std::string result = sentType(answer.empty() ? "void" : answer, proxies);
    if (result.empty()) return "";
    std::string signature = result + " (*)(objc::Id, objc::Selector const*";
    static const std::regex cast(R"(^static_cast<([^>]+)>)");
    for (const std::string& argument : arguments) {
        std::smatch match;
        std::string type;
        if (std::regex_search(argument, match, cast))
            type = sentType(match[1], proxies);
        else if (auto found = parameters.find(argument); found != parameters.end())
            type = sentType(found->second, proxies);
        if (type.empty()) return "";
        signature += ", " + type;
    }
    return signature + ")";
}

std::string demangled(const std::type_info* type) {
    if (!type) return "(none)";
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type->name();
    std::free(name);
    return text;
}

// The arguments of a call whose list starts at `open`, split at its own commas and trimmed.
std::vector<std::string> argumentList(const std::string& text, std::size_t open) {
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    auto finish = [&] {
        current = std::regex_replace(current, std::regex(R"(^\s+|\s+$)"), "");
        if (!current.empty()) arguments.push_back(current);
        current.clear();
    };
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ')' && depth == 0) break;
        if (c == ',' && depth == 0) {
            finish();
            continue;
        }
        if (c == '(' || c == '<') ++depth;
        if (c == ')' || c == '>') --depth;
        current += c;
    }
    finish();
    return arguments;
}

struct ClassBlock {
    std::size_t begin, end;
    std::vector<std::string> names;
};

std::string proxyText(const std::filesystem::path& path) {
    // A block's signature is no part of how it travels, and its parentheses would end a list.
    return std::regex_replace(withoutComments(readFile(path)), std::regex(R"(Block<[^>]*>)"),
                              "Block");
}

std::vector<Message> messagesOf(const std::filesystem::path& path,
                                const std::set<std::string>& proxies,
                                std::vector<std::string>& errors) {
    const std::string text = proxyText(path);
    const std::string file =
        path.parent_path().filename().string() + "/" + path.filename().string();
    std::vector<ClassBlock> classes;
    static const std::regex classDecl(R"(\bclass\s+(\w+)\s*(:[^;{]*)?\{)");
    static const std::regex nameDecl(R"re((?:className|iOS9ClassName)\s*=\s*"([^"]+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), classDecl), end; it != end; ++it) {
        ClassBlock block;
        block.begin = static_cast<std::size_t>(it->position(0) + it->length(0)) - 1;
        block.end = closingBrace(text, block.begin);
        const std::string body = text.substr(block.begin, block.end - block.begin);
        for (std::sregex_iterator n(body.begin(), body.end(), nameDecl); n != end; ++n)
            block.names.push_back((*n)[1]);
        classes.push_back(block);
    }
    std::vector<Message> messages;
    static const std::regex sendCall(
        R"re(\b(send|sendToClass)<"([^"]+)"\s*(?:,\s*([^>]+?)\s*)?>\()re");
    for (std::sregex_iterator it(text.begin(), text.end(), sendCall), end; it != end; ++it) {
        const std::size_t at = static_cast<std::size_t>(it->position(0));
        const bool toClass = (*it)[1] == "sendToClass";
        const std::string selector = (*it)[2];
        const std::vector<std::string> list =
            argumentList(text, static_cast<std::size_t>(it->position(0) + it->length(0)));
        const std::string receiver = list.empty() ? "" : list.front();
        const std::vector<std::string> arguments(list.begin() + (list.empty() ? 0 : 1), list.end());
        const std::string signature =
            signatureOf((*it)[3], arguments, parametersBefore(text, at), proxies);
        if (signature.empty())
            errors.push_back(file + ": the types " + selector + " is sent with are not known");
        const ClassBlock* inner = nullptr;
        for (const ClassBlock& block : classes)
            if (block.begin < at && at < block.end && (!inner || block.begin > inner->begin))
                inner = &block;
        const bool ownReceiver = toClass ? receiver == "className" : receiver == "*this";
        if (inner && !inner->names.empty() && ownReceiver) {
            messages.push_back({inner->names, selector, toClass, file, signature});
            continue;
        }
        bool known = false;
        for (const OtherReceiver& other : otherReceivers)
            if (selector == other.selector) {
                messages.push_back(
                    {{other.className}, selector, other.classMethod, file, signature});
                known = true;
            }
        if (!known)
            errors.push_back(file + ": " + selector + " is sent to " + receiver +
                             ", which this test cannot place");
    }
    return messages;
}

std::vector<std::filesystem::path> proxyHeaders() {
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ORLET_PUBLIC_HEADERS))
        if (entry.path().extension() == ".h" && entry.path().parent_path().filename() != "objc")
            headers.push_back(entry.path());
    return headers;
}

std::set<Message> proxyMessages(std::vector<std::string>& errors) {
    // Every proxy's C++ name, so that an argument of a proxy's type is known to travel as an Id.
    std::set<std::string> proxies;
    static const std::regex proxyClass(R"(\bclass\s+(\w+)\s*:\s*public\s+\w+)");
    for (const auto& header : proxyHeaders()) {
        const std::string text = proxyText(header);
        for (std::sregex_iterator it(text.begin(), text.end(), proxyClass), end; it != end; ++it)
            proxies.insert((*it)[1]);
    }
    std::set<Message> messages;
    for (const auto& header : proxyHeaders())
        for (Message& message : messagesOf(header, proxies, errors))
            messages.insert(std::move(message));
    return messages;
}

std::string describe(const Message& message) {
    return std::string(message.classMethod ? "+[" : "-[") + message.classNames.front() + " " +
           message.selector + "] (" + message.where + ")";
}

TEST(ProxyCoverageTest, TheStandInAnswersEveryMessageAProxySends) {
    std::vector<std::string> errors;
    const std::set<Message> messages = proxyMessages(errors);
    // A reading that found nothing would pass without checking anything.
    ASSERT_GT(messages.size(), 100u);
    std::map<std::string, bool> classSeen;
    for (const char* version : {"9.3.5", "10.2"}) {
        platform::Profile profile;
        profile.systemVersion = version;
        platform::setUp(profile, "", "com.apple.springboard");
        for (const Message& message : messages) {
            objc::Class cls = nullptr;
            for (const std::string& name : message.classNames)
                if (!cls) cls = objc::objc_getClass(name);
            classSeen[message.classNames.front()] |= cls != nullptr;
            if (!cls) continue;
            objc::SEL sel = objc::sel_registerName(message.selector);
            const objc::Method* method =
                (message.classMethod ? cls->metaClass() : cls)->lookUp(sel);
            if (!method)
                errors.push_back(std::string("iOS ") + version + ": " + describe(message) +
                                 " is not answered");
            else if (const std::string answered = demangled(method->imp.signature());
                     !message.signature.empty() && answered != message.signature)
                errors.push_back(std::string("iOS ") + version + ": " + describe(message) +
                                 " is sent as " + message.signature + " but answered as " +
                                 answered);
        }
    }
    for (const auto& [name, seen] : classSeen)
        if (!seen) errors.push_back("no system has the class " + name);
    std::string report;
    for (const std::string& error : errors)
        report += error + "\n";
    EXPECT_TRUE(errors.empty()) << report;
}

} // namespace
