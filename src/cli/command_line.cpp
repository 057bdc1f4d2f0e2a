/*
 * Reads the program's parameters into the conversion settings and the batch job, and picks what to
 * do. The first parameter alone may name a command (help, version, uninstall, screenshot,
 * thumbnail) that runs and then ends the program. Otherwise every parameter goes through
 * applyParameters, which looks each name up first among the run options and then among the setting
 * options. It reads the value in the form and with the quote handling that the row gives. Value
 * readers may move the shared index past the parameters they consume. The first error stops the
 * parse, and an input option leads to a console run.
 */
#include "cli/command_line.h"

#include <cstdlib>
#include <optional>

#include "batch/command_line_batch.h"
#include "cli/console.h"
#include "cli/end_program.h"
#include "cli/single_instance.h"
#include "cli/thumbnail_command.h"
#include "cli/usage.h"
#include "cli/window_entry.h"
#include "settings/options.h"
#include "settings/profile.h"
#include "settings/string_table.h"
#include "settings/text.h"

namespace {

constexpr const char* kIncorrectParameters = "Incorrect number of parameters";
constexpr const char* kInvalidProfile = "Invalid profile file";

// The index is shared by the loop in applyParameters and by the value readers, which move it
// forward over the parameters they consume; result collects the flags and the first error.
struct ParserState {
    const std::vector<std::string>& parameters;
    std::size_t index = 0;
    ConversionSettings& settings;
    BatchJob& job;
    ParsedParameters result;
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The parameter splits a quoted text when it opens a quote it does not
// close; a lone double quote opens one.
bool opensQuote(std::string_view value) {
    // Examples: "\"My" and a lone "\"" open a quote, while "\"My Files\"" and "plain" do not.
    return !value.empty() && value.front() == '"' && (value.size() == 1 || value.back() != '"');
}

std::string trimQuotes(std::string_view value) {
    // Strips every leading and trailing double quote, not just one pair: "\"\"a\"" gives "a", and
    // a value made only of quotes gives "".
    std::size_t begin = value.find_first_not_of('"');
    if (begin == std::string_view::npos) return {};
    std::size_t end = value.find_last_not_of('"');
    return std::string(value.substr(begin, end - begin + 1));
}

// A quoted text the shell handed over in pieces is joined again, one space
// between the pieces, up to the piece that closes the quote.
std::string joinQuotedText(ParserState& state, std::string value) {
    if (opensQuote(value)) {
        // With no closing piece, every remaining parameter is taken in. The index is left on the
        // last piece taken, and the caller's loop steps past it. Example: "\"My" followed by
        // "Files\"" becomes "My Files".
        while (state.index + 1 < state.parameters.size()) {
            const std::string& next = state.parameters[++state.index];
            value += " " + next;
            if (!next.empty() && next.back() == '"') break;
        }
    }
    return trimQuotes(value);
}

// Join puts back together the pieces the shell split and then trims the quotes, TrimOnly only
// trims them, and Keep leaves the value as read.
enum class Quotes { Join, TrimOnly, Keep };

struct RunOption {
    const char* name;
    ValueForm form;
    Quotes quotes;
    void (*apply)(ParserState&, const std::string& value);
};

void setInput(ParserState& s, const std::string& value) {
    // Only an input option sets cliMode, and ParseCommandLine opens the console run only when it
    // is set.
    s.job.cliMode = true;
    s.job.inputArgument = value;
}
void setOutput(ParserState& s, const std::string& value) { s.job.outputFolder = value; }
void setConversion(ParserState& s, const std::string& value) { s.job.outputExtension = value; }
void setDebug(ParserState& s, const std::string&) { s.job.runMode = RunMode::Debug; }
void setQuiet(ParserState& s, const std::string&) { s.result.quiet = true; }
void setPause(ParserState& s, const std::string&) { s.result.pause = true; }
// A profile that cannot be read is a failed check, not a command line that
// cannot be parsed.
void applyProfile(ParserState& s, const std::string& value) {
    // The error stops the parse, so parameters after an unreadable profile are not applied.
    if (LoadProfile(value, s.settings)) return;
    s.result.error = kInvalidProfile;
    s.result.errorStatus = ExitStatus::Failure;
}

// Names are in upper case because namePart upper-cases what is compared with them. The input,
// output and conversion options read their value from the next parameter in the short form and
// from the text after "=" in the long form; --PROFILE accepts only the "=" form.
constexpr RunOption kRunOptions[] = {
    {"-I", ValueForm::Separate, Quotes::Join, setInput},
    {"--INPUT", ValueForm::Separate, Quotes::Join, setInput},
    {"-O", ValueForm::Separate, Quotes::Join, setOutput},
    {"--OUTPUT", ValueForm::Separate, Quotes::Join, setOutput},
    {"-C", ValueForm::Separate, Quotes::TrimOnly, setConversion},
    {"--CONVERSION", ValueForm::Separate, Quotes::TrimOnly, setConversion},
    {"--PROFILE", ValueForm::Equals, Quotes::Join, applyProfile},
    {"-D", ValueForm::None, Quotes::Keep, setDebug},
    {"--DEBUG", ValueForm::None, Quotes::Keep, setDebug},
    {"-Q", ValueForm::None, Quotes::Keep, setQuiet},
    {"--QUIET", ValueForm::None, Quotes::Keep, setQuiet},
    {"-P", ValueForm::None, Quotes::Keep, setPause},
    {"--PAUSE", ValueForm::None, Quotes::Keep, setPause},
};

struct FirstCommandRow {
    const char* name;
    FirstCommand command;
    ValueForm form;  // the screenshot command takes its folder from the next parameter
};

// These names are looked up for the first parameter only.
constexpr FirstCommandRow kFirstCommands[] = {
    {"-U", FirstCommand::Uninstall, ValueForm::None},   {"-T", FirstCommand::Screenshot, ValueForm::Separate},
    {"-V", FirstCommand::Version, ValueForm::None},     {"--VERSION", FirstCommand::Version, ValueForm::None},
    {"-H", FirstCommand::Help, ValueForm::None},        {"-?", FirstCommand::Help, ValueForm::None},
    {"--HELP", FirstCommand::Help, ValueForm::None},    {"--THUMBNAIL", FirstCommand::Thumbnail, ValueForm::None},
};

const RunOption* findRunOption(std::string_view name) {
    for (const RunOption& option : kRunOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// The short form takes the next parameter; the long form its text after "=".
// A value that is missing, empty or looks like another option is refused.
std::optional<std::string> separateValue(ParserState& state, std::string_view name) {
    // Example: "-O" followed by "out" reads "out" and moves the index onto it; "--OUTPUT=out"
    // reads "out"; a bare "--OUTPUT" gives back "--OUTPUT" itself, which starts with '-' and is
    // refused.
    std::string value;
    if (!startsWith(name, "--"))
        value = state.index + 1 < state.parameters.size() ? valuePart(state.parameters[++state.index]) : "";
    else
        value = valuePart(state.parameters[state.index]);
    // A leading '-' is refused even when it is meant as a value, so a folder named "-x" cannot be
    // given this way.
    if (value.empty() || value.front() == '-') return std::nullopt;
    return value;
}

std::optional<std::string> equalsValue(const ParserState& state) {
    std::string value = valuePart(state.parameters[state.index]);
    // Only a leading "--" is refused, so a setting value such as "-20" passes.
    if (value.empty() || startsWith(value, "--")) return std::nullopt;
    return value;
}

std::optional<std::string> takeValue(ParserState& state, std::string_view name, ValueForm form, Quotes quotes) {
    std::optional<std::string> value;
    switch (form) {
        // A flag yields an engaged empty string, so the caller still applies it.
        case ValueForm::None: return std::string();
        case ValueForm::Separate: value = separateValue(state, name); break;
        case ValueForm::Equals: value = equalsValue(state); break;
    }
    // Sets the usage error; applyParameters stops when its loop next checks for an error.
    if (!value) {
        state.result.error = kIncorrectParameters;
        state.result.errorStatus = ExitStatus::Usage;
        return std::nullopt;
    }
    if (quotes == Quotes::Join) return joinQuotedText(state, *value);
    if (quotes == Quotes::TrimOnly) return trimQuotes(*value);
    return value;
}

void applyOneParameter(ParserState& state) {
    // A parameter that does not start with '-' gives an empty name, which matches no run option.
    const std::string name = namePart(state.parameters[state.index]);
    if (const RunOption* run = findRunOption(name)) {
        if (std::optional<std::string> value = takeValue(state, name, run->form, run->quotes)) run->apply(state, *value);
        return;
    }
    const SettingOption* option = findSettingOption(name, kOnCommandLine);
    if (!option) return;  // unknown names, and plain texts, are skipped
    // Setting options take their value only as "--NAME=value"; a flag takes none, and only text
    // values get their split quotes joined.
    ValueForm form = option->rule == ValueRule::Flag ? ValueForm::None : ValueForm::Equals;
    Quotes quotes = option->rule == ValueRule::Text ? Quotes::Join : Quotes::Keep;
    if (std::optional<std::string> value = takeValue(state, name, form, quotes))
        applySettingOption(*option, *value, state.settings);
}

ExitStatus runConsoleMode(const ParsedParameters& parsed, ConversionSettings& settings, BatchJob& job) {
    // Order: the title, the banner unless quiet, the batch itself, the pause prompt when asked
    // for, and then the console is closed and the batch's status is returned.
    setConsoleTitle(titleWithVersion());
    if (!parsed.quiet) printBanner();
    const ExitStatus status = RunCommandLineBatch(job, settings, parsed.quiet, printLine);
    if (parsed.pause) printPausePrompt();
    closeConsole();
    return status;
}

}  // namespace

std::string namePart(std::string_view parameter) {
    // Examples: "--width=5" gives "--WIDTH", "-i" gives "-I", and "photo.png" gives "".
    if (startsWith(parameter, "--")) return toUpperText(parameter.substr(0, parameter.find('=')));
    if (startsWith(parameter, "-")) return toUpperText(parameter);
    return {};
}

std::string valuePart(std::string_view parameter) {
    std::size_t equals = parameter.find('=');
    // Only a long option is split at "="; "-O=x" and a plain path come back whole.
    if (startsWith(parameter, "--") && equals != std::string_view::npos) return std::string(parameter.substr(equals + 1));
    return std::string(parameter);
}

FirstCommand firstParameterCommand(const std::vector<std::string>& parameters) {
    if (parameters.empty()) return FirstCommand::None;
    const std::string name = namePart(parameters.front());
    for (const FirstCommandRow& row : kFirstCommands)
        if (name == row.name) return row.command;
    return FirstCommand::None;
}

std::vector<FrontEndOption> frontEndOptions() {
    std::vector<FrontEndOption> options;
    // The first-parameter commands are marked true and the run options false; setting options are
    // not part of this list.
    for (const FirstCommandRow& row : kFirstCommands) options.push_back({row.name, row.form, true});
    for (const RunOption& option : kRunOptions) options.push_back({option.name, option.form, false});
    return options;
}

ParsedParameters applyParameters(const std::vector<std::string>& parameters, ConversionSettings& settings,
                                 BatchJob& job) {
    ParserState state{parameters, 0, settings, job, {}};
    // Stops after the parameter that set the first error; the result still holds the quiet and
    // pause flags read up to that point.
    for (; state.index < parameters.size() && state.result.error.empty(); ++state.index) applyOneParameter(state);
    return state.result;
}

namespace {
// The commands that open windows stay single like the window mode: beside a
// running window of this version they end at once and silently.
void takeWindowGuardOrEnd() {
    if (!acquireSingleInstance(titleWithVersion())) endProgram();
}

void runUninstallCommand() {
    // Does nothing when no window entry point is set.
    if (windowEntryPoints().showUninstallFeedback) windowEntryPoints().showUninstallFeedback();
}

// The target folder is the value part of the second parameter ("" without
// one: the program's own folder).
void runScreenshotCommand(const std::vector<std::string>& parameters, ConversionSettings& conversion,
                          InterfaceSettings& interface, BatchJob& job) {
    if (!windowEntryPoints().takeScreenshot) return;
    // Example: "-T" followed by "--folder=shots" gives "shots"; "-T" followed by "shots" also
    // gives "shots", since a parameter without "--" comes back whole.
    std::string folder = parameters.size() > 1 ? valuePart(parameters[1]) : std::string();
    windowEntryPoints().takeScreenshot(folder, conversion, interface, job);
}
}  // namespace

int ParseCommandLine(int argc, char** argv, ConversionSettings& conversion, InterfaceSettings& interface,
                     BatchJob& job) {
    std::vector<std::string> parameters;
    // Each parameter is trimmed of surrounding spaces before any test; argv[0] is left out.
    for (int i = 1; i < argc; ++i) parameters.push_back(trimSpaces(argv[i]));
    // With no parameters, nothing is reset and 0 is returned.
    if (parameters.empty()) return 0;

    // Defaults are set before parsing, so every option and profile overrides them.
    resetBatchJob(job);
    ResetToDefaults(conversion, interface, true);
    stringTable();

    // Only the first parameter selects a command; None goes on to the normal parse.
    switch (firstParameterCommand(parameters)) {
        case FirstCommand::Uninstall:
            takeWindowGuardOrEnd();
            runUninstallCommand();
            endProgram();
        case FirstCommand::Screenshot:
            takeWindowGuardOrEnd();
            job.runMode = RunMode::Screenshot;
            runScreenshotCommand(parameters, conversion, interface, job);
            endProgram();
        case FirstCommand::Version: showVersion(); endProgram();
        case FirstCommand::Help: showUsage(); endProgram();
        // main runs it before the single-instance lock; here for callers
        // that parse a command line of their own.
        case FirstCommand::Thumbnail: std::exit(runThumbnailCommand(parameters));
        case FirstCommand::None: break;
    }

    ParsedParameters parsed = applyParameters(parameters, conversion, job);
    // A parse error is shown, taking a pause flag read before it into account, and the program
    // ends with the status chosen where the error was set: Usage for a missing or malformed value,
    // Failure for an unreadable profile.
    if (!parsed.error.empty()) {
        showError(parsed.error, parsed.pause);
        endProgram(parsed.errorStatus);
    }
    // Without an input option, or when no console can be opened, 0 is returned with the settings
    // and the job as parsed.
    if (job.cliMode && openConsole()) endProgram(runConsoleMode(parsed, conversion, job));
    return 0;
}
