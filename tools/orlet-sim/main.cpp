// orlet-sim: the simulated iPhone with Orlet installed. `orlet-sim run FILE` boots a device and
// runs a device script against it; see sim/script/SCRIPT.md. `orlet-sim serve` puts a device behind
// a local web page. `orlet-sim new tweak NAME` writes a tweak's project to build against it.

#include "new_tweak.h"
#include "sim/device/device.h"
#include "sim/errors.h"
#include "sim/host_files.h"
#include "sim/ipc/channel.h"
#include "sim/ipc/profiles.h"
#include "sim/live/serve.h"
#include "sim/script/expectation.h"
#include "sim/script/gallery.h"
#include "sim/script/script_commands.h"
#include "sim/script/script_queries.h"
#include "sim/script/script_runner.h"
#include "sim/script/stop_signal.h"
#include "sim/stop_request.h"
#include "sim/testrun/test_command.h"
#include "sim/words.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace {

// The script's language for --help, from the very tables the runner uses.
std::string scriptHelp() {
    std::ostringstream help;
    // Prints the commands of one phase. The two names left out do not appear in these sections;
    // expect is printed after the queries instead, because it belongs with them for a reader.
    auto section = [&](const char* title, sim::CommandPhase phase) {
        help << "\n" << title << ":\n";
        for (const sim::ScriptCommand& command : sim::scriptCommands())
            if (command.phase == phase && command.name != "show" && command.name != "expect")
                help << "  " << command.usage << "\n      " << command.summary << "\n";
    };
    help << "A device script has one command a line; words split as a shell splits them, # starts "
            "a comment.\n";
    section("Setup (before boot)", sim::CommandPhase::Setup);
    section("Setup or later (after boot they change the running device)",
            sim::CommandPhase::Anytime);
    section("Events (on a booted device)", sim::CommandPhase::Event);
    help << "\nQueries (each prints one JSON object on one line):\n";
    for (const sim::ScriptQuery& query : sim::scriptQueries())
        help << "  " << query.usage << "\n      " << query.summary << "\n";
    // The lookup answers a pointer, and a name the command table does not hold is passed over
    // without a line.
    for (const char* name : {"expect"})
        if (const sim::ScriptCommand* command = sim::findScriptCommand(name))
            help << "  " << command->usage << "\n      " << command->summary << "\n";
    help << "  Queries about one process take in=BUNDLE-ID (default com.apple.springboard).\n";
    help << "\nProfiles (device profile=NAME; orlet-sim profiles [--json] lists them):\n";
    for (const sim::NamedProfile& profile : sim::namedProfiles())
        help << "  " << profile.name << " — " << profile.description << ", "
             << profile.profile.machine << ", " << profile.profile.screenWidth << "x"
             << profile.profile.screenHeight << " " << profile.profile.idiom << "\n";
    // The first named profile counts as the default, here and in listProfiles, so the order of
    // that table matters and it must not be empty.
    help << "  The default device is " << sim::namedProfiles().front().name << " in zone UTC.\n";
    help << "\nThe full guide, with examples, is sim/script/SCRIPT.md.\n";
    help << "\nExit status: 0 the script ran; 1 an expect failed; 2 a bad line (FILE:N: message "
            "on standard error); 3 the device failed (a process died or raised); 128+N stopped by "
            "signal N.\n";
    return help.str();
}

// The settings of run that replace something in the script or add to it. An empty text means the
// option was not given, and runScript then leaves the runner as it was.
struct RunSettings {
    std::string profile;
    std::string lastScreen;
};

