// The companions' command lines and answers, the refusal of a condition, and
// the tools' one catch of a failure.
#include "pipeline/companion.h"

#include <cmath>
#include <cstring>

#include "core/exit_status.h"
#include "energy/solution.h"
#include "files/number_format.h"

namespace quenlix {

namespace {

// The match is exact: a shortened name such as --he for --help is unknown, unlike in GNU
// getopt_long. The pointer returned points into the caller's specs and lives as long as they do.
const OptionSpec* find_long(std::span<const OptionSpec> specs, const std::string& name)
{
    for (const OptionSpec& o : specs)
        if (name == o.long_name)
            return &o;
    return nullptr;
}

// An entry whose short_name is 0 is passed over, so an option with only a long name can never be
// matched by a letter.
const OptionSpec* find_short(std::span<const OptionSpec> specs, char name)
{
    for (const OptionSpec& o : specs)
        if (o.short_name != 0 && o.short_name == name)
            return &o;
    return nullptr;
}

// Starts from a fresh CommandLine, so the operands read before the error are dropped. Options
// already handed to `take` keep the effect they had.
CommandLine usage_error(std::string message)
{
    CommandLine c;
    c.action = CommandAction::usage_error;
    c.error = std::move(message);
    return c;
}

// An empty argument and a lone "-" are operands. With numbers_are_operands only the character
// after the dash is looked at: -5 and -.5 are operands, but -inf is read as the option -i. A tool
// that sets the flag cannot have a digit as a short option.
bool is_operand(const std::string& arg, bool numbers_are_operands)
{
    if (arg.size() < 2 || arg[0] != '-')
        return true;
    return numbers_are_operands && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// "would be 12.5 Å" or, for a NaN, "would not be a number".
std::string would_be(double v, const char* unit)
{
    if (std::isnan(v))
        return "would not be a number";
    return "would be " + shortest(v) + unit;
}

} // namespace

// Each argument is sorted as an operand, the "--" mark or an option; an option is then looked up,
// given its value and passed to `take`. Since `take` runs during the reading, the caller's
// settings may be partly changed when an error is returned, and should be used only when the
// action is `run`.
CommandLine read_command_line(int argc, char** argv, std::span<const OptionSpec> specs, bool numbers_are_operands,
                              const TakeOption& take)
{
    CommandLine command;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options_done || is_operand(arg, numbers_are_operands)) {
            command.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string value;
        // Kept apart from `value` because --name= gives an empty value on purpose: the next
        // argument must then not be consumed in its place.
        bool has_value = false;
        std::string shown; // the option as typed, for messages
        if (arg[1] == '-') {
            // Only the first '=' splits, so --name=a=b gives the value a=b. For --name=x the sign
            // is at index 6, and the name is the 6 - 2 = 4 characters after the dashes.
            std::size_t eq = arg.find('=');
            std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            shown = "--" + name;
            spec = find_long(specs, name);
            if (spec == nullptr)
                return usage_error("unknown option '" + shown + "'");
            if (eq != std::string::npos) {
                if (!spec->takes_value)
                    return usage_error("option '" + shown + "' takes no value");
                value = arg.substr(eq + 1);
                has_value = true;
            }
        } else {
            shown = arg.substr(0, 2);
            spec = find_short(specs, arg[1]);
            if (spec == nullptr)
                return usage_error("unknown option '" + shown + "'");
            // All that follows the letter is the value, an equals sign included: -x=5 gives "=5".
            // Letters cannot be bundled: -ab is an error when -a takes no value.
            if (arg.size() > 2) {
                if (!spec->takes_value)
                    return usage_error("option '" + shown + "' takes no value");
                value = arg.substr(2);
                has_value = true;
            }
        }
        if (spec->takes_value && !has_value) {
            if (i + 1 >= argc)
                return usage_error("option '" + shown + "' needs a value");
            // The next argument is taken whatever it looks like, so a value may begin with a dash,
            // and a "--" here is a value and does not end the options. Advancing i keeps it from
            // being read again.
            value = argv[++i];
        }
        const std::string name = spec->long_name;
        // Tested on the long name from the spec, so a short form acts the same. Returning here
        // leaves the rest of the line unread: a mistake after --help goes unreported, while one
        // before it has already ended the reading.
        if (name == "help" || name == "version") {
            command.action = name == "help" ? CommandAction::help : CommandAction::version;
            return command;
        }
        std::string error = take(*spec, value, shown);
        if (!error.empty())
            return usage_error(std::move(error));
    }
    return command;
}

int answer_command(const char* tool, CommandAction action, const std::string& error, const char* help,
                   const char* version)
{
    switch (action) {
    case CommandAction::usage_error:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", tool, error.c_str(), tool);
        return exit_bad_command_line;
    case CommandAction::help:
    case CommandAction::version:
        if (action == CommandAction::help)
            std::fputs(help, stdout);
        else
            std::printf("%s %s\n", tool, version);
        // Standard output is buffered, so a full disk or a closed pipe may show only at the flush;
        // its result decides the status.
        return std::fflush(stdout) != 0 ? cannot_write(tool, "standard output") : exit_ok;
    case CommandAction::run:
        break;
    }
    return exit_ok;
}

int cannot_write(const char* tool, const std::string& what)
{
    std::fprintf(stderr, "%s: cannot write %s\n", tool, what.c_str());
    return exit_write_failed;
}

// The text must match exactly, so " 2007" or "2007.0" is refused. `version` is left as it was when
// the text is refused.
std::string read_model_version(const std::string& text, int& version)
{
    if (text == "2007")
        version = 2007;
    else if (text == "2009")
        version = 2009;
    else
        return "MODEL must be 2007 or 2009, not '" + text + "'";
    return "";
}

// With too many operands the message names the first surplus one, operands[2]. `seqfile` is
// assigned before the model is read, so it may have changed even when an error comes back.
std::string read_seqfile_and_model(const std::vector<std::string>& operands, std::string& seqfile, int& version)
{
    if (operands.size() > 2)
        return "too many arguments: '" + operands[2] + "' after SEQFILE and MODEL";
    if (operands.size() < 2)
        return "expected SEQFILE and MODEL";
    seqfile = operands[0];
    if (seqfile.empty())
        return "empty sequence file name";
    return read_model_version(operands[1], version);
}

// The two faults in derived quantities quote the computed value, which the user did not type and
// could not otherwise see; those in the temperature and the salt state only the rule.
std::string condition_problem(const Solution& s)
{
    switch (solution_fault(s)) {
    case SolutionFault::none:
        return "";
    case SolutionFault::temperature:
        return "the temperature must be finite and above 0 K";
    case SolutionFault::salt:
        return "the salt concentration must be finite";
    case SolutionFault::dielectric:
        return "the dielectric constant " + would_be(s.dielectric, "") + "; it must be finite and positive";
    case SolutionFault::debye_length:
        return "the Debye length " + would_be(s.debye_length, " Å") + "; it must be finite and positive";
    }
    return "";
}

// Written piece by piece, so that a report of memory run out allocates nothing.
int report_failure(std::FILE* messages, const Failure& failure, const char* tool)
{
    // Flushed before the message so that, when both streams go to the same terminal or file, the
    // output printed so far comes ahead of the failure.
    std::fflush(stdout);
    const std::string& text = failure.message;
    const std::size_t tool_length = tool != nullptr ? std::strlen(tool) : 0;
    // The ": " must follow the name directly: for the tool quenlix, a text beginning
    // "quenlix-melt: " does not count as named. The first comparison also guards the second, which
    // would throw if the text were shorter than the name. Only the start of the text is examined,
    // so a message that names the tool must do so on each of its lines.
    const bool named =
        tool == nullptr || (text.compare(0, tool_length, tool) == 0 && text.compare(tool_length, 2, ": ") == 0);
    if (named) {
        std::fputs(text.c_str(), messages);
    } else {
        // Each pass prints one line with its newline: "a\nb\n" for the tool t comes out as "t:
        // a\nt: b\n". A last line without a newline runs to the end of the text, and an empty text
        // prints nothing.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            end = end == std::string::npos ? text.size() : end + 1;
            std::fprintf(messages, "%s: ", tool);
            // Written by length straight from the message, since the line is not NUL-terminated
            // and copying it out could allocate.
            std::fwrite(text.data() + at, 1, end - at, messages);
            at = end;
        }
    }
    std::fflush(messages);
    return failure.status;
}

// Tables with a message of their own report it where they are made; any
// other allocation that fails lands here.
int report_no_memory(std::FILE* messages, const char* what, const char* tool)
{
    std::fflush(stdout);
    if (tool != nullptr)
        std::fprintf(messages, "%s: ", tool);
    std::fprintf(messages, "ERROR: cannot allocate memory for %s\n", what);
    std::fflush(messages);
    return exit_no_memory;
}

} // namespace quenlix
