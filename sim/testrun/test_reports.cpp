/*
 * Turns TestResults into the text of the terminal lines, the TAP stream and the JUnit file. These
 * functions only build strings; the caller writes them out. A script's failure text and standard
 * error may hold any bytes, so each form fits them to its own rules: oneLine shortens them for the
 * terminal, tapPoint quotes them, and xmlText decodes them as UTF-8 and encodes them again for
 * XML.
 */
#include "sim/testrun/test_reports.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace sim {
namespace {

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

// A line of a run's own text, kept to one line of a terminal.
std::string oneLine(std::string text, std::size_t limit) {
    // Tabs become blanks and the text ends before its first newline; substr takes all of it when
    // there is none.
    std::replace(text.begin(), text.end(), '\t', ' ');
    text = text.substr(0, text.find('\n'));
    if (text.size() <= limit) return text;
    // The limit counts bytes, so it may fall inside a character. Stepping back over continuation
    // bytes (10xxxxxx) cuts before the character's lead byte: if a three-byte character starts at
    // 299 and the limit is 300, the cut moves to 299.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "…";
}

// Encodes one code point as UTF-8, with the lead byte telling the length. U+FFFD, for one, falls
// in the three-byte branch and gives EF BF BD. The point must be one UTF-8 can hold; xmlText
// passes what decodeAt accepted, or U+FFFD.
void appendCodePoint(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The code point that starts at `at`, and its length; none for bytes that are no UTF-8 (an
// overlong form, a surrogate, beyond U+10FFFF, cut short).
bool decodeAt(const std::string& text, std::size_t at, char32_t& point, std::size_t& length) {
    // The casts to unsigned char matter: where char is signed, a byte of 0x80 or more would be
    // negative and fail the comparisons below.
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) {
        point = lead;
        length = 1;
        return true;
    }
    // The smallest point that needs this many bytes; a smaller one is an overlong form. C0 AF
    // decodes to 0x2F, below 0x80, and is refused.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    // Checked before the continuation bytes are read, so a character cut short at the end of the
    // text is not read past it.
    if (at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        point = (point << 6) | (byte(at + i) & 0x3F);
    }
    // On failure `point` and `length` may already have been changed, so a caller must not use
    // them.
    return point >= minimum && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
}

std::string attribute(const std::string& text) {
    return "\"" + xmlText(text, true) + "\"";
}

} // namespace

// Walks the text a code point at a time. In the switch, `continue` goes on to the next code point,
// while the default case leaves the switch for the check of what XML 1.0 allows.
std::string xmlText(const std::string& text, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t point = 0;
        std::size_t length = 1;
        if (!decodeAt(text, at, point, length)) {
            appendCodePoint(out, 0xFFFD);
            // Only one byte is skipped, whatever length the lead byte promised, so a good
            // character right after a broken one is still read. Each bad byte met this way gives
            // one U+FFFD.
            ++at;
            continue;
        }
        at += length;
        switch (point) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            continue;
        case '\'':
            out += inAttribute ? "&apos;" : "'";
            continue;
        case '\n':
            out += inAttribute ? "&#10;" : "\n";
            continue;
        case '\r':
            // A reference in both places, since an XML reader turns a bare carriage return into a
            // newline.
            out += "&#13;";
            continue;
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            continue;
        default:
            break;
        }
        // Surrogates need no test here, as decodeAt has refused them; tab, newline and carriage
        // return were dealt with above.
        bool allowed = point >= 0x20 && point != 0xFFFE && point != 0xFFFF;
        appendCodePoint(out, allowed ? point : 0xFFFD);
    }
    return out;
}

std::string resultLine(const TestResult& result) {
    // Both words fill five columns, so the names line up.
    std::string line = (result.passed ? "ok   " : "FAIL ") + result.testCase.name() + "  " +
                       secondsText(result.seconds) + " s";
    if (!result.passed) line += "  " + oneLine(result.failure, 300);
    return line;
}

std::string summaryLine(const std::vector<TestResult>& results) {
    std::size_t passed = static_cast<std::size_t>(std::count_if(
        results.begin(), results.end(), [](const TestResult& result) { return result.passed; }));
    return std::to_string(passed) + " passed, " + std::to_string(results.size() - passed) +
           " failed";
}

std::string tapPlan(std::size_t count) {
    // The plan's range starts at 1, so no cases give "1..0".
    return "TAP version 13\n1.." + std::to_string(count) + "\n";
}

std::string tapPoint(std::size_t number, const TestResult& result) {
    // A description must not hold '#', which starts a directive.
    std::string name = result.testCase.name();
    std::replace(name.begin(), name.end(), '#', '_');
    std::string point =
        (result.passed ? "ok " : "not ok ") + std::to_string(number) + " - " + name + "\n";
    if (result.passed) return point;
    // Makes a double-quoted YAML string. Newlines become \n, so a standard error of many lines
    // stays on one line of the block and cannot end it early.
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += c;
        }
        return out + "\"";
    };
    point += "  ---\n  message: " + quoted(result.failure) +
             "\n  status: " + std::to_string(result.status) +
             "\n  seconds: " + secondsText(result.seconds) +
             "\n  stderr: " + quoted(result.errors) + "\n  ...\n";
    return point;
}

// The counts are the same on the outer and the inner element, as there is one suite. `seconds` is
// the caller's time for the whole test, which is less than the sum of the cases' times when runs
// overlap.
std::string junitReport(const std::vector<TestResult>& results, double seconds) {
    std::size_t failures = static_cast<std::size_t>(std::count_if(
        results.begin(), results.end(), [](const TestResult& result) { return !result.passed; }));
    std::ostringstream xml;
    std::string counts = " tests=" + attribute(std::to_string(results.size())) +
                         " failures=" + attribute(std::to_string(failures)) +
                         " errors=\"0\" skipped=\"0\" time=" + attribute(secondsText(seconds));
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<testsuites name=\"orlet-sim test\"" << counts << ">\n";
    xml << "  <testsuite name=\"orlet-sim test\"" << counts << ">\n";
    for (const TestResult& result : results) {
        std::filesystem::path script(result.testCase.script);
        std::string folder = script.parent_path().string();
        std::string name = script.filename().string();
        if (!result.testCase.profile.empty()) name += " on " + result.testCase.profile;
        // For tour/a.sim the class is "tour" and the name "a.sim"; a script named without a folder
        // gets the class ".".
        xml << "    <testcase classname=" << attribute(folder.empty() ? "." : folder)
            << " name=" << attribute(name) << " time=" << attribute(secondsText(result.seconds));
        // A passed run that wrote to standard error does not end here: its text is kept in the
        // report.
        if (result.passed && result.errors.empty()) {
            xml << "/>\n";
            continue;
        }
        xml << ">\n";
        if (!result.passed)
            xml << "      <failure message=" << attribute(result.failure) << " type="
                << attribute(result.timedOut ? "timeout"
                                             : "status " + std::to_string(result.status))
                << ">" << xmlText(result.failure, false) << "</failure>\n";
        if (!result.errors.empty())
            xml << "      <system-err>" << xmlText(result.errors, false) << "</system-err>\n";
        xml << "    </testcase>\n";
    }
    xml << "  </testsuite>\n</testsuites>\n";
    return xml.str();
}

} // namespace sim