// Opens the script, runs it on a new device and turns each way it can end into an exit status. The
// script's own result is whatever the runner answers; the handlers below cover what stops it
// early.
int runScript(const std::string& file, const std::string& root, bool strict, bool confined,
              const RunSettings& settings) {
    std::ifstream input;
    // Standard input is the default, and the pointer moves to the file only once that has opened.
    // The stream is declared out here so that it outlives the whole run.
    std::istream* script = &std::cin;
    sim::DeviceOptions options;
    options.root = root;
    options.confined = confined;
    if (file != "-") {
        std::error_code ignored;
        // Opening a folder for reading can succeed on Linux and fail only at the first read, which
        // would look like an empty script. The error code form does not throw: a path that cannot
        // be examined counts as no folder and is left to the open below.
        if (std::filesystem::is_directory(file, ignored)) {
            std::cerr << "orlet-sim: cannot read " << file << ": it is a folder\n";
            return sim::ExitBadScript;
        }
        input.open(file);
        if (!input) {
            std::cerr << "orlet-sim: cannot read " << file << '\n';
            return sim::ExitBadScript;
        }
        script = &input;
        // Only a script from a file has a folder of its own; for standard input the option keeps
        // its default. The path is made absolute first, since the parent of a bare "a.sim" would
        // be empty.
        options.scriptFolder = std::filesystem::absolute(file).parent_path().string();
    }
    try {
        // The device and the runner live inside the try block, so both are destroyed before a
        // handler prints its message and picks the status.
        sim::Device device(options);
        sim::ScriptRunner runner(device, std::cout, std::cerr);
        // The runner is handed the function that tells which signal came. It relies on main having
        // called stopOnSignals before this point.
        runner.stopWhenSignalled(&sim::stopSignal);
        runner.setStrict(strict);
        if (file != "-") runner.setFileName(file);
        if (!settings.profile.empty()) runner.setProfile(settings.profile);
        if (!settings.lastScreen.empty()) runner.setLastScreen(settings.lastScreen);
        return runner.run(*script);
    } catch (const sim::Stopped& stopped) {
        // Follows the shell's convention: an interrupt, signal 2, gives 130.
        return 128 + stopped.signal();
    } catch (const sim::ScriptError& error) {
        // The particular errors stand before std::exception because handlers are tried in order,
        // and the general one would take any of them that derives from it. Faults in the script or
        // request give ExitBadScript, and whatever else is thrown counts as a failure of the
        // device.
        std::cerr << "orlet-sim: " << error.what() << '\n';
        return sim::ExitBadScript;
    } catch (const sim::Refusal& refusal) {
        std::cerr << "orlet-sim: " << refusal.what() << '\n';
        return sim::ExitBadScript;
    } catch (const std::exception& error) {
        std::cerr << "orlet-sim: " << error.what() << '\n';
        return sim::ExitDeviceFailed;
    }
}

// Serving becomes the orlet-live program beside this one (see sim/live/serve.h).
int serve(const std::string& file, const std::string& root, int port, bool paused, bool strict,
          bool confined) {
    std::error_code error;
    // The running program's real path is needed because execv takes a path as it stands and does
    // not search PATH. The error code form keeps a failed read from throwing.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string program = (self.parent_path() / sim::liveProgramName).string();
    // The argument list holds bare pointers, so the port's text and the program's path need named
    // strings that live until execv. A temporary would be gone by then.
    std::string portText = std::to_string(port);
    std::vector<const char*> arguments = {program.c_str(), "--port", portText.c_str()};
    if (!root.empty()) arguments.insert(arguments.end(), {"--root", root.c_str()});
    if (paused) arguments.push_back("--paused");
    if (strict) arguments.push_back("--strict");
    // The sense turns round here: confinement is what the other program does by default, so only
    // its absence is passed on.
    if (!confined) arguments.push_back("--no-sandbox");
    // The "--" ends the options, so a script whose name starts with a dash is still read as a
    // file. With no script, neither argument is added.
    if (!file.empty()) arguments.insert(arguments.end(), {"--", file.c_str()});
    // execv finds the end of the list by this null pointer, so it has to come after the last
    // argument.
    arguments.push_back(nullptr);
    // On success this does not return, as the new program takes over the process. Everything after
    // it is therefore the failure path, and errno still tells the cause.
    execv(program.c_str(), const_cast<char* const*>(arguments.data()));
    std::cerr << "orlet-sim: cannot serve: " << program << ": " << std::strerror(errno)
              << " (build the orlet-live target)\n";
    return sim::ExitDeviceFailed;
}

// Reads each script whole, in the order given. Only the file's name goes with the text, so
// "demo/a.sim" is known as "a.sim" and the folder does not reach the page or the list.
std::vector<sim::GalleryScript> galleryScripts(const std::vector<std::string>& scripts) {
    std::vector<sim::GalleryScript> texts;
    for (const std::string& script : scripts) {
        std::ifstream input(script);
        std::ostringstream text;
        text << input.rdbuf();
        texts.push_back({std::filesystem::path(script).filename().string(), text.str()});
    }
    return texts;
}

// A line a picture, its fields parted by tabs: the file, the device, the caption.
int listPictures(const std::vector<std::string>& scripts) {
    // A tab inside a field would add a column for whoever splits the line, so it becomes a space.
    // The text is taken by value, which leaves the picture itself unchanged.
    auto field = [](std::string text) {
        std::replace(text.begin(), text.end(), '\t', ' ');
        return text;
    };
    for (const sim::GalleryScript& script : galleryScripts(scripts))
        for (const sim::GalleryPicture& picture : sim::galleryPictures(script.text))
            std::cout << field(picture.file) << '\t' << field(picture.device) << '\t'
                      << field(picture.caption) << '\n';
    return sim::ExitSuccess;
}

// Written as a screenshot is: into a regular file only, whole or not at all.
int writeGallery(const std::string& file, const std::vector<std::string>& scripts) {
    // The page is complete in memory before the target is touched, so the callback has nothing
    // left to do but write it.
    std::string page = sim::galleryPage(galleryScripts(scripts));
    try {
        // The callback reports by its text: empty for success, otherwise the reason. With an
        // element size of 1, fwrite answers the number of bytes, so a short write shows as a count
        // below the page's size.
        sim::replaceRegularFile(sim::writableRegularFile(file), [&](std::FILE* output) {
            return std::fwrite(page.data(), 1, page.size(), output) == page.size()
                       ? std::string()
                       : std::string(std::strerror(errno));
        });
    } catch (const std::exception& error) {
        std::cerr << "orlet-sim: " << error.what() << '\n';
        // A target that is refused and a write that fails both end here with the same status.
        return sim::ExitBadScript;
    }
    return sim::ExitSuccess;
}

// A length in points, whole where it is whole.
nlohmann::json points(double value) {
    // A double of 320 would be printed as 320.0, so a whole value becomes an integer and 320.5
    // stays as it is. The bound keeps the cast within range and sends infinity to the plain
    // return; NaN fails the first comparison and goes there too.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return static_cast<std::int64_t>(value);
    return value;
}

// The named profiles `device profile=NAME` starts from: a table, or one JSON object for a tool.
int listProfiles(bool json) {
    // Both forms of output are made from this one array, so the table and the JSON cannot differ
    // in what they say. A new field has to be added here first, and to the header and the rows if
    // the table is to show it.
    nlohmann::json profiles = nlohmann::json::array();
    for (const sim::NamedProfile& named : sim::namedProfiles()) {
        const platform::Profile& profile = named.profile;
        profiles.push_back({{"name", named.name},
                            {"model", profile.machine},
                            {"ios", profile.systemVersion},
                            {"screen", {points(profile.screenWidth), points(profile.screenHeight)}},
                            {"idiom", profile.idiom},
                            {"description", named.description}});
    }
    if (json) {
        std::cout << sim::dumpLine({{"profiles", profiles}}) << '\n';
        return sim::ExitSuccess;
    }
    // The headings are an ordinary first row, so they count towards the column widths. Each later
    // row needs as many cells as this one, because the widths are sized from it.
    std::vector<std::vector<std::string>> rows = {
        {"NAME", "MODEL", "IOS", "SCREEN", "IDIOM", "DESCRIPTION"}};
    // The text fields convert from JSON to plain strings, while the two screen sizes are numbers
    // and go through dump, which gives "320x568" for whole points.
    for (const nlohmann::json& profile : profiles)
        rows.push_back({profile["name"], profile["model"], profile["ios"],
                        profile["screen"][0].dump() + "x" + profile["screen"][1].dump(),
                        profile["idiom"], profile["description"]});
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    for (const auto& row : rows) {
        std::string line;
        // Each cell but the last is padded to its column's width plus two spaces: in a column 11
        // wide, a cell of 6 characters gets 7 spaces. The last is left bare so that lines carry no
        // trailing blanks.
        for (std::size_t column = 0; column < row.size(); ++column)
            line += column + 1 == row.size()
                        ? row[column]
                        : row[column] + std::string(widths[column] - row[column].size() + 2, ' ');
        std::cout << line << '\n';
    }
    std::cout << "The default device is " << sim::namedProfiles().front().name
              << "; a script picks another with device profile=NAME.\n";
    return sim::ExitSuccess;
}

// The names a command line may give where `app` stands: its subcommands, or its long options
// (a one-letter option is too short to guess from).
std::vector<std::string> subcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    // The filter that accepts everything matters: with a filter CLI11 lists the subcommands that
    // are defined, while without one it lists those the command line chose.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    return names;
}

std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
    return names;
}

// Builds the message for a word that fits nothing. When nearestWord answers "--port" for "--prot",
// it reads "unknown option --prot (did you mean --port?)"; when it answers nothing, the part in
// brackets is left out.
std::string unknown(const char* kind, const std::string& word,
                    const std::vector<std::string>& candidates) {
    std::string message = std::string("unknown ") + kind + " " + word;
    if (std::optional<std::string> meant = sim::nearestWord(word, candidates))
        message += " (did you mean " + *meant + "?)";
    return message;
}

// What the command line held that nothing understood, named, when it was a word where a subcommand
// goes or an option nobody has; empty when the fault lies elsewhere (a missing argument, a bad
// value).
std::string notUnderstood(const CLI::App& app) {
    // The program itself comes first, followed by the subcommands chosen directly beneath it. A
    // length of one therefore means that no subcommand was recognised, which the loop below relies
    // on.
    std::vector<const CLI::App*> levels = {&app};
    for (const CLI::App* chosen : app.get_subcommands())
        levels.push_back(chosen);
    for (const CLI::App* level : levels)
        for (std::string word : level->remaining()) {
            // A lone "-" means standard input and is no option, hence the length test. The word is
            // cut at "=", so "--prot=80" is looked up as "--prot"; without one, find answers npos
            // and the whole word stays.
            if (word.size() > 1 && word.front() == '-')
                return unknown("option", word.substr(0, word.find('=')), optionNames(*level));
            // Once a subcommand has been chosen, a stray word is a surplus argument and not a
            // misspelt subcommand, so it is left to CLI11's own message.
            if (levels.size() == 1) return unknown("subcommand", word, subcommandNames(app));
        }
    return {};
}

} // namespace

// Declares the subcommands, parses, then hands over to the one that was chosen. The options write
// into local variables by reference during the parse, so those variables belong to main and must
// not move into a narrower scope.
int main(int argc, char** argv) {
    CLI::App app{"orlet-sim: a simulated iPhone with Orlet injected into SpringBoard. It boots "
                 "real processes for SpringBoard and the apps a script launches, on a virtual "
                 "clock, so the same script gives the same output every run."};
    app.footer(scriptHelp());
    // ORLET_VERSION has to be a string literal, since it is joined to the text before it at
    // compile time.
    app.set_version_flag("--version", "orlet-sim " ORLET_VERSION);
    // Exactly one subcommand must be given. That is why the end of main can treat whatever is left
    // over as run without testing for it.
    app.require_subcommand(1);

    CLI::App* run = app.add_subcommand("run", "Runs a device script on a fresh device");
    std::string file;
    std::string root;
    run->add_option("FILE", file, "The script, or - for standard input")->required();
    run->add_option("--root", root,
                    "Lay the device out in DIR and keep it afterwards (a temporary folder, removed "
                    "at the end, otherwise)")
        ->type_name("DIR");
    bool strict = false;
    run->add_flag("--strict", strict,
                  "End with status 1 when a plug-in did not load (each is said on standard "
                  "error as it is found): for a tweak's CI");
    // The flag is stated in the negative because confinement is the default; it is turned round
    // where the run starts.
    bool noSandbox = false;
    run->add_flag("--no-sandbox", noSandbox,
                  "Run the device's processes unconfined: a package's plug-ins and panes can then "
                  "read, write and reach anything this user can (confined to the device "
                  "otherwise)");
    RunSettings runSettings;
    run->add_option("--profile", runSettings.profile,
                    "Run on the named profile in place of the script's own: the device starts "
                    "from it, it takes the place of each device line's profile=, and expect screen "
                    "compares with FILE.NAME.png")
        ->type_name("NAME")
        ->check([](const std::string& name) {
            // A CLI11 check passes with an empty text and fails with a message. An unknown name is
            // thus refused while parsing, before any device is made.
            return sim::findProfile(name)
                       ? std::string()
                       : "unknown profile " + name + " (orlet-sim profiles lists them)";
        });
    bool updatePictures = false;
    run->add_flag("--update-pictures", updatePictures,
                  "Let expect screen save the screen in place of a saved picture it differs "
                  "from, and say so, instead of failing (also ORLET_UPDATE_PICTURES=1)");
    run->add_option("--last-screen", runSettings.lastScreen,
                    "Draw the screen as the script left it to FILE.png at the end, passed or not")
        ->type_name("FILE.png");
    run->footer("See orlet-sim --help for the commands and queries of a script.");

    CLI::App* testCommand = app.add_subcommand(
        "test", "Runs scripts at once, each on its own temporary device, as a CI runs tests");
    // The options write straight into this object's fields. Its initial values are the defaults,
    // and the timeout's is also shown in the help.
    sim::TestCommand test;
    testCommand->add_option("SCRIPT", test.inputs, "Scripts, and folders whose *.sim files to run")
        ->type_name("FILE.sim|DIR")
        ->required();
    testCommand->add_option("--jobs,-j", test.jobs,
                            "Run at most N scripts at once (default: the free cores)");
    testCommand
        ->add_option("--timeout", test.timeoutSeconds,
                     "Stop a script still running after S seconds, its processes ended, and "
                     "count it failed")
        ->type_name("S")
        ->capture_default_str();
    testCommand
        ->add_option("--profiles", test.profiles,
                     "Run each script once a profile, in place of its own: all, or NAME,NAME…")
        ->type_name("all|LIST");
    testCommand
        ->add_option("--shard", test.shard,
                     "Run only the K-th of N equal shares of the runs, in a stable order")
        ->type_name("K/N");
    testCommand->add_option("--junit", test.junit, "Write a JUnit XML report")
        ->type_name("FILE.xml");
    testCommand->add_flag("--tap", test.tap, "Print TAP (version 13) in place of the lines");
    testCommand
        ->add_option("--contact-sheet", test.contactSheet,
                     "Draw the last screen of each run in a labelled grid: a row a script, a "
                     "column a profile")
        ->type_name("FILE.png");
    testCommand->add_flag("--update-pictures", test.updatePictures,
                          "Let expect screen save the screen in place of a saved picture it "
                          "differs from (also ORLET_UPDATE_PICTURES=1)");
    // Kept apart from the test object because its field has the opposite sense; the two meet after
    // the parse.
    bool testNoSandbox = false;
    testCommand->add_flag("--no-sandbox", testNoSandbox,
                          "Run the devices' processes unconfined, as run --no-sandbox does");
    testCommand->add_flag("--strict", test.strict, "Run each script as run --strict does");
    testCommand->footer("Prints a line a run (ok or FAIL, its time, where it failed as "
                        "FILE:N: message) and N passed, N failed. Exit status: 0 every run "
                        "passed; 1 one failed; 2 a command that cannot run.");

    CLI::App* serveCommand = app.add_subcommand(
        "serve", "Runs a device behind a web page on 127.0.0.1, to use with the mouse");
    std::string serveFile;
    std::string serveRoot;
    // The default has to be in place before capture_default_str is called, as that copies the
    // current value into the help text.
    int port = 8941;
    serveCommand
        ->add_option("FILE", serveFile,
                     "A script to run first (- for standard input); the device boots after it "
                     "when the script does not boot it")
        ->type_name("FILE|-");
    serveCommand->add_option("--port", port, "The port to listen on (0: one the system picks)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serveCommand
        ->add_option("--root", serveRoot,
                     "Lay the device out in DIR and keep it afterwards (a temporary folder, "
                     "removed at the end, otherwise)")
        ->type_name("DIR");
    bool paused = false;
    serveCommand->add_flag("--paused", paused,
                           "Start with the device's clock stopped (it follows the wall clock "
                           "while a page is open otherwise)");
    bool serveStrict = false;
    serveCommand->add_flag("--strict", serveStrict,
                           "End with status 1 when a plug-in did not load, as run --strict");
    bool serveNoSandbox = false;
    serveCommand->add_flag("--no-sandbox", serveNoSandbox,
                           "Run the device's processes unconfined, as run --no-sandbox");
    serveCommand->footer("Open the address it prints in a browser on this machine. The page "
                         "offers to save what was done as a script that replays it.");

    CLI::App* galleryCommand =
        app.add_subcommand("gallery", "Writes the HTML page of the pictures that scripts take");
    // Used when --out is absent. With --list no page is written and this name plays no part.
    std::string galleryFile = "index.html";
    std::vector<std::string> scriptFiles;
    galleryCommand->add_option("--out", galleryFile, "The page to write, beside the pictures")
        ->capture_default_str();
    bool listOnly = false;
    galleryCommand->add_flag("--list", listOnly,
                             "Write no page: print a line a picture instead, its file, device and "
                             "caption parted by tabs");
    // Each script has to exist when the line is parsed, so a mistyped name stops the command
    // before any output.
    galleryCommand->add_option("SCRIPT", scriptFiles, "The scripts, in the order to show them")
        ->required()
        ->check(CLI::ExistingFile);

    CLI::App* profilesCommand = app.add_subcommand(
        "profiles", "Lists the device profiles a script starts from (device profile=NAME)");
    bool profilesJson = false;
    profilesCommand->add_flag(
        "--json", profilesJson,
        "Print one JSON object instead: {\"profiles\":[{\"name\",\"model\",\"ios\",\"screen\","
        "\"idiom\",\"description\"}]}");

    CLI::App* newCommand = app.add_subcommand(
        "new", "Writes a new project from a template, to build and test against the device");
    // A bare "new" fails to parse, so testing newTweakCommand alone is enough after the parse.
    newCommand->require_subcommand(1);
    CLI::App* newTweakCommand = newCommand->add_subcommand(
        "tweak", "Writes a folder NAME with a tweak for SpringBoard: its CMakeLists.txt (built "
                 "against the installed platform), Tweak.cpp, filter list, control file and "
                 "test.sim, a device script that installs the built package and tests it");
    sim::NewTweak newTweak;
    newTweakCommand->add_option("NAME", newTweak.name, "The tweak's name, a plain identifier")
        ->required();
    newTweakCommand
        ->add_option("--bundle", newTweak.bundle,
                     "The package's identifier, reverse-DNS (default com.example.NAME, in "
                     "lowercase, an underscore as a hyphen)")
        ->type_name("ID");
    newTweakCommand->add_flag("--pane", newTweak.pane,
                              "Add a settings pane (NAMEPrefs/) with a switch and a slider the "
                              "tweak reads");
    newTweakCommand->footer("Refuses a folder NAME that exists. Maintainer: DEBFULLNAME and "
                            "DEBEMAIL when set. Exit status: 0 written; 2 nothing written.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version also arrive here as parse errors, but with exit code 0, and must
        // not be reported as mistakes. For a real error, a named unknown word is more use than the
        // parser's general message, so it is tried first.
        if (std::string message = notUnderstood(app); !message.empty() && error.get_exit_code()) {
            std::cerr << "orlet-sim: " << message << "\nRun with --help for more information.\n";
            return sim::ExitBadScript;
        }
        // exit prints the help, the version or the error and answers CLI11's own code. Any code
        // other than zero is folded into ExitBadScript, so callers see only the statuses the help
        // lists.
        int status = app.exit(error);
        return status == 0 ? 0 : sim::ExitBadScript;
    }
    // Dispatched before stopOnSignals, since writing a project starts no device that would have to
    // be wound down.
    if (newTweakCommand->parsed()) return sim::writeNewTweak(newTweak, std::cout, std::cerr);
    // Must come before a device starts: runScript gives the runner sim::stopSignal, which reports
    // what is set up here.
    sim::stopOnSignals();
    if (serveCommand->parsed())
        return serve(serveFile, serveRoot, port, paused, serveStrict, !serveNoSandbox);
    if (profilesCommand->parsed()) return listProfiles(profilesJson);
    if (galleryCommand->parsed())
        return listOnly ? listPictures(scriptFiles) : writeGallery(galleryFile, scriptFiles);
    if (testCommand->parsed()) {
        std::error_code error;
        // The test command gets the path of this very program. The read does not throw, and on
        // failure the path is empty.
        test.program = std::filesystem::read_symlink("/proc/self/exe", error).string();
        test.confined = !testNoSandbox;
        return sim::runTestCommand(test, std::cout, std::cerr);
    }
    // The setting may already be on before the option is looked at, so the flag can turn it on but
    // not off. These settings are shared through the reference pictureSettings returns, and have
    // to be set before the script starts.
    sim::pictureSettings().update = sim::pictureSettings().update || updatePictures;
    // The profile is passed on twice: here for the picture settings, and inside runSettings for
    // the runner. Both must hold the same name.
    sim::pictureSettings().profile = runSettings.profile;
    // Only run can reach this line, as each other subcommand has returned above.
    return runScript(file, root, strict, !noSandbox, runSettings);
}
